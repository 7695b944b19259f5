// Re-pointing a promoted card over every dashboard window: once the card was found, every later
// panel of its dashboard is drawn again, whether or not it holds the card itself.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

constexpr std::uint64_t kDashboard = 77;

dashboard_view::Panel panel_with_tab(const char* title, std::uint64_t id) {
    testing_dvtab::ListedDashboard dashboard;
    dashboard.add_pane(testing_dvtab::tabs_of(std::pair{
        std::string(title), std::unique_ptr<tabpane::Component>(DvTab::open(
                                std::string("t-") + title, "dataview.v1", testing_dvtab::positions_config(),
                                testing_dvtab::served_services(), ui_paint::testing_fonts::fonts()))}));
    dashboard_view::Panel panel = std::move(dashboard.panel);
    panel.id = id;
    return panel;
}

TEST(RepointCard, EveryPanelOfTheDashboardAfterTheCardIsDrawnAgain) {
    std::ostringstream said;
    App app{platform::Waker{}, nullptr, nullptr};
    // In window order: the dashboard without the card, the card, the dashboard again under a
    // renamed card, and another dashboard.
    struct Shown {
        const char* title;
        std::uint64_t id;
        bool dirty;
    };
    const Shown shown[] = {
        {"Renamed", kDashboard, false}, {"Positions", kDashboard, true}, {"Renamed", kDashboard, true}, {"Positions", 5, false}};
    std::vector<RootViewer*> viewers;
    for (const Shown& entry : shown) {
        auto viewer = std::make_unique<RootViewer>(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()),
                                                   dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, said);
        viewer->stage().panels().push_back(panel_with_tab(entry.title, entry.id));
        viewer->stage().panels().back().dirty = false;
        viewers.push_back(viewer.get());
        app.windows.emplace_back().viewer = std::move(viewer);
    }

    AppWirePorts ports(app);
    EXPECT_TRUE(ports.repoint_card(kDashboard, "t-Positions", dataview::FeedAddress::make("desk", "fills")));
    for (std::size_t window = 0; window < viewers.size(); ++window) {
        SCOPED_TRACE(window);
        EXPECT_EQ(viewers[window]->stage().panels().back().dirty, shown[window].dirty);
    }
}

}  // namespace
}  // namespace velmar::velmar_client
