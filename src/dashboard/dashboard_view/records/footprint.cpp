#include "dashboard/dashboard_view/records/footprint.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dashboard/dashboard_view/records/panel_record.hpp"

namespace velmar::dashboard_view {

std::optional<std::array<float, 2>> panel_footprint(const std::array<float, 16>& mvp, float half_width,
                                                    float half_height, float viewport_width, float viewport_height) {
    const float corners[4][2] = {
        {-half_width, -half_height}, {half_width, -half_height}, {half_width, half_height}, {-half_width, half_height}};
    float min_x = std::numeric_limits<float>::infinity(), max_x = -min_x;
    float min_y = min_x, max_y = -min_x;
    for (const auto& corner : corners) {
        const auto row = [&](int r) { return mvp[r] * corner[0] + mvp[4 + r] * corner[1] + mvp[12 + r]; };
        const float w = row(3);
        if (!(w > 0.0001f)) return std::nullopt;
        const float px = (row(0) / w + 1.0f) * 0.5f * viewport_width;
        const float py = (1.0f - row(1) / w) * 0.5f * viewport_height;
        // fmin/fmax skip a NaN coordinate.
        min_x = std::fmin(min_x, px);
        max_x = std::fmax(max_x, px);
        min_y = std::fmin(min_y, py);
        max_y = std::fmax(max_y, py);
    }
    return std::array<float, 2>{max_x - min_x, max_y - min_y};
}

std::uint8_t srgb_byte(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    const float encoded = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::clamp(std::lround(encoded * 255.0f), 0L, 255L));
}

}  // namespace velmar::dashboard_view
