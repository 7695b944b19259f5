/*
 * Turns logical sizes into whole texel counts that stay within u32.
 */
#include "dashboard/dashboard/records/texels.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmar::dashboard {

std::uint32_t saturate_u32(float value) {
    // Written as a negation so that NaN also lands here.
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

std::array<std::uint32_t, 2> raster_texels(float width, float height, float scale, std::uint32_t limit) {
    const auto side = [&](float logical) {
        const std::uint64_t texels = saturate_u32(std::fmax(logical * scale, 1.0f));
        // 300 x 1.5 = 450 becomes 512; 64 bits keep the + 255 from wrapping.
        const std::uint64_t rounded = (texels + 255) / 256 * 256;
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(rounded, limit));
    };
    return {side(width), side(height)};
}

}  // namespace velmar::dashboard
