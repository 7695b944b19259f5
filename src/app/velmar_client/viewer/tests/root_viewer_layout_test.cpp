// The root viewer's arrangement switch: the grid and the cylinder through the shared helper.
#include <gtest/gtest.h>

#include <sstream>

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard/layout/arrangement.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

class RootViewerLayout : public testing::Test {
protected:
    RootViewerLayout()
        : viewer_(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()), dashboard_view::ViewerSettings{.cuts_inline = true},
                  nullptr, lines_) {
        for (const DashboardPlacement& placement : readable_dashboards(dashboard_persist::seed_corpus()))
            viewer_.place_dashboard(placement);
    }
    const dashboard::Arrangement& arrangement() { return *viewer_.stage().viewer().arrangement; }

    std::ostringstream lines_;
    RootViewer viewer_;
};

TEST_F(RootViewerLayout, TheGridSwitchKeepsTheSameValueAndRebuildsTheCylinderWithItsThresholds) {
    ASSERT_FALSE(viewer_.grid());
    const dashboard::Arrangement* before = &arrangement();
    set_grid_layout(viewer_, false);
    EXPECT_EQ(&arrangement(), before) << "the current value changes nothing";

    set_grid_layout(viewer_, true);
    EXPECT_TRUE(viewer_.grid());
    const dashboard::Arrangement* grid = &arrangement();
    set_grid_layout(viewer_, true);
    EXPECT_EQ(&arrangement(), grid);

    // Built with other thresholds, the way back must still stand in the 10 and 19 the switch names.
    viewer_.set_layout_mode(false, 3, 5);
    set_grid_layout(viewer_, true);
    set_grid_layout(viewer_, false);
    EXPECT_FALSE(viewer_.grid());
    const auto* cylinder = dynamic_cast<const dashboard::Cylinder*>(&arrangement());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->two_rows_from, 10u);
    EXPECT_EQ(cylinder->three_rows_from, 19u);
}

}  // namespace
}  // namespace velmar::velmar_client
