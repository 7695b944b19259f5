/*
 * Walks dashboard panels down to their data-view tabs and runs one service round over them. A
 * round sends out what the tabs' adapters have queued, pumps the data service once, routes the
 * replies back through the hub, and then lets each tab take in its feed and jobs. What the tabs
 * ask of their host is gathered last: refreshes are carried out here, the rest is returned to the
 * caller. Panels are marked dirty along the way, so the caller learns both which ones changed and
 * whether any did.
 */
#include "app/velmar_client/dvtab/tab_service.hpp"

#include <set>

#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "dataview/dataview_feed/hub.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {
namespace {

using ActionKind = dataview_pane::PaneAction::Kind;

// A tab showing its own view asks the service again; a followed feed has nothing to ask.
bool refresh(DvTab& tab) {
    if (tab.fed()) return false;
    tab.adapter().submit();
    tab.queue_build();
    return true;
}

// Deduces a const or mutable panel type, so both public walks share one traversal; panels without
// a surface and panes that are not tab panes are skipped.
template <typename PanelRef, typename Visit>
void walk_dashboard_tabs(std::span<PanelRef> panels, const Visit& visit) {
    for (PanelRef& panel : panels) {
        if (!panel.surface) continue;
        for (const docking::PanelId id : panel.surface->pane_ids()) {
            auto* pane = dynamic_cast<tabpane::TabPane*>(panel.surface->content_of(id));
            if (!pane) continue;
            pane->visit_components([&](std::string_view instance_id, tabpane::Component& component) {
                if (DvTab* tab = as_dv_tab(component)) visit(panel, instance_id, *tab);
            });
        }
    }
}

}  // namespace

void for_each_dashboard_tab(std::span<dashboard_view::Panel> panels,
                            const std::function<void(dashboard_view::Panel&, std::string_view, DvTab&)>& visit) {
    walk_dashboard_tabs(panels, visit);
}

void for_each_dashboard_tab(std::span<const dashboard_view::Panel> panels,
                            const std::function<void(const dashboard_view::Panel&, std::string_view, const DvTab&)>& visit) {
    walk_dashboard_tabs(panels, visit);
}

// Appends without clearing `out`. The entries point into `panels` and at the tabs, so they hold
// only while both stay in place.
void collect_dashboard_tabs(std::span<dashboard_view::Panel> panels, std::vector<DashboardTabRef>& out) {
    walk_dashboard_tabs(panels, [&](dashboard_view::Panel& panel, std::string_view id, DvTab& tab) {
        out.push_back({&panel, std::string(id), &tab});
    });
}

TabServeResult serve_dashboard_tabs(std::span<dashboard_view::Panel> panels, dataview_feed::DataViewHub& hub,
                                    velmar_dataview::DataServiceArm& arm, dataview_feed::FeedHost* feed) {
    std::vector<DashboardTabRef> tabs;
    collect_dashboard_tabs(panels, tabs);
    return serve_dashboard_tabs(tabs, hub, arm, feed);
}

TabServeResult serve_dashboard_tabs(std::span<const DashboardTabRef> tabs, dataview_feed::DataViewHub& hub,
                                    velmar_dataview::DataServiceArm& arm, dataview_feed::FeedHost* feed,
                                    const std::function<std::vector<DashboardTabRef>()>& whole) {
    TabServeResult out;
    // Every tab is drained before the single pump, so one pump serves them all.
    for (const DashboardTabRef& ref : tabs) {
        hub.drain_commands(arm, ref.tab->adapter());
        if (feed) hub.drain_feed_commands(*feed, ref.tab->adapter());
    }
    arm.pump();
    hub.route_replies(arm);
    if (feed) hub.route_feed(*feed);

    std::vector<DashboardTabAsk> asks;
    for (const DashboardTabRef& ref : tabs) {
        bool changed = ref.tab->pump_feed(hub);
        // `|=` does not short-circuit: jobs land even when the feed already reported a change.
        changed |= ref.tab->land_jobs();
        if (changed) ref.panel->dirty = true;
        out.changed |= changed;
        for (DvTab::HostAsk& ask : ref.tab->take_host_asks())
            asks.push_back({ref.panel->id, std::string(ref.instance_id), std::move(ask)});
    }

    // Refreshes are the dashboard's own business: they never reach the App.
    std::set<std::uint64_t> refresh_panels;
    bool refresh_all = false;
    for (DashboardTabAsk& ask : asks) {
        const std::optional<dataview_pane::PaneAction>& action = ask.ask.action;
        if (action && action->kind == ActionKind::kRefreshAll) {
            refresh_all = true;
        } else if (action && action->kind == ActionKind::kRefreshDashboard) {
            // A set, so two asks from panel 7 still refresh its tabs once.
            refresh_panels.insert(ask.panel_id);
        } else {
            out.asks.push_back(std::move(ask));
        }
    }
    if (refresh_all || !refresh_panels.empty()) {
        // `whole` is called only when a refresh is due. If `tabs` holds two of a panel's five
        // tabs, a dashboard refresh still reaches all five through it; without it, just those two.
        const std::vector<DashboardTabRef> everyone = whole ? whole() : std::vector<DashboardTabRef>{};
        for (const DashboardTabRef& ref : whole ? std::span<const DashboardTabRef>(everyone) : tabs) {
            if (!refresh_all && !refresh_panels.contains(ref.panel->id)) continue;
            if (refresh(*ref.tab)) ref.panel->dirty = out.changed = true;
        }
    }
    return out;
}

}  // namespace velmar::velmar_client
