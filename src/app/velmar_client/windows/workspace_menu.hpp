#pragma once
// The workspace menu of a dashboard window and its caption strip. A picked row is served once,
// by the window request pump: most dashboard actions become the App's one pending persistence
// request (a second while one waits is dropped with a line), the rest act on the window, the
// viewer or the shell at once. The caption strip's four buttons: menu, minimise, maximise or
// restore, close.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "app/velmar_client/app/window_types.hpp"

namespace velmar::velmar_client {

class App;

struct CaptionButton {
    std::optional<std::string_view> text;
    std::string_view icon, toggled_icon;
    std::uint8_t kind = 0;  // 0 menu, 1 minimise, 2 maximise or restore, 3 close
};
const std::array<CaptionButton, 4>& caption_buttons();
struct DashboardWindow;
// The window's caption strip, built from `caption_buttons`, installed in its viewer.
void install_caption_strip(DashboardWindow& state);

// What the menu reaches in the client hosts.
struct WindowActions {
    std::function<void(std::size_t window, std::uint64_t section, std::string_view reason)> go_to_section;
    std::function<void(std::size_t window, bool select)> new_dashboard;
    std::function<void()> toggle_browser;  // opens the root viewer's browser (with a persistence host)
};

// The row picked in window `window`'s host, served. False when the window is gone ("Bring home").
bool serve_workspace_menu(App& app, std::size_t window, const WindowActions& actions);

// Hands a request to the persistence host, one at a time; true when it was taken.
bool hand_over(App& app, std::size_t window, PersistRequest request);

// A caption button released over, in window `window`.
void press_caption_button(App& app, std::size_t window, std::size_t button);

// The dashboard a row acts on: the docked selection, else the only panel of a window other than
// the root. (id, caption)
std::optional<std::pair<std::uint64_t, std::string>> focused_dashboard(const App& app, std::size_t window);

}  // namespace velmar::velmar_client
