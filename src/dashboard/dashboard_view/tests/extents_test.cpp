// The raster extents the stage asks for when panels draw from pictures: the idle ring's front
// extent, the selected panel's stage extent, the deep zoom boost and its lines.
#include <gtest/gtest.h>

#include <sstream>

#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr SurfaceRect kExtentWindow{0, 0, 1280, 800};

struct ExtentRig {
    std::ostringstream lines;
    Stage stage;
    explicit ExtentRig(bool direct_draw)
        : stage(ViewerSettings{.direct_draw = direct_draw, .cuts_inline = true}, std::make_shared<RetainedPool>(),
                ui_paint::testing_fonts::fonts()) {
        stage.flat_records = true;  // the renderer shows flat records, as the application reports
        for (const char* caption : {"a", "b", "c", "d"}) stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel(caption));
        stage.advance(0.0f, kExtentWindow);  // the first sight of the stage fits the camera
        const ViewerFrame out = stage.frame(kExtentWindow, 1.0f, lines);
        stage.scene(out, 1, {1280, 800}, 1.0f);
    }
    // The ring stood still long enough to count as idle, then one frame.
    void idle_frame() {
        stage.advance(0.3f, kExtentWindow);
        stage.advance(0.3f, kExtentWindow);
        stage.frame(kExtentWindow, 1.0f, lines);
    }
};

TEST(Extents, AnIdleRingAsksForItsFrontExtentAndTheSelectionForTheStage) {
    ExtentRig rig(false);
    rig.stage.frame(kExtentWindow, 1.0f, rig.lines);
    EXPECT_EQ(rig.stage.extent_request(0).active, 0u) << "a moving ring keeps its rasters";
    rig.idle_frame();
    const dashboard::ExtentRequest front = rig.stage.extent_request(0);
    ASSERT_EQ(front.active, 1u);
    EXPECT_EQ(front.width % 256, 0u);
    EXPECT_EQ(front.height % 256, 0u);
    EXPECT_GE(front.width, 256u);
    EXPECT_LE(front.width, 1280u) << "never above the stage's extent";
    for (std::size_t index = 1; index < 4; ++index) EXPECT_EQ(rig.stage.extent_request(index), front) << index;

    rig.stage.select_panel(2);
    rig.stage.frame(kExtentWindow, 1.0f, rig.lines);
    EXPECT_EQ(rig.stage.extent_request(2), (dashboard::ExtentRequest{1, 1280, 768, 1.0f})) << "752 rows round up";
}

TEST(Extents, DeepZoomBoostsTheNearestPanelAndSaysSo) {
    ExtentRig rig(false);
    rig.stage.set_deep_zoom(true);
    rig.stage.viewer().distance = 2.0f;
    rig.stage.scene(rig.stage.frame(kExtentWindow, 1.0f, rig.lines), 1, {1280, 800}, 1.0f);
    rig.idle_frame();
    const std::optional<std::size_t> target = rig.stage.deep_zoom_target();
    ASSERT_TRUE(target);
    EXPECT_EQ(rig.stage.extent_request(*target), (dashboard::ExtentRequest{1, 2560, 1536, 2.0f}));
    EXPECT_NE(rig.lines.str().find(fmt::format("[viewer] deep zoom boost: panel {} rasters 2560x1536 (~20 MB)\n", *target)),
              std::string::npos)
        << rig.lines.str();

    rig.stage.set_deep_zoom(false);
    rig.idle_frame();
    EXPECT_NE(rig.lines.str().find("[viewer] deep zoom boost released\n"), std::string::npos) << rig.lines.str();
}

// An extent that changed keeps the ring awake for the one advance after it, and only then: the
// periodic line that counts the changes and starts its count again says nothing of it.
TEST(Extents, AChangedExtentWakesTheNextAdvanceOnlyAcrossThePeriodicLines) {
    ExtentRig rig(false);
    rig.idle_frame();  // the front extents are asked for now
    ASSERT_EQ(rig.stage.extent_request(0).active, 1u);
    EXPECT_TRUE(rig.stage.advance(1.0f / 60.0f, kExtentWindow)) << "the advance after the change";
    int woken = 0;
    for (int frame = 0; frame < 300; ++frame) {
        rig.stage.frame(kExtentWindow, 1.0f, rig.lines);
        if (rig.stage.advance(1.0f / 60.0f, kExtentWindow)) ++woken;
    }
    EXPECT_EQ(woken, 0) << rig.lines.str();
}

TEST(Extents, DrawingRecordsDirectlyAsksForNone) {
    ExtentRig rig(true);
    rig.idle_frame();
    for (std::size_t index = 0; index < 4; ++index) EXPECT_EQ(rig.stage.extent_request(index).active, 0u) << index;
}

}  // namespace
}  // namespace velmar::dashboard_view
