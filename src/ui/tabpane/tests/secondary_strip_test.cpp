/*
 * Checks the secondary tab strip through its public geometry: where the underline sits, how it
 * slides, what a press reports and what is painted. Each test builds a strip with make(), which
 * leaves it laid out, with the first tab selected and nothing in motion. Time moves on only
 * through tick(), so a slide can be stopped at an exact point. The style is passed in on each
 * call, and a test that needs other values changes it before make().
 */
#include "ui/tabpane/strip/secondary_strip.hpp"

#include <gtest/gtest.h>

#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::tabpane {
namespace {

class SecondaryStripTest : public ::testing::Test {
protected:
    SecondaryStripTest() {
        style_.tab = TabStyle::derive(docking::DockStyle{}, tab_size_preset(0, true));
        style_.underline_thickness = 2.0f;
        style_.slide_duration = 0.2f;
    }

    // The second layout places the tabs, which did not exist during the first. The tick of one
    // second outlasts the 0.2 s slide, and its pointer lies far outside, so no tab starts out
    // hovered.
    SecondaryStrip make(std::initializer_list<const char*> titles, float scale = 1.0f) {
        SecondaryStrip strip(style_);
        strip.layout({0, 0, 500, 26}, style_, scale, fonts_);
        for (const char* title : titles) strip.add_tab(Tab{title, std::make_unique<Component>()}, style_, fonts_);
        strip.select_index(0, style_);
        strip.layout({0, 0, 500, 26}, style_, scale, fonts_);
        strip.tick(1.0, {-100, -100}, style_);
        return strip;
    }

    platform::FontSystem& fonts_ = ui_paint::testing_fonts::fonts();
    SecondaryStripStyle style_;
};

TEST_F(SecondaryStripTest, TheUnderlineIsAtLeastOneDevicePixelHigh) {
    // At scale 2 a device pixel is 0.5 units, so a thickness of 0.2 is raised to 0.5. The top edge
    // in pixels is 25.8 x 2 = 51.6, which rounds to 52, or 26.0 units.
    style_.underline_thickness = 0.2f;
    SecondaryStrip strip = make({"Query 1"}, 2.0f);
    const std::optional<ui_paint::Rect> underline = strip.underline_rect(style_);
    ASSERT_TRUE(underline);
    EXPECT_FLOAT_EQ(underline->height, 0.5f);
    EXPECT_FLOAT_EQ(underline->y, 26.0f);  // 26 - 0.2 = 25.8, snapped to the half-pixel grid
}

TEST_F(SecondaryStripTest, SelectingSlidesTheUnderlineOrJumpsWithoutDuration) {
    for (float duration : {0.2f, 0.0f}) {
        SCOPED_TRACE(duration);
        style_.slide_duration = duration;
        SecondaryStrip strip = make({"Query 1", "Query 2"});
        const ui_paint::Rect first = *strip.underline_rect(style_);
        const ui_paint::Rect tab2 = strip.strip().item_rects()[1];
        // The start position was read before this call, because selecting begins the slide. With
        // 0.2 s the tick covers 0.1 s, half the way; with 0 s no time passes at all and the
        // underline must still have arrived.
        strip.select_index(1, style_);
        strip.tick(duration / 2, {-100, -100}, style_);
        const ui_paint::Rect midway = *strip.underline_rect(style_);
        if (duration > 0.0f) {
            // Eased half way: (3 - 2 x 0.5) x 0.25 = 0.5.
            EXPECT_NEAR(midway.x, first.x + 0.5f * (tab2.x - first.x), 0.01f);
            EXPECT_TRUE(strip.animating());
        } else {
            EXPECT_FLOAT_EQ(midway.x, tab2.x);
        }
        strip.tick(1.0, {-100, -100}, style_);
        EXPECT_FLOAT_EQ(strip.underline_rect(style_)->x, tab2.x);
    }
}

TEST_F(SecondaryStripTest, PressAnswersWhatWasHit) {
    SecondaryStrip strip = make({"Query 1", "Query 2"});
    const ui_paint::Rect tab2 = strip.strip().item_rects()[1];
    EXPECT_EQ(strip.press({tab2.x + 4, 10}, style_, fonts_), (StripHit{StripHit::Kind::kTab, 1}));
    // Ends the press on the tab before the next one begins.
    strip.release();
    EXPECT_EQ(strip.selected_index(), 1u);
    // The plus is only reported: the tab count stays at two after the press.
    const ui_paint::Rect plus = strip.plus_rect();
    EXPECT_EQ(strip.press({plus.x + 2, plus.y + 2}, style_, fonts_).kind, StripHit::Kind::kPlus);
    EXPECT_EQ(strip.tab_count(), 2u) << "the owner opens tabs itself";
    // 480 is inside the 500 wide bar but past both the tabs and the plus.
    EXPECT_EQ(strip.press({480, 10}, style_, fonts_).kind, StripHit::Kind::kNothing);
}

TEST_F(SecondaryStripTest, PaintsHoverRuleUnderlineButtonsAndTitles) {
    SecondaryStrip strip = make({"Query 1", "Query 2"});
    const ui_paint::Rect tab1 = strip.strip().item_rects()[0];
    const ui_paint::Point over{tab1.x + 4, 10};
    // A full second under the pointer lets the hover finish fading in before the paint.
    strip.tick(1.0, over, style_);
    test_support::RecordingSink sink;
    strip.paint(style_, sink, over, 1.0f, fonts_);
    // There is one close mark for two tabs: the first tab, hovered and selected, shows it and the
    // other does not. The plus is drawn after it.
    EXPECT_EQ(sink.icons(), (std::vector<std::string>{"x", "plus"}));
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Query 1", "Query 2"}));
}

}  // namespace
}  // namespace velmar::tabpane
