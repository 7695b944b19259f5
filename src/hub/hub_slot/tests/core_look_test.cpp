// How a hosting reads its look: the dark test on the background's sRGB bytes, the tab's base
// colour, and the text-size generation that alone re-installs a metric set.
#include <gtest/gtest.h>

#include "hub/hub/metrics.hpp"
#include "hub/hub_slot/core.hpp"
#include "hub/hub_slot/shell.hpp"
#include "ui/markdown/look.hpp"

namespace velmar::hub_slot {
namespace {

ui_paint::Theme with_background(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    ui_paint::Theme theme = ui_paint::Theme::light();
    theme.background = ui_paint::to_linear(ui_paint::Rgba{r, g, b});
    return theme;
}

TEST(HubCoreLook, DarkIsTheLumaOfTheBackgroundsBytes) {
    struct Case {
        std::uint8_t r, g, b;
        bool dark;
    };
    // Mid greys count as light from 128 on, though their linear luminance is far below half.
    const Case cases[] = {{0, 0, 0, true},       {127, 127, 127, true}, {128, 128, 128, false},
                          {160, 160, 160, false}, {255, 255, 255, false}, {0, 230, 0, false},
                          {200, 0, 0, true},     {40, 44, 52, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        EXPECT_EQ(look_is_dark(with_background(c.r, c.g, c.b)), c.dark);
    }
}

TEST(HubCoreLook, ATabTakesTheSurfaceOnlyWhenItIsBrighterThanTheGround) {
    ui_paint::Theme theme = ui_paint::Theme::light();
    theme.background = ui_paint::to_linear(ui_paint::Rgba{240, 240, 240});
    theme.panel = ui_paint::to_linear(ui_paint::Rgba{10, 20, 30});
    theme.surface = ui_paint::to_linear(ui_paint::Rgba{255, 255, 255});
    EXPECT_EQ(pane_base_colour(theme, false), theme.background);
    EXPECT_EQ(pane_base_colour(theme, true), theme.surface);
    theme.surface = theme.background;  // not brighter: the second choice
    EXPECT_EQ(pane_base_colour(theme, true), theme.panel);
}

TEST(HubCoreLook, OnlyANewTextSizeMovesTheGenerationAndTheMetrics) {
    HubCore core(HubSlot::new_mock());
    EXPECT_EQ(core.text_size().index, 1);
    const std::uint64_t start = core.text_size().generation;
    core.apply_look(with_background(20, 20, 20), 1);
    EXPECT_TRUE(core.dark());
    EXPECT_EQ(core.text_size().generation, start) << "a new colour alone is no new text size";
    core.apply_look(with_background(20, 20, 20), 2);
    EXPECT_EQ(core.text_size().generation, start + 1);
    EXPECT_EQ(core.seen_text_size_generation(), start + 1);
    EXPECT_EQ(core.pane().metrics(), hub::HubMetrics::preset(hub::HubTextSize::kLarge));
    core.apply_look(ui_paint::Theme::light(), 2);
    EXPECT_FALSE(core.dark());
    EXPECT_EQ(core.text_size().generation, start + 1);
}

TEST(HubCoreLook, TheTranscriptsMarkdownTakesTheFontChoice) {
    struct Case {
        std::uint8_t font;
        const char* text;
        const char* code;
    };
    const Case cases[] = {{0, "IBM Plex Sans", "JetBrains Mono"}, {1, "Geist", "Geist Mono"}, {2, "Arial", "Courier New"}};
    HubCore core(HubSlot::new_mock());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::uint64_t before = core.text_size().generation;
        core.apply_look(ui_paint::Theme::light(), 2, c.font);
        const markdown::StyleHandle& style = core.pane().markdown_style();
        ASSERT_TRUE(style);
        EXPECT_EQ(style->faces[0].family, c.text);
        EXPECT_EQ(style->faces.back().family, c.code);
        EXPECT_EQ(style->body_size, markdown::text_metrics(2).entry(13)) << "the size stays the chosen one";
        EXPECT_EQ(core.text_size().family, c.font);
        if (c.font != 0) EXPECT_EQ(core.text_size().generation, before + 1) << "a new font is a new look";
    }
}

}  // namespace
}  // namespace velmar::hub_slot
