#pragma once
// One pump of the data-view tabs hosted in a window's dashboards: their exchange with the data
// service through the shared hub, their finished builds, and what they ask of their dashboard or
// of the App. A dashboard refresh asks every own-view tab of that dashboard again, a refresh of
// all every own-view tab of the window; copies, view switches, Publish and Open feed go up to the
// App with the tab they came from. Frame thread only.
//
//   TabServeResult served = serve_dashboard_tabs(viewer.panels(), hub, arm);
//   if (served.changed) repaint();
//   for (DashboardTabAsk& ask : served.asks) app.run_tab_ask(ask);
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/dvtab/dv_tab.hpp"

namespace velmar::dashboard_view {
struct Panel;
}
namespace velmar::velmar_dataview {
class DataServiceArm;
}

namespace velmar::velmar_client {

struct DashboardTabAsk {
    std::uint64_t panel_id = 0;
    std::string tab_id;
    DvTab::HostAsk ask;
};

struct TabServeResult {
    bool changed = false;
    std::vector<DashboardTabAsk> asks;
};

// Calls `visit` with (panel, instance id, tab) for every data-view tab of every panel.
void for_each_dashboard_tab(std::span<dashboard_view::Panel> panels,
                            const std::function<void(dashboard_view::Panel&, std::string_view, DvTab&)>& visit);
// The same walk for a reader that changes nothing.
void for_each_dashboard_tab(std::span<const dashboard_view::Panel> panels,
                            const std::function<void(const dashboard_view::Panel&, std::string_view, const DvTab&)>& visit);

// A data-view tab as one walk found it; good until a tab of its panel is added, moved or closed.
// The id is a copy: the walk hands it from a description that lasts only for the visit.
struct DashboardTabRef {
    dashboard_view::Panel* panel = nullptr;
    std::string instance_id;
    DvTab* tab = nullptr;
};
// Appends every data-view tab of every panel, in the order `for_each_dashboard_tab` visits them:
// a pump that passes over the tabs several times walks the panes' trees once.
void collect_dashboard_tabs(std::span<dashboard_view::Panel> panels, std::vector<DashboardTabRef>& out);

// The arm is pumped once, between sending the tabs' commands and routing its replies. With a feed
// host, the tabs' follows and unfollows reach it and its fires reach the tabs that follow them.
TabServeResult serve_dashboard_tabs(std::span<dashboard_view::Panel> panels, dataview_feed::DataViewHub& hub,
                                    velmar_dataview::DataServiceArm& arm, dataview_feed::FeedHost* feed = nullptr);
// The same pump over tabs collected in this pump. `whole`, when given, lists every tab of the
// window that `tabs` are some of: a refresh of the dashboard or of all reaches those too.
TabServeResult serve_dashboard_tabs(std::span<const DashboardTabRef> tabs, dataview_feed::DataViewHub& hub,
                                    velmar_dataview::DataServiceArm& arm, dataview_feed::FeedHost* feed = nullptr,
                                    const std::function<std::vector<DashboardTabRef>()>& whole = {});

}  // namespace velmar::velmar_client
