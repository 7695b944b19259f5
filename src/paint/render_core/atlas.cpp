/*
 * Packs glyph rasters into one growing square texture and keeps their smaller levels beside them.
 * GlyphAtlas::insert asks the ShelfAllocator for a padded cell, doubles the storage and the
 * allocator together while none fits, then write_levels uploads the raster and its downsampled
 * copies. The allocator cuts the square into horizontal shelves, each with a list of free runs
 * sorted by x. select_victims only names the entries to evict; releasing them is up to the caller.
 */
#include "paint/render_core/atlas.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <numeric>

#include "base/log_line.hpp"
#include "base/panic.hpp"

namespace velmar::render_core {

namespace {

// Rounds up to a multiple of 4: 10 becomes 12, and 12 stays 12.
std::uint32_t align4(std::uint32_t value) { return (value + 3) & ~3u; }

// Stops at the largest 32-bit value, since a wrapped total would look small and keep the victim
// loop going.
std::uint32_t saturating_add(std::uint32_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(sum);
}

}  // namespace

// Returns a cell at least as large as asked: the width is rounded to a multiple of 4 and the
// height is the whole shelf's. A zero size is treated as 1 and so takes a 4x4 cell. Nothing is
// changed when no place is found.
std::optional<Allocation> ShelfAllocator::allocate(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t w = align4(std::max<std::uint32_t>(width, 1)), h = align4(std::max<std::uint32_t>(height, 1));
    if (w > side_ || h > side_) return std::nullopt;
    // The best-fitting shelf that has a free run: the least wasted height.
    std::optional<std::pair<std::uint32_t, std::size_t>> best;  // shelf, segment
    for (std::uint32_t index = 0; index < shelves_.size(); ++index) {
        const Shelf& shelf = shelves_[index];
        // A shelf may be up to half as high again plus 4: for h = 16, heights 16 to 28 qualify. A
        // taller one is passed over, so small glyphs do not use up the shelves of large ones.
        if (shelf.height < h || shelf.height > h + h / 2 + 4) continue;
        for (std::size_t segment = 0; segment < shelf.free.size(); ++segment) {
            if (shelf.free[segment].width < w) continue;
            // The strict comparison keeps the earlier shelf on a tie. Within a shelf the first run
            // wide enough is taken, hence the break.
            if (!best || shelves_[best->first].height > shelf.height) best = std::pair{index, segment};
            break;
        }
    }
    if (!best) {
        // New shelves stack downwards from next_y_, and no shelf is ever removed, so the height
        // one takes stays taken even when it is empty.
        if (next_y_ + h > side_) return std::nullopt;
        shelves_.push_back(Shelf{next_y_, h, {Segment{0, side_}}});
        next_y_ += h;
        best = std::pair{static_cast<std::uint32_t>(shelves_.size() - 1), std::size_t{0}};
    }
    Shelf& shelf = shelves_[best->first];
    Segment& segment = shelf.free[best->second];
    const std::uint32_t x = segment.x;
    // Cuts from the left end of the run, which leaves the list sorted; a run used up is erased so
    // that no empty segment remains.
    segment.x += w;
    segment.width -= w;
    if (segment.width == 0) shelf.free.erase(shelf.free.begin() + static_cast<std::ptrdiff_t>(best->second));
    std::uint32_t id;
    // Released ids are handed out again, the latest first, which keeps slots_ from growing with
    // every insertion. A caller must therefore drop an id once it has freed it.
    if (!free_ids_.empty()) {
        id = free_ids_.back();
        free_ids_.pop_back();
    } else {
        id = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[id] = Slot{best->first, x, w, true};
    ++live_;
    return Allocation{id, x, shelf.y, w, shelf.height};
}

void ShelfAllocator::deallocate(std::uint32_t id) {
    // An unknown id or one already free is ignored, so a repeated call cannot put the same run in
    // the list twice.
    if (id >= slots_.size() || !slots_[id].used) return;
    Slot& slot = slots_[id];
    slot.used = false;
    --live_;
    free_ids_.push_back(id);
    auto& free = shelves_[slot.shelf].free;
    // Inserting at the sorted place puts the possible neighbours directly before and after, so the
    // merge has just two candidates to test.
    auto at = std::lower_bound(free.begin(), free.end(), slot.x, [](const Segment& s, std::uint32_t x) { return s.x < x; });
    at = free.insert(at, Segment{slot.x, slot.width});
    // Merge with the neighbours so that a freed shelf is one run again.
    if (at + 1 != free.end() && at->x + at->width == (at + 1)->x) {
        at->width += (at + 1)->width;
        free.erase(at + 1);
    }
    if (at != free.begin() && (at - 1)->x + (at - 1)->width == at->x) {
        (at - 1)->width += at->width;
        free.erase(at);
    }
}

// Existing cells keep their positions; each shelf only gains room on its right. Growing from 1024
// to 2048 extends a last run that reached 1024, or else appends one from 1024 with width 1024. The
// new height is used by later shelves.
void ShelfAllocator::grow(std::uint32_t side) {
    if (side <= side_) return;
    for (Shelf& shelf : shelves_) {
        if (!shelf.free.empty() && shelf.free.back().x + shelf.free.back().width == side_) shelf.free.back().width += side - side_;
        else shelf.free.push_back(Segment{side_, side - side_});
    }
    // Set last, because the loop compares against the old side.
    side_ = side;
}

// Each output texel is the rounded mean of a 2x2 block: 255, 0, 0, 0 gives 257 / 4 = 64. An odd
// last row or column is dropped, except that a side of 1 stays 1 and its missing partner counts as
// 0.
std::vector<std::uint8_t> downsample_mask(std::span<const std::uint8_t> source, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t out_w = std::max<std::uint32_t>(1, width / 2), out_h = std::max<std::uint32_t>(1, height / 2);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(out_w) * out_h);
    auto at = [&](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        return x < width && y < height ? source[static_cast<std::size_t>(y) * width + x] : 0;
    };
    for (std::uint32_t y = 0; y < out_h; ++y)
        for (std::uint32_t x = 0; x < out_w; ++x)
            out[static_cast<std::size_t>(y) * out_w + x] = static_cast<std::uint8_t>(
                (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4);
    return out;
}

// Colours are averaged by alpha, so transparent texels do not darken an edge. One opaque red texel
// among three fully transparent ones stays red at 255 and gets alpha 64.
std::vector<std::uint8_t> downsample_color(std::span<const std::uint8_t> source, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t out_w = std::max<std::uint32_t>(1, width / 2), out_h = std::max<std::uint32_t>(1, height / 2);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(out_w) * out_h * 4);
    for (std::uint32_t y = 0; y < out_h; ++y) {
        for (std::uint32_t x = 0; x < out_w; ++x) {
            std::uint32_t alpha_sum = 0, channel_sum[3] = {0, 0, 0};
            for (std::uint32_t dy = 0; dy < 2; ++dy) {
                for (std::uint32_t dx = 0; dx < 2; ++dx) {
                    const std::uint32_t sx = 2 * x + dx, sy = 2 * y + dy;
                    if (sx >= width || sy >= height) continue;
                    const std::uint8_t* texel = &source[(static_cast<std::size_t>(sy) * width + sx) * 4];
                    alpha_sum += texel[3];
                    for (int c = 0; c < 3; ++c) channel_sum[c] += texel[c] * texel[3];
                }
            }
            std::uint8_t* target = &out[(static_cast<std::size_t>(y) * out_w + x) * 4];
            // A fully transparent block has no weight to divide by and becomes black with alpha 0.
            for (int c = 0; c < 3; ++c)
                target[c] = alpha_sum == 0 ? 0 : static_cast<std::uint8_t>((channel_sum[c] + alpha_sum / 2) / alpha_sum);
            target[3] = static_cast<std::uint8_t>((alpha_sum + 2) / 4);
        }
    }
    return out;
}

// Returns indices into candidates in eviction order. If the candidates run out first, the result
// covers less than was wanted.
std::vector<std::size_t> select_victims(std::span<const VictimCandidate> candidates, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t side) {
    const std::uint64_t wanted64 = 4ull * width * height;
    const std::uint32_t needed = wanted64 > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                                       : static_cast<std::uint32_t>(wanted64);
    // Aims for an eighth of the atlas even for a small glyph, so that evictions come in batches.
    // With side 1024 and a 32x32 glyph, needed is 4096 and target 131072.
    const std::uint32_t target = std::max<std::uint32_t>(needed, static_cast<std::uint32_t>(std::uint64_t{side} * side / 8));
    std::vector<std::size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    // Entries not live come first, then the least recently used; order_key settles ties so that
    // the result does not depend on the input order while keys differ.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const VictimCandidate& x = candidates[a];
        const VictimCandidate& y = candidates[b];
        if (x.live != y.live) return !x.live;
        if (x.last_used != y.last_used) return x.last_used < y.last_used;
        return x.order_key < y.order_key;
    });
    std::vector<std::size_t> chosen;
    std::uint32_t total = 0;
    for (std::size_t index : order) {
        const VictimCandidate& candidate = candidates[index];
        // Entries not live are taken up to target, live ones only up to needed. Since the live
        // ones are sorted last, the first one met after needed is covered ends the search.
        if (total >= target || (candidate.live && total >= needed)) break;
        // Each side counts 8 texels more than the glyph: 24x24 adds 32 * 32 = 1024.
        total = saturating_add(total, std::uint64_t{candidate.width + 8} * (candidate.height + 8));
        chosen.push_back(index);
    }
    return chosen;
}

