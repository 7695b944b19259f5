/*
 * Derives the hub's colours from the widget theme and switches to a stronger colour where contrast
 * falls short. HubTheme::from_palette reads the theme through HubColours::of, measures candidates
 * against the background by luminance, and finishes the list palette before the rail's style is
 * taken from it. Nothing is cached, so a new theme or background needs a new call.
 */
#include "hub/hub_pane/hub_theme.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::hub_pane {
namespace {

// Below this a hairline vanishes into the surface it is drawn on.
constexpr float kMinSeparatorContrast = 1.15f;
// The secondary text must stay readable on the background.
constexpr float kMinTextContrast = 4.5f;

float srgb_to_linear(std::uint8_t byte) {
    const float c = static_cast<float>(byte) / 255.0f;
    // Dark values lie on the straight part of the curve, the others on the power part. Byte 10 is
    // 0.039 and is divided, byte 11 is 0.043 and goes through pow.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The separator when it shows on `surface`, else the strong one.
Rgba visible_separator(const HubColours& colours, const Linear& surface) {
    const float ground = table::relative_luminance(surface);
    // On a ground of luminance 1.0 a separator of 0.9 gives 1.05 / 0.95 = 1.11, below the limit,
    // so the strong one is used. That one is not tested itself.
    const bool shows = luminance_contrast(table::relative_luminance(colours.separator), ground) >= kMinSeparatorContrast;
    return ui_paint::from_linear(shows ? colours.separator : colours.strong_separator);
}

}  // namespace

HubColours HubColours::of(const ui_paint::Theme& theme) {
    HubColours c{};
    c.background = theme.surface;
    c.surface = theme.linear_12;
    c.raised = theme.segment_fill;
    c.border = theme.border;
    c.separator = theme.divider;
    c.strong_separator = theme.linear_22;
    c.accent = theme.accent;
    c.accent_tint = theme.accent_soft;
    c.success_tint = theme.linear_28;
    c.danger_tint = theme.selected_hover;
    c.accent_word = theme.link_word;
    c.success = theme.word_29;
    c.danger = theme.selected_text_word;
    c.warning = theme.word_43;
    c.text = theme.text_word;
    c.muted_text = theme.muted_text_word;
    c.faint_text = theme.primary_text_word;
    c.on_accent = theme.word_44;
    // Index 0 of this array is palette slot 53, so indices 3 to 8 are the six tints and index 9 is
    // the ink on them.
    std::copy(theme.copy_53_62.begin() + 3, theme.copy_53_62.begin() + 9, c.tints.begin());
    c.on_tint = theme.copy_53_62[9];
    c.corner_radius = theme.corner_radius;
    return c;
}

Rgba word_with_alpha(std::uint32_t word, float alpha) {
    Rgba colour = ui_paint::from_word(word);
    colour.a = alpha;
    return colour;
}

float word_luminance(std::uint32_t word) {
    // The narrowing casts keep one channel each and the alpha byte plays no part.
    return 0.2126f * srgb_to_linear(static_cast<std::uint8_t>(word >> 16)) +
           0.7152f * srgb_to_linear(static_cast<std::uint8_t>(word >> 8)) +
           0.0722f * srgb_to_linear(static_cast<std::uint8_t>(word));
}

// Argument order does not matter. The 0.05 keeps a black ground from dividing by zero: white on
// black gives 1.05 / 0.05 = 21.
float luminance_contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

HubTheme HubTheme::from_palette(const ui_paint::Theme& theme, bool dark, const Linear& background) {
    const HubColours colours = HubColours::of(theme);
    HubTheme look;
    look.list = table::TablePalette::from_theme(theme, dark);
    table::TablePalette& list = look.list;
    list.header_fill = ui_paint::from_linear(background);
    // The strip draws its own rule; the palette's line would double it.
    list.rule = word_with_alpha(colours.text, 0.0f);
    const float ground = table::relative_luminance(background);
    // On white the faint text passes up to a luminance of about 0.183; above that the muted text
    // replaces it.
    const bool faint_reads = luminance_contrast(word_luminance(colours.faint_text), ground) >= kMinTextContrast;
    const std::uint32_t secondary = faint_reads ? colours.faint_text : colours.muted_text;
    // The word's own alpha is passed back in, since word_with_alpha would otherwise discard it:
    // byte 128 gives 0.5.
    list.muted = word_with_alpha(secondary, static_cast<float>(secondary >> 24) / 255.0f);
    list.link = ui_paint::from_linear(colours.accent);
    list.base = word_with_alpha(colours.on_accent, 1.0f);
    list.accent = word_with_alpha(colours.warning, 1.0f);
    // Has to come after the overrides above, because it derives from the list as it stands at this
    // point.
    look.list_style = table::TablePalette::from_style(list, theme);
    look.separator = visible_separator(colours, background);
    look.raised_separator = visible_separator(colours, colours.raised);
    constexpr ui_paint::LookState kStates[] = {ui_paint::LookState::Rest, ui_paint::LookState::Hover,
                                               ui_paint::LookState::Down};
    for (std::size_t state = 0; state < 3; ++state) {
        look.neutral_styles[state] = TextStyle::for_style(theme, ui_paint::ButtonStyle::Plain, kStates[state]);
        look.danger_styles[state] = TextStyle::for_style(theme, ui_paint::ButtonStyle::Danger, kStates[state]);
    }
    return look;
}

}  // namespace velmar::hub_pane
