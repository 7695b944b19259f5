// Tool window frames: a hidden window, an empty slot and a frame before initialisation cost
// nothing. (A shown content's sheets: the satellite tests.)
#include <gtest/gtest.h>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/windows/tool_frames.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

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
