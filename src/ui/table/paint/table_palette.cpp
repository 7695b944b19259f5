/*
 * Turns a UI theme into the concrete colours a table is painted with. Theme colours are picked by
 * numeric position, either as linear channels or as packed colour words, and converted to 8-bit
 * channels with a separate alpha. from_theme builds the full palette and needs to be told whether
 * it is dark; table_palette_for_theme decides that from the background's luminance. The two
 * adjusting steps, table_contrast_palette and from_style, take a finished palette by value and
 * replace different fields, so they can be applied in either order.
 */
#include "ui/table/paint/table_palette.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::table {
namespace {

using ui_paint::Linear;
using ui_paint::Theme;

// Contrast below which the first-choice rule colour is given up for the second in
// table_contrast_palette.
constexpr float kMinRuleContrast = 1.15f;

constexpr Rgba rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Rgba{r, g, b, 1.0f}; }

// The theme's colours by the positions the palette is defined over: linear colours in the
// theme record's order (the background is the sixth), colour words from the text word on.
const Linear& linear(const Theme& theme, int position) {
    // An unlisted position lands in the default without any error, so a new position needs its own
    // case here. The result refers into the theme and is valid only as long as the theme is.
    switch (position) {
    case 1: return theme.panel;
    case 2: return theme.button_fill;
    case 3: return theme.surface;
    case 6: return theme.background;
    case 10: return theme.linear_19;
    case 12: return theme.border;
    case 13: return theme.linear_22;
    case 14: return theme.divider;
    case 16: return theme.accent;
    case 18: return theme.hover;
    case 20: return theme.wash_2;
    case 24: return theme.linear_32_37[0];
    case 25: return theme.linear_32_37[1];
    default: return theme.linear_32_37[3];  // 27
    }
}

std::uint32_t packed(const Theme& theme, int position) {
    switch (position) {
    case 1: return theme.text_word;
    case 2: return theme.secondary_text_word;
    case 3: return theme.muted_text_word;
    case 5: return theme.link_word;
    case 7: return theme.word_43;
    default: return theme.selected_text_word;  // 10
    }
}

// Encodes linear channels for display. A channel of 0.5 gives 0.5^(1/2.2) = 0.73, times 255 = 186.
// Alpha is passed through unencoded.
Rgba from_linear(const Linear& colour) {
    // 0.45454544 is 1 / 2.2 in single precision.
    const auto channel = [](float c) {
        // Negative input is raised to 0 first because pow of a negative base with a fractional
        // exponent is NaN; input above 1 ends at 255 through the clamp.
        const float v = std::round(std::pow(std::max(c, 0.0f), 0.45454544f) * 255.0f);
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    };
    return Rgba{channel(colour[0]), channel(colour[1]), channel(colour[2]), colour[3]};
}

Rgba lin(const Theme& theme, int position) { return from_linear(linear(theme, position)); }

// The alpha argument replaces whatever alpha the word carried, which is how one text colour also
// serves as a faint wash.
Rgba word(const Theme& theme, int position, float alpha = 1.0f) {
    Rgba colour = ui_paint::from_word(packed(theme, position));
    colour.a = alpha;
    return colour;
}

float luminance_of(const Linear& colour) { return relative_luminance(colour); }

}  // namespace

float relative_luminance(const Linear& colour) {
    return 0.2126f * colour[0] + 0.7152f * colour[1] + 0.0722f * colour[2];
}

float contrast_ratio(const Linear& a, const Linear& b) {
    const float ya = luminance_of(a), yb = luminance_of(b);
    // The larger luminance goes on top, so the argument order does not matter and the result is at
    // least 1. The 0.05 keeps the divisor above zero on black: white on black gives 1.05 / 0.05 =
    // 21.
    return (std::max(ya, yb) + 0.05f) / (std::min(ya, yb) + 0.05f);
}

TablePalette table_palette_for_theme(const Theme& theme) {
    return TablePalette::from_theme(theme, luminance_of(theme.background) < 0.5f);
}

