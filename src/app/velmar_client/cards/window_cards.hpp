#pragma once
// A dashboard window's card host at work in the running client. While one of the host's rooms is
// open it takes every event of the window (modal) and is painted over it; at each pump the panes'
// header commands become menus, the picks reach the tabs, and the lines meant for the user are
// handed back. What the dashboards' data-view tabs ask of the App (a copy, a paste, a publish) is
// served here too. Frame thread only.
//
//   if (auto taken = card_host_input(host, event, area)) return;      // input, before the stage
//   if (pump_card_host(host, stage, pressed_at, notices)) repaint();
//   painter.paint(host, sink, theme, fonts, area);                      // over the frame
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paint/ui_paint/label.hpp"

#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/windows/workspace_rows.hpp"
#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/shared/clipboard.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::ui_shell_gfx {
struct RunnerEvent;
}

namespace velmar::dashboard_view {
class Stage;
}

namespace velmar::velmar_client {

class App;
class PersistHost;
class RootViewer;
struct MenuState;
struct PanelStatus;

// The panes' "dataview:configure" and "tabpane:tabs" commands of the stage's docked dashboard
// open their menus at `at`, and the host's notices are appended to `notices`. True when anything shown
// changed. The picks reach the tabs in the window's request step and in the persistence drain
// (`CardHosting::reconcile`).
bool pump_card_host(DvHost& host, dashboard_view::Stage& stage, ui_core::Point at, std::vector<std::string>& notices);

// The dashboard of the stage whose panes take the window's input: the selected one, docked or on
// its way there; none while none is selected.
std::optional<std::size_t> input_dashboard(const dashboard_view::Stage& stage);

// An event of the window while a room of the host holds the pointer (the sharing dialog, the
// audience picker or the settings pop-over shows, or the menu is open): none when none does (the event goes on to the
// stage; so does everything for a tab's own configure sheet), else whether something shown
// changed. The pointer goes through the host's pointer operations; keys and text to the sharing
// sheets and the pop-over; Escape closes an open menu.
std::optional<bool> card_host_input(DvHost& host, const ui_shell_gfx::RunnerEvent& event, const ui_core::Rect& area,
                                    float scale = 1.0f);

// Paints the host's open menu over the window, its labels fitted to the menu once a set of rows.
class CardRoomPainter {
public:
    // Icons 14 wide and an inset of 6 inside the rows; labels snapped to the window's device
    // pixels at `scale`. The rows themselves are the host's menu metrics, which its hits use too.
    static constexpr float kIconSize = 14.0f, kIconInset = 6.0f;
    void paint(const DvHost& host, ui_paint::PaintSink& sink, const ui_paint::Theme& theme,
               ui_paint::FontSystem& fonts, const ui_paint::Rect& area, float scale = 1.0f);

private:
    std::vector<ui_paint::Label> labels_;  // one a row, fitted to the menu's content width
    std::string fitted_for_;               // the rows' labels they were fitted for
};

// The workspace menu's view of what the persistence host knows of a dashboard: a change not yet
// walked counts as one to save, and only a stored dashboard has a stored half to revert to.
DashboardMenuFlags menu_flags(const MenuState& state);
// The dashboard's custody line, the workspace menu's first and disabled row, in the viewer's
// wording: whose it is, its version and where it stands ("Yours · v3 · following").
std::string custody_line(const PanelStatus& status);

// The workspace menu of dashboard window `index` at `at` (window coordinates), for its subject:
// the docked dashboard; else, in the main window, the overview, and in a window of its own its only
// dashboard (nothing opens while it holds none or several). While a deck section stands over the
// dashboards the main window's menu is the workspace's and another window opens none. `persist`
// (may be absent) gives the save group's flags, the custody line and the way home. A gesture under
// way on the docked dashboard ends first, and the window repaints whether or not the menu opened;
// while another room of the host is open the menu waits, said on `say`. True when it opened.
bool open_workspace_menu(App& app, std::size_t index, DvHost& host, const PersistHost* persist,
                         ui_core::Point at, const std::function<void(std::string_view)>& say);

// A secondary press on a tab of the docked dashboard's strips opens that tab's card menu at the
// point, as the pane's more button does for its selected tab, and brings the tab forward. False
// when no tab lies there (or a room is open).
bool open_tab_card_menu(DvHost& host, dashboard_view::Stage& stage, ui_core::Point at);

// A secondary press while the card menu is open (no sheet of the host's over it): the menu waits
// its turn in `dashboard_right_press` rather than taking the press before the stage.
bool menu_waits_for_right_press(const DvHost& host, const ui_shell_gfx::RunnerEvent& event);

// A secondary press of dashboard window `index` that its modal layers left, in the one order every
// dashboard window keeps: the shown section's page or the docked dashboard (a data view's actions
// menu, else the card menu of the tab under the press); then the open card menu, which keeps a
// press inside it and closes on one outside; then, on the top bar's free band or the bare stage,
// `open_workspace_menu` (which asks for the repaint itself). Nothing reaches under the stage's own
// layers (a prompt, a sheet). `host` may be absent; `area` is the window in logical pixels. The
// window is asked to repaint when something shown changed.
void dashboard_right_press(App& app, std::size_t index, RootViewer& viewer, DvHost* host, const ui_core::Rect& area,
                           const ui_shell_gfx::RunnerEvent& event, const std::function<void()>& open_workspace_menu);

// Where the served asks go.
struct TabAskServices {
    ClipboardPut put_text;                                  // empty: no clipboard
    std::function<std::optional<std::string>()> get_text;  // empty: no clipboard
    std::function<void(std::string_view)> say;              // log lines
};

// Serves the tabs' asks: copying a view as CSV or its specification puts it on the clipboard, and
// a paste applies the configuration the clipboard holds to the tab; a copy or paste that fails is
// said and appended to `notices` for the user. Publish and Open in Studio › Wire are filed with
// the host for the App's wire step. A view switch has no route in a dashboard tab and is said so.
void serve_tab_asks(std::span<DashboardTabAsk> asks, std::span<dashboard_view::Panel> panels, DvHost& host,
                    const TabAskServices& services, std::vector<std::string>& notices);

// One dashboard window as the asks are routed: its panels, its card host and where its notices go.
struct TabAskWindow {
    std::span<dashboard_view::Panel> panels;
    DvHost* host = nullptr;
    std::vector<std::string>* notices = nullptr;
};
// Each ask is served in the first window that shows its dashboard, with that window's host and
// notices; an ask whose dashboard no window shows goes to the first window, which says the card is
// gone.
void serve_tab_asks_by_window(std::span<DashboardTabAsk> asks, std::span<const TabAskWindow> windows,
                              const TabAskServices& services);

}  // namespace velmar::velmar_client
