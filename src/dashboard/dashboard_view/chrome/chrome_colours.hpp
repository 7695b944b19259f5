#pragma once
// The chrome's colours: every fill, outline and text colour of the rail, top bar, footer and
// tooltips comes from the viewer's look through the few rules here (two packed-to-linear
// conversions, luminance and contrast, hairline and clock-label picks, the panel colour, and
// the button tones for dark and light backgrounds).
//   const ChromeColours c = chrome_colours(theme);
//   const Linear line = hairline_pick(c, c.rail);
#include <array>
#include <cstdint>

#include "paint/ui_paint/theme.hpp"

namespace velmar::ui_paint {
class PaintSink;
}

namespace velmar::dashboard_view {

using ui_paint::Linear;
using ui_paint::Rgba;

// The look's colours under the names the chrome uses for them.
struct ChromeColours {
    std::array<double, 4> clear{};
    Linear panel{}, panel_alt{}, well{}, stage{}, rail{}, rail_button{}, ring_bar{}, border{};
    Linear hairline_alt{}, hairline{}, focus_ring{}, hover_fill{}, accent_fill{}, mark{};
    std::array<Rgba, 6> avatar_tints{};
    Rgba avatar_text{};
    // Packed 0xAARRGGBB.
    std::uint32_t ink = 0, text = 0, text_highlight = 0, text_muted = 0, text_clock = 0, accent = 0;
    std::uint32_t text_on_accent = 0, warning = 0, success = 0, danger = 0;
    float radius = 0.0f;
    float wordmark_mix = 0.0f;
};
ChromeColours chrome_colours(const ui_paint::Theme& theme);

// (c / 255) ^ 2.2 a channel; the alpha byte / 255.
Linear gamma_linear(std::uint32_t packed);
// The exact sRGB curve a channel (luminance tests and the wordmark's ink).
Linear srgb_linear(std::uint32_t packed);
float relative_luminance(const Linear& colour);
float contrast_ratio(float a, float b);
// The hairline when it stands out at least 1.15 : 1 from the background, else its fallback.
Linear hairline_pick(const ChromeColours& colours, const Linear& background);
// The clock colour when it reads at 4.5 : 1 on the background, else the muted text.
std::uint32_t clock_label_pick(const ChromeColours& colours, const Linear& background);
// `panel` when lighter than the stage, else `panel_alt`.
Linear panel_colour(const ChromeColours& colours);

// Fills and icons for normal, hovered and pressed buttons.
struct ButtonTones {
    std::array<Rgba, 3> fill{};
    std::array<Rgba, 3> icon{};
};
ButtonTones button_tones(float background_luminance, std::uint32_t icon);
// A tone fill over a base colour: base x (1 - t) + tone x t, the base's alpha times `factor`.
Linear tone_over(const Rgba& tone, const Linear& base, float factor = 1.0f);
// The alpha byte times `factor`, clamped to 0..255 and truncated.
std::uint32_t scale_alpha(std::uint32_t packed, float factor);

// The soft shadow under a card: four black rounded rectangles, each k larger on every side
// (k = 2, 5, 9, 14) and dropped a little lower, with radius r + k and falling alpha; `opacity`
// scales every layer (a card fading in or out).
void paint_soft_shadow(ui_paint::PaintSink& sink, const ui_paint::Rect& rect, float radius, float opacity = 1.0f);

}  // namespace velmar::dashboard_view
