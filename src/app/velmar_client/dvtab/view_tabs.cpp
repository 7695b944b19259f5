/*
 * Walks the tab panes of open dashboards to list their data-view tabs or to run an action on one
 * of them. Both walks reach the panes through the same helper and leave it to the data-view
 * visitors to recognise a component. Whoever applies a change to a tab then marks its dashboard
 * with the index the search returned, which fits because the lists run in the same order.
 */
#include "app/velmar_client/dvtab/view_tabs.hpp"

#include <algorithm>

#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {

namespace {

// The tab panes of a surface in its pane order; other panel kinds are passed over.
std::vector<tabpane::TabPane*> tab_panes_of(dashboard_view::DashSurface& surface) {
    std::vector<tabpane::TabPane*> panes;
    for (const docking::PanelId id : surface.pane_ids())
        if (auto* pane = dynamic_cast<tabpane::TabPane*>(surface.content_of(id))) panes.push_back(pane);
    return panes;
}

}  // namespace

std::vector<DataViewEntry> dashboard_view_entries(std::span<dashboard_view::DashSurface* const> surfaces,
                                                  std::size_t index) {
    std::vector<DataViewEntry> entries;
    // A slot may hold no surface, which gives the same empty answer as an index past the end.
    if (index >= surfaces.size() || !surfaces[index]) return entries;
    for (tabpane::TabPane* pane : tab_panes_of(*surfaces[index])) {
        std::vector<TabListing> views;
        pane->visit_components([&views](std::string_view instance_id, tabpane::Component& component) {
            collect_dataview_tabs(views, instance_id, component);
        });
        if (views.empty()) continue;
        // The titles live in the tab records; their order is the strip's.
        const docking::TabsInfo info = pane->tabs_info();
        for (const docking::TabRecord& record : info.tabs) {
            if (!record.instance_id) continue;
            // The records set the order and the visited components decide what is listed: a tab
            // without an instance id, or with one that is not a data view, is skipped.
            const auto view = std::find_if(views.begin(), views.end(),
                                           [&](const TabListing& listed) { return listed.key == *record.instance_id; });
            if (view != views.end()) entries.push_back(DataViewEntry{view->key, record.title, view->fed});
        }
    }
    return entries;
}

void mark_dashboard_changed(OpenDashboards& open, std::size_t index) {
    // The two lists are checked separately, so one that is shorter does not keep the other from
    // being marked. Marking a dashboard twice still leaves its id in the list once.
    if (index < open.surface_changed.size()) open.surface_changed[index] = true;
    if (index >= open.listed.size()) return;
    const std::string& id = open.listed[index];
    if (std::find(open.changed_ids.begin(), open.changed_ids.end(), id) == open.changed_ids.end())
        open.changed_ids.push_back(id);
}

std::pair<bool, std::size_t> find_view_tab(std::span<dashboard_view::DashSurface* const> surfaces,
                                           std::string_view view_id, const TabAction& action) {
    for (std::size_t index = 0; index < surfaces.size(); ++index) {
        if (!surfaces[index]) continue;
        bool found = false;
        for (tabpane::TabPane* pane : tab_panes_of(*surfaces[index])) {
            pane->visit_components([&](std::string_view instance_id, tabpane::Component& component) {
                with_dataview_tab(found, view_id, instance_id, component, action);
            });
            // The flag is read after a pane's whole walk, and a hit keeps the search from later
            // panes and dashboards.
            if (found) return {true, index};
        }
    }
    return {false, surfaces.size()};
}

}  // namespace velmar::velmar_client
