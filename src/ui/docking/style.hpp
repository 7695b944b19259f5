#pragma once
// The dock's look and timing, copied in whole by Dock::set_style and handed to every panel call
// that takes a style (the panels read the fields the dock itself does not use).
#include <cstdint>
#include <string>

#include "ui/docking/geometry.hpp"

namespace velmar::docking {

struct DockStyle {
    std::string pop_out_icon = "arrow-square-out";  // the panels' park button
    Colour dim_colour{0.835527777671814f, 0.859173595905304f, 0.8912620544433594f, 1.0f};
    Colour panel_background{1.0f, 1.0f, 1.0f, 1.0f};
    Colour shade_colour{0.0f, 0.0f, 0.0f, 0.1f};  // placeholders, closing ghost, drop indicators
    Colour fourth_colour{0.7893137335777283f, 0.7742273211479187f, 0.8122414946556091f, 1.0f};
    float pad = 8.0f;  // half the gap between panels; also the handles' half thickness
    float panel_corner_radius = 10.0f;
    float indicator_inset = 8.0f;
    float indicator_corner_radius = 10.0f;
    float drop_margin = 8.0f;
    float default_min_extent = 64.0f;
    float metrics[4] = {16.0f, 22.0f, 12.0f, 36.0f};  // passed through to the panels
    std::uint32_t packed_colour = 0xFF2A2F38;         // 0xAARRGGBB; the panels' accent
    float indicator_duration = 0.4f;
    float transition_duration = 0.44f;  // layout transition and ghost; x 1.3 for maximize
    float dim_strength = 0.6f;
    bool cull = true;
};

// Maximize runs a little slower than the other layout transitions.
constexpr float kMaximizeDurationFactor = 1.3f;

}  // namespace velmar::docking
