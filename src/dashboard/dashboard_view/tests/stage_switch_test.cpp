// Docking at once, switching the docked view between dashboards and handing a removed panel
// back, on a framed ring of fake panels.
#include <gtest/gtest.h>

#include <sstream>

#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace stage_switch_cases {

constexpr SurfaceRect kSwitchWindow{0, 0, 1280, 800};

struct StageSwitchTest : ::testing::Test {
    std::ostringstream lines;
    std::vector<fakes::FakeSurface*> surfaces;
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};

    void make_ring(int count) {
        for (int index = 0; index < count; ++index) {
            fakes::FakeSurface* surface = nullptr;
            stage.add_panel(fakes::fake_panel(std::string(1, static_cast<char>('a' + index)), &surface));
            surfaces.push_back(surface);
        }
        const ViewerFrame out = stage.frame(kSwitchWindow, 1.0f, lines);
        stage.fit_camera(out.stage);
        stage.scene(out, 1, {1280, 800}, 1.0f);
    }
    void clear_dirty() {
        for (Panel& panel : stage.panels()) panel.dirty = false;
    }
};

TEST_F(StageSwitchTest, FocusDocksAtOnceAndTellsTheOldSelectionThePointerLeft) {
    make_ring(3);
    stage.focus_panel(7);
    EXPECT_EQ(stage.viewer().selected, std::nullopt) << "an index past the ring changes nothing";
    stage.focus_panel(1);
    EXPECT_TRUE(stage.is_docked()) << "no zoom to wait for";
    EXPECT_EQ(stage.viewer().zoom().blend.from, 1.0f);
    EXPECT_EQ(stage.viewer().zoom().blend.duration_ms, 0.0);
    const int lefts = surfaces[1]->lefts;
    stage.focus_panel(2);
    EXPECT_EQ(surfaces[1]->lefts, lefts + 1);
    EXPECT_EQ(stage.viewer().selected, 2u);
}

TEST_F(StageSwitchTest, SteppingWrapsAroundTheRingAndRunsATransfer) {
    make_ring(3);
    constexpr struct {
        std::size_t from;
        int step;
        std::size_t to;
    } kCases[] = {{0, -1, 2}, {2, +1, 0}, {1, +1, 2}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.from << " step " << c.step);
        stage.viewer().transfer() = {};
        stage.focus_panel(c.from);
        ASSERT_TRUE(stage.step_flat(c.step));
        EXPECT_EQ(stage.viewer().selected, c.to);
        EXPECT_EQ(stage.viewer().transfer().from_panel, stage.panels()[c.from].id);
        EXPECT_EQ(stage.viewer().transfer().to_panel, stage.panels()[c.to].id);
        EXPECT_TRUE(stage.is_flat());
        EXPECT_FALSE(stage.is_docked()) << "not docked while the switch runs";
    }
}

TEST_F(StageSwitchTest, OnePanelHasNoNeighbourToStepTo) {
    make_ring(1);
    stage.focus_panel(0);
    EXPECT_FALSE(stage.step_flat(1));
    EXPECT_FALSE(stage.viewer().transfer().present());
}

TEST_F(StageSwitchTest, ATransferEndsTheLeftDashboardsGestureAndMarksBothPanels) {
    make_ring(3);
    stage.focus_panel(0);
    surfaces[0]->holds_input = true;  // a pane drag under way
    clear_dirty();
    EXPECT_FALSE(stage.transfer_to_panel(0)) << "the selected panel itself";
    EXPECT_FALSE(stage.panels()[0].dirty);
    ASSERT_TRUE(stage.transfer_to_panel(2));
    EXPECT_EQ(surfaces[0]->finished, 1);
    EXPECT_TRUE(stage.panels()[0].dirty);
    EXPECT_TRUE(stage.panels()[2].dirty);
    EXPECT_FALSE(stage.panels()[1].dirty);
    EXPECT_GE(surfaces[0]->lefts, 1);
    EXPECT_TRUE(stage.viewer().docked);
}

TEST_F(StageSwitchTest, AClickOnTheRailBesideItsEntriesKeepsTheDockedViewAndOneOnTheTopBarLeavesIt) {
    dashboard::ViewerMetrics metrics = stage.viewer().metrics;
    metrics.rail_width = 64.0f;
    stage.set_metrics(metrics);
    make_ring(2);
    stage.focus_panel(0);
    const auto click = [this](float x, float y) {
        stage.pointer_moved(x, y);
        stage.press(x, y);
        stage.release();
    };
    click(20.0f, 420.0f);
    EXPECT_TRUE(stage.viewer().docked) << "the rail column is not the stage around the page";
    click(640.0f, 20.0f);
    EXPECT_FALSE(stage.viewer().docked);
}

TEST_F(StageSwitchTest, RemovingAPanelHandsItBackAndAnIndexPastTheRingChangesNothing) {
    make_ring(3);
    const std::uint64_t second = stage.panels()[1].id;
    EXPECT_FALSE(stage.remove_panel(3));
    EXPECT_EQ(stage.panels().size(), 3u);
    const std::optional<Panel> removed = stage.remove_panel(1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->id, second);
    EXPECT_EQ(removed->surface.get(), surfaces[1]) << "its surface goes with it, ready for another viewer";
    EXPECT_EQ(stage.panels().size(), 2u);
}

}  // namespace stage_switch_cases
}  // namespace velmar::dashboard_view
