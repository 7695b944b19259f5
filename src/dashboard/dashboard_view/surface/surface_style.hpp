#pragma once
// The three values of a surface's dock style that the chrome lays its title out with: the
// spacing unit (the content inset), the gap and the packed text colour. The top bar's title
// stands at twice the unit plus the gap from the bar's left edge, in that colour.
#include <cstdint>

namespace velmar::dashboard_view {

struct SurfaceStyle {
    float spacing_unit = 8.0f;
    float gap = 12.0f;
    std::uint32_t text_colour = 0xFF2A2F38;  // 0xAARRGGBB
};

}  // namespace velmar::dashboard_view
