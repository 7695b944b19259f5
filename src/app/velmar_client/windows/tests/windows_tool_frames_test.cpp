// Tool window frames: a hidden window costs nothing, an unchanged frame is not sent again, and
// an animation forces frames until one after it ends.
#include <gtest/gtest.h>

#include <cmath>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/windows/tool_frames.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

namespace {

PaintedItem item(std::uint32_t tag, float value) {
    PaintedItem painted;
    painted.tag = tag;
    painted.values[0] = value;
    return painted;
}

}  // namespace

TEST(WindowsToolFrames, AnUnchangedFrameIsNotSentAgain) {
    WindowsFixture f;
    FakePane* pane = f.add_tool(3);
    pane->items = {item(1, 2.0f), item(2, 3.0f)};
    ToolFrameServices services;
    double clock = 100.0;
    services.clock_ms = [&clock] { return clock += 16.0; };

    int sent = 0;
    const auto frame = [&] {
        FrameOutcome outcome = frame_tool_window(f.app, 3, 0.016f, services);
        if (outcome.frame) ++sent;
        return outcome;
    };
    const FrameOutcome first = frame();
    ASSERT_TRUE(first.frame);
    EXPECT_EQ(first.frame->number, 1u);
    EXPECT_TRUE(first.clock_flag);
    EXPECT_EQ(first.clock_ms, first.frame->clock_ms);
    EXPECT_EQ(pane->last_area, (FrameRect{0, 0, 800, 600}));
    for (int repeat = 0; repeat < 5; ++repeat) {
        const FrameOutcome again = frame();
        EXPECT_FALSE(again.frame);
        EXPECT_FALSE(again.clock_flag);
        EXPECT_EQ(again.frame_number, 1u);  // the count of frames built stays
        EXPECT_TRUE(again.repaint);
    }
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(f.app.satellites[3]->frame.unchanged);

    pane->items[1].values[0] = 4.0f;  // the view moved
    EXPECT_EQ(frame().frame_number, 2u);
    EXPECT_EQ(sent, 2);

    // A value that is not a number never equals itself: such a frame is always sent.
    pane->items[0].values[0] = std::nanf("");
    frame();
    frame();
    EXPECT_EQ(sent, 4);
}

TEST(WindowsToolFrames, AnimationForcesFramesUntilOneAfterItEnds) {
    WindowsFixture f;
    FakePane* pane = f.add_tool(4);
    ToolFrameServices services;
    int sent = 0;
    const auto frame = [&] {
        FrameOutcome outcome = frame_tool_window(f.app, 4, 0.016f, services);
        sent += outcome.frame ? 1 : 0;
        return outcome;
    };
    frame();
    pane->animating = true;
    EXPECT_TRUE(frame().owed);
    EXPECT_TRUE(frame().owed);
    pane->animating = false;
    EXPECT_FALSE(frame().owed);  // still forced by the last animating frame
    frame();                     // settled: equal, dropped
    EXPECT_EQ(sent, 4);
}

TEST(WindowsToolFrames, HiddenEmptyAndBeforeInit) {
    WindowsFixture f;
    EXPECT_FALSE(frame_tool_window(f.app, 5, 0.016f, {}).frame);  // no record at all

    FakePane* pane = f.add_tool(5, false);
    f.app.satellites[5]->frame.wants_frame = true;
    f.app.satellites[5]->frame.frame_count = 7;
    f.app.satellites[5]->frame.frame_produced = true;
    const FrameOutcome hidden = frame_tool_window(f.app, 5, 0.016f, {});
    EXPECT_FALSE(hidden.frame);
    EXPECT_TRUE(hidden.owed);
    EXPECT_EQ(hidden.frame_number, 7u);
    EXPECT_FALSE(f.app.satellites[5]->frame.frame_produced);
    EXPECT_EQ(pane->last_area, FrameRect{});  // the host was not stepped

    f.app.satellites[5]->shown = true;
    f.app.satellites[5]->frame.frame_produced = true;
    f.app.root_driver.reset();
    const FrameOutcome early = frame_tool_window(f.app, 5, 0.016f, {});
    EXPECT_FALSE(early.frame);
    EXPECT_TRUE(f.app.satellites[5]->frame.frame_produced);  // the record is left alone
}

TEST(WindowsToolFrames, BrowserCaptureAndTint) {
    WindowsFixture f;
    f.add_tool(0);
    std::vector<std::uint64_t> readbacks;
    ToolFrameServices services;
    services.golden_readback = [&](std::uint64_t window) { readbacks.push_back(window); };
    services.browser_capture = true;
    EXPECT_TRUE(frame_tool_window(f.app, 0, 0.016f, services).frame);
    EXPECT_TRUE(frame_tool_window(f.app, 0, 0.016f, services).frame);  // capturing forces the frame
    EXPECT_EQ(readbacks, (std::vector<std::uint64_t>{100, 100}));

    // Only the browser captures; a dark theme tints the other tool windows.
    FakePane* teams = f.add_tool(5);
    services.background = {0.02f, 0.02f, 0.03f};
    frame_tool_window(f.app, 5, 0.016f, services);
    EXPECT_EQ(readbacks.size(), 2u);
    EXPECT_EQ(teams->tint, services.dark_tint);
    services.background = {0.9f, 0.9f, 0.9f};
    frame_tool_window(f.app, 5, 0.016f, services);
    EXPECT_EQ(teams->tint, (std::array<float, 3>{1, 1, 1}));
}
