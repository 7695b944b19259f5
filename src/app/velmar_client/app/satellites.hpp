#pragma once
// The App's satellite windows: asking the shell for one (`request_satellite`) and taking what it
// made (`on_window_created`). Tool windows (browser, two assistants, inspector, editor, teams)
// are born hidden and wait for the user's verb; dashboard windows (a pop-out, a restored
// dashboard, a pane carried out of a dashboard) are built around their content. A refused window
// degrades with one line on standard error per kind; a refused browser stays in the scene.
//
//   request_satellite(app, {"Sales", {{1100, 700}}, std::nullopt}, pop_out_request(panel));
//   ... the shell creates the window, then:
//   on_window_created(app, number, window_handle(window));  // or nullptr when refused
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/window_request.hpp"

namespace velmar::velmar_client {

class App;

// Builds dashboard windows for the App (the client hosts' spawn, over the viewer).
class DashboardWindowFactory {
public:
    virtual ~DashboardWindowFactory() = default;
    // A new window's viewer around a whole dashboard (a popped-out panel, a restored one).
    virtual DashboardWindow spawn(std::unique_ptr<DashboardPayload> dashboard) = 0;
    // A window around one pane carried out of a dashboard: a viewer with the metrics of
    // `ui_size` and the root's theme, its caption strip, fading in, holding one docked panel
    // captioned `caption` with the pane in it, focused.
    virtual DashboardWindow carry_out(std::string_view caption, std::unique_ptr<DashboardPayload> content,
                                      std::uint64_t ui_size, std::uint64_t theme) = 0;
};

// What a requester asks of the new window; a logical size is scaled by the root's factor.
struct SatelliteAttributes {
    std::string title;
    std::optional<std::pair<float, float>> logical_size;  // none: 1100 x 700 physical
    std::optional<std::pair<std::int32_t, std::int32_t>> position;  // physical
};

SatelliteRequestKind request_kind_of(SatelliteKind kind);

// Numbers the request, records it and queues the create (a carried-out pane's on the list that
// the frame tail hands over, so no window arrives while a frame is built). Gives the number.
std::uint64_t request_satellite(App& app, const SatelliteAttributes& attributes, SatelliteRequest request);

// The shell made (or refused, `window` empty) the window of request `number`.
void on_window_created(App& app, std::uint64_t number, std::shared_ptr<WindowHandle> window);

// A pane goes back: home docks it on the ring, a window placement restores it to that window
// when it is still there, else home.
void place_dashboard(App& app, const PanePlacement& placement, std::unique_ptr<DashboardPayload> content,
                     std::string_view reason);

// Panes that the windows' docks found no place for (a cancelled or refused drop; `take` hands out
// a viewer's, one a call) go to the main window, each as a panel of its own, so that none is lost;
// one line each.
using TakeUnhomed = std::function<std::unique_ptr<DashboardPayload>(ViewerPort&)>;
void collect_unhomed_cargo(App& app, const TakeUnhomed& take);

// Closes dashboard window `index` (never the root): with `hand_back` its panels go to the root
// window's ring, else they are dropped with it. The shell releases the window.
void close_dashboard_window(App& app, std::size_t index, bool hand_back, std::string_view reason);

// The root window's close: the quit flow with a persistence host (replacing any pending
// request), else the end of the event loop.
void request_root_close(App& app);

// One bracketed line of the client on standard error (or the App's sink in tests).
void say_line(const App& app, std::string_view line);

// The tick's note of whether a question stands in the main window's prompt. While one does, the
// first sync of a shown tool window gives the main window the focus back (once a question); the
// next question may do so again.
void note_main_prompt(App& app, bool question_in_main);

}  // namespace velmar::velmar_client