GlyphAtlas::GlyphAtlas(AtlasKind kind, std::uint32_t side, std::uint32_t cap, std::unique_ptr<AtlasStorage> storage)
    : kind_(kind), cap_(cap), allocator_(side), storage_(std::move(storage)) {}

std::optional<AtlasPlacement> GlyphAtlas::insert(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                 std::uint32_t height, bool& grew) {
    grew = false;
    if (width == 0 || height == 0) {
        // An empty glyph still takes a small cell, so it has an id to release like any other. No
        // pixels are written for it.
        auto tiny = allocator_.allocate(4, 4);
        if (!tiny) return std::nullopt;
        return AtlasPlacement{tiny->id, tiny->x + kAtlasBorder, tiny->y + kAtlasBorder, 0, 0};
    }
    const std::uint32_t w = padded_side(width), h = padded_side(height);
    while (true) {
        if (auto where = allocator_.allocate(w, h)) {
            write_levels(*where, pixels, width, height);
            return AtlasPlacement{where->id, where->x + kAtlasBorder, where->y + kAtlasBorder, width, height};
        }
        if (side() >= cap_) return std::nullopt;
        // Doubles until the cap, which the last step may reach with less: 1024 with a cap of 3000
        // goes to 2048, then 3000.
        const std::uint32_t grown = std::min(cap_, 2 * side());
        // The storage grows before the allocator, so no cell is handed out beyond the texture's
        // edge.
        storage_->grow(grown);
        allocator_.grow(grown);
        // Stays true even if the glyph then fails to fit at the cap, since the storage has changed
        // all the same.
        grew = true;
        log::line("render_core", fmt::format("[render-core] glyph ladder: {} atlas grew to {}x{}",
                                             kind_ == AtlasKind::kMask ? "mask" : "color", grown, grown));
    }
}

