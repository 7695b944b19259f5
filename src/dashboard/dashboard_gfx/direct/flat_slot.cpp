/*
 * Turns a record's ops into quad instances on the CPU, uploads them and keeps the counts and state
 * that the drawing side and the owner read. Both public encoders only choose the parameters and
 * the key, and share encode for the work.
 */
#include "dashboard/dashboard_gfx/direct/flat_slot.hpp"

#include "dashboard/dashboard_gfx/exec/published_frame.hpp"

namespace velmar::dashboard_gfx {

FlatSlot::FlatSlot() = default;

bool FlatSlot::encode(DirectAtlas& atlas, const OpLists& lists, const EncodeParams& params, float width, float height,
                      const ImageMap& images, std::vector<ImageMiss>& misses, const char* label) {
    // The uniform is rewritten on each encode, even when no quads come out.
    uni_ = flat_uni(width, height, params.scale);
    uniform_.write(uni_);
    const std::size_t misses_before = misses.size();
    GlyphWaits waits;
    const auto run = [&] {
        // Taken before encoding, so a glyph that lands meanwhile still makes the atlas's count
        // differ from this one.
        landed_ = atlas.landed();
        quads_.clear();
        // Drops only this slot's misses from an earlier run and keeps those the caller had, so a
        // second run adds no duplicates.
        misses.resize(misses_before);
        waits = {};
        encode_direct_ops(lists, params, atlas, images, misses, waits, quads_, 0.0f);
    };
    run();
    // Text left out while its glyphs are rastered waits for them a little (see PanelDirect).
    if (waits.left_out && atlas.await_glyphs()) run();
    misses_grew_ = misses.size() > misses_before;
    // With no quads the old buffer contents stay, and count_ becomes 0.
    if (!quads_.empty()) instances_.upload_growing(as_bytes(std::span<const QuadInstance>(quads_)), label);
    const bool pending = waits.pending;
    pending_ = pending;
    count_ = static_cast<std::uint32_t>(quads_.size());
    glyph_count_ = static_cast<std::uint32_t>(lists.glyphs.size());
    return pending;
}

bool FlatSlot::encode_flat(DirectAtlas& atlas, const Retained& record, const OpLists& lists, float width,
                           float height, float scale, const ImageMap& images, std::vector<ImageMiss>& misses,
                           std::uint64_t owner) {
    EncodeParams params;
    params.exact = true;
    params.scale = scale;
    params.image_scale = scale;
    const bool pending = encode(atlas, lists, params, width, height, images, misses, "direct flat instances");
    owner_ = owner;
    // The key is stored even while glyphs are pending, so a matching key alone doesn't mean the
    // text is complete.
    key_ = {true, record.generation, atlas.atlas_generation(), scale, width, height};
    return pending;
}

bool FlatSlot::encode_raster(DirectAtlas& atlas, const Retained& record, float width, float height, float scale,
                             const ImageMap& images, std::vector<ImageMiss>& misses) {
    EncodeParams params;
    params.exact = false;
    params.scale = scale;
    params.image_scale = scale;
    const bool pending = encode(atlas, {record.ops, record.glyphs, record.late_ops}, params, width, height, images,
                                misses, "direct raster instances");
    // Equality includes the valid flag, so this key can't match a valid one.
    key_.valid = false;
    return pending;
}

}  // namespace velmar::dashboard_gfx
