#pragma once
// The dashboard windows follow the persistence host once per pump: titles, each panel's saved
// or unsaved mark, the visiting banner and the root window's identity labels; after a visit ends
// or the user changes, the stage is rebuilt from the workspace record (arrangement, theme, look);
// dashboards the host closed leave their windows, and dashboards it opens are placed in the root
// window, in a waiting satellite window or in a new window. The steps are separate because the
// drain runs the host's flow step, its next question and its busy mark between them:
// satellites, flow step and reload, root window and identity, then `place_dashboards`.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/velmar_client/app/ports.hpp"

namespace velmar::velmar_client {

class App;

// One dashboard the host opens.
struct OpenRequest {
    std::unique_ptr<DashboardPayload> pane;
    std::string title;
    std::uint64_t target_window = 0;
    std::uint64_t position = 0;
    bool placement = false;   // target window and position apply
    bool own_window = false;  // the dashboard wants its own window
    float x = 0, y = 0, width = 0, height = 0;  // logical, for a new window
    bool select = false;
};

// Stamps the window and, when the host's counters, the principal or the panel count moved,
// hands every panel its mark. True when a mark changed.
bool sync_panel_states(App& app, std::size_t window);
// Title, marks and visiting banner of one window.
void sync_window(App& app, std::size_t window);

void sync_satellite_windows(App& app);
// Steps the host's flow; when it asks for a reload, empties the root viewer and resets its
// identity, arrangement, theme and browser. True when the stage was rebuilt.
bool flow_step_and_reload(App& app);
void sync_root_window(App& app);
void sync_identity(App& app);
void serve_focus_requests(App& app, const std::vector<std::uint64_t>& panels);
// After a reload: every satellite closes and the workspace record's look is applied again.
void finish_reload(App& app);
void close_dashboards(App& app, const std::vector<std::uint64_t>& panels);
void open_dashboards(App& app, std::vector<OpenRequest> requests);

// What the host's tick gave this pump.
struct SyncInputs {
    std::vector<std::uint64_t> closed, focus;
    std::vector<OpenRequest> opens;
};
// The drain's last window steps: focus requests, the rest of a reload (`reloaded`: the flow step
// rebuilt the stage in this drain), closed dashboards, then open requests.
void place_dashboards(App& app, SyncInputs inputs, bool reloaded);

}  // namespace velmar::velmar_client
