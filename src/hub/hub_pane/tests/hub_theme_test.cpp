// The hub's look records drawn from the widget theme: which theme colour lands where, the
// contrast choices that keep secondary text and hairlines visible, and the markdown size set.
#include "hub/hub_pane/hub_theme.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "hub/hub_pane/glyphs.hpp"
#include "ui/markdown/look.hpp"

namespace velmar::hub_pane {
namespace {

constexpr Rgba hub_theme_rgb(std::uint32_t rgb, float alpha = 1.0f) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            alpha};
}

// The light look's colours as the hub names them; a wrong slot shows up as a wrong colour here.
TEST(HubTheme, TranscriptGlyphsTakeTheNamedThemeColours) {
    const TranscriptTheme glyphs = TranscriptTheme::from_palette(ui_paint::Theme::light());
    const std::pair<const char*, std::pair<Rgba, Rgba>> cases[] = {
        {"tint 0", {glyphs.tints[0], hub_theme_rgb(0x3A56B0)}},
        {"tint 5", {glyphs.tints[5], hub_theme_rgb(0xA8551A)}},
        {"box fill (surface)", {glyphs.box_fill, hub_theme_rgb(0xF2F4F7)}},
        {"border", {glyphs.border, hub_theme_rgb(0xB7BDC7)}},
        {"success edge", {glyphs.success_edge, hub_theme_rgb(0x0A6455, 0.45f)}},
        {"danger edge", {glyphs.danger_edge, hub_theme_rgb(0xA82348, 0.45f)}},
        {"pill fill (background)", {glyphs.pill_fill, hub_theme_rgb(0xFFFFFF)}},
        {"success fill", {glyphs.success_fill, hub_theme_rgb(0xDDF3EA)}},
        {"danger fill", {glyphs.danger_fill, hub_theme_rgb(0xFBE5E9)}},
        {"mail fill (accent tint)", {glyphs.mail_fill, hub_theme_rgb(0xD8E6F8)}},
        {"mail ink (accent)", {glyphs.mail_ink, hub_theme_rgb(0x005FCC)}},
        {"agent fill", {glyphs.agent_fill, hub_theme_rgb(0x1C2027, 0.06f)}},
        {"agent ink", {glyphs.agent_ink, hub_theme_rgb(0x1C2027)}},
        {"on tint", {glyphs.on_tint, hub_theme_rgb(0xFCFCFD)}},
    };
    for (const auto& [name, colours] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(colours.first, colours.second);
    }
}

TEST(HubTheme, ListPaletteOnTheLightLook) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const ui_paint::Linear white{1, 1, 1, 1};
    const HubTheme look = HubTheme::from_palette(theme, false, white);
    EXPECT_EQ(look.list.header_fill, hub_theme_rgb(0xFFFFFF));
    EXPECT_EQ(look.list.rule.a, 0.0f);  // the strip draws its own rule
    EXPECT_EQ(look.list.muted, hub_theme_rgb(0x6B7280));  // faint text reads on white
    EXPECT_EQ(look.list.link, hub_theme_rgb(0x005FCC));
    EXPECT_EQ(look.list.base, hub_theme_rgb(0xFFFFFF));
    EXPECT_EQ(look.list.accent, hub_theme_rgb(0xB45309));
    EXPECT_EQ(look.separator, hub_theme_rgb(0xE3E6EA));
    EXPECT_EQ(look.raised_separator, hub_theme_rgb(0xE3E6EA));
    EXPECT_EQ(look.neutral_styles[1].fill, theme.button_fill);
    EXPECT_EQ(look.danger_styles[0].text, theme.selected_text_word);
    // The rail's palette is the table's styled form of the same list.
    EXPECT_EQ(look.list_style.header_fill, ui_paint::from_linear(theme.linear_19));
}

TEST(HubTheme, ContrastChoosesReadableTextAndVisibleHairlines) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    struct Case {
        const char* name;
        ui_paint::Linear background;
        Rgba secondary, separator;
    };
    const Case cases[] = {
        {"white", {1, 1, 1, 1}, hub_theme_rgb(0x6B7280), hub_theme_rgb(0xE3E6EA)},
        // Faint text on black stays under 4.5: the muted text takes over.
        {"black", {0, 0, 0, 1}, hub_theme_rgb(0x60646C), hub_theme_rgb(0xE3E6EA)},
        // On the separator's own grey it would vanish, so the strong one is drawn; faint text
        // does not read there either.
        {"separator grey", ui_paint::to_linear(hub_theme_rgb(0xE3E6EA)), hub_theme_rgb(0x60646C),
         hub_theme_rgb(0xC9CED6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HubTheme look = HubTheme::from_palette(theme, false, c.background);
        EXPECT_EQ(look.list.muted, c.secondary);
        EXPECT_EQ(look.separator, c.separator);
    }
}

TEST(HubTheme, BackgroundChannelsOutOfRangeClamp) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const HubTheme look = HubTheme::from_palette(theme, false, {-0.5f, 2.0f, nan, 0.5f});
    EXPECT_EQ(look.list.header_fill, (Rgba{0, 255, 0, 0.5f}));
}

TEST(HubTheme, MarkdownStyleTakesTheEvenEntriesOfTheSizeSet) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const markdown::MarkdownStyle small = markdown::markdown_style_for_metrics(theme, false, markdown::text_metrics(0).entries);
    EXPECT_EQ(small.heading_sizes, (std::array<float, 6>{20.5f, 18.5f, 16.5f, 14.5f, 13.5f, 12.5f}));
    EXPECT_FLOAT_EQ(small.body_size, 12.5f);
    EXPECT_EQ(small.text, markdown::MarkdownStyle::from_theme(theme, false).text);

    const markdown::MarkdownStyle defaults = markdown::markdown_style_for_metrics(theme, false, {});
    EXPECT_EQ(defaults.heading_sizes, (std::array<float, 6>{22, 20, 18, 16, 15, 14}));
    EXPECT_FLOAT_EQ(defaults.body_size, 14.0f);
}

}  // namespace
}  // namespace velmar::hub_pane
