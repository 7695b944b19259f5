#include "dashboard/dashboard_view/records/retained.hpp"

#include <utility>

#include "base/panic.hpp"

namespace velmar::dashboard_view {

void Retained::clear_lists() noexcept {
    lists.vertices.clear();
    lists.cut_vertices.clear();
    lists.cut_ends.clear();
    lists.glyphs.clear();
    lists.shapes.clear();
    lists.extra_shapes.clear();
    overlay_vertices.clear();
    overlay_glyphs.clear();
    overlay_ops.clear();
    lists.glyph_sizes.clear();
}

void LayerSlot::keep_spare(Retained record) {
    if (spares.size() >= kLocalSpares) return;
    record.clear_lists();
    spares.push_back(std::move(record));
}

bool RetainedPool::give_back(Retained record) {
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
    record.clear_lists();
    return record;
}

Retained& RetainedPool::writable(LayerSlot& slot, RetainedPool& pool, std::uint32_t& misses) {
    // The count is read at the moment of the call: the renderer can only let go meanwhile, never
    // take a new reference, so a unique record stays unique while the viewer writes it.
    if (slot.current && slot.current.use_count() == 1) {
        slot.current->clear_lists();
        VELMAR_ASSERT(slot.current.use_count() == 1, "a record found unique stays unique while the viewer writes it");
        return *slot.current;
    }
    Retained fresh = take_spare(slot.spares, pool, misses);
    if (slot.current) {
        const Retained& old = *slot.current;
        fresh.lists.width = old.lists.width;
        fresh.lists.height = old.lists.height;
        fresh.generation = old.generation;
        fresh.background = old.background;
    }
    slot.current = std::make_shared<Retained>(std::move(fresh));
    VELMAR_ASSERT(slot.current.use_count() == 1, "a record made for writing is held by its slot alone");
    return *slot.current;
}

namespace {

bool same_rect(const ui_paint::Rect& a, const ui_paint::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool same_colour(const ui_paint::Rgba& a, const ui_paint::Rgba& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool same_op(const ShapeRecord& a, const ShapeRecord& b) {
    if (a.tag != b.tag) return false;
    const bool shape = same_rect(a.rect, b.rect) && same_rect(a.clip, b.clip);
    switch (a.tag) {
        case ui_paint::ShapeTag::RoundedRect:
            return shape && a.alpha == b.alpha && same_colour(a.colour, b.colour) && a.radii == b.radii;
        case ui_paint::ShapeTag::FramedRect:
            return shape && a.border_width == b.border_width && same_colour(a.colour, b.colour) &&
                   same_colour(a.second_colour, b.second_colour) && a.radii == b.radii;
        default:
            return shape && a.texture == b.texture && a.radius == b.radius && a.alpha == b.alpha;
    }
}

}  // namespace

bool ops_equal(std::span<const ShapeRecord> a, std::span<const ShapeRecord> b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t op = 0; op < a.size(); ++op) {
        if (!same_op(a[op], b[op])) return false;
    }
    return true;
}

}  // namespace velmar::dashboard_view
