#pragma once
// The card host of a dashboard window of its own at work. The window's `DvHost` is made with the
// window (its share and audience rooms open in the App's Share room, like the main window's); this
// puts it to work there: its menus take the window's input while open and are painted over it, a
// secondary press on a tab opens that tab's card menu and one on the top bar's free band or the
// bare stage the window's workspace menu, and the panes' header commands and the menu's picks are
// served after each event and frame. The window has a prompt of its own, so a double click on a tab
// renames it in that window. Frame thread only.
//
//   WindowCardHosts hosts(fonts);
//   WindowCardHost& cards = hosts.at(app, index);
//   if (auto taken = cards.input(app, index, event, services)) return;   // before the stage
//   if (cards.serve(app, index, services)) repaint();                    // after input and frames
//   cards.hand_layers(app, index, scale);   // the stage paints them over itself, then
//   viewer.build_frame(...);  cards.take_layers(app, index);
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/cards/window_cards.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/windows/tab_rename.hpp"
#include "ui/tabpane/tab_style.hpp"

namespace velmar::dashboard_gfx {
struct SheetContent;
}
namespace velmar::ui_shell_gfx {
struct RunnerEvent;
}

namespace velmar::velmar_client {

class App;
class PersistHost;
class RootViewer;
class DvTab;

// What the window's cards reach in the App.
struct WindowCardServices {
    const PersistHost* persist = nullptr;  // the save group's flags and the custody line; may be absent
    tabpane::TabStyle style;               // the strips' style, for a swapped tab
    std::function<void(std::string_view)> say;
};

class WindowCardHost {
public:
    WindowCardHost(std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons);

    // An event of dashboard window `index` before its stage: none when it goes on to the stage,
    // else whether something shown changed. The prompt, then an open room of the host, are modal.
    std::optional<bool> input(App& app, std::size_t index, const ui_shell_gfx::RunnerEvent& event,
                              const WindowCardServices& services);
    // The panes' header commands become menus, the picks reach the tabs, the caption's menu button
    // opens the workspace menu, and a tab's double click asks for its new title. True when
    // something shown changed (the window is then asked to redraw).
    bool serve(App& app, std::size_t index, const WindowCardServices& services);
    // The prompt's motion; true while it runs.
    bool advance(float dt);
    // Hands the window's stage what it paints over itself this frame: the open room (a menu or a
    // configure sheet) in its overlay and the prompt in its prompt layer.
    // `take_layers` takes them back once the frame is built (they hold this host and the window).
    void hand_layers(App& app, std::size_t index, float scale);
    void take_layers(App& app, std::size_t index);

    RootPrompt& prompt() { return prompt_; }
    // What this window's shortcuts keep between keys (its Escape memory).
    StageKeyState& keys() { return keys_; }
    const TabRenames& renames() const { return renames_; }
    // Lines for the user, shown in this window's prompt at the next serve.
    void add_notices(std::vector<std::string> lines) { std::ranges::move(lines, std::back_inserter(notices_)); }

private:
    bool showing(const App& app, std::size_t index) const;
    // The data-view tab whose configure sheet shows over window `index`, if any.
    DvTab* configured_tab(const App& app, std::size_t index) const;
    // The data-view tab whose actions menu stands over window `index`, if any.
    DvTab* menu_tab(const App& app, std::size_t index) const;
    bool prompt_pointer(const ui_shell_gfx::RunnerEvent& event);
    bool show_notices();

    std::shared_ptr<ui_paint::FontSystem> fonts_;
    std::shared_ptr<const ui_paint::IconSource> icons_;
    RootPrompt prompt_;
    TabRenames renames_;
    StageKeyState keys_;
    ui_core::Point press_{};   // where the window was last pressed: a header command's menu opens there
    ui_paint::Rect area_{};    // the window in logical pixels, from its last event
    ui_paint::Rect stage_area_{};  // the stage its prompt was last drawn over
    std::vector<std::string> notices_;
};

// One card host a dashboard window other than the main one, made at its first use and let go of
// once its window is gone.
class WindowCardHosts {
public:
    WindowCardHosts(std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons);
    ~WindowCardHosts();

    // The host of dashboard window `index` (not 0); its chrome takes the main window's market
    // clocks the first time it is asked for.
    WindowCardHost& at(App& app, std::size_t index);
    // The host of the window with this id, if it has one.
    WindowCardHost* find(std::uint64_t window_id);
    // Forgets the hosts of windows that closed.
    void prune(const App& app);

private:
    std::shared_ptr<ui_paint::FontSystem> fonts_;
    std::shared_ptr<const ui_paint::IconSource> icons_;
    std::map<std::uint64_t, std::unique_ptr<WindowCardHost>> hosts_;
};

// Serves the tabs' asks of every dashboard window in the window that shows the asking tab, with
// that window's card host: a copy reads its own tab, a publish is filed with its own host, and a
// failure is said in that window's prompt (the main window's go to `main_notices`). An ask whose
// dashboard no window shows any more is served in the main window, which says the card is gone.
void serve_windows_tab_asks(App& app, std::span<DashboardTabAsk> asks, WindowCardHosts& hosts,
                            const TabAskServices& services, std::vector<std::string>& main_notices);

}  // namespace velmar::velmar_client
