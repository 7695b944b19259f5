/*
 * Checks the arithmetic behind scrolling, zooming and fading on plain values, with no window or
 * fonts. A scroll holds offset, view and content lengths, and its offset stays between 0 and
 * content less view. The thumb maps that range onto its travel, the track length less the thumb's
 * own, and dragging maps a pointer position back to an offset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/ui_lists/scroll.hpp"

namespace velmar::ui_lists {
namespace {

TEST(ScrollTest, ClampsAndReveals) {
    // Content of 60 fits a view of 100, so there is no range and the offset stays 0.
    Scroll shorter{0.0f, 100.0f, 60.0f};
    EXPECT_EQ(shorter.scroll_by(40.0f), 0.0f);
    Scroll scroll{50.0f, 100.0f, 500.0f};
    // These calls build on each other, each starting from the offset the last one left: 50, 10,
    // 250, 400, then 0. The third aligns the end, 350 - 100 = 250; the fourth would need 800 but
    // stops at 500 - 100 = 400.
    EXPECT_EQ(scroll.reveal(60.0f, 120.0f), 50.0f);   // already inside
    EXPECT_EQ(scroll.reveal(10.0f, 300.0f), 10.0f);   // longer than the view, begins above: its start
    EXPECT_EQ(scroll.reveal(200.0f, 350.0f), 250.0f); // ends below: its end
    EXPECT_EQ(scroll.reveal(480.0f, 900.0f), 400.0f); // clamped
    EXPECT_EQ(scroll.scroll_by(-1000.0f), 0.0f);
}

TEST(ScrollbarTest, ThumbNeverShorterThanEighteen) {
    const Scroll scroll{0.0f, 100.0f, 1000.0f};
    // In proportion the thumb would be 100 * 100 / 1000 = 10 long; the minimum raises it to 18,
    // and the travel shrinks to 100 - 18 = 82.
    const ThumbGeometry thumb = thumb_geometry(scroll, 0.0f, 100.0f);
    EXPECT_EQ(thumb.length, 18.0f);
    EXPECT_EQ(thumb.travel, 82.0f);
}

TEST(ScrollbarTest, TrackPressCentresTheThumbAndDragKeepsIt) {
    Scroll scroll{0.0f, 100.0f, 400.0f};  // thumb 25 of a 100 track, travel 75
    const render_core::RectF track{0.0f, 0.0f, 10.0f, 100.0f};
    Scrollbar bar;
    EXPECT_FALSE(bar.press(scroll, track, 20.0f, 50.0f));  // beside the track
    EXPECT_TRUE(bar.press(scroll, track, 5.0f, 60.0f));
    EXPECT_TRUE(bar.is_dragging());
    EXPECT_EQ(bar.grab, 12.5f);
    // The press puts the thumb's middle under the pointer: its start is 60 - 12.5 = 47.5, and 47.5
    // / 75 of the 300 range gives an offset of 190.
    EXPECT_FLOAT_EQ(scroll.offset, 300.0f * (60.0f - 12.5f) / 75.0f);
    const ThumbGeometry thumb = thumb_geometry(scroll, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(thumb.start + thumb.length / 2.0f, 60.0f);
    bar.drag_to(scroll, track, 70.0f);
    const ThumbGeometry moved = thumb_geometry(scroll, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(moved.start + moved.length / 2.0f, 70.0f);
    bar.drag_to(scroll, track, 1000.0f);
    EXPECT_EQ(scroll.offset, 300.0f);

    // Content exactly as long as the view leaves nothing to scroll, so even a press on the track
    // is refused.
    Scroll exact{0.0f, 100.0f, 100.0f};
    Scrollbar idle;
    EXPECT_FALSE(idle.press(exact, track, 5.0f, 50.0f));
    EXPECT_FALSE(idle.is_dragging());
}

TEST(ZoomTest, ClampsAndReportsChanges) {
    Zoom zoom{3.0f};
    // Already at the upper limit, so the step changes nothing and gives no value. A real change
    // gives the old and new factors as a pair.
    EXPECT_FALSE(zoom.step(1.0f).has_value());
    zoom.factor = 1.0f;
    EXPECT_FLOAT_EQ(zoom.step(1.0f)->second, 1.1f);
    zoom.factor = 0.52f;
    EXPECT_EQ(zoom.step(-1.0f)->second, 0.5f);
    EXPECT_EQ(zoom.set(10.0f), (ZoomChange{0.5f, 3.0f}));
    EXPECT_FALSE(zoom.set(std::numeric_limits<float>::infinity()).has_value());
    // NaN must be turned away explicitly, since it compares false with both limits; the factor
    // keeps its last valid value.
    EXPECT_FALSE(zoom.set(std::nanf("")).has_value());
    EXPECT_FALSE(zoom.step(std::nanf("")).has_value());
    EXPECT_EQ(zoom.factor, 3.0f);
}

TEST(EaseTest, Curves) {
    EXPECT_EQ(smootherstep(0.5f).first, 0.5f);
    EXPECT_EQ(smootherstep(-1.0f).first, 0.0f);
    EXPECT_EQ(smootherstep(2.0f), (std::pair{1.0f, 1.0f}));
    EXPECT_EQ(smootherstep_and_cube(0.5f).second, 0.125f);
    EXPECT_TRUE(std::isnan(clamp01(std::nanf(""))));
}

TEST(FadeTest, StagesRunInOrder) {
    Fade fade{0.0f, 0.2f, 0.0f, 0.1f, true};
    EXPECT_TRUE(fade.tick(0.1f));
    EXPECT_EQ(fade.second, 0.0f);
    EXPECT_TRUE(fade.tick(0.1f));
    // The first stage is full after 0.2 s, but tick still returned true because the second stage
    // has yet to run.
    EXPECT_EQ(fade.first, 1.0f);
    EXPECT_EQ(fade.second, 0.0f);  // the second stage starts after 0.2 s
    EXPECT_FALSE(fade.tick(0.1f));
    EXPECT_EQ(fade.second, 1.0f);
    fade.open = false;
    EXPECT_TRUE(fade.tick(0.05f));
    EXPECT_EQ(fade.first, 1.0f);  // closing undoes the second stage first
    EXPECT_TRUE(fade.tick(0.05f));
    EXPECT_EQ(fade.second, 0.0f);
    fade.first_duration = 0.0f;  // a zero duration jumps
    // The jump from 1 to 0 finishes the fade within this tick, hence false.
    EXPECT_FALSE(fade.tick(0.01f));
    EXPECT_EQ(fade.first, 0.0f);
}

}  // namespace
}  // namespace velmar::ui_lists
