#pragma once
// The open dashboards as the backend's dashboard-view requests see them: one entry per dashboard
// of every window's viewer, in window order and panel order, keyed by its stored document's id
// (its caption while it has none), each reached through a port over its surface's data-view tabs.
// Built afresh for each batch of answers; valid while the windows are not changed.
//
//   RpcDashboards open = open_rpc_dashboards(app);
//   RpcContext context = open.context();
//   ... answer ...;  open.damage(app, position);  open.select(app, position);
#include <cstddef>
#include <memory>
#include <vector>

#include "app/velmar_client/control/control_host.hpp"
#include "app/velmar_client/slots/rpc_slot.hpp"

namespace velmar::velmar_client {

class App;

struct RpcDashboardPlace {
    std::size_t window = 0;  // index into the App's windows
    std::size_t panel = 0;   // position in that window's viewer
    std::uint64_t panel_id = 0;
};

class RpcDashboards {
public:
    RpcContext context();
    // "damage" on the window of the dashboard at `position`; a position that names no window is skipped.
    void damage(App& app, std::size_t position) const;
    // Docks the created card's dashboard flat and turns the root deck to the dashboards.
    void select(App& app, std::size_t position) const;
    // A panel of the root viewer holds a gesture (a drag, a carry).
    static bool root_gesture_live(const App& app);

    std::vector<RpcListingEntry> listing;
    std::vector<std::unique_ptr<RpcDashboardPort>> ports;
    std::vector<RpcDashboardPlace> places;
    std::vector<std::pair<std::string, std::string>> channels;
    // The listing's rows as the control host keys them, in the listing's order: what a requested
    // dashboard id is looked up in.
    std::vector<ListingRow> rows;
};

RpcDashboards open_rpc_dashboards(App& app);

}  // namespace velmar::velmar_client
