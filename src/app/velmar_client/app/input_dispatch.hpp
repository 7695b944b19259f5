#pragma once
// Every input event of every client window enters here (`dispatch_input`). A dashboard window's
// event goes to `handle_input` with the window's index: the carry between windows first, then
// whole to the hosts' input handler of that window (prompt, rooms, browser, viewer, deck,
// shortcuts). An event of a tool window (browser, the two assistants, inspector, editor, teams)
// is turned into the calls its pane understands: pointer position kept per window, cursor
// chosen, window drags started, keys translated, clipboard written, redraws asked for. While the root window shows a modal prompt, presses, wheels and
// keys in tool windows bring the root window forward instead.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

class App;

// What a window id belongs to: a dashboard window (its index in `windows`) or a tool window.
enum class WindowRole : std::uint8_t { kDashboard, kBrowser, kAssistant0, kAssistant1, kInspector, kEditor, kTeams };
struct WindowRef {
    WindowRole role = WindowRole::kDashboard;
    std::size_t index = 0;  // dashboard windows only
    friend bool operator==(const WindowRef&, const WindowRef&) = default;
};
// The tool-pane slot of a tool window (the teams window's for a role of no other).
std::size_t tool_slot(WindowRole role);
// Dashboard windows first, then the tool windows in their slot order.
std::optional<WindowRef> viewer_for_window(const App& app, std::uint64_t window);

// The system services input reaches; tests give fakes.
struct InputServices {
    std::function<std::optional<std::string>()> read_clipboard;
    std::function<void(const std::string&)> write_clipboard;
    std::function<std::uint64_t()> now_ms;  // wall clock, milliseconds since 1970
    // The hosts' layers of `handle_input` for dashboard window `index`, after the carry.
    std::function<void(std::size_t index, const ui_shell_gfx::RunnerEvent&)> handle_input;
    // The hub slot's revision: an assistant that changed it has the root window redrawn.
    std::function<std::uint64_t()> hub_revision;
    // Shows a tool window the user asked for (slot of `satellites`).
    std::function<void(std::size_t slot)> show_tool_window;
    // The V shortcut: every render target's vsync.
    std::function<void(bool on)> set_vsync;
    // Hands the asset slot's pending asks to the editor.
    std::function<void()> drain_asset_editor_asks;
    // A window's render target refreshed, then its size in physical pixels; without it the
    // window's inner size stands in.
    std::function<std::pair<std::uint32_t, std::uint32_t>(std::uint64_t window)> target_size;
};

// The system clipboard, the wall clock and the plain show of a tool window.
InputServices system_input_services(App& app);

void dispatch_input(App& app, std::uint64_t window, const ui_shell_gfx::RunnerEvent& event, const InputServices& services);
// The input of dashboard window `index` (a pane carried between windows takes the pointer first).
void handle_input(App& app, std::size_t index, const ui_shell_gfx::RunnerEvent& event, const InputServices& services);

// Marks a tool window shown and queues its show op (a window the shell has not made yet shows
// with its first frame).
void show_tool_window(App& app, std::size_t slot);
// Hides a tool window (its record stays).
void hide_tool_window(App& app, std::size_t slot);
// Keeps a tool window's visibility with its content: shown while the content is open, hidden
// once it is not, and brought forward with the focus when `focus` asks it of a shown window.
// A shown one first gives the main window the focus back while a question stands there (once a
// question, see `note_main_prompt`). A feature not in window mode (`windowed` false: the browser
// docked in the main window) only hides a shown window.
void sync_tool_window(App& app, std::size_t slot, bool wanted, bool focus, bool windowed = true);
// The same rule for the satellite in `slot` over what its content says is open; nothing while the
// slot or its content is absent.
void sync_satellite(App& app, std::size_t slot, bool focus);
// The browser's window shows while the main window's browser is open in a window of its own.
void sync_browser_window(App& app);
// Assistant `index` (0 or 1), the inspector and the teams window, each by the rule above.
void show_satellite(App& app, std::size_t index);
void show_inspector_window(App& app, bool focus);
void show_teams_window(App& app, bool focus);

}  // namespace velmar::velmar_client
