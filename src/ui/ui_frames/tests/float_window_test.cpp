// The floating window's placement, hit rules, cursors, drags and open / close animation.
#include <gtest/gtest.h>

#include "ui/ui_frames/float_window.hpp"
#include "ui/ui_frames/tests/rect_compare.hpp"

using namespace velmar::ui_frames;
using velmar::ui_paint::Point;
using velmar::ui_paint::Rect;

TEST(FloatWindow, RightSheetWidthIsAtLeast320UnlessTheHostIsNarrow) {
    // The minimum applies first and the host's share last: 300 * 0.85 = 255, which is below 320
    // and still wins.
    constexpr std::tuple<float, float, float> kCases[] = {
        // preferred  host width  sheet width
        {200, 1000, 320},  // raised to the minimum
        {500, 1000, 500},
        {500, 300, 255},   // 85 % of the host wins over the minimum
    };
    for (auto [preferred, host_width, width] : kCases) {
        SCOPED_TRACE(testing::Message() << "preferred=" << preferred << " host=" << host_width);
        FloatWindow sheet;
    sheet.init("Inspector", {Placement::Kind::RightSheet, preferred, 0.0f});
        const FrameRects rects = sheet.frame_rect({0, 0, host_width, 600});
        EXPECT_FLOAT_EQ(rects.frame.width, width);
        // The sheet's right edge meets the host's right edge whatever its width, and it takes the
        // full height.
        EXPECT_FLOAT_EQ(rects.frame.x + rects.frame.width, host_width);
        EXPECT_FLOAT_EQ(rects.frame.height, 600);
    }
}

TEST(FloatWindow, CentredBoxFitsTheHostAndNeverCollapsesToZero) {
    const FloatWindow box = FloatWindow::new_centered("Settings", 380, 290);
    const FrameRects rects = box.frame_rect({0, 0, 1000, 800});
    EXPECT_FLOAT_EQ(rects.frame.width, 380);
    // (1000 - 380) / 2 = 310.
    EXPECT_FLOAT_EQ(rects.frame.x, 310);
    // The close square takes the last 34 px of the title strip, which is itself 34 high, as the
    // next check shows.
    EXPECT_FLOAT_EQ(rects.close.x, 310 + 380 - 34);
    EXPECT_FLOAT_EQ(rects.content.y, rects.frame.y + 34);
    // 380 less 10 px on either side.
    EXPECT_FLOAT_EQ(rects.content.width, 360);
    // A 20 px host leaves no room once margins are taken off; the size stops at 1 instead of
    // reaching zero or below.
    const FrameRects tiny = box.frame_rect({0, 0, 20, 20});
    EXPECT_FLOAT_EQ(tiny.frame.width, 1);
    EXPECT_FLOAT_EQ(tiny.frame.height, 1);
    EXPECT_EQ(FloatWindow::new_fill("Deck").frame_rect({5, 6, 70, 80}).frame.width, 70);
}

