/*
 * Runs look_markdown_style over pairs of text size and font and compares the sizes, families,
 * weights and slants it yields. look_sizes flattens a style's seven sizes into one array, so one
 * comparison covers them and a failure prints them together. The closing checks set dark against
 * light for one text size and sample text_metrics.
 */
#include <gtest/gtest.h>

#include "ui/markdown/look.hpp"

namespace velmar::markdown {
namespace {

using platform::FontChoice;

std::array<float, 7> look_sizes(const MarkdownStyle& style) {
    return {style.heading_sizes[0], style.heading_sizes[1], style.heading_sizes[2], style.heading_sizes[3],
            style.heading_sizes[4], style.heading_sizes[5], style.body_size};
}

TEST(MarkdownLook, SizesFollowTheTextSizeAndFamiliesTheFont) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    struct Case {
        std::uint8_t size;
        FontChoice font;
        std::array<float, 7> sizes;
        const char* text_family;
        const char* code_family;
    };
    // Sizes run from the first heading level to the sixth, then body. Against size 1, size 0 takes
    // 1.5 off every entry (22 becomes 20.5) and size 2 adds 2.
    const Case cases[] = {
        {0, FontChoice::Plex, {20.5f, 18.5f, 16.5f, 14.5f, 13.5f, 12.5f, 12.5f}, "IBM Plex Sans", "JetBrains Mono"},
        {1, FontChoice::Plex, {22, 20, 18, 16, 15, 14, 14}, "IBM Plex Sans", "JetBrains Mono"},
        {2, FontChoice::Geist, {24, 22, 20, 18, 17, 16, 16}, "Geist", "Geist Mono"},
        {1, FontChoice::System, {22, 20, 18, 16, 15, 14, 14}, "Arial", "Courier New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "size " << int(c.size) << " font " << int(c.font));
        const MarkdownStyle style = look_markdown_style(theme, false, TextSettings{c.size, c.font, 0});
        EXPECT_EQ(look_sizes(style), c.sizes);
        for (std::size_t face = 0; face < 4; ++face) EXPECT_EQ(style.faces[face].family, c.text_family);
        EXPECT_EQ(style.faces[4].family, c.code_family);
        // Faces 2 and 3 are the heavier pair and 1 and 3 the italic one, so face 3 is both.
        const std::array<std::uint16_t, 5> weights{400, 400, 600, 600, 400};
        for (std::size_t face = 0; face < 5; ++face) EXPECT_EQ(style.faces[face].weight, weights[face]);
        EXPECT_TRUE(style.faces[1].italic && style.faces[3].italic && !style.faces[0].italic);
    }
    // The medium size is the default style's; a dark theme changes colours only.
    EXPECT_EQ(look_sizes(look_markdown_style(theme, false, {})), look_sizes(MarkdownStyle::light()));
    const MarkdownStyle dark = look_markdown_style(theme, true, TextSettings{2, FontChoice::Plex, 0});
    // That row uses Geist and this style Plex: sizes depend on the text size alone.
    EXPECT_EQ(look_sizes(dark), cases[2].sizes);
    EXPECT_NE(dark.hover.a, look_markdown_style(theme, false, TextSettings{2, FontChoice::Plex, 0}).hover.a);
    EXPECT_EQ(text_metrics(0).entry(57), 140.0f);
    EXPECT_EQ(text_metrics(2).entry(68), 28.0f);
}

}  // namespace
}  // namespace velmar::markdown
