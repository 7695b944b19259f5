/*
 * Turns a wake of the event loop or a window's close request into calls on the ports. A wake may
 * run the pump here, and the returned step tells the runner what is left to do. Closing the root
 * window and a quit wake share one path, so both respect the quit flow. No state is kept between
 * calls.
 */
#include "app/velmar_client/frame/wake.hpp"

namespace velmar::velmar_client {

void request_root_close(WakePorts& ports) {
    if (ports.has_persist_host()) {
        ports.request_quit_flow();
        ports.root_redraw("input");
    } else {
        ports.exit_loop();
    }
}

WakeStep on_wake(WakePorts& ports, WakeSource source, std::uint64_t value) {
    WakeStep step;
    switch (source) {
    case WakeSource::kQuit:
        request_root_close(ports);
        // The quit flow starts at a pump, so running one here starts it within this wake.
        if (ports.initialised()) ports.run_pump();
        break;
    case WakeSource::kData:
        // A finished build, column fit or re-projection waits in its tab's mailbox until the
        // pump lands it; on the live arm nothing else may pump for a long while.
        if (ports.initialised()) ports.run_pump();
        step.kind = WakeStep::Kind::kWindows;
        // Listed after the pump, so windows it opened or closed are accounted for.
        step.windows = ports.dashboard_windows();
        break;
    case WakeSource::kPump:
    case WakeSource::kRest:
    case WakeSource::kSocket:
    case WakeSource::kUsers:
        if (ports.initialised()) ports.run_pump();
        break;
    case WakeSource::kCut:
        // Steps the one window named by the value, without a pump.
        step.kind = WakeStep::Kind::kWindows;
        step.windows.push_back(value);
        break;
    case WakeSource::kNotice: step.kind = WakeStep::Kind::kNotice; break;
    }
    return step;
}

void on_close_requested(WakePorts& ports, std::uint64_t window) {
    const WindowKind kind = ports.window_kind(window);
    switch (kind) {
    case WindowKind::kRoot: request_root_close(ports); break;
    case WindowKind::kDashboard: ports.close_dashboard_window(window); break;
    case WindowKind::kBrowser: ports.close_browser(); break;
    case WindowKind::kAssistant:
    case WindowKind::kAgentCreator: ports.close_assistant(kind); break;
    case WindowKind::kInspector: ports.close_inspector(); break;
    case WindowKind::kEditor: ports.close_editor(); break;
    case WindowKind::kTeams: ports.close_teams(); break;
    case WindowKind::kUnknown: break;
    }
}

}  // namespace velmar::velmar_client
