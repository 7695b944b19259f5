#pragma once
// The event-loop wrapper: owns the process's one event loop on the main thread (the frame
// thread). `shell_run` prepares the process (timer resolution, the application's build pool with
// its font warm-up and its control pool), builds the application, creates the root window at the first
// resume and then turns every window event, posted wake and wait into runner steps, carrying out
// what they ask (show, focus, redraw windows; how long to sleep) and the application's window
// commands. Every callback is reported to the observer as a `ShellNote`.
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "shell/ui_shell_gfx/runner.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::ui_shell_gfx {

// What the application is built from, before any window exists.
struct AppStart {
    std::shared_ptr<ui_shell::WorkerPool> pipeline;  // absent when it could not start
    std::shared_ptr<ui_shell::WorkerPool> ctl;
    platform::Waker waker;
};

struct ShellHooks {
    // The build pool (the client's start_build_pool, its data views' pipeline), given a wake that
    // posts "data".
    std::function<std::shared_ptr<ui_shell::WorkerPool>(ui_shell::WakeHook)> start_build_pool;
    // The control-plane pool (the client's start_ctl_pool), given a wake that posts "pump".
    std::function<std::shared_ptr<ui_shell::WorkerPool>(ui_shell::WakeHook)> start_ctl_pool;
    // Runs once on the build pool so that the first frame does not build the fonts.
    std::function<void()> warm_fonts;
    std::function<std::unique_ptr<ShellApp>(AppStart)> make_app;
};

// Runs the loop until the application queues an Exit. The error names the step that failed
// ("event loop: ...", "create window: ...").
std::expected<void, std::string> shell_run(platform::WindowAttributes root, ShellObserver& observer, ShellHooks hooks);

// Window attributes of a satellite window: the given title, smallest and logical size, placed
// at the root window's outer position plus the offsets, clamped to the 32-bit range.
platform::WindowAttributes satellite_window_attributes(const std::string& title, double min_width, double min_height,
                                                       float width, float height, std::int32_t dx, std::int32_t dy,
                                                       const platform::Window& root);

// Starts the system's move or resize of the window (the client's caption strip and edges).
void begin_window_drag(platform::Window& window, platform::DragGrip grip);

// A window of the shell's table: its handle, and whether showing it also gives it the focus.
struct ShellWindow {
    std::shared_ptr<platform::Window> window;
    bool focus_on_show = false;
};
using ShellWindows = std::map<WindowId, ShellWindow>;

// What the wait step writes into the viewer of each window that has a slot, in window order:
// whether a frame is in flight, and whether the application's tick should drive the window's next
// frame with a "deadline" redraw (always on an inline renderer; threaded, only while no frame is
// in flight and no present woke the window).
struct WindowFlags {
    WindowId window = 0;
    bool in_flight = false;
    bool deadline_wanted = false;
    friend bool operator==(const WindowFlags&, const WindowFlags&) = default;
};
std::vector<WindowFlags> window_flags(bool threaded, const std::map<WindowId, WindowSlot>& slots,
                                      const ShellWindows& windows);

// A runner step carried out on the windows: the shows made (focusing the windows that raise), the
// redraws of windows still in the table, the loop's wait (kept when the step sets none) and the
// diagnostic lines, in the order the step wrote them.
struct StepCarried {
    std::vector<std::pair<WindowId, std::string>> redraws;
    std::vector<std::string> lines;
};
StepCarried carry_out_step(const StepOutcome& out, ShellWindows& windows, std::optional<Instant>& wait_until);

// The runner event of a platform event, positions made logical by the scale.
RunnerEvent translate_event(const platform::Event& event, float scale, float& cursor_x, float& cursor_y);
// The span label of a window event ("evt.resized", "evt.key", ...).
const char* event_span_label(const platform::Event& event) noexcept;

}  // namespace velmar::ui_shell_gfx
