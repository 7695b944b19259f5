// The chrome's colour rules and the three theme palettes they read.
#include <gtest/gtest.h>

#include <cmath>

#include "dashboard/dashboard_view/chrome/chrome_colours.hpp"
#include "dashboard/dashboard_view/chrome/palettes.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr std::uint32_t kOpaque = 0xff000000u;

TEST(ThemePalettes, SelectByIndexModuloThree) {
    BasePalette light, again, dark, four;
    theme_palette_into(light, 0);
    theme_palette_into(again, 3);
    theme_palette_into(dark, 1);
    theme_palette_into(four, 4);
    EXPECT_EQ(light.slots, again.slots);
    EXPECT_EQ(dark.slots, four.slots);
    EXPECT_NE(light.slots, dark.slots);
    // Spot checks of the table: the light background, the dark accent, the terminal's layer_6.
    EXPECT_EQ(light.slots[BaseEntry::kBackground], (Rgba{0xFF, 0xFF, 0xFF, 1.0f}));
    EXPECT_EQ(dark.slots[BaseEntry::kAccent], (Rgba{0x6C, 0xA6, 0xFF, 1.0f}));
    BasePalette terminal;
    theme_palette_into(terminal, 2);
    EXPECT_EQ(terminal.slots[BaseEntry::kLayer6], (Rgba{0x11, 0x13, 0x17, 1.0f}));
    EXPECT_EQ(terminal.factors[BaseFactor::kTint3], 0.28f);
}

TEST(ThemePalettes, ValuesThatSetTheThemesApart) {
    const ChromeColours light = chrome_colours(theme_palette(0));
    const ChromeColours dark = chrome_colours(theme_palette(1));
    const ChromeColours terminal = chrome_colours(theme_palette(2));
    EXPECT_EQ(light.clear, (std::array<double, 4>{1.0, 1.0, 1.0, 1.0}));  // pure white
    // The terminal's amber is both its first swatch and its accent, with smaller corners.
    const ui_paint::Theme terminal_theme = theme_palette(2);
    EXPECT_EQ(terminal_theme.words[0], kOpaque | 0xFFB224u);
    EXPECT_EQ(terminal.accent, kOpaque | 0xFFB224u);
    EXPECT_EQ(terminal.radius, 4.0f);
    EXPECT_EQ(light.radius, 8.0f);
    EXPECT_EQ(dark.radius, 8.0f);
    // The wash: black over the light theme, white over the dark ones, at 5 %.
    BasePalette base;
    for (std::uint64_t index : {0u, 1u, 2u}) {
        theme_palette_into(base, index);
        EXPECT_FLOAT_EQ(base.slots[BaseEntry::kWash].a, 0.05f);
        EXPECT_EQ(base.slots[BaseEntry::kWash].r, index == 0 ? 0 : 255);
    }
    // The mark keeps its colour in every theme; its surroundings change.
    EXPECT_EQ(light.mark, dark.mark);
    EXPECT_EQ(dark.mark, terminal.mark);
    EXPECT_NE(light.rail, dark.rail);
}

TEST(ChromeColourRules, ExactSrgbSwitchesCurveAboveTheKnee) {
    // 10 / 255 sits below 0.04045 (the straight part), 11 / 255 above it (the power curve).
    EXPECT_FLOAT_EQ(srgb_linear(kOpaque | 0x0A0A0Au)[0], 10.0f / 255.0f / 12.92f);
    EXPECT_FLOAT_EQ(srgb_linear(kOpaque | 0x0B0B0Bu)[0], std::pow((11.0f / 255.0f + 0.055f) / 1.055f, 2.4f));
    EXPECT_FLOAT_EQ(gamma_linear(0x80FFFFFFu)[3], 128.0f / 255.0f);
}

TEST(ChromeColourRules, HairlineFallsBackBelowTheContrastThreshold) {
    ChromeColours colours;
    colours.hairline = {0.5f, 0.5f, 0.5f, 1.0f};
    colours.hairline_alt = {0.1f, 0.1f, 0.1f, 1.0f};
    // Grey backgrounds just past and just short of a 1.15 contrast with the hairline.
    const float enough = (0.5f + 0.05f) / 1.1501f - 0.05f;
    EXPECT_EQ(hairline_pick(colours, {enough, enough, enough, 1.0f}), colours.hairline);
    const float short_of = (0.5f + 0.05f) / 1.149f - 0.05f;
    EXPECT_EQ(hairline_pick(colours, {short_of, short_of, short_of, 1.0f}), colours.hairline_alt);
    EXPECT_FLOAT_EQ(contrast_ratio(0.2f, 0.6f), contrast_ratio(0.6f, 0.2f));
    // In the light theme the two hairlines differ and the fallback is the darker one.
    const ChromeColours light = chrome_colours(theme_palette(0));
    EXPECT_LT(relative_luminance(light.hairline_alt), relative_luminance(light.hairline));
}

TEST(ChromeColourRules, PanelColourNeedsToBeLighterThanTheStage) {
    ChromeColours colours;
    colours.stage = {0.3f, 0.3f, 0.3f, 1.0f};
    colours.panel = {0.3f, 0.3f, 0.3f, 0.5f};
    colours.panel_alt = {0.1f, 0.2f, 0.3f, 0.9f};
    EXPECT_EQ(panel_colour(colours), colours.panel_alt);  // equal luminance is not lighter
    colours.panel = {0.31f, 0.3f, 0.3f, 0.5f};
    EXPECT_EQ(panel_colour(colours), colours.panel);
}

TEST(ChromeColourRules, ButtonTonesFlipAtHalfLuminance) {
    const ButtonTones dark = button_tones(0.4999f, kOpaque | 0x102030u);
    EXPECT_EQ(dark.fill[1], (Rgba{255, 255, 255, 0.08f}));
    EXPECT_EQ(dark.icon[0], (Rgba{0x10, 0x20, 0x30, 0.75f}));
    EXPECT_EQ(dark.icon[2], (Rgba{0x10, 0x20, 0x30, 1.0f}));
    const ButtonTones light = button_tones(0.5f, kOpaque | 0x102030u);  // exactly 0.5 is light
    EXPECT_EQ(light.fill[2], (Rgba{0, 0, 45, 0.09f}));
    EXPECT_EQ(light.icon[2], (Rgba{28, 32, 36, 1.0f}));
}

TEST(ChromeColourRules, ToneOverBaseAndAlphaScaling) {
    const Linear over = tone_over(Rgba{255, 255, 255, 0.25f}, {0.0f, 0.4f, 1.0f, 0.8f}, 0.5f);
    EXPECT_FLOAT_EQ(over[0], 0.25f);
    EXPECT_FLOAT_EQ(over[1], 0.55f);
    EXPECT_FLOAT_EQ(over[2], 1.0f);
    EXPECT_FLOAT_EQ(over[3], 0.4f);
    // Truncated, not rounded; the colour channels stay.
    EXPECT_EQ(scale_alpha(0xFF123456u, 0.4f), 0x66123456u);
    EXPECT_EQ(scale_alpha(0x03123456u, 0.5f), 0x01123456u);
    EXPECT_EQ(scale_alpha(0x80123456u, 3.0f), 0xFF123456u);
}

}  // namespace
}  // namespace velmar::dashboard_view
