#pragma once
// Every input event of the client's windows as the client routes it: the root window's modal
// layers first (a persistence question, the Share room, the card host's menus and rooms, a data
// view's configure sheet), then its card menus on a secondary press and its stage; a dashboard
// window of its own through its card host, its docked views and the main window's keys; the
// browser's own window answering the question it asked; tool windows through the App's dispatch.
// After an event, and at a frame's tail, what a dashboard window asked for is served.
//
//   ClientInput input(app, cards, [this] { return input_pieces(); });
//   input.input(window, event);                      // the shell's input callback
//   input.serve_dashboard_requests(window, false);   // at the window's frame tail
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/velmar_client/windows/dialog_home.hpp"
#include "app/velmar_client/windows/tab_rename.hpp"

namespace velmar::platform {
class FontSystem;
class Window;
}  // namespace velmar::platform

namespace velmar::ui_shell_gfx {
struct RunnerEvent;
}  // namespace velmar::ui_shell_gfx

namespace velmar::velmar_client {

class App;
class CardHosting;
class PersistDrive;
class RootBrowser;
class RootInput;
class RootViewer;
class StageRender;
struct InputServices;
struct RequestPumpActions;

// The client's pieces an event may reach, as they stand when it comes; absent ones are null.
struct InputPieces {
    RootViewer* viewer = nullptr;
    RootBrowser* browser = nullptr;
    PersistDrive* drive = nullptr;
    RootInput* input = nullptr;
    StageRender* renderer = nullptr;
    platform::Window* root = nullptr;
    platform::FontSystem* fonts = nullptr;
    RequestPumpActions* pump_actions = nullptr;  // once the client is initialised
    Modifiers modifiers = 0;
};

class ClientInput {
public:
    ClientInput(App& app, CardHosting& cards, std::function<InputPieces()> pieces);
    ~ClientInput();

    // An event of window `window`.
    void input(std::uint64_t window, const ui_shell_gfx::RunnerEvent& event);
    // The requests a dashboard window's event or frame left behind (a no-op for tool windows).
    void serve_dashboard_requests(std::uint64_t window, bool after_input);
    // The window a persistence question stands in, followed once more.
    std::uint64_t dialog_window();
    // The browser's own window while it shows the open browser.
    std::optional<std::uint64_t> browser_window() const;
    // A tab's rename holds the root window's prompt.
    bool title_ask_open() const { return tab_renames_.open().has_value(); }
    // What the dispatch reaches; built at the first event.
    InputServices* services() noexcept { return services_.get(); }

private:
    // The prompts that stand in `window` (a persistence question, the window's own) take or lose
    // the keyboard with it.
    void follow_window_focus(std::uint64_t window, bool focused);
    void root_window_input(const ui_shell_gfx::RunnerEvent& event);
    // A secondary press in the root window, in the order every dashboard window keeps
    // (`dashboard_right_press`).
    void root_right_press(const InputPieces& pieces, const ui_shell_gfx::RunnerEvent& event);
    // An event of a dashboard window other than the root: its docked dashboard's views first,
    // then its stage.
    void dashboard_window_input(std::size_t index, const ui_shell_gfx::RunnerEvent& event);

    App& app_;
    CardHosting& cards_;
    std::function<InputPieces()> pieces_;
    DialogHome dialog_home_;  // the window a persistence question stands in
    TabRenames tab_renames_;  // a tab's rename asked in the root window's prompt
    std::unique_ptr<InputServices> services_;
};

// The root window's cursor as its stage wishes it now. The wish can change under a still pointer
// (a panel docks, the chrome moves), so it is asked after input and after every frame; the window
// hears only of changes.
void sync_root_cursor(App& app, RootViewer& viewer, RootInput* input);

}  // namespace velmar::velmar_client
