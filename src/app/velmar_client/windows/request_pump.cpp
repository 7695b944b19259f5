#include "app/velmar_client/windows/request_pump.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/app/satellites.hpp"

namespace velmar::velmar_client {

namespace {

std::size_t pane_count(const ViewerPort& viewer) {
    std::size_t panes = 0;
    for (std::size_t index = 0; index < viewer.panel_count(); ++index) panes += viewer.panel_pane_count(index);
    return panes;
}

std::int32_t clamp32(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), double{std::numeric_limits<std::int32_t>::min()},
                                                double{std::numeric_limits<std::int32_t>::max()}));
}

void serve_closes(App& app, DashboardWindow& state) {
    for (std::uint64_t panel : state.viewer->take_close_requests()) {
        for (std::size_t index = 0; index < state.viewer->panel_count(); ++index) {
            if (state.viewer->panel_id(index) != panel) continue;
            state.viewer->take_panel(index);
            state.state.stamp.reset();
            state.redraw.emplace_back("input");
            break;
        }
    }
}

void serve_view_menu(DashboardWindow& state) {
    const auto pick = state.viewer->take_view_menu_pick();
    if (!pick || *pick > 4) return;
    ViewerPort& viewer = *state.viewer;
    switch (*pick) {
    case 0: set_grid_layout(viewer, false); break;
    case 1: set_grid_layout(viewer, true); break;
    case 2: viewer.toggle_auto_rotate(); break;
    case 3: viewer.toggle_curve(); break;
    default: viewer.toggle_name_labels(); break;
    }
    viewer.refresh_view_menu();
    state.redraw.emplace_back("input");
}

void serve_deck_pick(App& app, std::size_t window, const RequestPumpActions& actions) {
    DashboardWindow& state = windows_of(app)[window];
    const auto pick = state.viewer->take_deck_pick();
    if (!pick) return;
    const auto [kind, number] = *pick;
    switch (kind) {
    case 1:
        if (!state.viewer->room()) {
            state.viewer->return_to_overview();
            state.redraw.emplace_back("input");
        } else if (actions.window.go_to_section) {
            actions.window.go_to_section(window, 0, "input");
        }
        break;
    case 2:
        if (actions.window.go_to_section) actions.window.go_to_section(window, number, "input");
        break;
    case 3:
        // Only the main window has a rail, so the gear's pick comes from there alone.
        if (window == 0 && state.hosted) {
            state.hosted->open_settings(state.viewer->theme(), look_of(app)->ui_size, look_of(app)->font, look_of(app)->reduced_motion);
            state.redraw.emplace_back("input");
        }
        break;
    case 4: {
        // The root window's AI entry opens or closes assistant 0 and shows its window.
        ToolPanePort* assistant = tool_panes_of(app)[1].get();
        if (window != 0 || !satellites_of(app)[1] || !assistant) break;
        if (assistant->panel_open()) assistant->close_panel();
        else assistant->open_panel(actions.now_ms ? actions.now_ms() : 0);
        windows_of(app).front().redraw.emplace_back("input");
        show_satellite(app, 0);
        break;
    }
    default: break;  // separators
    }
}

void serve_choices(App& app, std::size_t window, const RequestPumpActions& actions) {
    HostedPanePort* host = windows_of(app)[window].hosted.get();
    if (!host) return;
    const HostedPanePort::Choices choices = host->take_choices();
    if (choices.theme) set_app_theme(app, *choices.theme, "input");
    if (choices.size || choices.font || choices.reduced_motion)
        apply_app_look(app, choices.size.value_or(look_of(app)->ui_size), choices.font.value_or(look_of(app)->font),
                       choices.reduced_motion.value_or(look_of(app)->reduced_motion), "input");
    if (!choices.teams) return;
    auto& record = satellites_of(app)[kTeamsWindowSlot];
    if (!record) {
        say_line(app, "[access] Teams & people: this session has no Teams window (refused at boot; the layer arm is owed)");
        return;
    }
    if (!tool_panes_of(app)[kTeamsWindowSlot]) return;
    const bool already_open = record->shown;
    if (actions.show_teams_window) actions.show_teams_window(kTeamsWindowSlot, already_open);
    else show_teams_window(app, true);
    if (record->shown) record->redraw.emplace_back("input");
}