void GlyphAtlas::write_levels(const Allocation& where, std::span<const std::uint8_t> pixels, std::uint32_t width,
                              std::uint32_t height) {
    const std::uint32_t bpp = bytes_per_texel();
    const std::uint32_t w = padded_side(width), h = padded_side(height);
    VELMAR_ASSERT(pixels.size() >= std::size_t{width} * height * bpp, "a raster holds width x height texels");
    // Zeroed and uploaded with its border, so the padded area holds nothing from a glyph that had
    // this place before.
    std::vector<std::uint8_t> staging(static_cast<std::size_t>(w) * h * bpp, 0);
    for (std::uint32_t row = 0; row < height; ++row)
        std::copy_n(&pixels[static_cast<std::size_t>(row) * width * bpp], static_cast<std::size_t>(width) * bpp,
                    &staging[(static_cast<std::size_t>(row + kAtlasBorder) * w + kAtlasBorder) * bpp]);
    storage_->write(0, where.x, where.y, w, h, staging);
    std::uint32_t level_w = w, level_h = h;
    for (int level = 1; level < kAtlasLevels; ++level) {
        // Each level is made from the one before, border included, so level_w and level_h must
        // still hold the previous size here.
        staging = bpp == 1 ? downsample_mask(staging, level_w, level_h) : downsample_color(staging, level_w, level_h);
        level_w = std::max<std::uint32_t>(1, level_w / 2);
        level_h = std::max<std::uint32_t>(1, level_h / 2);
        // Shifting halves the origin once per level: x = 12 becomes 6, then 3. The allocator's
        // multiples of 4 make the first two halvings exact.
        storage_->write(level, where.x >> level, where.y >> level, level_w, level_h, staging);
    }
}

}  // namespace velmar::render_core
