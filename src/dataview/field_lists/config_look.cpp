/*
 * Supplies the fixed sizes and colour sets of the dialog and picks text colours that can be read
 * on their background. for_theme() starts from light() or dark() and then fills in base, which
 * surface() prefers for anything not standing on the window. muted_text() measures its candidate
 * against that surface with contrast_ratio().
 */
#include "dataview/field_lists/config_look.hpp"

#include <algorithm>

namespace velmar::configure {

namespace {

// Narrowing to a byte keeps the lowest eight bits of each shift, so 0x6ca6ff becomes 108, 166,
// 255. Alpha stays a float.
constexpr ui_paint::Rgba hex(std::uint32_t rgb, float alpha = 1.0f) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            alpha};
}

}  // namespace

// The values fill the struct by position, so reordering its members would change what every row
// means.
DensityMetrics DensityMetrics::for_density(Density density) {
    if (density == 0) return {12.5f, 18.0f, 28.0f, 8.0f, 11.5f, 16.0f, 11.0f, 15.0f};
    if (density == 1) return {14.0f, 20.0f, 30.0f, 10.0f, 13.0f, 18.0f, 12.0f, 17.0f};
    return {16.0f, 23.0f, 33.0f, 14.0f, 15.0f, 21.0f, 13.5f, 19.0f};
}

ConfigColours ConfigColours::light() {
    ConfigColours c;
    c.window_bg = hex(0xffffff);
    c.field_bg = hex(0xffffff);
    c.raised_bg = hex(0xffffff);
    c.inset_bg = hex(0xf2f4f7);
    c.panel_bg = hex(0xebeef2);
    c.border = hex(0xb7bdc7);
    c.border_strong = hex(0xc9ced6);
    c.divider = hex(0xe3e6ea);
    c.divider_soft = hex(0xe8ebef);
    c.accent = hex(0x005fcc);
    c.accent_wash = hex(0x005fcc, 0.10f);
    c.accent_hover = hex(0x005fcc, 0.16f);
    c.overlay = hex(0x000000, 0.05f);
    c.warn_bg = hex(0xfff7ed);
    c.warn_border = hex(0xfcd9b0);
    c.text = hex(0x1c2027);
    c.text_secondary = hex(0x60646c);
    c.text_muted = hex(0x6b7280);
    c.warn_text = hex(0xb45309);
    c.text_on_accent = hex(0xffffff);
    c.success_text = hex(0x15803d);
    c.error = hex(0xc62828);
    c.radius = 8.0f;
    return c;
}

ConfigColours ConfigColours::dark() {
    ConfigColours c;
    c.light_look = false;
    c.window_bg = hex(0x14171b);
    c.field_bg = hex(0x16191f);
    c.raised_bg = hex(0x2e3540);
    c.inset_bg = hex(0x1e232a);
    c.panel_bg = hex(0x1b1f26);
    c.border = hex(0x3a3f48);
    c.border_strong = hex(0x484e58);
    c.divider = hex(0x31363f);
    c.divider_soft = hex(0x2c313a);
    c.accent = hex(0x6ca6ff);
    c.accent_wash = hex(0x6ca6ff, 0.10f);
    c.accent_hover = hex(0x6ca6ff, 0.18f);
    c.overlay = hex(0xffffff, 0.05f);
    c.warn_bg = hex(0x6e5f3a);
    c.warn_border = hex(0xc5a652);
    c.text = hex(0xd8dce2);
    c.text_secondary = hex(0x9aa2ae);
    c.text_muted = hex(0x8a919d);
    c.warn_text = hex(0xffd766);
    c.text_on_accent = hex(0x101418);
    c.success_text = hex(0x4ade80);
    c.error = hex(0xf87171);
    c.radius = 8.0f;
    return c;
}

ConfigColours ConfigColours::for_theme(const ui_paint::Theme& theme) {
    if (theme.is_light()) {
        ConfigColours colours = light();
        colours.base = hex(0xffffff);
        return colours;
    }
    ConfigColours colours = dark();
    // The theme's colour is converted here because this struct keeps its colours as sRGB bytes.
    colours.base = ui_paint::from_linear(theme.panel);
    return colours;
}

ui_paint::Rgba ConfigColours::surface(bool on_window) const {
    if (on_window) return window_bg;
    if (base) return *base;
    // Reached when light() or dark() is used directly, which leaves base unset. The panel's
    // luminance then decides: 0xebeef2 gives white, 0x1b1f26 gives raised_bg.
    return ui_paint::luminance(panel_bg) >= 0.5f ? hex(0xffffff) : raised_bg;
}

ui_paint::Rgba ConfigColours::muted_text(bool on_window) const {
    return contrast_ratio(text_muted, surface(on_window)) >= 4.5f ? text_muted : text_secondary;
}

float contrast_ratio(ui_paint::Rgba a, ui_paint::Rgba b) {
    const float la = ui_paint::luminance(a), lb = ui_paint::luminance(b);
    // The order of the arguments does not matter. The 0.05 keeps the divisor above zero: equal
    // colours give 1, and white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace velmar::configure
