#pragma once
// The three colour forms of the painting layer: `Rgba` (8-bit sRGB channels, float alpha) at
// every widget and sink call, linear light (four floats) in vertices, and the colour word
// 0xAARRGGBB in texts and glyph records. Also the rectangle and point types painters share.
#include <array>
#include <cstdint>

#include "paint/render_core/geometry.hpp"

namespace velmar::ui_paint {

using Rect = render_core::RectF;        // x, y, width, height
using Radii = render_core::Radii;       // top-left, top-right, bottom-right, bottom-left
using Linear = render_core::Colour;     // linear red, green, blue, alpha
using RectVertex = render_core::RectVertex;

struct Point {
    float x = 0.0f, y = 0.0f;
    bool operator==(const Point&) const = default;
};

// A colour as designers give it: sRGB bytes and a float alpha in 0..1.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0;
    float a = 1.0f;
    bool operator==(const Rgba&) const = default;
    // RGBA word 0xAABBGGRR: bytes in memory read R, G, B, A.
    static std::uint32_t to_u32(Rgba colour) noexcept;
};

// (c / 255) ^ 2.2 per channel; alpha unchanged.
float linear_channel(std::uint8_t channel) noexcept;
Linear to_linear(Rgba colour) noexcept;
// Inverse of to_linear: round(max(c, 0) ^ (1 / 2.2) x 255) clamped to 0..255.
Rgba from_linear(const Linear& colour) noexcept;
// 0xAARRGGBB with alpha = round(clamp(a, 0, 1) x 255).
std::uint32_t to_word(Rgba colour) noexcept;
Rgba from_word(std::uint32_t word) noexcept;
// The word with its alpha byte replaced by round(factor x alpha) clamped to 0..255.
std::uint32_t scale_word_alpha(std::uint32_t word, float factor) noexcept;
// A colour drawn at a fraction of its own opacity (frames and dialogs fading in and out); the
// alpha is clamped to 0..1.
Rgba faded(const Linear& colour, float alpha) noexcept;
Rgba faded_word(std::uint32_t word, float alpha) noexcept;
// 0.2126 R + 0.7152 G + 0.0722 B of linear channels; light when at least 0.5.
float luminance(const Linear& colour) noexcept;
float luminance(Rgba colour) noexcept;
inline Linear with_alpha(Linear colour, float alpha) noexcept {
    colour[3] = alpha;
    return colour;
}

// Rectangle helpers: intersection keeps the larger top-left and smaller bottom-right (sizes at
// least 0; a NaN comparison keeps the first operand); empty unless width and height are above 0.
Rect intersect(const Rect& a, const Rect& b) noexcept;
inline bool is_empty(const Rect& rect) noexcept { return !(rect.width > 0.0f && rect.height > 0.0f); }
bool contains(const Rect& outer, const Rect& inner) noexcept;  // inclusive edges
inline bool contains(const Rect& rect, Point at) noexcept {
    return at.x >= rect.x && at.y >= rect.y && at.x < rect.x + rect.width && at.y < rect.y + rect.height;
}
// round(v x scale) / scale, halves away from zero.
float snap(float value, float scale) noexcept;
Rect snap_rect(const Rect& rect, float scale) noexcept;
// max(round(width x scale), 1) / scale: never thinner than one device pixel.
float snap_line_width(float width, float scale) noexcept;
// Corners snapped, width snapped as a line width, inner rectangle inset by it (never negative).
struct Inset {
    Rect inner;
    float width = 0.0f;
};
Inset stroke_inset(const Rect& rect, float width, float scale) noexcept;

}  // namespace velmar::ui_paint
