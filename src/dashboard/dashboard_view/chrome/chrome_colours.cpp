/*
 * Maps a theme onto the named colours the chrome paints with, then answers the questions painters
 * ask of that set: which hairline, clock text, panel and button tones suit a given background. The
 * functions keep no state between calls. Packed words carry alpha in the top byte, while Linear
 * values are four floats with alpha last. The picks compare luminance, which must be taken from
 * linear values, so a packed colour goes through a conversion first.
 */
#include "dashboard/dashboard_view/chrome/chrome_colours.hpp"

#include <algorithm>
#include <cmath>

#include "dashboard/dashboard/layout/arrangement.hpp"
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::dashboard_view {
namespace {

// The mask lets callers pass a word that is merely shifted: for 0xff336699 shifted right by 8,
// only 0x66 is used.
float gamma_channel(std::uint32_t byte) { return std::pow(static_cast<float>(byte & 0xffu) / 255.0f, 2.2f); }

float srgb_channel(std::uint32_t byte) {
    const float c = static_cast<float>(byte & 0xffu) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

ChromeColours chrome_colours(const ui_paint::Theme& theme) {
    ChromeColours c;
    c.clear = theme.clear;
    c.panel = theme.button_fill;    // layer_2
    c.panel_alt = theme.surface;    // layer_3
    c.well = theme.linear_12;       // layer_4
    c.stage = theme.background;     // layer_6
    c.rail = theme.linear_16;       // layer_8
    c.rail_button = theme.linear_18;  // layer_9
    c.ring_bar = theme.linear_20;   // layer_11
    c.border = theme.border;        // layer_12
    c.hairline_alt = theme.linear_22;  // layer_13
    c.hairline = theme.divider;     // layer_14
    c.focus_ring = theme.accent;
    c.hover_fill = theme.hover;
    c.accent_fill = theme.accent_soft;
    c.mark = theme.fixed_teal;
    // Entries 3 to 8 of the run become the six tints, and entry 9 is the text drawn over them.
    for (std::size_t index = 0; index < 6; ++index) c.avatar_tints[index] = theme.copy_53_62[3 + index];
    c.avatar_text = theme.copy_53_62[9];
    c.ink = theme.word_17;
    c.text = theme.text_word;
    c.text_highlight = theme.secondary_text_word;
    c.text_muted = theme.muted_text_word;
    c.text_clock = theme.primary_text_word;
    c.accent = theme.link_word;
    c.text_on_accent = theme.link_strong_word;
    c.warning = theme.word_43;
    c.success = theme.word_29;
    c.danger = theme.selected_text_word;
    c.radius = theme.corner_radius;
    c.wordmark_mix = theme.factor_1;
    return c;
}

void paint_soft_shadow(ui_paint::PaintSink& sink, const ui_paint::Rect& rect, float radius, float opacity) {
    for (const dashboard::ShadowLayer& layer : dashboard::soft_shadow_layers(rect.x, rect.y, rect.width, rect.height, radius))
        sink.fill_rounded_rect_uniform({layer.x, layer.y, layer.width, layer.height}, layer.corner_radius,
                                       Rgba{0, 0, 0, layer.alpha * opacity});
}

Linear gamma_linear(std::uint32_t packed) {
    return {gamma_channel(packed >> 16), gamma_channel(packed >> 8), gamma_channel(packed),
            static_cast<float>(packed >> 24) / 255.0f};
}

Linear srgb_linear(std::uint32_t packed) {
    return {srgb_channel(packed >> 16), srgb_channel(packed >> 8), srgb_channel(packed),
            static_cast<float>(packed >> 24) / 255.0f};
}

float relative_luminance(const Linear& colour) { return 0.2126f * colour[0] + 0.7152f * colour[1] + 0.0722f * colour[2]; }

// The larger value goes on top, so argument order does not matter. The 0.05 keeps black from
// dividing by zero: white against black gives 1.05 / 0.05 = 21.
float contrast_ratio(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

Linear hairline_pick(const ChromeColours& colours, const Linear& background) {
    // Alpha plays no part here. Luminances 0.05 and 0.03 give 0.10 / 0.08 = 1.25 and keep the
    // hairline; 0.04 and 0.03 give 1.125 and take the fallback.
    const float ratio = contrast_ratio(relative_luminance(colours.hairline), relative_luminance(background));
    return ratio >= 1.15f ? colours.hairline : colours.hairline_alt;
}

std::uint32_t clock_label_pick(const ChromeColours& colours, const Linear& background) {
    const float ratio = contrast_ratio(relative_luminance(srgb_linear(colours.text_clock)), relative_luminance(background));
    return ratio >= 4.5f ? colours.text_clock : colours.text_muted;
}

Linear panel_colour(const ChromeColours& colours) {
    return relative_luminance(colours.panel) > relative_luminance(colours.stage) ? colours.panel : colours.panel_alt;
}

ButtonTones button_tones(float background_luminance, std::uint32_t icon) {
    ButtonTones tones;
    // Both arrays are indexed by state: 0 normal, 1 hovered, 2 pressed. The dark branch tints with
    // the caller's icon colour but replaces its alpha; the light branch ignores that colour and
    // uses fixed greys.
    if (background_luminance < 0.5f) {
        tones.fill = {Rgba{255, 255, 255, 0.0f}, Rgba{255, 255, 255, 0.08f}, Rgba{255, 255, 255, 0.12f}};
        const auto r = static_cast<std::uint8_t>(icon >> 16), g = static_cast<std::uint8_t>(icon >> 8),
                   b = static_cast<std::uint8_t>(icon);
        tones.icon = {Rgba{r, g, b, 0.75f}, Rgba{r, g, b, 0.75f}, Rgba{r, g, b, 1.0f}};
    } else {
        tones.fill = {Rgba{0, 0, 0, 0.0f}, Rgba{0, 0, 51, 0.06f}, Rgba{0, 0, 45, 0.09f}};
        tones.icon = {Rgba{96, 100, 108, 1.0f}, Rgba{96, 100, 108, 1.0f}, Rgba{28, 32, 36, 1.0f}};
    }
    return tones;
}

Linear tone_over(const Rgba& tone, const Linear& base, float factor) {
    // The tone must be linear before mixing. White at 0.08 over a channel of 0.2 gives 0.2 x 0.92
    // + 0.08 = 0.264.
    const Linear t = ui_paint::to_linear(tone);
    const float a = tone.a;
    return {base[0] * (1.0f - a) + t[0] * a, base[1] * (1.0f - a) + t[1] * a, base[2] * (1.0f - a) + t[2] * a,
            base[3] * factor};
}

std::uint32_t scale_alpha(std::uint32_t packed, float factor) {
    // Clamping comes before the cast so the result fits its byte: 0xff at 0.4 becomes 102, or
    // 0x66, and a factor above 1 stops at 255.
    const float alpha = std::clamp(static_cast<float>(packed >> 24) * factor, 0.0f, 255.0f);
    return (static_cast<std::uint32_t>(alpha) << 24) | (packed & 0x00ffffffu);
}

}  // namespace velmar::dashboard_view
