/*
 * Moves a layer's record buffers round between the side that writes them and the side that draws
 * them. A writer asks `writable`, which reuses the slot's record when the slot is its sole holder
 * and otherwise goes through `take_spare` to the slot's own spares, then the pool, then a fresh
 * record. Lists are emptied but keep their capacity, which is what makes a spare worth keeping.
 * One mutex guards the pool's vector; slots have no lock of their own. `ops_equal` stands apart
 * and compares op lists by value.
 */
#include "dashboard/dashboard/records/retained.hpp"

#include <algorithm>
#include <compare>
#include <utility>

#include "base/panic.hpp"

namespace velmar::dashboard {

void Retained::clear_lists() noexcept {
    over_rects.clear();
    opaque_rects.clear();
    lane_ends.clear();
    glyphs.clear();
    ops.clear();
    late_ops.clear();
    overlay_rects.clear();
    overlay_glyphs.clear();
    overlay_ops.clear();
    popup_rects.clear();
    popup_glyphs.clear();
    popup_ops.clear();
    rung_sizes.clear();
}

void Retained::rebuild() {
    rung_sizes.clear();
    for (const GlyphOp& glyph : glyphs) rung_sizes.push_back(glyph.size * glyph.size_factor);
    // The floats' total order keeps the sort well defined should a size come out NaN.
    std::sort(rung_sizes.begin(), rung_sizes.end(), [](float a, float b) { return std::strong_order(a, b) < 0; });
    // `unique` drops only neighbouring equals, so the sort must come first: 18, 12, 18 becomes 12,
    // 18, 18 and ends as 12, 18.
    rung_sizes.erase(std::unique(rung_sizes.begin(), rung_sizes.end()), rung_sizes.end());
}

void LayerSlot::keep_spare(Retained record) {
    if (spares.size() >= kLocalSpares) return;
    record.clear_lists();
    spares.push_back(std::move(record));
}

bool RetainedPool::give_back(Retained record) {
    // Clearing before the lock is taken keeps the locked stretch down to the size check and the
    // push.
    record.clear_lists();
    std::lock_guard guard(lock_);
    if (spares_.size() >= kCapacity) return false;
    spares_.push_back(std::move(record));
    return true;
}

std::size_t RetainedPool::spare_count() const {
    std::lock_guard guard(lock_);
    return spares_.size();
}

bool RetainedPool::take(Retained& out) {
    std::lock_guard guard(lock_);
    // Leaves `out` untouched when the pool is empty, so `take_spare` can hand on its default
    // record as the fresh one.
    if (spares_.empty()) return false;
    out = std::move(spares_.back());
    spares_.pop_back();
    return true;
}

Retained RetainedPool::take_spare(std::vector<Retained>& local, RetainedPool& pool, std::uint32_t& misses) {
    Retained record;
    if (!local.empty()) {
        record = std::move(local.back());
        local.pop_back();
    } else if (!pool.take(record)) {
        ++misses;
        return record;
    }
    // Only the lists are reset; size, generation and colour are still those of the spare's former
    // use.
    record.clear_lists();
    return record;
}

Retained& RetainedPool::writable(LayerSlot& slot, RetainedPool& pool, std::uint32_t& misses) {
    return writable(slot.current, slot.spares, pool, misses);
}

Retained& RetainedPool::writable(SharedRecord& current, std::vector<Retained>& spares, RetainedPool& pool,
                                 std::uint32_t& misses) {
    // The count is read at the moment of the call: the renderer can only let go meanwhile, never
    // take a new reference, so a unique record stays unique while the viewer writes it.
    if (current && current.use_count() == 1) {
        current->clear_lists();
        VELMAR_ASSERT(current.use_count() == 1, "a record found unique stays unique while the viewer writes it");
        return *current;
    }
    Retained fresh = take_spare(spares, pool, misses);
    if (current) {
        const Retained& old = *current;
        fresh.content_width = old.content_width;
        fresh.content_height = old.content_height;
        // Carrying the generation on lets the caller's increment continue the count, 7 to 8,
        // although the record's address changes.
        fresh.generation = old.generation;
        fresh.background = old.background;
    }
    // The slot drops its share of the old record here, which may free it, so `old` must be read
    // before this.
    current = std::make_shared<Retained>(std::move(fresh));
    VELMAR_ASSERT(current.use_count() == 1, "a record made for writing is held by its slot alone");
    return *current;
}

namespace {

bool same_box(const Box& a, const Box& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

bool same_radii(const float (&a)[4], const float (&b)[4]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

bool same_op(const DirectOp& a, const DirectOp& b) {
    if (a.tag != b.tag) return false;
    const bool placed = same_box(a.rect, b.rect) && same_box(a.clip, b.clip);
    const bool fill = a.alpha == b.alpha && a.r == b.r && a.g == b.g && a.b == b.b;
    switch (a.tag) {
        case OpTag::kRoundedRect:
            return placed && fill && same_radii(a.radii, b.radii);
        case OpTag::kBorderedRect:
            return placed && fill && same_radii(a.radii, b.radii) && a.border_width == b.border_width &&
                   a.border_alpha == b.border_alpha && a.border_r == b.border_r && a.border_g == b.border_g &&
                   a.border_b == b.border_b;
        // Images and pictures ignore the fill and the per-corner radii: two that differ only in
        // `r` count as equal.
        default:
            return placed && a.image_id == b.image_id && a.corner_radius == b.corner_radius &&
                   a.opacity == b.opacity;
    }
}

}  // namespace

// Compares position by position, so the same ops in another order are unequal; two empty lists are
// equal.
bool ops_equal(std::span<const DirectOp> a, std::span<const DirectOp> b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t op = 0; op < a.size(); ++op) {
        if (!same_op(a[op], b[op])) return false;
    }
    return true;
}

}  // namespace velmar::dashboard