// The dark flag picks only the three bar families, muted, link and base. The other fields come
// from the theme itself, so a flag that disagrees with the theme gives a mixed palette.
TablePalette TablePalette::from_theme(const Theme& theme, bool dark) {
    TablePalette p;
    const auto family = [dark](Rgba light_1, Rgba light_2, Rgba light_3, Rgba light_ink, Rgba dark_1, Rgba dark_2,
                               Rgba dark_3, Rgba dark_ink, Rgba* out) {
        const Rgba ink = dark ? dark_ink : light_ink;
        out[0] = dark ? dark_1 : light_1;
        out[1] = dark ? dark_2 : light_2;
        out[2] = dark ? dark_3 : light_3;
        // The three ink slots of a family share one colour, whichever of its fills the text sits
        // on.
        out[3] = out[4] = out[5] = ink;
    };
    Rgba blue[6], amber[6], red[6];
    family(rgb(147, 197, 253), rgb(124, 179, 250), rgb(96, 165, 250), rgb(30, 58, 95), rgb(76, 141, 232),
           rgb(98, 160, 242), rgb(58, 120, 208), rgb(214, 228, 251), blue);
    family(rgb(252, 211, 77), rgb(251, 191, 36), rgb(245, 158, 11), rgb(120, 53, 15), rgb(217, 166, 60),
           rgb(232, 184, 81), rgb(194, 145, 48), rgb(250, 231, 184), amber);
    family(rgb(252, 165, 165), rgb(248, 113, 113), rgb(239, 68, 68), rgb(127, 29, 29), rgb(212, 93, 93),
           rgb(226, 114, 114), rgb(188, 71, 71), rgb(249, 212, 212), red);
    p.blue_1 = blue[0], p.blue_2 = blue[1], p.blue_3 = blue[2];
    p.blue_ink_1 = blue[3], p.blue_ink_2 = blue[4], p.blue_ink_3 = blue[5];
    p.amber_1 = amber[0], p.amber_2 = amber[1], p.amber_3 = amber[2];
    p.amber_ink_1 = amber[3], p.amber_ink_2 = amber[4], p.amber_ink_3 = amber[5];
    p.red_1 = red[0], p.red_2 = red[1], p.red_3 = red[2];
    p.red_ink_1 = red[3], p.red_ink_2 = red[4], p.red_ink_3 = red[5];

    p.header_fill = lin(theme, 1);
    p.icon_alt = word(theme, 3);
    p.header_rule = lin(theme, 12);
    p.tone_3 = lin(theme, 18);
    p.tone_4 = lin(theme, 20);
    p.rule = lin(theme, 14);
    p.text_wash_faint = word(theme, 1, 0.045f);
    p.text = word(theme, 1);
    p.negative_text = word(theme, 10);
    p.group_text = word(theme, 2);
    p.muted = dark ? rgb(138, 145, 157) : rgb(107, 114, 128);
    p.text_wash = word(theme, 1, 0.06f);
    p.icon = word(theme, 3);
    p.tone_5 = lin(theme, 27);
    p.link = dark ? rgb(108, 166, 255) : rgb(0, 95, 204);
    p.base = dark ? rgb(16, 20, 24) : rgb(255, 255, 255);
    p.accent = word(theme, 7);
    p.tone_6 = lin(theme, 24);
    p.tone_7 = lin(theme, 25);
    p.tone_8 = lin(theme, 16);
    p.tone_9 = lin(theme, 3);
    p.bar_track = word(theme, 1, 0.07f);
    p.accent_alt = word(theme, 5);
    p.avatar_1 = theme.copy_45_50[0], p.avatar_2 = theme.copy_45_50[1], p.avatar_3 = theme.copy_45_50[2];
    p.avatar_4 = theme.copy_45_50[3], p.avatar_5 = theme.copy_45_50[4], p.avatar_6 = theme.copy_45_50[5];
    p.avatar_ink = ui_paint::from_word(theme.word_44);
    p.corner_radius = theme.corner_radius;
    return p;
}

TablePalette table_contrast_palette(TablePalette palette, const Theme& theme, const Linear& background) {
    // The divider colour is tried first. With background luminance 0.01, a divider at 0.02 gives
    // 0.07 / 0.06 = 1.17 and stays; one at 0.015 gives 1.08 and is replaced.
    const Linear* candidate = &linear(theme, 14);
    float ratio = contrast_ratio(*candidate, background);
    if (ratio < kMinRuleContrast) {
        candidate = &linear(theme, 13);
        ratio = contrast_ratio(*candidate, background);
    }
    palette.rule = from_linear(*candidate);
    const Linear header_rule = ui_paint::to_linear(palette.header_rule);
    // ratio belongs to whichever candidate was chosen above, so the header rule changes only when
    // the new rule stands out more than it did.
    if (ratio > contrast_ratio(header_rule, background)) palette.header_rule = palette.rule;
    return palette;
}

TablePalette TablePalette::from_style(TablePalette palette, const Theme& theme) {
    palette.header_fill = lin(theme, 10);
    // Position 2 is used only when it is brighter than the new header fill from position 10; on a
    // tie or below, position 3 takes its place.
    palette.tone_4 = luminance_of(linear(theme, 2)) > luminance_of(linear(theme, 10)) ? lin(theme, 2) : lin(theme, 3);
    palette.muted = word(theme, 3);
    return palette;
}

}  // namespace velmar::table
