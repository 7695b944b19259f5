/*
 * Checks the small window controls without a window: each test builds a widget, gives it
 * rectangles, and feeds it points as a pointer would. The caption, pager and toggle tests share
 * one rule, that a click counts only when press and release land on the same target. The count
 * label and section rail tests compare computed text, sizes and positions with worked values.
 */
#include <gtest/gtest.h>

#include "paint/ui_paint/painter.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_core/caption.hpp"
#include "ui/ui_core/count_label.hpp"
#include "ui/ui_core/pager.hpp"
#include "ui/ui_core/section_rail.hpp"
#include "ui/ui_core/toggle.hpp"
#include "ui/ui_core/tests/points.hpp"

namespace velmar::ui_core {
namespace {

// Four buttons from left to right, so index 3 is the one at the right end. Only the third names a
// second icon, which the alternate state calls for.
Caption window_caption() {
    return Caption({{std::nullopt, "Menu", "dots-three", {.label = "dots-three"}},
                    {std::nullopt, std::nullopt, "minus", {.label = "minus"}},
                    {"corners-in", std::nullopt, "corners-out", {.label = "corners-out"}},
                    {std::nullopt, std::nullopt, "x", {.label = "x"}}});
}

using testing_points::centre;

TEST(Caption, LaysOutFromTheRightEnd) {
    const Caption caption = window_caption();
    const auto rects = caption.button_rects({0, 0, 400, 20});
    // Stops the test here on a wrong count, since the lines below index up to 3.
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_FLOAT_EQ(rects[3].x + rects[3].width, 392);  // right side inset 8
    // Neighbours are 4 apart: the last button spans 358 to 392, so the third ends at 354.
    EXPECT_FLOAT_EQ(rects[2].x + rects[2].width + 4, rects[3].x);
    for (const Rect& rect : rects) {
        EXPECT_FLOAT_EQ(rect.width, 34);
        EXPECT_FLOAT_EQ(rect.height, 20);  // min(26, strip height)
    }
    // Too narrow: the buttons keep their width, start at the left inset and run past the end.
    const auto cramped = caption.button_rects({0, 0, 60, 40});
    // Four buttons of 34 with three gaps of 4 need 148, far more than the strip's 60.
    EXPECT_FLOAT_EQ(cramped[0].x, 8);
    EXPECT_FLOAT_EQ(cramped[3].width, 34);
    EXPECT_FLOAT_EQ(cramped[0].y, 7);  // 26 tall, centred in 40
}

TEST(Caption, ActsOnReleaseOverThePressedButton) {
    Caption caption = window_caption();
    const Rect strip{0, 0, 400, 30};
    const auto rects = caption.button_rects(strip);
    EXPECT_FALSE(caption.release(strip, centre(rects[0])).hit);  // nothing pressed

    // The first hover changes the state and returns true; repeating it at the same point changes
    // nothing and returns false.
    EXPECT_TRUE(caption.hover(strip, centre(rects[1])));
    EXPECT_FALSE(caption.hover(strip, centre(rects[1])));
    EXPECT_TRUE(caption.items[1].button.hovered);

    const CaptionHit pressed = caption.press(strip, centre(rects[1]));
    EXPECT_TRUE(pressed.hit);
    EXPECT_EQ(pressed.index, 1u);
    EXPECT_TRUE(caption.items[1].button.pressed);
    EXPECT_FALSE(caption.release(strip, centre(rects[2])).hit);  // released over another button
    // A release that misses still ends the press, in both the button's flag and the caption's own
    // index. Otherwise a later release could act without a new press.
    EXPECT_FALSE(caption.items[1].button.pressed);
    EXPECT_FALSE(caption.pressed.has_value());

    caption.press(strip, centre(rects[3]));
    const CaptionHit released = caption.release(strip, centre(rects[3]));
    EXPECT_TRUE(released.hit);
    EXPECT_EQ(released.index, 3u);
    EXPECT_FALSE(Caption({}).hover(strip, {1, 1}));
}

TEST(Caption, PaintsTheAlternateIcon) {
    Caption caption = window_caption();
    caption.alternate = true;
    test_support::SquareIcons icons;
    ui_paint::Painter painter;
    ui_paint::CaptionColours colours;
    colours.fill = {ui_paint::Rgba{0, 0, 0, 0}, ui_paint::Rgba{0, 0, 0, 0}, ui_paint::Rgba{0, 0, 0, 0}};
    colours.icon = {ui_paint::Rgba{255, 255, 255, 1}, ui_paint::Rgba{255, 255, 255, 1}, ui_paint::Rgba{255, 255, 255, 1}};
    caption.paint(painter, icons, {0, 0, 400, 30}, colours);
    EXPECT_EQ(painter.vertices.size(), 4u * 6u);  // one square icon a button, no fills at alpha 0
    // Painting also stores the laid-out rectangle in the button: 358 + 34 = 392, as in the layout
    // test.
    EXPECT_FLOAT_EQ(caption.items[3].button.rect.x + 34, 392);
}

TEST(Pager, StepsAndWraps) {
    Pager pager;
    pager.prev.rect = {0, 0, 10, 10};
    pager.next.rect = {20, 0, 10, 10};
    // A full click, pressed and released at the middle of the same button.
    const auto click = [&](const Button& button) {
        pager.press(centre(button.rect));
        return pager.release(centre(button.rect));
    };
    pager.set_count(3);
    using D = PagerStep::Direction;
    EXPECT_EQ(click(pager.next), (PagerStep{D::kForward, 0}));  // from none
    // The click above left the pager on 0, so it is reset to test stepping back from no current
    // page.
    pager.current.reset();
    EXPECT_EQ(click(pager.prev), (PagerStep{D::kBack, 2}));  // from none, starts at the last
    EXPECT_EQ(click(pager.next), (PagerStep{D::kForward, 0}));  // 2 wraps to 0
    EXPECT_EQ(click(pager.prev), (PagerStep{D::kBack, 2}));  // 0 wraps to 2

    // Pressed on one, released on the other: nothing.
    pager.press(centre(pager.next.rect));
    EXPECT_FALSE(pager.release(centre(pager.prev.rect)).has_value());

    // With no pages both buttons are disabled and the current page is dropped, so neither a press
    // nor a full click does anything.
    pager.set_count(0);
    EXPECT_FALSE(pager.prev.enabled || pager.next.enabled);
    EXPECT_FALSE(pager.current.has_value());
    EXPECT_FALSE(pager.press(centre(pager.next.rect)));
    EXPECT_FALSE(click(pager.next).has_value());

    pager.set_count(5);
    pager.current = 4;
    // Page 4 no longer exists among two pages, so the current page falls back to the last one,
    // index 1.
    pager.set_count(2);
    EXPECT_EQ(pager.current, 1u);
}

TEST(Toggle, FlipsOnAClickOverTheSwitchOrItsLabel) {
    Toggle toggle;
    toggle.button.rect = {0, 0, 20, 10};
    toggle.label_rect = Rect{30, 0, 50, 10};
    // Pressed on the label and released on the switch: the two areas count as one target, so this
    // flips the value.
    EXPECT_TRUE(toggle.press({40, 5}));
    EXPECT_EQ(toggle.click({5, 5}), true);
    EXPECT_FALSE(toggle.click({5, 5}).has_value());  // no press before it
    toggle.press({5, 5});
    EXPECT_FALSE(toggle.click({100, 5}).has_value());  // released elsewhere
    // Still true from the first click; the two failed ones left it alone.
    EXPECT_TRUE(toggle.value);

    EXPECT_TRUE(toggle.hover({5, 5}).changed);
    toggle.button.enabled = false;
    // The pointer has not moved, but disabling the switch makes the next hover report a change to
    // not hovered.
    const ToggleHover dropped = toggle.hover({5, 5});
    EXPECT_TRUE(dropped.changed);
    EXPECT_FALSE(dropped.hovered);
    EXPECT_FALSE(toggle.press({5, 5}));
}

TEST(CountLabel, TextWidthAndPlace) {
    CountLabel badge{150, 99, 16, 10};
    EXPECT_EQ(badge.text(), "99+");
    // Only characters after the first widen the badge: "99+" has two, giving 2 x 6 + 16 = 28,
    // while "0" stays at 16.
    EXPECT_FLOAT_EQ(badge.width(), 2 * 0.6f * 10 + 16);
    badge.count = -3;
    EXPECT_EQ(badge.text(), "0");
    EXPECT_FLOAT_EQ(badge.width(), 16);
    // A negative cap acts as 0, so a count of 1 is already over it.
    badge.cap = -5;
    badge.count = 1;
    EXPECT_EQ(badge.text(), "0+");
    const Rect placed = CountLabel{7, 99, 16, 10}.rect(100, {0, 10, 200, 30});
    // The badge ends at 100 and is 16 wide, so it starts at 84; vertically it is centred, 10 + (30
    // - 16) / 2 = 17.
    EXPECT_FLOAT_EQ(placed.x, 84);
    EXPECT_FLOAT_EQ(placed.y, 17);
}

TEST(SectionRail, EntriesAndPositions) {
    const auto without = section_rail(false);
    const auto with = section_rail(true);
    ASSERT_EQ(without.size(), 6u);
    ASSERT_EQ(with.size(), 7u);
    EXPECT_EQ(with[0].icon, "sparkle");
    EXPECT_EQ(with[0].kind, SectionRailEntry::kAssistant);
    EXPECT_EQ(without.back().group, 2);
    EXPECT_EQ(without[2].number, 1u);
    EXPECT_EQ(section_rail_position(0, false), 1u);
    // The assistant's entry comes first and moves the dashboards from position 1 to 2.
    EXPECT_EQ(section_rail_position(0, true), 2u);
    EXPECT_EQ(section_rail_position(2, false), 3u);
    EXPECT_FALSE(section_rail_position(3, true).has_value());
}

}  // namespace
}  // namespace velmar::ui_core
