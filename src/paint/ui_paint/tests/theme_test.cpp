/*
 * Pins the arithmetic from a Palette to a Theme and from a Theme to button colours. Palette slots
 * hold Rgba with 0 to 255 channels, Theme keeps linear colours for fills and packed 32-bit words
 * for text, and the first test fixes the conversions between these forms. The later tests derive a
 * theme, then check which of its fields a style and a button state select.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "paint/ui_paint/theme.hpp"

using namespace velmar::ui_paint;

TEST(Colour, LinearConversionAndPacking) {
    EXPECT_EQ(linear_channel(255), 1.0f);
    EXPECT_EQ(linear_channel(0), 0.0f);
    EXPECT_NEAR(linear_channel(128), std::pow(128.0 / 255.0, 2.2), 1e-6);
    EXPECT_NEAR(linear_channel(128), 0.2195, 1e-4);

    // Alpha is clamped to 0..1 before scaling, and 0.5 x 255 = 127.5 rounds up to 128.
    constexpr std::pair<float, std::uint32_t> kAlphas[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 128}};
    for (auto [alpha, byte] : kAlphas) {
        SCOPED_TRACE(alpha);
        // The two packings differ in channel order: to_u32 puts red in the lowest byte, to_word
        // puts blue there. Alpha is the top byte in both.
        EXPECT_EQ(Rgba::to_u32({0x11, 0x22, 0x33, alpha}), (byte << 24) | 0x332211u);
        EXPECT_EQ(to_word({0x11, 0x22, 0x33, alpha}), (byte << 24) | 0x112233u);
    }
    EXPECT_EQ(from_linear(to_linear({12, 128, 250, 0.3f})), (Rgba{12, 128, 250, 0.3f}));
    // Only the top byte is scaled: 0x80 is 128, and half of it is 64, or 0x40.
    EXPECT_EQ(scale_word_alpha(0x80FFFFFF, 0.5f), 0x40FFFFFFu);
}

TEST(Theme, LightPaletteDerivesWashesWordsAndRadius) {
    const Theme theme = Theme::light();
    const Linear accent = to_linear({0x00, 0x5F, 0xCC, 1.0f});
    // Washes share the accent's linear colour and differ only in alpha, so colour and alpha are
    // compared apart.
    for (auto [wash, alpha] : {std::pair{theme.hover, 0.1f}, {theme.wash_1, 0.25f}, {theme.wash_2, 0.16f}}) {
        EXPECT_EQ((Linear{wash[0], wash[1], wash[2], 0}), (Linear{accent[0], accent[1], accent[2], 0}));
        EXPECT_FLOAT_EQ(wash[3], alpha);
    }
    EXPECT_EQ(theme.corner_radius, 8.0f);
    EXPECT_EQ(theme.text_word, 0xFF1C2027u);
    EXPECT_EQ(theme.link_word, 0xFF005FCCu);
    // Slot 27 is black at 5 %: the linear form keeps the alpha, a word made from it would not.
    EXPECT_FLOAT_EQ(theme.linear_27[3], 0.05f);
    EXPECT_EQ(theme.clear[0], 1.0);
    EXPECT_TRUE(theme.is_light());
    EXPECT_FLOAT_EQ(theme.fixed_teal[1], 0.5989418f);
}

TEST(Theme, DarkPaletteIsNotLightAndKeepsCopiedSlots) {
    Palette palette = Theme::light_palette();
    palette.slots[14] = {0x1C, 0x20, 0x27, 1.0f};
    // The 0.2 alpha here shows that text_word drops it: the word below still starts with FF.
    palette.slots[38] = {0xE0, 0xE4, 0xEA, 0.2f};
    palette.slots[45] = {1, 2, 3, 0.7f};
    // Halving this slot's alpha halves the wash made from it: 0.25 x 0.5 = 0.125 for wash_1.
    palette.slots[25].a = 0.5f;
    palette.factors[0] = -1.0f;
    const Theme theme = Theme::derive(palette);
    EXPECT_FALSE(theme.is_light());
    EXPECT_EQ(theme.text_word, 0xFFE0E4EAu);  // words are always opaque
    EXPECT_EQ(theme.copy_45_50[0], (Rgba{1, 2, 3, 0.7f}));
    EXPECT_EQ(theme.hover[3], 0.0f);            // a negative factor gives no wash, not a negative alpha
    EXPECT_FLOAT_EQ(theme.wash_1[3], 0.125f);  // factor_3 x the accent's alpha
}

TEST(ButtonLook, StylesAndStates) {
    Theme theme = Theme::light();
    // White at half alpha makes the factors readable from the result: Down scales the colour by
    // 0.76 and Hover by 0.88, while alpha stays 0.5.
    theme.accent = {1.0f, 1.0f, 1.0f, 0.5f};
    const ButtonLook down = ButtonLook::for_style(theme, ButtonStyle::Primary, LookState::Down);
    EXPECT_FALSE(down.has_border);
    EXPECT_FLOAT_EQ(down.fill[0], 0.76f);
    EXPECT_FLOAT_EQ(down.fill[2], 0.76f);
    EXPECT_FLOAT_EQ(down.fill[3], 0.5f);
    EXPECT_FLOAT_EQ(ButtonLook::for_style(theme, ButtonStyle::Primary, LookState::Hover).fill[1], 0.88f);

    const ButtonLook plain_down = ButtonLook::for_style(theme, ButtonStyle::Plain, LookState::Down);
    EXPECT_TRUE(plain_down.has_border);
    EXPECT_EQ(plain_down.border, theme.accent);
    EXPECT_EQ(plain_down.text, theme.link_strong_word);
    const ButtonLook plain_hover = ButtonLook::for_style(theme, ButtonStyle::Plain, LookState::Hover);
    EXPECT_TRUE(plain_hover.has_overlay);
    EXPECT_EQ(plain_hover.overlay, theme.hover);
    EXPECT_EQ(ButtonLook::for_style(theme, ButtonStyle::Segment, LookState::Hover).text, theme.secondary_text_word);
    EXPECT_FALSE(ButtonLook::for_style(theme, ButtonStyle::Segment, LookState::Down).has_border);
    const ButtonLook danger = ButtonLook::for_style(theme, ButtonStyle::Danger, LookState::Down);
    // Danger brightens when pressed instead of darkening, and the cap at 1 keeps the channel in
    // range.
    EXPECT_FLOAT_EQ(danger.fill[0], std::min(theme.selected_hover[0] * 1.25f, 1.0f));
}

TEST(ButtonColours, LinkColourAndUnderline) {
    const Theme theme = Theme::light();
    struct Case {
        ButtonView button;
        std::uint32_t word;
        bool underline;
    };
    // Fields left out keep their defaults, so these buttons are enabled unless a row says
    // otherwise.
    const Case cases[] = {
        {{.hovered = true, .enabled = false}, theme.link_word, false},  // disabled and hovered
        {{.active = true}, theme.link_strong_word, true},
        {{.pressed = true}, theme.link_word, false},  // pressed, pointer gone
        {{.hovered = true, .pressed = true}, theme.link_strong_word, true},
    };
    for (const Case& c : cases) {
        const LinkColours got = button_colours(c.button, theme);
        EXPECT_EQ(got.word, c.word);
        EXPECT_EQ(got.underline, c.underline);
    }
}

TEST(ButtonView, PaintState) {
    // Being disabled outranks hover and press. Below, a press whose pointer has left paints as
    // rest, while active alone is enough for Down.
    EXPECT_EQ((ButtonView{.hovered = true, .pressed = true, .enabled = false}).paint_state(), LookState::Rest);
    EXPECT_EQ((ButtonView{.pressed = true}).paint_state(), LookState::Rest);
    EXPECT_EQ((ButtonView{.pressed = true, .active = true}).paint_state(), LookState::Down);
    EXPECT_EQ((ButtonView{.active = true}).paint_state(), LookState::Down);
    EXPECT_EQ((ButtonView{.hovered = true}).paint_state(), LookState::Hover);
}
