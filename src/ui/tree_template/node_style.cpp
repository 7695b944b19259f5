/*
 * Turns theme colours into the chart's 8-bit colours and looks up how a node type is drawn,
 * falling back to a neutral style.
 */
#include "ui/tree_template/node_style.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::treechart {
namespace {

// Negative input gives 0 and anything above 1 gives 255, so the cast stays in range; 0.5 becomes
// 186.
std::uint8_t to_byte(float linear) {
    const float encoded = 255.0f * std::pow(std::max(linear, 0.0f), 0.45454544f);
    return static_cast<std::uint8_t>(std::min(std::round(encoded), 255.0f));
}

}  // namespace

ChartColour chart_colour_from_linear(float red, float green, float blue, float alpha) {
    return ChartColour{alpha, to_byte(red), to_byte(green), to_byte(blue)};
}

NodeStyle style_for(std::span<const NodeStyle> styles, std::string_view type) {
    for (const NodeStyle& style : styles)
        if (style.node_type == type) return style;
    // Light and dark colours are both filled in, so an unknown type draws in either theme.
    return NodeStyle{
        std::string(type),         std::string(type),       std::nullopt,
        ChartColour{1, 241, 239, 232}, ChartColour{1, 68, 68, 65},
        ChartColour{1, 40, 40, 42},    ChartColour{1, 199, 199, 194},
    };
}

}  // namespace velmar::treechart
