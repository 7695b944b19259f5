#pragma once
// A flat direct layer: a record's ops and glyphs drawn in plain window pixels (the docked 1:1
// dashboard, the sheet, the overlay) or into a panel's raster texture. It owns its uniform and
// instance buffer; its owner compares the stored key to decide whether to encode again.
//
//   if (slot.key() != wanted || (slot.pending() && atlas.landed() != slot.landed()))
//       slot.encode_flat(atlas, record, {record.ops, record.glyphs, record.late_ops}, w, h, s, ...);
//   pass.draw_flat(slot, pages);
#include <cstdint>
#include <vector>

#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"

namespace velmar::dashboard {
struct Retained;
}  // namespace velmar::dashboard

namespace velmar::dashboard_gfx {

using dashboard::Retained;

struct FlatKey {
    bool valid = false;
    std::uint64_t generation = 0, atlas_generation = 0;
    float scale = 0.0f, width = 0.0f, height = 0.0f;
    bool operator==(const FlatKey&) const = default;
};

class FlatSlot {
public:
    FlatSlot();  // needs the GL context current

    // Glyphs at their exact device size and pixel position, no station split. Returns pending.
    bool encode_flat(DirectAtlas& atlas, const Retained& record, const OpLists& lists, float width, float height,
                     float scale, const ImageMap& images, std::vector<ImageMiss>& misses, std::uint64_t owner);
    // Glyphs at ladder rungs (a raster is mip-mapped and shown at many scales). Leaves the key
    // invalid: a raster encodes whenever it is rastered again.
    bool encode_raster(DirectAtlas& atlas, const Retained& record, float width, float height, float scale,
                       const ImageMap& images, std::vector<ImageMiss>& misses);

    const FlatKey& key() const noexcept { return key_; }
    std::uint64_t owner() const noexcept { return owner_; }
    std::uint64_t landed() const noexcept { return landed_; }
    bool pending() const noexcept { return pending_; }
    bool misses_grew() const noexcept { return misses_grew_; }
    std::uint32_t count() const noexcept { return count_; }
    std::uint32_t glyph_count() const noexcept { return glyph_count_; }
    const std::vector<QuadInstance>& quads() const noexcept { return quads_; }
    const GlBuffer& instances() const noexcept { return instances_; }
    std::uint32_t uniform() const noexcept { return uniform_.id(); }
    const Uni& uni() const noexcept { return uni_; }

private:
    bool encode(DirectAtlas& atlas, const OpLists& lists, const EncodeParams& params, float width, float height,
                const ImageMap& images, std::vector<ImageMiss>& misses, const char* label);

    FlatKey key_;
    std::vector<QuadInstance> quads_;
    UniBuffer uniform_{"direct flat uniform"};
    Uni uni_;
    GlBuffer instances_;
    std::uint64_t landed_ = 0;
    std::uint32_t count_ = 0, glyph_count_ = 0;
    std::uint64_t owner_ = 0;
    bool pending_ = false;
    bool misses_grew_ = false;
};

}  // namespace velmar::dashboard_gfx
