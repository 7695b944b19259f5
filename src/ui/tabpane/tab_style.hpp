#pragma once
// TabStyle: every size and colour of a tab pane's header. The client's style source fills it from
// the dock style and one of three size presets (the defaults below are the first preset's sizes);
// components read the title metrics and colour.
#include <array>
#include <cstdint>

#include "paint/ui_paint/colour.hpp"
#include "ui/docking/geometry.hpp"
#include "ui/docking/style.hpp"

namespace velmar::tabpane {

using Rgb = std::array<std::uint8_t, 3>;

struct TabStyle {
    docking::Colour surface{};
    docking::Colour track{};
    docking::Colour selected_tab{};
    docking::Colour content{};
    // Buttons and icons in the kit's colour form; transparent until the style source fills them.
    ui_paint::Rgba button_idle{0, 0, 0, 0.0f};
    ui_paint::Rgba button_hover{0, 0, 0, 0.0f};
    ui_paint::Rgba button_pressed{0, 0, 0, 0.0f};
    ui_paint::Rgba icon_idle{0, 0, 0, 0.0f};
    ui_paint::Rgba icon_hover{0, 0, 0, 0.0f};
    ui_paint::Rgba icon_pressed{0, 0, 0, 0.0f};
    float header_height = 26.0f;
    float plus_to_actions_gap = 24.0f;
    float flare_radius = 12.0f;
    float corner_radius = 10.0f;
    float tab_padding_left = 12.0f;
    float tab_padding_right = 6.0f;
    float close_size = 16.0f;
    float title_close_gap = 5.0f;
    float min_tab_width = 42.0f;
    float button_size = 20.0f;
    float small_gap = 4.0f;
    float action_row_padding = 5.0f;
    float button_corner_radius = 6.0f;
    float action_icon_size = 14.0f;
    float plus_icon_size = 14.0f;  // also the caret's
    float close_icon_size = 12.0f;
    float title_font_size = 12.5f;
    float title_line_height = 16.0f;
    float content_inset = 0.0f;
    float switch_duration = 0.25f;  // seconds; 0 turns the tab switch animation off
    Rgb title_colour{0x2A, 0x2F, 0x38};
    Rgb muted_text_colour{};

    // The narrowest a tab is laid out: `min_tab_width`, but never so narrow that the title beside
    // the close mark has less than three title-font ems, so a squeezed tab still reads "Expo…".
    float readable_min_tab_width() const;

    // The colours from the dock style (panel background, fourth colour, accent, dark or light
    // background), the sizes from the preset, the corner radius from the dock style.
    static TabStyle derive(const docking::DockStyle& dock, const TabStyle& preset);
};

// The look's three size presets (0, 1, 2); `animate` false turns the tab switch animation off.
TabStyle tab_size_preset(int index, bool animate);

}  // namespace velmar::tabpane
