#pragma once
// How a tree chart draws each node type: the host's style records, the default for unknown types,
// the chart's typography and spacing, and the 8-bit colours the chart hands to its canvas.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmar::treechart {

struct ChartColour {
    float alpha = 1.0f;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const ChartColour&, const ChartColour&) = default;
};

// Theme colours are linear-light floats; channels go to 8-bit sRGB-ish with a 1/2.2 power.
ChartColour chart_colour_from_linear(float red, float green, float blue, float alpha);

struct NodeStyle {
    std::string node_type;  // matched byte for byte against the template node's type
    std::string label;      // the type's display label
    std::optional<std::string> icon;
    ChartColour light_fill;
    ChartColour light_stroke;
    ChartColour dark_fill;
    ChartColour dark_stroke;
};

// The first style whose type matches, else the neutral default labelled with the type itself.
NodeStyle style_for(std::span<const NodeStyle> styles, std::string_view type);

struct ChartLook {
    float title_size = 13.0f;
    float title_line = 18.0f;
    float property_size = 11.0f;
    float property_line = 15.0f;
    float inset = 8.0f;
    float icon_size = 14.0f;
    float edge_width = 1.2f;
    friend bool operator==(const ChartLook&, const ChartLook&) = default;
};

}  // namespace velmar::treechart