void serve_leaving_panel(App& app, std::size_t window) {
    DashboardWindow& state = windows_of(app)[window];
    auto leaving = state.viewer->take_leaving_panel();
    if (!leaving) return;
    std::string title = leaving->title.value_or("Panel");
    if (window == 0) {
        SatelliteAttributes attributes;
        attributes.title = title;
        attributes.logical_size = std::pair{1100.0f, 700.0f};
        if (state.window)
            if (const auto outer = state.window->outer_position()) {
                const double scale = state.window->scale();
                const std::int32_t dx = clamp32(state.state.pointer_x * scale);
                const std::int32_t dy = clamp32(state.state.pointer_y * scale);
                attributes.position = std::pair{clamp32(double{outer->first} + dx + 48.0),
                                                clamp32(double{outer->second} + dy + 48.0)};
            }
        SatelliteRequest request;
        request.kind = SatelliteRequestKind::kSatellite;
        request.placement = leaving->origin;
        request.caption = std::move(title);
        request.content = std::move(leaving->content);
        request_satellite(app, attributes, std::move(request));
        return;
    }
    PanePlacement placement;  // home unless this window gives its own back
    if (pane_count(*state.viewer) == 0 && state.origin) {
        placement = *state.origin;
        state.origin.reset();
    }
    place_dashboard(app, placement, std::move(leaving->content), "input");
}

}  // namespace

RequestPumpActions client_pump_actions(App& app, std::function<void()> pump) {
    RequestPumpActions actions;
    actions.pump = std::move(pump);
    // Only the root window has a deck: a section pick elsewhere changes nothing.
    actions.window.go_to_section = [&app](std::size_t window, std::uint64_t section, std::string_view reason) {
        go_to_section(app, window != 0, section, reason);
    };
    // The workspace menu's "New dashboard" and the ring's ghost pane: "Dashboard <n>" with one pane.
    actions.window.new_dashboard = [&app](std::size_t window, bool select) { new_dashboard(app, window, select); };
    // The teams content opens its sheet before its window shows.
    // Asked again while it shows, the window comes forward.
    actions.show_teams_window = [&app](std::size_t, bool) {
        open_teams_window(app);
        show_teams_window(app, true);
    };
    actions.now_ms = [] {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
    };
    return actions;
}

void serve_window_requests(App& app, std::size_t window, const RequestPumpActions& actions) {
    root_driver_for(app, "input");
    if (window >= windows_of(app).size()) return;
    collect_unhomed_cargo(app, actions.take_unhomed);

    // A popped-out window that gathered two or more panes no longer puts one dashboard back.
    for (std::size_t other = 1; other < windows_of(app).size(); ++other) {
        DashboardWindow& state = windows_of(app)[other];
        if (state.origin && state.viewer && pane_count(*state.viewer) >= 2) state.origin.reset();
    }
    if (auto& browser = satellites_of(app)[0]; browser && browser->shown) browser->redraw.emplace_back("input");
    if (actions.reconcile_tabs && actions.reconcile_tabs(window)) windows_of(app)[window].redraw.emplace_back("input");

    if (window == 0) {
        if (actions.pump) actions.pump();
    } else if ((windows_of(app)[window].viewer && windows_of(app)[window].viewer->panels_held_work() > 0) ||
               (windows_of(app)[window].hosted && windows_of(app)[window].hosted->busy())) {
        windows_of(app).front().redraw.emplace_back("input");
    }
    if (!windows_of(app)[window].viewer) return;
    if (windows_of(app)[window].viewer->take_damage()) windows_of(app)[window].redraw.emplace_back("damage");
    serve_closes(app, windows_of(app)[window]);
    serve_view_menu(windows_of(app)[window]);
    serve_deck_pick(app, window, actions);
    if (const std::optional<std::size_t> button = windows_of(app)[window].viewer->take_caption_press()) {
        press_caption_button(app, window, *button);
        if (window >= windows_of(app).size() || !windows_of(app)[window].viewer) return;  // the window closed
    }
    if (!serve_workspace_menu(app, window, actions.window)) return;  // brought home: the window is gone
    serve_choices(app, window, actions);
    if (windows_of(app)[window].viewer->take_new_dashboard_request() && actions.window.new_dashboard)
        actions.window.new_dashboard(window, false);
    serve_leaving_panel(app, window);

    DashboardWindow& state = windows_of(app)[window];
    if (window > 0 && !state.state.awaiting && pane_count(*state.viewer) == 0)
        close_dashboard_window(app, window, false, "input");
}

}  // namespace velmar::velmar_client
