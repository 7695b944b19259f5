#pragma once
// Panes, hosts and the viewer of a dashboard window leave requests behind; the pump serves all
// of one window's, in a fixed order, after each input event of the window and at each of its
// frame tails: panes no dock could place (sent to the main window), popped-out placements, the
// browser's redraw, the hosted tabs' picks, the root's pump, panel closes, the view-menu and deck
// picks, the workspace menu, the settings sheet's choices, a new dashboard, a panel that leaves,
// and popped-out windows left empty. Each request is taken, so it is served once.
#include <cstddef>
#include <functional>

#include "app/velmar_client/app/satellites.hpp"
#include "app/velmar_client/windows/workspace_menu.hpp"

namespace velmar::velmar_client {

class App;

struct RequestPumpActions {
    WindowActions window;  // what the workspace menu and the deck reach
    std::function<void()> pump;  // the App's pump, run for the root window
    // The window's data-view host applies its picks to its tabs; true when they changed. None
    // without a persistence host.
    std::function<bool(std::size_t window)> reconcile_tabs;
    std::function<void(std::size_t slot, bool already_open)> show_teams_window;
    std::function<std::uint64_t()> now_ms;  // wall clock, for the assistant's panel
    TakeUnhomed take_unhomed;  // a viewer's pane that its dock could not place; none: nothing collected
};

void serve_window_requests(App& app, std::size_t window, const RequestPumpActions& actions);

// What the running client's pump reaches: the root deck's sections, the App's pump, the teams
// window, the wall clock.
RequestPumpActions client_pump_actions(App& app, std::function<void()> pump);

}  // namespace velmar::velmar_client
