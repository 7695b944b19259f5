#pragma once
// The card hosting of the client's dashboard windows at work: the root window's card host over the
// ring's dashboards (where the window was last pressed, its menu painted over the window, the
// notices its picks leave for the user) and the card hosts of the dashboard windows of their own.
//
//   cards.start(fonts, icons);                  // with the root viewer
//   if (cards.serve(app, pieces)) repaint();    // each persistence turn and after input
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/velmar_client/cards/window_card_host.hpp"
#include "app/velmar_client/cards/window_cards.hpp"
#include "paint/ui_paint/colour.hpp"

namespace velmar::velmar_client {

class App;
class DvHost;
class PersistDrive;
class RootInput;
class RootViewer;
class ShareRoom;
struct RoomRoutes;

// The main window's Share room: its card host's; none before that host is installed.
ShareRoom* share_room_of(const App& app);
// A card host for one of the App's windows, its Share room over the team slot's access model and
// the App's people, its configure dialog built over `fonts` (none: at the first Configure).
std::unique_ptr<DvHost> new_app_card_host(App& app, std::shared_ptr<const tabpane::ComponentRegistry> kinds,
                                          RoomRoutes routes, std::shared_ptr<const ui_paint::IconSource> icons,
                                          ui_paint::FontSystem* fonts);

// What the card hosts of the dashboard windows of their own reach.
WindowCardServices window_card_services(App& app, PersistDrive* drive);

class CardHosting {
public:
    // The pieces the root window's host works with, as they stand at the call; absent ones are null.
    struct Pieces {
        RootViewer* viewer = nullptr;
        PersistDrive* drive = nullptr;
        RootInput* input = nullptr;
        ui_paint::FontSystem* fonts = nullptr;
    };

    // The root window's card host, installed with the root viewer; none before.
    static DvHost* root(const App& app);

    // The other dashboard windows' hosts, painting with these fonts and icons.
    void start(std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons);
    // The other dashboard windows' card hosts at work; none before `start`.
    WindowCardHosts* windows() noexcept { return windows_.get(); }

    // One pump of the root window's host over the root viewer's dashboards; true when something
    // shown changed.
    bool serve(App& app, const Pieces& pieces);
    // The picks of every dashboard window's data-view host reach its tabs, root window first; a
    // window whose tabs changed gets "damage". Once a persistence drain.
    void reconcile(App& app, ui_paint::FontSystem& fonts);
    // The same for one dashboard window, served with its other requests after its input and at
    // its frame tails: a pick in a window of its own opens there without waiting for a pump.
    // True when its tabs changed.
    bool reconcile_window(App& app, std::size_t index, ui_paint::FontSystem& fonts);
    // The workspace menu at `at` with the rows the focused dashboard or the overview offers.
    bool open_workspace_menu(App& app, const Pieces& pieces, ui_paint::Point at);
    // The newest line waiting for the user goes to the prompt; all are logged.
    bool show_notices(const Pieces& pieces);

    // Where the root window was last pressed.
    ui_paint::Point& press() noexcept { return press_; }
    // Lines for the user, shown at the next pump.
    std::vector<std::string>& notices() noexcept { return notices_; }

private:
    ui_paint::Point press_{};
    std::unique_ptr<WindowCardHosts> windows_;
    std::vector<std::string> notices_;
};

}  // namespace velmar::velmar_client
