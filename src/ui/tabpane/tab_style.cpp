/*
 * Fills a TabStyle in two steps: tab_size_preset() sets the sizes and the switch duration, and
 * derive() copies that preset and replaces its colours and corner radius with values from the dock
 * style. A preset used alone therefore keeps the default colours and radius.
 */
#include "ui/tabpane/tab_style.hpp"

#include <algorithm>
#include <cmath>

#include "base/panic.hpp"

namespace velmar::tabpane {

TabStyle TabStyle::derive(const docking::DockStyle& dock, const TabStyle& preset) {
    TabStyle style = preset;
    const docking::Colour& background = dock.panel_background;
    // The accent is read as 0xRRGGBB, and the casts drop higher bits: 0x336699 gives 0x33, 0x66,
    // 0x99.
    const Rgb accent{static_cast<std::uint8_t>(dock.packed_colour >> 16), static_cast<std::uint8_t>(dock.packed_colour >> 8),
                     static_cast<std::uint8_t>(dock.packed_colour)};
    // The weights add up to 1 and the channels are linear, so the limit is brighter than it looks:
    // linear 0.5 is about 186 of 255 once encoded, and a mid grey of 128 still counts as dark.
    const bool dark = 0.2126f * background[0] + 0.7152f * background[1] + 0.0722f * background[2] < 0.5f;
    style.surface = background;
    style.track = dock.fourth_colour;
    style.selected_tab = background;
    style.content = background;
    style.button_idle = {0, 0, 0, 0.0f};
    style.button_hover = dark ? ui_paint::Rgba{255, 255, 255, 0.08f} : ui_paint::Rgba{0, 0, 51, 0.06f};
    style.button_pressed = dark ? ui_paint::Rgba{255, 255, 255, 0.12f} : ui_paint::Rgba{0, 0, 45, 0.09f};
    style.icon_idle = dark ? ui_paint::Rgba{accent[0], accent[1], accent[2], 0.75f} : ui_paint::Rgba{96, 100, 108, 1.0f};
    style.icon_hover = style.icon_idle;
    style.icon_pressed = dark ? ui_paint::Rgba{accent[0], accent[1], accent[2], 1.0f} : ui_paint::Rgba{28, 32, 36, 1.0f};
    style.corner_radius = dock.panel_corner_radius;
    style.title_colour = accent;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        // The muted text lies halfway between accent and background. A negative channel is raised
        // to 0 first, as pow() would return NaN. A background of 0.5 encodes to 186, which with an
        // accent of 50 gives 118.
        const float encoded = std::floor(255.0f * std::pow(std::max(background[channel], 0.0f), 1.0f / 2.2f));
        const int e = std::clamp(static_cast<int>(encoded), 0, 255);
        style.muted_text_colour[channel] = static_cast<std::uint8_t>((accent[channel] + e) / 2);
    }
    return style;
}

float TabStyle::readable_min_tab_width() const {
    constexpr float kTitleEms = 3.0f;
    const float chrome = tab_padding_left + title_close_gap + close_size + tab_padding_right;
    // With the first preset, 12 + 5 + 16 + 6 = 39 plus 3 * 12.5 makes 76.5, so the result is 77
    // rather than the preset's 42.
    return std::max(min_tab_width, std::ceil(chrome + kTitleEms * title_font_size));
}

TabStyle tab_size_preset(int index, bool animate) {
    VELMAR_ASSERT(index >= 0 && index <= 2, "the look's size index is 0, 1 or 2");
    struct Sizes {
        float header, flare, pad_left, close, min_tab, button, action_icon, plus_icon, close_icon, font, line;
    };
    // The values are matched to the fields by position, so a new field needs its value at the same
    // place in each row.
    constexpr Sizes kPresets[3] = {
        {26, 12, 12, 16, 42, 20, 14, 14, 12, 12.5f, 16},
        {30, 12, 14, 18, 48, 22, 16, 16, 14, 14, 18},
        {36, 12, 16, 20, 56, 26, 19, 18, 16, 16, 22},
    };
    const Sizes& sizes = kPresets[index];
    TabStyle style;
    style.header_height = sizes.header;
    style.plus_to_actions_gap = 24;
    style.flare_radius = sizes.flare;
    style.tab_padding_left = sizes.pad_left;
    style.tab_padding_right = 6;
    style.close_size = sizes.close;
    style.title_close_gap = 5;
    style.min_tab_width = sizes.min_tab;
    style.button_size = sizes.button;
    style.small_gap = 4;
    style.action_row_padding = 5;
    style.button_corner_radius = 6;
    style.action_icon_size = sizes.action_icon;
    style.plus_icon_size = sizes.plus_icon;
    style.close_icon_size = sizes.close_icon;
    style.title_font_size = sizes.font;
    style.title_line_height = sizes.line;
    style.content_inset = 0;
    style.switch_duration = animate ? 0.25f : 0.0f;
    return style;
}

}  // namespace velmar::tabpane
