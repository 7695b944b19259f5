/*
 * Carries the persist host's marks, names, titles and visiting banner into the window viewers, and
 * applies the queued focus, close and open requests to the windows. Index 0 is the root window and
 * the higher indices are satellites, so an index holds only until a window closes. Nothing is
 * painted here: a step that alters what a viewer shows appends "damage" or "sweep" to that
 * window's redraw list. Each window also keeps a stamp of what its marks were last computed from,
 * and code that adds or takes panels resets it so the next sync computes them again.
 */
#include "app/velmar_client/persist/window_sync.hpp"

#include <algorithm>
#include <cmath>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/app/satellites.hpp"

namespace velmar::velmar_client {

namespace {

// The fallback is static so that the returned reference stays valid when there is no root driver.
const Fonts& fonts_of(const App& app) {
    static const Fonts kNone;
    return root_driver_of(app) ? root_driver_of(app)->fonts : kNone;
}

// The index goes stale as soon as a panel is added, moved or taken, so callers look it up again
// for each request. An empty result means this window does not hold the panel.
std::optional<std::size_t> panel_index(const ViewerPort& viewer, std::uint64_t panel) {
    for (std::size_t index = 0; index < viewer.panel_count(); ++index)
        if (viewer.panel_id(index) == panel) return index;
    return std::nullopt;
}

// A logical size that is not a number counts as the minimum.
float at_least(float value, float minimum) { return std::isnan(value) ? minimum : std::max(value, minimum); }

}  // namespace

// Returns whether the viewer reported a change. The per-panel work is skipped while the host's
// counters, the user and the panel count all equal the stored stamp. The count alone cannot show a
// swap: one panel out and another in leaves 3 at 3, which is why the open and close paths reset
// the stamp.
bool sync_panel_states(App& app, std::size_t window) {
    DashboardWindow& state = windows_of(app)[window];
    if (!persist_host_of(app) || !state.viewer) return false;
    PanelStamp stamp;
    stamp.counters = persist_host_of(app)->change_counters();
    stamp.principal = persist_host_of(app)->user_id().value_or("\u2014");
    stamp.panels = state.viewer->panel_count();
    if (state.state.stamp == stamp) return false;
    state.state.stamp = stamp;
    bool changed = false;
    for (std::size_t index = 0; index < stamp.panels; ++index) {
        const std::uint64_t panel = state.viewer->panel_id(index);
        // The non-short-circuiting |= matters: with || the panels after the first changed one
        // would not get their status.
        changed |= state.viewer->set_panel_status(index, persist_host_of(app)->dirty_state(panel), fonts_of(app));
        // A dashboard stored under another name (Save As, a copy, a rename) shows the name it has now.
        if (const std::string name = persist_host_of(app)->panel_name(panel); !name.empty())
            changed |= state.viewer->set_panel_caption(index, name);
    }
    return changed;
}

void sync_window(App& app, std::size_t window) {
    DashboardWindow& state = windows_of(app)[window];
    if (!persist_host_of(app) || !state.viewer) return;
    std::optional<std::size_t> selected;
    // The host addresses panels by position while the viewer names its selection by id. With
    // nothing selected the title falls back to the user's name alone.
    if (const auto id = state.viewer->selected_panel()) selected = panel_index(*state.viewer, *id);
    std::string title = persist_host_of(app)->window_title(window, selected);
    if (title != state.state.title) {
        if (state.window) state.window->set_title(title);
        state.state.title = std::move(title);
    }
    if (sync_panel_states(app, window)) state.redraw.emplace_back("damage");
    if (state.viewer->set_visiting(persist_host_of(app)->visit_banner())) state.redraw.emplace_back("damage");
}

namespace {

// The user the client acts as, named by the host's dashboard service slot ("—", "connecting…"
// while the live identity has not arrived); the host names it where it holds no slot.
std::pair<std::string, std::string> identity_labels(const App& app) {
    if (const ServiceSlot* slot = persist_host_of(app)->service_slot()) return slot->principal();
    return persist_host_of(app)->principal();
}

}  // namespace

void sync_satellite_windows(App& app) {
    for (std::size_t window = 1; window < windows_of(app).size(); ++window) sync_window(app, window);
}

// Returns true once the host has gone home, even if the root has no viewer to empty. return_home()
// stands last in the condition, so it is not called when there is no window to act on.
bool flow_step_and_reload(App& app) {
    if (!persist_host_of(app) || windows_of(app).empty() || !persist_host_of(app)->return_home()) return false;
    DashboardWindow& root = windows_of(app).front();
    if (!root.viewer) return true;
    ViewerPort& viewer = *root.viewer;
    viewer.escape_selected(fonts_of(app));
    // Bounded by the count it starts from: a viewer whose panels do not leave must not hold the pump.
    for (std::size_t left = viewer.panel_count(); left > 0 && viewer.panel_count() > 0; --left) viewer.take_panel(0);
    const auto [caption, text] = identity_labels(app);
    viewer.set_identity(caption, text);
    const WorkspaceLook record = persist_host_of(app)->workspace_look();
    set_grid_layout(viewer, record.grid);
    // The view menu's marks follow the record even when the arrangement already matched it.
    viewer.refresh_view_menu();
    viewer.set_theme(restored_look(record).theme.value_or(0));
    if (BrowserPort* browser = viewer.browser()) {
        browser->set_open(false);
        browser->clear_rows();
    }
    // The panels the stamp described are gone, so the next sync must not match it.
    root.state.stamp.reset();
    root.redraw.emplace_back("sweep");
    return true;
}

void sync_root_window(App& app) {
    if (windows_of(app).empty()) return;
    sync_window(app, 0);
    DashboardWindow& root = windows_of(app).front();
    if (!persist_host_of(app) || !root.viewer) return;
    if (BrowserPort* browser = root.viewer->browser())
        if (browser->set_visiting(persist_host_of(app)->visit_banner().has_value())) root.redraw.emplace_back("damage");
}

void sync_identity(App& app) {
    if (!persist_host_of(app) || windows_of(app).empty() || !windows_of(app).front().viewer) return;
    DashboardWindow& root = windows_of(app).front();
    auto labels = identity_labels(app);
    if (root.state.identity == labels) return;
    root.viewer->set_identity(labels.first, labels.second);
    root.state.identity = std::move(labels);
    root.redraw.emplace_back("damage");
}

// The root is tried first and selects the panel itself; for a satellite only a window focus
// request is queued. An id found in no window is dropped. At least one window must exist, which
// place_dashboards checks.
void serve_focus_requests(App& app, const std::vector<std::uint64_t>& panels) {
    for (std::uint64_t panel : panels) {
        DashboardWindow& root = windows_of(app).front();
        if (root.viewer)
            if (const auto index = panel_index(*root.viewer, panel)) {
                root.viewer->select_panel(*index);
                root.redraw.emplace_back("sweep");
                continue;
            }
        for (std::size_t window = 1; window < windows_of(app).size(); ++window) {
            DashboardWindow& state = windows_of(app)[window];
            if (!state.viewer || !panel_index(*state.viewer, panel)) continue;
            WindowRequest focus;
            focus.op = WindowOp::kFocus;
            // The request is served later, so it carries the window's id: indices may shift when a
            // reload or a close follows.
            focus.window = state.window_id;
            window_requests_of(app).push_back(std::move(focus));
            state.redraw.emplace_back("sweep");
            break;
        }
    }
}

// Closing index 1 repeatedly works because the next satellite moves down into its place; the loop
// ends only if each close removes its entry.
void finish_reload(App& app) {
    while (windows_of(app).size() > 1) close_dashboard_window(app, 1, false, "damage");
    if (!persist_host_of(app)) return;
    const RestoredLook look = restored_look(persist_host_of(app)->workspace_look());
    apply_app_look(app, look.ui_size, look.font, look.reduced_motion, "damage");
}

void close_dashboards(App& app, const std::vector<std::uint64_t>& panels) {
    for (std::uint64_t panel : panels) {
        // The newest window first: a dashboard shown twice leaves the popped-out copy.
        for (std::size_t window = windows_of(app).size(); window-- > 0;) {
            DashboardWindow& state = windows_of(app)[window];
            if (!state.viewer) continue;
            const auto index = panel_index(*state.viewer, panel);
            if (!index) continue;
            const bool tracked = persist_host_of(app) && persist_host_of(app)->tracks(panel);
            if (tracked) {
                // Selection and index are read before take_panel, since afterwards the viewer can
                // no longer tell where the panel stood.
                const bool selected = state.viewer->selected_panel() == panel;
                persist_host_of(app)->remember_placement(panel, window, *index, selected);
            }
            state.viewer->take_panel(*index);
            state.state.stamp.reset();
            state.redraw.emplace_back("sweep");
            if (window > 0 && state.viewer->panel_count() == 0) {
                // An emptied satellite of a tracked panel is kept open and marked, so that
                // open_dashboards can put the dashboard back into the same window.
                if (tracked) state.state.awaiting = true;
                else close_dashboard_window(app, window, false, "damage");
            }
            // One copy leaves per listed id. The close above may also have removed this window's
            // entry, so state must not be used past this point.
            break;
        }
    }
}

void open_dashboards(App& app, std::vector<OpenRequest> requests) {
    for (OpenRequest& request : requests) {
        const std::size_t target = static_cast<std::size_t>(request.target_window);
        if (request.placement && request.own_window && target >= 1 && target < windows_of(app).size()) {
            DashboardWindow& state = windows_of(app)[target];
            // Only a satellite that close_dashboards left empty and waiting is refilled. Otherwise
            // the pane has not been moved yet and the request falls through to the cases below.
            if (!state.deck && state.viewer && state.viewer->panel_count() == 0 && state.state.awaiting) {
                const std::size_t index = state.viewer->add_panel(fonts_of(app), std::move(request.pane));
                state.viewer->focus_panel(index);
                state.state.stamp.reset();
                state.state.awaiting = false;
                state.redraw.emplace_back("sweep");
                continue;
            }
        }
        if (request.own_window) {
            SatelliteAttributes attributes;
            attributes.title = request.title;
            // A stored 250 by NaN becomes 300 by 200, while 900 by 700 stays as it is.
            attributes.logical_size = std::pair{at_least(request.width, 300.0f), at_least(request.height, 200.0f)};
            attributes.position = std::pair{static_cast<std::int32_t>(request.x), static_cast<std::int32_t>(request.y)};
            SatelliteRequest satellite;
            satellite.kind = SatelliteRequestKind::kRestoredSatellite;
            satellite.content = std::move(request.pane);
            request_satellite(app, attributes, std::move(satellite));
            continue;
        }
        DashboardWindow& root = windows_of(app).front();
        if (!root.viewer) continue;
        // Read before the panel is added, so a dashboard arriving later does not take over a
        // selection the user already has.
        const bool had_selection = root.viewer->selected_panel().has_value();
        std::size_t index = root.viewer->add_panel(fonts_of(app), std::move(request.pane));
        root.state.stamp.reset();
        // The panel only moves towards the front: added at 4 with position 1 it goes to 1, but
        // added at 1 with position 3 it stays, as there are not yet enough panels before it.
        if (request.placement && index > request.position) {
            root.viewer->move_panel(index, static_cast<std::size_t>(request.position));
            index = static_cast<std::size_t>(request.position);
        }
        if (!had_selection && request.select) root.viewer->focus_panel(index);
        root.redraw.emplace_back("sweep");
    }
}

// The order matters. Reload clean-up closes every satellite, so it must precede the opens that may
// ask for new ones, and closes precede opens so a window emptied in this call can be refilled in
// it.
void place_dashboards(App& app, SyncInputs inputs, bool reloaded) {
    if (!persist_host_of(app) || !root_driver_of(app) || windows_of(app).empty()) return;
    serve_focus_requests(app, inputs.focus);
    if (reloaded) finish_reload(app);
    close_dashboards(app, inputs.closed);
    open_dashboards(app, std::move(inputs.opens));
}

}  // namespace velmar::velmar_client
