/*
 * Checks the viewer's derived state against fixed times, without building a window or reading the
 * process clock. The cases set selection, docking, blends and pause directly on a Viewer, then ask
 * for its mode, flatness, busyness or time at kViewerNow. Blends are placed relative to that
 * instant, so a start time decides whether a transition is running or over.
 */
#include "dashboard/dashboard/viewer/viewer.hpp"

#include <gtest/gtest.h>

namespace velmar::dashboard {
namespace {

constexpr double kViewerNow = 5000.0;

// A 300 ms blend. Started at kViewerNow - 100 it ends at 5200 and is still running at 5000;
// started at kViewerNow - 1000 it ended at 4300 and has settled.
Blend zoom_blend(float from, float to, double start) { return Blend{start, 300, from, to, 0}; }

TEST(Viewer, NewViewerIsEmptyOnACylinder) {
    const Viewer viewer;
    EXPECT_EQ(viewer.view_mode(kViewerNow), kModeEmpty);
    EXPECT_FALSE(viewer.is_flat(kViewerNow));
    ASSERT_NE(viewer.arrangement, nullptr);
    EXPECT_FALSE(viewer.arrangement->is_grid());
    EXPECT_EQ(viewer.raster_k, 8u);
    EXPECT_EQ(viewer.glass_cap, 3u);
    EXPECT_EQ(viewer.raster_ms, 6.0f);
    EXPECT_EQ(viewer.budget_cursor, 0u);
    EXPECT_EQ(viewer.budget_carry, std::nullopt);
    EXPECT_EQ(viewer.motion.orbit.distance, 6.0f);
}

TEST(Viewer, ViewModeFollowsSelectionDockingZoomAndTransfer) {
    struct Case {
        const char* what;
        bool docked;
        Blend zoom;
        bool transfer;
        std::uint32_t mode;
        bool flat;
    };
    const Case cases[] = {
        {"docked, zoom settled at 1", true, zoom_blend(0, 1, kViewerNow - 1000), false, kModeDocked, true},
        {"docked, zoom still running", true, zoom_blend(0, 1, kViewerNow - 100), false, kModeZoomingIn, false},
        {"docked, zoom from 1 to 1", true, zoom_blend(1, 1, kViewerNow), false, kModeDocked, true},
        {"docked, zoom absent", true, Blend::absent(), false, kModeZoomingIn, false},
        {"undocked, zooming out", false, zoom_blend(1, 0, kViewerNow - 100), false, kModeZoomingOut, false},
        {"docked and switching", true, zoom_blend(0, 1, kViewerNow - 1000), true, kModeDocked + kModeSwitching, true},
        {"zooming in and switching", true, zoom_blend(0, 1, kViewerNow - 100), true, kModeZoomingIn + kModeSwitching, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Viewer viewer;
        viewer.selected = 0;
        viewer.docked = c.docked;
        viewer.zoom().blend = c.zoom;
        // The mode looks at whether this blend is present, not at how far it has run.
        if (c.transfer) viewer.transfer().blend = zoom_blend(0, 1, kViewerNow - 10);
        EXPECT_EQ(viewer.view_mode(kViewerNow), c.mode);
        EXPECT_EQ(viewer.is_flat(kViewerNow), c.flat);
    }
}

TEST(Viewer, PausedViewerReadsItsFrozenTime) {
    Viewer viewer;
    viewer.selected = 0;
    viewer.paused = true;
    viewer.frozen_at_ms = 1234.5;
    // Pause wins over the selection made above, so the mode is neither docked nor zooming.
    EXPECT_EQ(viewer.view_mode(kViewerNow), kModePaused);
    EXPECT_EQ(viewer.now_ms(), 1234.5);
}

TEST(Viewer, BusyWhileAPanelFadesOut) {
    Viewer viewer;
    // The second fade started at 4990 and lasts 200 ms, so at 5000 it is still on its way from 1
    // to 0.
    viewer.panel_presence = {Blend::at_rest(1), Blend{kViewerNow - 10, 200, 1, 0, 0}};
    EXPECT_TRUE(viewer.busy(kViewerNow));
    // Both ends are now 1, so the blend is inside its time span but changes nothing and does not
    // count as busy.
    viewer.panel_presence[1].to = 1;
    EXPECT_FALSE(viewer.busy(kViewerNow));
    // A running pose blend has no effect until a panel is selected, which the next two checks show
    // from both sides.
    viewer.motion.pose_blend = Blend{kViewerNow - 10, 200, 0, 1, 0};
    EXPECT_FALSE(viewer.busy(kViewerNow));
    viewer.selected = 1;
    EXPECT_TRUE(viewer.busy(kViewerNow));
}

TEST(Viewer, LabelMetricsComeFromTheCaptionMetrics) {
    const LabelMetrics m = label_metrics(ViewerMetrics{});
    EXPECT_EQ(m, (LabelMetrics{.min_scale = 15, .scale_divisor = 16, .line_height = 22, .inner_margin = 2,
                               .lift = 6, .badge_inset = 6, .badge_size = 22, .size_factor = 16}));
}

}  // namespace
}  // namespace velmar::dashboard
