#pragma once
// The small pieces of the client's start-up path: the initial window size, the attributes of
// every client window, the build-age line, the control-plane pool and the refusal helpers that
// end the process.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {

inline constexpr std::string_view kMainWindowTitle = "dashboard — 3D previews, flat 1:1 docking";
inline constexpr std::string_view kVersionBanner = "velmar-client 0.2.3 (UAT) -- logging to {}";

struct WindowSize {
    double width = 1600.0;
    double height = 900.0;
};
// DASH_WINDOW: "<width>x<height>" in logical pixels (the x in either case, blanks around the
// whole value ignored); width held to 200..8192, height to 150..8192. A value without an x, or a
// side that does not parse or reads as not-a-number, gives 1600 by 900.
WindowSize parse_window_size(std::optional<std::string_view> value);
WindowSize read_window_size();

// Every client window: the title, the logical inner size, no system decorations and the
// undecorated drop shadow.
platform::WindowAttributes window_attributes(std::string_view title, double width, double height);

// "[app] binary built {n} {unit}(s) ago -- ..." for an executable written `age` ago (a time in
// the future counts as 0): whole hours from 3600 s on, whole minutes below.
std::string build_age_line(std::chrono::seconds age);
// The line for the running executable, or the "build time unknown" line.
std::string current_build_age_line();

// Starts the data views' build pool, "dataview-pipeline", after the line that says its thread
// count; its workers run below the frame thread's priority.
std::shared_ptr<ui_shell::WorkerPool> start_build_pool(ui_shell::WakeHook wake);
// Starts the "ctl" pool (DASH_CTL_THREADS, 1..8, default 2) after writing its "[ctl]" line;
// its workers mark themselves off the frame thread and its wake posts "pump".
std::shared_ptr<ui_shell::WorkerPool> start_ctl_pool(ui_shell::WakeHook wake);

// Log the message at error level (target velmar_client) and end the process with the code.
[[noreturn]] void refuse_start(int code, std::string message);
[[noreturn]] void refuse_start_str(int code, std::string_view message);
// Start-up over a loopback replay server that could not start: "invalid HTTP replay: {error}",
// logged as a refusal, exit status 1.
[[noreturn]] void stop_invalid_replay(std::string_view error);

}  // namespace velmar::velmar_client
