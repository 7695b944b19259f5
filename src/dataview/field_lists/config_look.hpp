#pragma once
// The measures and colours the configure dialog and its panels share. `ConfigMetrics` is copied
// into every panel; its numbers are the dialog's metrics in their fixed order, the named ones
// read by the panels built so far. `ConfigColours` holds the named colour roles of the dialog's
// surfaces, picked for a light or a dark theme.
//   const ConfigColours colours = ConfigColours::for_theme(theme);
//   const DensityMetrics style = DensityMetrics::for_density(look.density);
#include <array>
#include <cstdint>
#include <optional>

#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::configure {

// How roomy the dialog's controls are: 0 compact, 1 normal, 2 and above comfortable.
using Density = std::uint64_t;

struct ConfigMetrics {
    Density density = 1;
    float button_pad = 2.0f;
    float gap_xs = 4.0f;
    float gap_s = 6.0f;
    float gap_m = 8.0f;
    float pad = 12.0f;
    float column_gap = 16.0f;
    float body_font = 13.0f, body_line = 18.0f;
    float small_font = 11.0f, small_line = 14.0f;
    float header_height = 30.0f;
    float list_width = 250.0f;
    float inspector_width = 250.0f;
    float row_height = 26.0f;
    float strip_height = 36.0f;
    float chip_height = 22.0f;
    float chip_line = 18.0f;
    float chip_pad = 7.0f;
    float chip_font = 11.0f;
    float chip_max_width = 180.0f;
    float chip_gap = 4.0f;
    // Read by the data, charts and table tabs and the inspector.
    std::array<float, 10> tab_measures{18.0f, 11.0f, 2.0f, 300.0f, 260.0f, 200.0f, 100.0f, 9.0f, 3.0f, 2.0f};
    friend bool operator==(const ConfigMetrics&, const ConfigMetrics&) = default;
};

// The control sizes of a density, in their fixed order.
struct DensityMetrics {
    float font_size, line_height, control_height, padding;
    float small_font, small_line, caption_font, caption_line;

    // The row of `density`; past 2 the comfortable one.
    static DensityMetrics for_density(Density density);
    // The row of the controls that keep the normal sizes at any density.
    static DensityMetrics normal() { return for_density(1); }
};

// Colours in sRGB bytes with the theme's own alpha; painters multiply the alpha by their opacity.
struct ConfigColours {
    ui_paint::Rgba window_bg, field_bg, raised_bg, inset_bg, panel_bg;
    ui_paint::Rgba border, border_strong, divider, divider_soft;
    ui_paint::Rgba accent, accent_wash, accent_hover, overlay;
    ui_paint::Rgba warn_bg, warn_border;
    ui_paint::Rgba text, text_secondary, text_muted, warn_text, text_on_accent, success_text;
    ui_paint::Rgba error;
    float radius = 8.0f;
    bool light_look = true;  // dark() clears it
    // What a panel's texts and dividers stand on: white on a light look; on a dark one the
    // theme's own panel colour (the fixed raised colour without a theme).
    std::optional<ui_paint::Rgba> base;

    static ConfigColours light();
    static ConfigColours dark();
    // The light set when the background's luminance is at least 0.5, else the dark one on the
    // theme's base colour.
    static ConfigColours for_theme(const ui_paint::Theme& theme);

    // The base on a panel, else white on a light panel or the raised surface: what texts and
    // dividers must stand out from.
    ui_paint::Rgba surface(bool on_window) const;
    // The muted text where it stays readable (4.5:1 on the surface), else the secondary one.
    ui_paint::Rgba muted_text(bool on_window = false) const;
    // The one text colour that asks for the user's attention: a status line, an input that does
    // not read, a catalogue that failed.
    ui_paint::Rgba attention() const { return warn_text; }
};

inline ui_paint::Rgba faded(ui_paint::Rgba colour, float factor) {
    colour.a = colour.a * factor > 0.0f ? colour.a * factor : 0.0f;
    return colour;
}

// (max + 0.05) / (min + 0.05) of two relative luminances.
float contrast_ratio(ui_paint::Rgba a, ui_paint::Rgba b);

}  // namespace velmar::configure
