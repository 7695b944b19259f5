// The day divider's pill: its sizes follow the body text size, and nothing shows before it is
// measured.
#include <gtest/gtest.h>

#include "hub/hub_pane/transcript_body.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/markdown/shaping_fonts.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

// Changes only the body size of the light style, so differences between two dividers come from the
// size alone.
markdown::StyleHandle divider_style(float body_size) {
    markdown::MarkdownStyle style = markdown::MarkdownStyle::light();
    style.body_size = body_size;
    return std::make_shared<const markdown::MarkdownStyle>(style);
}

TEST(DayDivider, HeightAndPillFollowTheBodySize) {
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    // Text size, row height, pill height. The second row is the first times 1.5: 14 to 21, 36 to
    // 54, 22 to 33.
    constexpr std::tuple<float, float, float> kSizes[] = {{14, 36, 22}, {21, 54, 33}};
    for (const auto& [size, height, pill] : kSizes) {
        DayDividerBody body("Tuesday 12 May", divider_style(size));
        EXPECT_FLOAT_EQ(body.layout(400, fonts), height);
        const auto box = body.pill({0, 0, 400, height});
        // Ends the test here if there is no pill, as the next lines dereference it.
        ASSERT_TRUE(box);
        EXPECT_FLOAT_EQ(box->height, pill);
        EXPECT_FLOAT_EQ(box->x + box->width / 2, 200.0f);  // centred, however wide the text
    }
    DayDividerBody empty("", divider_style(14));
    empty.layout(100, fonts);
    // With no text to measure, the width is the part of the pill that does not depend on the text.
    EXPECT_FLOAT_EQ(empty.pill({0, 0, 100, 36})->width, 24.0f);
}

TEST(DayDivider, ANewThemeReshapesAtTheNextMeasureAndPaintsNothingBefore) {
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    DayDividerBody body("Today", divider_style(14));
    test_support::RecordingSink sink;
    // Painted before any `layout`, so there is no shaped text yet and no op may be recorded.
    body.paint(0, 0, {0, 0, 300, 36}, sink);
    EXPECT_TRUE(sink.ops.empty());
    body.layout(300, fonts);
    body.paint(0, 0, {0, 0, 300, 36}, sink);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Today"});

    body.set_theme(divider_style(21));
    // Drops the ops of the earlier paint, which would otherwise fail the emptiness check below.
    sink.clear();
    body.paint(0, 0, {0, 0, 300, 54}, sink);
    EXPECT_TRUE(sink.ops.empty());
    // Measuring again picks up the new size: 36 times 1.5.
    EXPECT_FLOAT_EQ(body.layout(300, fonts), 54.0f);
}

}  // namespace
}  // namespace velmar::hub_pane
