#pragma once
// The data-view tabs of the viewer's open dashboards, for the backend's questions about them
// (list a dashboard's views, read or apply one): listing a dashboard's data-view tabs, finding
// one by its instance id across all dashboards, and marking a dashboard as changed once a view
// was applied to it.
//
//   OpenDashboards open{.listed = ids, .surfaces = surfaces, .surface_changed = flags};
//   std::vector<DataViewEntry> views = dashboard_view_entries(open.surfaces, 0);
//   auto [found, index] = find_view_tab(open.surfaces, "t-3", [&](DataViewTab& tab) { tab.adopt_spec(spec); });
//   if (found) mark_dashboard_changed(open, index);
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/velmar_client/slots/dataview_visitors.hpp"

namespace velmar::dashboard_view {
class DashSurface;
}

namespace velmar::velmar_client {

struct DataViewEntry {
    std::string instance_id;
    std::string title;
    bool fed = false;  // the tab follows a live feed
    friend bool operator==(const DataViewEntry&, const DataViewEntry&) = default;
};

// The viewer's open dashboards as these questions see them; the three lists run in the same order.
struct OpenDashboards {
    std::vector<std::string> listed;  // each dashboard's id
    std::vector<dashboard_view::DashSurface*> surfaces;
    std::vector<bool> surface_changed;
    std::vector<std::string> changed_ids;  // dashboards to save, each once
};

// The data-view tabs of dashboard `index`, pane by pane in the surface's order and, within a pane,
// in tab order; empty when the index is out of range.
std::vector<DataViewEntry> dashboard_view_entries(std::span<dashboard_view::DashSurface* const> surfaces,
                                                  std::size_t index);

void mark_dashboard_changed(OpenDashboards& open, std::size_t index);

// Runs `action` on the first data-view tab whose instance id is `view_id`: (true, its dashboard's
// index), or (false, the number of dashboards) when no tab carries the id.
std::pair<bool, std::size_t> find_view_tab(std::span<dashboard_view::DashSurface* const> surfaces,
                                           std::string_view view_id, const TabAction& action);

}  // namespace velmar::velmar_client
