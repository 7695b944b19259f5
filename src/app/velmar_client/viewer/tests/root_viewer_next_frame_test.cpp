// A pane's own timed frame reaches the frame loop through the root viewer's settle time: the
// window that shows the pane is drawn when the soonest pane time falls due.
#include <gtest/gtest.h>

#include <sstream>

#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/tests/readable_dashboards.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

class TimedPane : public docking::DockPanel {
public:
    explicit TimedPane(float in) : in_(in) {}
    std::optional<float> next_frame_in() const override { return in_; }

private:
    float in_;
};

TEST(RootViewerNextFrame, APanesTimeBecomesTheViewersSettleEnd) {
    std::ostringstream lines;
    RootViewer viewer(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()),
                      dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, lines);
    for (const DashboardBuild& placement : readable_dashboards(dashboard_persist::seed_corpus()))
        viewer.place_dashboard(placement);
    ASSERT_FALSE(viewer.stage().panels().empty());
    constexpr double kLater = 1.0e9;  // past every blend the placement started
    ASSERT_FALSE(viewer.settle_end(kLater)) << "the seed's panes keep no time of their own";
    // While the new panels fade in, the next frame is due a display period on, never at once (a
    // deadline that is always due would build frames back to back).
    const double start = viewer.stage().viewer().panel_presence.back().start_ms;
    const std::optional<double> fading = viewer.settle_end(start + 100.0);
    ASSERT_TRUE(fading);
    EXPECT_GT(*fading, start + 100.0);
    EXPECT_LE(*fading, start + 100.0 + 17.0);

    dashboard_view::Panel& panel = viewer.stage().panels().back();
    ASSERT_TRUE(panel.surface);
    const std::vector<dashboard_view::PanelId> panes = panel.surface->pane_ids();
    ASSERT_FALSE(panes.empty());
    ASSERT_TRUE(panel.surface->insert(std::make_unique<TimedPane>(0.25f), panes.front(), docking::Side::kRight));
    const std::optional<double> due = viewer.settle_end(kLater);
    ASSERT_TRUE(due);
    EXPECT_DOUBLE_EQ(*due, kLater + 250.0);
}

}  // namespace
}  // namespace velmar::velmar_client
