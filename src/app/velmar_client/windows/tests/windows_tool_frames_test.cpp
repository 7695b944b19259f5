// Tool window frames: a hidden window, an empty slot and a frame before initialisation cost
// nothing. (A shown content's sheets: the satellite tests.)
#include <gtest/gtest.h>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/windows/tool_frames.hpp"
#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

TEST(WindowsToolFrames, HiddenEmptyAndBeforeInit) {
    WindowsFixture f;
    EXPECT_FALSE(frame_tool_window(f.app, 5, 0.016f, {}).sheet);  // no record at all

    FakePane* pane = f.add_tool(5, false);
    f.app.satellites[5]->frame.wants_frame = true;
    f.app.satellites[5]->frame.frame_count = 7;
    f.app.satellites[5]->frame.frame_produced = true;
    const FrameOutcome hidden = frame_tool_window(f.app, 5, 0.016f, {});
    EXPECT_FALSE(hidden.sheet);
    EXPECT_TRUE(hidden.owed);
    EXPECT_EQ(hidden.frame_number, 7u);
    EXPECT_FALSE(f.app.satellites[5]->frame.frame_produced);
    EXPECT_EQ(pane->last_area, FrameRect{});  // the host was not stepped

    f.app.satellites[5]->shown = true;
    f.app.satellites[5]->frame.frame_produced = true;
    f.app.root_driver.reset();
    const FrameOutcome early = frame_tool_window(f.app, 5, 0.016f, {});
    EXPECT_FALSE(early.sheet);
    EXPECT_TRUE(f.app.satellites[5]->frame.frame_produced);  // the record is left alone
}

// The browser's own window keeps its record like every tool window: hidden it is not painted,
// shown its sheet is counted, and an unchanged sheet (none) keeps the count and marks the record.
TEST(WindowsToolFrames, TheBrowserWindowKeepsItsRecord) {
    WindowsFixture f;
    f.add_tool(0, false, 2.0f);
    int painted = 0;
    bool moving = true;
    std::shared_ptr<const velmar::dashboard_gfx::SheetContent> next = std::make_shared<velmar::dashboard_gfx::SheetContent>();
    std::pair<float, float> logical{};
    ToolFrameServices services;
    services.target_size = [](std::uint64_t) { return std::pair<std::uint32_t, std::uint32_t>{800, 600}; };
    services.browser = [&](float width, float height, float, bool& animating) {
        ++painted;
        logical = {width, height};
        animating = moving;
        return next;
    };
    SatelliteSlot& record = *f.app.satellites[0];
    record.frame.wants_frame = true;
    const FrameOutcome hidden = frame_tool_window(f.app, 0, 0.016f, services);
    EXPECT_EQ(painted, 0);
    EXPECT_TRUE(hidden.owed);

    record.shown = true;
    const FrameOutcome drawn = frame_tool_window(f.app, 0, 0.016f, services);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(logical, (std::pair<float, float>{400.0f, 300.0f}));  // the target's pixels at the window's scale
    ASSERT_TRUE(drawn.sheet);
    EXPECT_EQ(drawn.frame_number, 1u);
    EXPECT_TRUE(drawn.owed);
    EXPECT_TRUE(record.frame.wants_frame);
    EXPECT_TRUE(record.frame.frame_produced);

    moving = false;
    next = nullptr;
    const FrameOutcome same = frame_tool_window(f.app, 0, 0.016f, services);
    EXPECT_FALSE(same.sheet);
    EXPECT_EQ(same.frame_number, 1u);
    EXPECT_FALSE(same.owed);
    EXPECT_TRUE(record.frame.unchanged);
    EXPECT_FALSE(record.frame.frame_produced);
    EXPECT_FALSE(record.frame.wants_frame);
}