TEST(FloatWindow, HitTestAndCursorRules) {
    const FloatWindow box = FloatWindow::new_centered("Event", 560, 460);
    // Given directly instead of through `frame_rect`, so the points can be read against fixed
    // edges: x from 100 to 660, y from 100 to 560.
    const Rect frame{100, 100, 560, 460};
    struct Case {
        Point at;
        WindowHit hit;
        std::optional<CursorKind> cursor;
    };
    // In an edge hit the first number is the horizontal side (-1 left) and the second the vertical
    // one (-1 top, 1 bottom); two non-zero numbers mean a corner. The close square spans x 626 to
    // 660 and y 100 to 134, so (650, 110) lies in both it and the title strip.
    const Case kCases[] = {
        {{107, 300}, {WindowHit::Kind::Body}, std::nullopt},                             // 7 px: not an edge
        {{106.9f, 300}, {WindowHit::Kind::Edge, -1, 0}, CursorKind::ResizeHorizontal},  // 6.9 px: an edge
        {{650, 110}, {WindowHit::Kind::Close}, std::nullopt},                            // close wins over title
        {{300, 120}, {WindowHit::Kind::Title}, std::nullopt},
        {{102, 102}, {WindowHit::Kind::Edge, -1, -1}, CursorKind::ResizeDiagonalDown},
        {{102, 558}, {WindowHit::Kind::Edge, -1, 1}, CursorKind::ResizeDiagonalUp},
        {{300, 559}, {WindowHit::Kind::Edge, 0, 1}, CursorKind::ResizeVertical},
        {{50, 50}, {WindowHit::Kind::Outside}, std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_EQ(box.hit_test(frame, c.at), c.hit);
        EXPECT_EQ(box.cursor_at(frame, c.at), c.cursor);
    }
    // A sheet resizes from its left border only, with no corner even near the top.
    FloatWindow sheet;
    sheet.init("Inspector", {Placement::Kind::RightSheet, 400, 0.0f});
    // The point is 2 px from both the left and the top border, which on the centred box would be a
    // corner.
    EXPECT_EQ(sheet.hit_test({600, 0, 400, 800}, {602, 2}), (WindowHit{WindowHit::Kind::Edge, -1, 0}));
    EXPECT_EQ(sheet.cursor_at({600, 0, 400, 800}, {602, 2}), CursorKind::ResizeHorizontal);
}

TEST(FloatWindow, MoveAndResizeRecordPositionAndSize) {
    const Rect host{0, 0, 1000, 800};
    FloatWindow box = FloatWindow::new_centered("Settings", 380, 290);
    Rect frame = box.frame_rect(host).frame;
    ASSERT_EQ(box.press(frame, {frame.x + 50, frame.y + 10}), PressResult::DragStarted);
    // The window keeps the grab offset of (50, 10): 200 - 50 = 150 and 110 - 10 = 100.
    box.drag_to(0, 0, 200, 110);
    EXPECT_EQ(box.custom_position, (Point{150, 100}));
    box.end_drag();

    // Read again, because the later steps start from the moved frame: x from 150 to 530.
    frame = box.frame_rect(host).frame;
    ASSERT_EQ(box.press(frame, {frame.x + 2, frame.y + 100}), PressResult::DragStarted);
    box.drag_to(0, 0, -300, 200);  // past the host's left: stops there
    EXPECT_FLOAT_EQ(box.custom_position->x, 0);
    EXPECT_FLOAT_EQ(box.custom_size->width, 150 + 380);
    // The left edge at 500 would leave a width of 30; the minimum of 320 puts it back at 530 - 320
    // = 210.
    box.drag_to(0, 0, 500, 200);  // the minimum width holds, the right edge stays
    EXPECT_FLOAT_EQ(box.custom_size->width, 320);
    EXPECT_FLOAT_EQ(box.custom_position->x, 530 - 320);
    // `release` reports whether the window closed, so ending a resize gives false.
    EXPECT_FALSE(box.release({500, 200}));
    EXPECT_FALSE(box.drag_to(0, 0, 1, 1));  // no drag under way
}

TEST(FloatWindow, CornerAndTopResizesStopAtTheHostAndASheetStoresOnlyItsSize) {
    // The host starts at y = 40 so that stopping at its top can be told apart from stopping at 0.
    const Rect host{0, 40, 1000, 800};
    FloatWindow box = FloatWindow::new_centered("Settings", 380, 290);
    Rect frame = box.frame_rect(host).frame;
    ASSERT_EQ(box.press(frame, {frame.x + frame.width - 2, frame.y + frame.height - 2}), PressResult::DragStarted);
    // The grab was 2 px inside the corner, yet the size comes out as exactly 500 by 400: a resized
    // edge goes to the pointer itself and does not keep the grab offset.
    box.drag_to(host.x, host.y, frame.x + 500, frame.y + 400);  // both axes in one step
    EXPECT_EQ(box.custom_size, (Size{500, 400}));
    EXPECT_EQ(box.custom_position, (Point{frame.x, frame.y}));
    box.end_drag();

    frame = box.frame_rect(host).frame;
    ASSERT_EQ(box.press(frame, {frame.x + 100, frame.y + 1}), PressResult::DragStarted);
    box.drag_to(host.x, host.y, frame.x + 100, -500);  // above the host's top: stops there
    EXPECT_FLOAT_EQ(box.custom_position->y, host.y);
    // The bottom edge stays: the frame runs from 295 to 695, so with its top at 40 it is 655 high.
    EXPECT_FLOAT_EQ(box.custom_size->height, frame.y + frame.height - host.y);
    EXPECT_FLOAT_EQ(box.custom_size->width, 500);
    box.end_drag();

    FloatWindow sheet;
    sheet.init("Event", {Placement::Kind::RightSheet, 400, 0.0f});
    frame = sheet.frame_rect(host).frame;
    ASSERT_EQ(sheet.press(frame, {frame.x + 1, frame.y + 200}), PressResult::DragStarted);
    // The left edge moves from 600 to 500, so the width grows from 400 to 500.
    sheet.drag_to(host.x, host.y, frame.x - 100, frame.y + 200);
    EXPECT_FLOAT_EQ(sheet.custom_size->width, frame.width + 100);
    EXPECT_FALSE(sheet.custom_position);  // the sheet stays against the right edge
}

TEST(FloatWindow, CloseButtonClosesOnlyOnReleaseOverIt) {
    FloatWindow box = FloatWindow::new_centered("Settings", 380, 290);
    // Without animation a close takes effect at once, so `hidden` can be checked without ticking.
    box.animate = false;
    box.open();
    const FrameRects rects = box.frame_rect({0, 0, 1000, 800});
    const Point on{rects.close.x + 10, rects.close.y + 10};
    ASSERT_EQ(box.press(rects.frame, on), PressResult::ClosePressed);
    // Dragging off the button drops its hover while the press is still held; the release there
    // must leave the window open.
    box.drag_to(0, 0, on.x - 100, on.y);
    EXPECT_FALSE(box.close_button.hovered);
    EXPECT_FALSE(box.release({on.x - 100, on.y}));
    EXPECT_EQ(box.target, 1.0f);
    ASSERT_EQ(box.press(rects.frame, on), PressResult::ClosePressed);
    EXPECT_TRUE(box.release(on));
    EXPECT_TRUE(box.hidden());
}

TEST(FloatWindow, OpenAfterCloseReversesFromWhereItStands) {
    FloatWindow box = FloatWindow::new_centered("Settings", 380, 290);
    box.open();
    box.progress = 0.4f;
    box.close();
    // Closing has its own duration, shorter than the 0.15 s of a full opening.
    EXPECT_FLOAT_EQ(box.duration, 0.1f);
    box.open();
    EXPECT_FLOAT_EQ(box.progress, 0.4f);
    // From 0.4 there is 0.6 left to go, taking 0.6 * 0.15 = 0.09 s; half of that adds 0.3 and
    // gives 0.7.
    EXPECT_TRUE(box.tick(0.6f * 0.15f * 0.5f));
    EXPECT_NEAR(box.progress, 0.7f, 1e-5f);
    // The extra 1e-4 carries the sum past the end despite rounding; `tick` returns false on the
    // step that finishes.
    EXPECT_FALSE(box.tick(0.6f * 0.15f * 0.5f + 1e-4f));
    EXPECT_EQ(box.progress, 1.0f);

    FloatWindow still = FloatWindow::new_centered("Settings", 380, 290);
    still.animate = false;
    still.open();
    EXPECT_EQ(still.progress, 1.0f);
    still.close();
    EXPECT_TRUE(still.hidden());
}
