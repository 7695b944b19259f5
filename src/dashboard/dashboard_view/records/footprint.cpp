/*
 * Projects a panel's four corners through a matrix to find its pixel box and size in the viewport,
 * and encodes a linear colour channel as an sRGB byte. The size is the extent of the box, so a
 * tilted panel reports its enclosing rectangle and not its own edge lengths.
 */
#include "dashboard/dashboard_view/records/footprint.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dashboard/dashboard_view/records/panel_record.hpp"

namespace velmar::dashboard_view {

std::optional<PanelBounds> panel_bounds(const std::array<float, 16>& mvp, float half_width, float half_height,
                                        float viewport_width, float viewport_height) {
    const float corners[4][2] = {
        {-half_width, -half_height}, {half_width, -half_height}, {half_width, half_height}, {-half_width, half_height}};
    // The inverted infinite box lets the first usable corner set all four sides.
    constexpr float kFar = std::numeric_limits<float>::infinity();
    PanelBounds bounds{kFar, kFar, -kFar, -kFar};
    for (const auto& corner : corners) {
        // The quad lies at z = 0, so the matrix's third column, elements 8 to 11, drops out, and
        // the fourth is added whole because the corner's own w is 1.
        const auto row = [&](int r) { return mvp[r] * corner[0] + mvp[4 + r] * corner[1] + mvp[12 + r]; };
        const float w = row(3);
        // Written as a negated comparison so that a NaN w is refused too. It must precede the
        // divisions below, which need a positive w.
        if (!(w > 0.0001f)) return std::nullopt;
        const float px = (row(0) / w + 1.0f) * 0.5f * viewport_width;
        // Clip space points up and pixels count down, hence 1 minus y: a y of 1 maps to pixel 0
        // and -1 to the viewport's height.
        const float py = (1.0f - row(1) / w) * 0.5f * viewport_height;
        // fmin/fmax skip a NaN coordinate.
        bounds.min_x = std::fmin(bounds.min_x, px);
        bounds.max_x = std::fmax(bounds.max_x, px);
        bounds.min_y = std::fmin(bounds.min_y, py);
        bounds.max_y = std::fmax(bounds.max_y, py);
    }
    return bounds;
}

std::optional<std::array<float, 2>> panel_footprint(const std::array<float, 16>& mvp, float half_width,
                                                    float half_height, float viewport_width, float viewport_height) {
    const std::optional<PanelBounds> bounds = panel_bounds(mvp, half_width, half_height, viewport_width, viewport_height);
    if (!bounds) return std::nullopt;
    return std::array<float, 2>{bounds->max_x - bounds->min_x, bounds->max_y - bounds->min_y};
}

std::uint8_t srgb_byte(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    // Linear 0.5 takes the power branch, gives about 0.7354 and ends as byte 188.
    const float encoded = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::clamp(std::lround(encoded * 255.0f), 0L, 255L));
}

}  // namespace velmar::dashboard_view
