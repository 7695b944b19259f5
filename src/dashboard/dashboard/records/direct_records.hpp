#pragma once
// The element formats of a retained record: rect triangles as the painter wrote them, tagged
// rect and image ops, and positioned glyphs. The viewer fills them; the renderer encodes them
// into GPU instances. Plain data, no GPU here.
#include <cstdint>

namespace velmar::dashboard {

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
};

// One vertex of a rect triangle in content pixels; six make a rect (two triangles).
struct RectVertex {
    float pos[2] = {0, 0};
    float local[2] = {0, 0};  // relative to the parent rect's top-left
    float size[2] = {0, 0};   // the parent rect's width and height
    float radii[4] = {0, 0, 0, 0};  // top-left, top-right, bottom-right, bottom-left
    float colour[4] = {0, 0, 0, 0};  // linear RGBA
};
static_assert(sizeof(RectVertex) == 56, "the direct rect shader reads 56-byte vertices");

enum class OpTag : std::uint8_t { kImage = 0, kRoundedRect = 1, kPicture = 2, kBorderedRect = 3 };

// A tagged op; the tag says which fields hold.
struct DirectOp {
    OpTag tag = OpTag::kRoundedRect;
    // Image: corner radius (all four corners), opacity, image id.
    float corner_radius = 0.0f;
    float opacity = 1.0f;
    std::uint64_t image_id = 0;
    // Rounded rect: alpha and colour; bordered rect: the fill's.
    float alpha = 1.0f;
    std::uint8_t r = 0, g = 0, b = 0;
    // Bordered rect: the border's width, alpha and colour.
    float border_width = 0.0f;
    float border_alpha = 1.0f;
    std::uint8_t border_r = 0, border_g = 0, border_b = 0;
    Box rect;
    float radii[4] = {0, 0, 0, 0};
    Box clip;
};

// A positioned glyph. font_id, glyph_id, flags and the two words are the ladder key: word_a is
// the face inside the font file, word_b the weight.
struct GlyphOp {
    std::uint32_t font_id = 0;
    std::uint32_t glyph_id = 0;
    std::uint32_t flags = 0;
    std::uint16_t word_a = 0;
    std::uint16_t word_b = 400;
    float pen_x = 0.0f, pen_y = 0.0f;  // baseline, content px
    float size = 0.0f;                 // content px
    float size_factor = 1.0f;          // raster size = size x factor
    float x_offset = 0.0f, y_offset = 0.0f, baseline_shift = 0.0f;  // in units of size
    std::uint32_t colour = 0xff000000;  // ARGB, sRGB channels
    Box clip;
};

}  // namespace velmar::dashboard
