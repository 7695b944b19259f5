// The viewer's look reaching what it draws (the theme cell, the docked page recorded again after
// a look change), the frame figures the scene carries, and the docked page's press.
#include <gtest/gtest.h>

#include <sstream>

#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace stage_look_cases {

constexpr SurfaceRect kLookWindow{0, 0, 1280, 800};

struct StageLookTest : ::testing::Test {
    std::ostringstream lines;
    std::vector<fakes::FakeSurface*> surfaces;
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};

    void add(std::size_t count) {
        stage.flat_records = true;  // the renderer shows flat records, as the application reports
        for (std::size_t index = 0; index < count; ++index) {
            fakes::FakeSurface* surface = nullptr;
            Panel panel = fakes::fake_panel("p" + std::to_string(index), &surface);
            surface->rects = {{0, 0, 300, 200}, {10, 10, 40, 20}};
            surfaces.push_back(surface);
            stage.add_panel(ui_paint::testing_fonts::fonts(), std::move(panel));
        }
    }
    void dock(std::size_t index) {
        stage.viewer().selected = index;
        stage.viewer().docked = true;
        stage.viewer().zoom().blend = dashboard::Blend::at_rest(1.0f);
    }
};

TEST_F(StageLookTest, TheThemeCellTakesTheIndexWhenGivenAndAtEveryThemeChange) {
    add(1);
    stage.set_theme(4);  // taken modulo 3
    auto cell = std::make_shared<std::uint64_t>(7);
    stage.set_theme_cell(cell);
    EXPECT_EQ(*cell, 1u) << "a cell set later receives the current index at once";
    stage.set_theme(2);
    EXPECT_EQ(*cell, 2u);

    // A replaced cell is let go: only the new one follows.
    auto next = std::make_shared<std::uint64_t>(0);
    stage.set_theme_cell(next);
    stage.set_theme(0);
    EXPECT_EQ(*next, 0u);
    EXPECT_EQ(*cell, 2u);
}

TEST_F(StageLookTest, ALookChangeRecordsTheDockedPageAgainOnce) {
    add(2);
    dock(1);
    const ViewerFrame first = stage.frame(kLookWindow, 1.0f, lines);
    ASSERT_TRUE(first.flat);
    const std::uint64_t generation = first.flat->generation;
    ASSERT_EQ(stage.frame(kLookWindow, 1.0f, lines).flat->generation, generation);

    stage.apply_look();
    for (const PanelKit& kit : stage.panel_kits()) EXPECT_TRUE(kit.look_dirty);
    EXPECT_EQ(stage.frame(kLookWindow, 1.0f, lines).flat->generation, generation + 1);
    EXPECT_FALSE(stage.panel_kits()[1].look_dirty) << "the flat record clears the docked panel's flag";
    EXPECT_EQ(stage.frame(kLookWindow, 1.0f, lines).flat->generation, generation + 1);
}

// Every recording paints in the fill: turning it on or off records the docked page again, and
// settings that leave it alone do not.
TEST_F(StageLookTest, AFillChangeRecordsEveryPanelAgain) {
    add(2);
    dock(1);
    const std::uint64_t generation = stage.frame(kLookWindow, 1.0f, lines).flat->generation;
    ViewerSettings settings = stage.settings();
    settings.raster_ms += 1.0f;
    stage.set_settings(settings);
    EXPECT_EQ(stage.frame(kLookWindow, 1.0f, lines).flat->generation, generation) << "the fill kept";

    settings.fill = !settings.fill;
    stage.set_settings(settings);
    for (const Panel& panel : stage.panels()) EXPECT_TRUE(panel.dirty);
    for (const PanelKit& kit : stage.panel_kits()) EXPECT_TRUE(kit.look_dirty);
    EXPECT_EQ(stage.frame(kLookWindow, 1.0f, lines).flat->generation, generation + 1);
}

TEST_F(StageLookTest, TheSceneCarriesThisFramesRecordsAllocationsAndStageExtent) {
    add(3);
    for (PanelKit& kit : stage.panel_kits()) kit.forced = true;  // every panel may repaint, whatever it faces
    const ViewerFrame first = stage.frame(kLookWindow, 1.0f, lines);
    ASSERT_FALSE(first.recorded.empty());
    const dashboard::Scene scene = stage.scene(first, 1, {1280, 800}, 1.0f);
    EXPECT_EQ(scene.stats.records, first.recorded.size());
    EXPECT_GE(scene.stats.record_ms, 0.0);
    EXPECT_EQ(scene.stats.allocations, stage.misses());
    EXPECT_EQ(scene.look.stage_extent, first.stage_extent);
    // The allocations are folded once a scene has counted them.
    EXPECT_EQ(stage.scene(first, 1, {1280, 800}, 1.0f).stats.allocations, 0u);

    // The counters start again every frame: the next scene counts only its own frame's records.
    const ViewerFrame next = stage.frame(kLookWindow, 1.0f, lines);
    const dashboard::Scene later = stage.scene(next, 1, {1280, 800}, 1.0f);
    EXPECT_EQ(later.stats.records, next.recorded.size());
    if (next.recorded.empty()) EXPECT_EQ(later.stats.record_ms, 0.0);
}

TEST_F(StageLookTest, TheDockedPagesPressIsLaidOutAtTheStageWithItsScaleAndModifiers) {
    add(2);
    dock(0);
    stage.advance(0.016f, 2.0f, SurfaceRect{kLookWindow.x, kLookWindow.y, kLookWindow.width, kLookWindow.height});
    stage.frame(kLookWindow, 2.0f, lines);
    stage.press(600.0f, 400.0f, stage.advance_scale(), 0x4u, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(stage.pointer_phase, 2);
    EXPECT_EQ(surfaces[0]->presses, 1);
    EXPECT_EQ(surfaces[0]->pressed_with, 0x4u);
    EXPECT_EQ(surfaces[0]->scale, 2.0f);
    EXPECT_EQ(surfaces[0]->outer, stage.stage_rect(2.0f));
}

}  // namespace stage_look_cases
}  // namespace velmar::dashboard_view
