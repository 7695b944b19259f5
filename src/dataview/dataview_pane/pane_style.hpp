#pragma once
// The pane's sizes (`PaneStyle`, one record a density, applied by the host) and its toolbar and
// footer buttons (`IconButton`): state and geometry only, painted by the pane.
#include <cstdint>
#include <string>

#include "paint/ui_paint/colour.hpp"

namespace velmar::dataview_pane {

struct TextMetric {
    float size = 13.0f;
    float line_height = 18.0f;
    friend bool operator==(const TextMetric&, const TextMetric&) = default;
};

struct PaneStyle {
    TextMetric body{13.0f, 18.0f};
    TextMetric small{11.0f, 14.0f};
    TextMetric status{12.0f, 17.0f};
    TextMetric badge{9.5f, 14.0f};
    TextMetric table{13.0f, 18.0f};  // both tables' cell text
    float badge_cap = 9.0f;
    float badge_pill_width = 14.0f;
    float padding = 12.0f;
    float bar_height = 20.0f;
    float button_size = 20.0f;
    float segment_width = 24.0f;
    float chip_padding = 7.0f;
    float chip_icon = 11.0f;
    float chip_text_max = 180.0f;
    float chip_gap = 4.0f;
    // The spacing steps, smallest first; the last is the toolbar gap.
    float step_xs = 2.0f;
    float step_s = 4.0f;
    float step_m = 6.0f;
    float toolbar_gap = 8.0f;
    float drawer_header_height = 28.0f;
    float drawer_header_padding = 10.0f;
    float drawer_header_gap = 5.0f;
    std::uint16_t drawer_title_weight = 600;
    float divider = 12.0f;
    float more_icon = 16.0f;
    float badge_icon = 14.0f;
    float close_icon = 12.0f;
    friend bool operator==(const PaneStyle&, const PaneStyle&) = default;
};

struct IconButton {
    ui_paint::Rect rect{-10000.0f, -10000.0f, 0.0f, 0.0f};
    std::string icon;
    float icon_size = 16.0f;
    float radius = 6.0f;
    bool hovered = false;
    bool pressed = false;
    bool active = false;
    bool enabled = true;
};

// Where hidden items go: no paint and no hit test finds them there.
inline constexpr ui_paint::Rect kParked{-10000.0f, -10000.0f, 0.0f, 0.0f};

}  // namespace velmar::dataview_pane
