/*
 * Turns the encoder's requests for glyphs and images into keys for the glyph ladder, and the
 * ladder's answers into hits with a page, a rectangle and bearings. A glyph submitted ahead and
 * one looked up exactly go through the same key function, so both name the same raster. The state
 * kept beside the ladder is a wait budget and a copy of the page textures; the budget starts at
 * zero, so await_glyphs waits only after set_patience.
 */
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"

#include "paint/render_core/glyph_ladder.hpp"

namespace velmar::dashboard_gfx {
namespace {

namespace rc = render_core;

// Images share the colour page with glyphs; each pixel size is a picture of its own.
constexpr std::uint64_t kImageSource = 0xda5b0000'00000000ull;

rc::GlyphKey ladder_key(const GlyphOp& glyph, float size, std::uint8_t x_bin, std::uint8_t y_bin) {
    rc::GlyphKey key = rc::GlyphLadder::key(glyph.font_id, glyph.word_a, static_cast<std::uint16_t>(glyph.glyph_id),
                                            size, 0.0f, 0.0f, glyph.word_b, glyph.flags);
    // The caller's bins replace whatever the key was built with: exact lookups bring their own,
    // while rung lookups pass 0 and 0, so position never splits a glyph's rung entries.
    key.x_bin = x_bin;
    key.y_bin = y_bin;
    return key;
}

// A pending raster becomes kMissing and an empty one kFailed. Both return early, so page,
// rectangle and bearings are filled in only for a real entry.
AtlasHit from_lookup(const rc::LadderLookup& found) {
    AtlasHit hit;
    switch (found.kind) {
        case rc::LadderLookup::Kind::kPending: hit.kind = AtlasHit::Kind::kMissing; return hit;
        case rc::LadderLookup::Kind::kEmpty: hit.kind = AtlasHit::Kind::kFailed; return hit;
        case rc::LadderLookup::Kind::kEntry: break;
    }
    hit.kind = AtlasHit::Kind::kFound;
    hit.page = found.entry.kind == rc::AtlasKind::kMask ? 0 : 1;
    hit.rect = {found.entry.x, found.entry.y, found.entry.width, found.entry.height};
    hit.bearing_x = found.entry.left;
    hit.bearing_y = found.entry.top;
    hit.raster_size = found.size;
    return hit;
}

}  // namespace

rc::GlyphKey exact_ladder_key(const ExactKey& key) {
    return ladder_key(*key.glyph, key.raster_size, key.x_bin, key.y_bin);
}

AtlasHit LadderAtlas::lookup_exact(const ExactKey& key) { return from_lookup(ladder_.lookup(exact_ladder_key(key))); }

void LadderAtlas::submit(const ExactKey& key) { ladder_.prefetch(exact_ladder_key(key)); }

AtlasHit LadderAtlas::lookup_rung(const GlyphOp& glyph, int rung) {
    return from_lookup(ladder_.lookup_rung(ladder_key(glyph, glyph.size, 0, 0), rung));
}

std::optional<AtlasRect> LadderAtlas::lookup_image(std::uint64_t id, std::uint32_t size, const ImageBlob* decoded) {
    std::span<const std::uint8_t> pixels;
    std::uint32_t side = 0;
    if (decoded) pixels = decoded->pixels, side = decoded->side;
    // The size fills the low bits of the source: size 64 gives 0xda5b000000000040, and another
    // size is another entry for the same id. Without a decoded image the span is empty and the
    // side 0.
    const auto entry = ladder_.image(kImageSource | size, id, pixels, side);
    if (!entry) return std::nullopt;
    return AtlasRect{entry->x, entry->y, entry->width, entry->height};
}

void LadderAtlas::note_rung(float size) { ladder_.mark_live_rung(size); }
std::uint64_t LadderAtlas::atlas_generation() const { return ladder_.atlas_generation(); }
std::uint64_t LadderAtlas::landed() const { return ladder_.landed(); }

bool LadderAtlas::await_glyphs() {
    if (patience_ <= std::chrono::steady_clock::duration::zero()) return false;
    const std::uint64_t before = ladder_.landed();
    const auto started = std::chrono::steady_clock::now();
    ladder_.wait_needed(started + patience_);
    // The time really spent comes off the budget: with 4 ms left and a 3 ms wait, the next call
    // may wait 1 ms. An overrun leaves it negative, which the check at the top treats as used up.
    patience_ -= std::chrono::steady_clock::now() - started;
    // A raster that needed room may have grown an atlas into a new texture.
    pages_ = pages();
    return ladder_.landed() != before;
}

AtlasPages LadderAtlas::pages() const {
    rc::GlyphAtlas& mask = ladder_.atlas(rc::AtlasKind::kMask);
    rc::GlyphAtlas& colour = ladder_.atlas(rc::AtlasKind::kColour);
    return {mask.storage().texture(), colour.storage().texture(), mask.side(), colour.side()};
}

}  // namespace velmar::dashboard_gfx
