#pragma once
// What the App does when another thread wakes the event loop, and when a window asks to close.
// Wakes carry a source index; "cut" also carries the window to step.
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmar::velmar_client {

enum class WakeSource : std::uint8_t { kQuit = 0, kData, kPump, kRest, kSocket, kUsers, kCut, kNotice };

// What the runner does next: step these windows, take one notice step, or nothing.
struct WakeStep {
    enum class Kind : std::uint8_t { kNothing = 0, kWindows, kNotice };
    Kind kind = Kind::kNothing;
    std::vector<std::uint64_t> windows;
};

// The App's windows as the close request tells them apart.
enum class WindowKind : std::uint8_t { kRoot = 0, kDashboard, kBrowser, kAssistant, kAgentCreator, kInspector, kEditor, kTeams, kUnknown };

class WakePorts {
public:
    virtual ~WakePorts() = default;
    virtual bool initialised() = 0;  // the root driver exists
    virtual void run_pump() = 0;
    virtual std::vector<std::uint64_t> dashboard_windows() = 0;
    virtual bool has_persist_host() = 0;
    // Starts the quit flow at the next pump: the pending persistence action becomes Quit.
    virtual void request_quit_flow() = 0;
    virtual void root_redraw(std::string_view reason) = 0;
    virtual void exit_loop() = 0;
    virtual WindowKind window_kind(std::uint64_t window) = 0;
    // Each closes the named tool window's content and brings the window in line with it.
    virtual void close_dashboard_window(std::uint64_t window) = 0;
    virtual void close_browser() = 0;
    virtual void close_assistant(WindowKind which) = 0;
    virtual void close_inspector() = 0;
    virtual void close_editor() = 0;
    virtual void close_teams() = 0;
};

WakeStep on_wake(WakePorts& ports, WakeSource source, std::uint64_t value);
void on_close_requested(WakePorts& ports, std::uint64_t window);
// With a persistence host the quit flow decides when to exit; without one the loop ends now.
void request_root_close(WakePorts& ports);

}  // namespace velmar::velmar_client
