// The root viewer's advance steps a browser preview's dashboard once, with the stage's panels:
// its dock motion runs at the frame's rate, and a paused viewer leaves it alone.
#include <gtest/gtest.h>

#include <sstream>

#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

TEST(RootViewerPreviews, APreviewStepsOnceAnAdvanceAndNotWhilePaused) {
    std::ostringstream lines;
    RootViewer viewer(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()),
                      dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, lines);
    dashboard_view::Stage& stage = viewer.stage();
    stage.install_ghost(ui_paint::testing_fonts::fonts(),
                        dashboard_view::GhostRecord{.dashboard = 5, .surface = std::make_unique<dashboard_view::fakes::FakeSurface>()});
    auto& surface = static_cast<dashboard_view::fakes::FakeSurface&>(*stage.ghost_panels()[0].record->surface);

    viewer.advance(0.016f, 1.0f, 1280.0f, 800.0f);
    viewer.advance(0.016f, 1.0f, 1280.0f, 800.0f);
    EXPECT_FLOAT_EQ(surface.stepped, 0.032f);

    stage.set_paused(true);
    viewer.advance(0.016f, 1.0f, 1280.0f, 800.0f);
    EXPECT_FLOAT_EQ(surface.stepped, 0.032f);
}

}  // namespace
}  // namespace velmar::velmar_client
