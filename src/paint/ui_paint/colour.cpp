/*
 * Converts colours between sRGB bytes, linear floats and packed words, and does the edge
 * arithmetic for intersecting and pixel-snapping rectangles. The colour functions build on each
 * other: byte_of is where a float becomes a channel byte, to_word reorders what to_u32 packed, and
 * faded and faded_word unpack a colour before replacing its alpha. Nothing here keeps state.
 */
#include "paint/ui_paint/colour.hpp"

#include <algorithm>
#include <cmath>

#include "paint/ui_paint/keep_nan.hpp"

namespace velmar::ui_paint {

namespace {
// Rounds halves away from zero, then clamps, so 255.4 and 300 both give 255 and -3 gives 0.
std::uint8_t byte_of(float value) noexcept {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}
}  // namespace

std::uint32_t Rgba::to_u32(Rgba colour) noexcept {
    const std::uint32_t alpha = byte_of(std::clamp(colour.a, 0.0f, 1.0f) * 255.0f);
    return (alpha << 24) | (std::uint32_t{colour.b} << 16) | (std::uint32_t{colour.g} << 8) | colour.r;
}

float linear_channel(std::uint8_t channel) noexcept {
    return std::pow(static_cast<float>(channel) / 255.0f, 2.2f);
}

Linear to_linear(Rgba colour) noexcept {
    return {linear_channel(colour.r), linear_channel(colour.g), linear_channel(colour.b), colour.a};
}

Rgba from_linear(const Linear& colour) noexcept {
    // The floor at 0 comes before the power because a negative base with a fractional exponent
    // gives NaN.
    const auto channel = [](float c) { return byte_of(std::pow(std::max(c, 0.0f), 0.45454544f) * 255.0f); };
    return {channel(colour[0]), channel(colour[1]), channel(colour[2]), colour[3]};
}

std::uint32_t to_word(Rgba colour) noexcept {
    // The RGBA word with red and blue swapped: 0xAABBGGRR becomes 0xAARRGGBB.
    const std::uint32_t rgba = Rgba::to_u32(colour);
    // Alpha and green stay in place while the outer two channels trade bytes: 0xFF332211 becomes
    // 0xFF112233.
    return (rgba & 0xFF00FF00u) | ((rgba & 0xFFu) << 16) | ((rgba >> 16) & 0xFFu);
}

Rgba from_word(std::uint32_t word) noexcept {
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word), static_cast<float>(word >> 24) / 255.0f};
}

std::uint32_t scale_word_alpha(std::uint32_t word, float factor) noexcept {
    const float alpha = static_cast<float>(word >> 24) * factor;
    // NaN arises from a NaN factor, or from alpha 0 times infinity; it becomes 0 here because
    // lround has no defined result for it. With alpha 128, factor 0.5 gives 64 and factor 2 gives
    // 256, clamped to 255.
    return (word & 0x00FFFFFFu) | (std::uint32_t{byte_of(std::isnan(alpha) ? 0.0f : alpha)} << 24);
}

Rgba faded(const Linear& colour, float alpha) noexcept {
    Rgba out = from_linear(colour);
    out.a = std::clamp(colour[3] * alpha, 0.0f, 1.0f);
    return out;
}

Rgba faded_word(std::uint32_t word, float alpha) noexcept {
    Rgba out = from_word(word);
    out.a = std::clamp(out.a * alpha, 0.0f, 1.0f);
    return out;
}

float luminance(const Linear& colour) noexcept {
    return 0.2126f * colour[0] + 0.7152f * colour[1] + 0.0722f * colour[2];
}
float luminance(Rgba colour) noexcept { return luminance(to_linear(colour)); }

Rect intersect(const Rect& a, const Rect& b) noexcept {
    const float x0 = max_keep(a.x, b.x), y0 = max_keep(a.y, b.y);
    const float x1 = min_keep(a.x + a.width, b.x + b.width), y1 = min_keep(a.y + a.height, b.y + b.height);
    // Rectangles that don't meet give a zero size at the larger top-left: x 0..10 against 20..25
    // yields x 20, width 0.
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

bool contains(const Rect& outer, const Rect& inner) noexcept {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

float snap(float value, float scale) noexcept { return std::round(value * scale) / scale; }

Rect snap_rect(const Rect& rect, float scale) noexcept {
    // Edges are snapped, not the size, so rectangles sharing an edge still share it afterwards. At
    // scale 1, x 0.4 with width 1.2 has edges 0 and 2, hence width 2, though the width alone would
    // round to 1.
    const float x0 = snap(rect.x, scale), y0 = snap(rect.y, scale);
    const float x1 = snap(rect.x + rect.width, scale), y1 = snap(rect.y + rect.height, scale);
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

float snap_line_width(float width, float scale) noexcept {
    return std::max(std::round(width * scale), 1.0f) / scale;
}

Inset stroke_inset(const Rect& rect, float width, float scale) noexcept {
    const Rect outer = snap_rect(rect, scale);
    const float t = snap_line_width(width, scale);
    // A rectangle thinner than two strokes gets an inner size of 0, with its corner still moved in
    // by t.
    return {{outer.x + t, outer.y + t, std::max(outer.width - 2 * t, 0.0f), std::max(outer.height - 2 * t, 0.0f)}, t};
}

}  // namespace velmar::ui_paint
