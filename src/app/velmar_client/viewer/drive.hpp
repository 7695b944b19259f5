#pragma once
// The persistence host at work in the running client: once a pump it runs the App's pending
// request, steps the host, takes the dashboards it closes off the ring, shows its questions in
// the root window's prompt, moves listings and selections between the host and the in-scene
// browser, mirrors each panel's saved state onto the ring and ends the program when the quit
// flow has persisted the world. Between pumps it takes the root window's keys and pointer while
// a question is up. Frame thread only.
//
//   PersistDrive drive(host, viewer, &browser, fonts, say);
//   const PersistTurn turn = drive.step(app.pending_persist_request, true);   // in the drain
//   if (drive.input(event, modifiers, width, height)) return;                  // input
//   drive.paint_dialog(sink, stage_rect);                                     // over the frame, through the viewer
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/velmar_client/persist/browser_sync.hpp"
#include "app/velmar_client/persist/data_exchange.hpp"
#include "app/velmar_client/persist/dialog_screen.hpp"
#include "app/velmar_client/persist/directory_delivery.hpp"
#include "app/velmar_client/persist/live_stage.hpp"
#include "app/velmar_client/persist/window_sync.hpp"
#include "app/velmar_client/app/window_types.hpp"

namespace velmar::platform {
class FontSystem;
}
namespace velmar::ui_shell_gfx {
struct RunnerEvent;
}

namespace velmar::velmar_client {

struct DemoUsers;
class PersistHost;
class RootBrowser;
class RootViewer;

struct PersistTurn {
    bool redraw = false;  // the root window shows something new
    // The browser's listing or a preview changed: what the root window drew there is damaged.
    bool damage = false;
    std::uint32_t browser_requests = 0;  // the browser's steps the host took this turn
    bool exit = false;    // the quit flow is done: end the event loop
    std::vector<DashboardTabAsk> tab_asks;  // what the dashboards' tabs ask of the App this pump
    bool new_directory = false;  // the people directory changed: its other readers take it
    bool people_delivered = false;  // the people source reported a change: what shows people repaints
    bool exchanged = false;      // landed data reached the open dashboards: every window draws again
    // Dashboards the host closed, for the windows to let go of (the newest window first).
    std::vector<std::uint64_t> closed;
    // Dashboards the browser asked to open that stand in another window: that window comes forward.
    std::vector<std::uint64_t> focus_elsewhere;
    // A home, switch or visit flow was carried out: the windows rebuild at the next window sync.
    bool flow_finished = false;
    // Restored dashboards that open in windows of their own, at the frames they were saved with.
    std::vector<OpenRequest> own_windows;
    // The browser's new rows (id, shared with the organisation), for the access service.
    std::vector<std::pair<std::string, bool>> listed;
};

// The App's windows follow the host at fixed places inside the drive's step: the windows' hosted
// data views right after the host's tick and data exchange (given the turn, whose tab asks they
// serve and whose redraw they may raise), the satellite windows before the host's flow step, the
// root window's stage rebuilt right after a flow was carried out, the root window and its
// identity after the next question is up. Each may be empty.
struct WindowSyncSteps {
    std::function<void(PersistTurn&)> hosted_views;
    std::function<void()> satellites;
    std::function<void()> reload;
    std::function<void()> root;
};

class PersistDrive {
public:
    PersistDrive(PersistHost& host, RootViewer& viewer, RootBrowser* browser, std::shared_ptr<platform::FontSystem> fonts,
                 std::function<void(std::string_view)> say);
    ~PersistDrive();

    // The host's turn in one drain. `dialog_gate_open`: no other confirmation holds the root
    // window's prompt; `browser_ours`: the in-scene browser shows the host's listing (the widget
    // gallery borrows it for its samples).
    // `scale`: the root window's, for the size of the people's avatar tiles. The window steps run
    // in the drain's order: host tick, answers and browser first; then the satellites, the flow
    // step and reload, the quit check, the next question, the root window, the busy mark.
    PersistTurn step(std::optional<PersistRequest>& pending, bool dialog_gate_open, bool browser_ours = true,
                     float scale = 1.0f, const WindowSyncSteps& windows = {});
    // A pane carried between windows stands in none of them: while it travels the exchange keeps
    // the lanes of tabs it does not see.
    void set_drag_under_way(bool under_way) noexcept { drag_under_way_ = under_way; }

    // The data service the dashboards' tabs are served from at each turn; `in_process` for the
    // mock arm's, which answers on the frame thread.
    void exchange_with(std::unique_ptr<velmar_dataview::DataServiceArm> arm, bool in_process);
    // The same over an arm the dashboard service slot keeps (the replay's, the live service's);
    // the slot outlives the drive.
    void exchange_with(velmar_dataview::DataServiceArm& arm, bool in_process);
    const DataExchange* exchange() const { return exchange_ ? &*exchange_ : nullptr; }
    // The feed host the tabs' followed feeds go to, kept across a change of data arm.
    void feed_with(std::unique_ptr<dataview_feed::FeedHost> feed);
    // The list the dashboards' data-view tabs note their work on: the exchange serves those tabs
    // only, not every tab a pump.
    void use_tab_work(std::shared_ptr<TabWork> work);

    // The people the host's rows and the panes name, from this source from now on (the offline arm).
    void deliver_people(std::unique_ptr<identity::MockUsers> source, DemoUsers* people);
    const principals::Directory* people() const { return delivery_ ? &delivery_->directory() : nullptr; }
    // Moves once a directory change, for readers that compare it.
    std::uint64_t people_revision() const { return people_revision_; }

    // One root-window event while a question is up; true when it was taken (all are: the
    // question is modal). The window is `width` x `height` logical pixels.
    bool input(const ui_shell_gfx::RunnerEvent& event, Modifiers modifiers, float width, float height);
    // The same over `area`: the stage rectangle of a dashboard window, where the question is drawn.
    bool input(const ui_shell_gfx::RunnerEvent& event, Modifiers modifiers, const ui_paint::Rect& area);

    // Steps the prompt's fade; true while it moves.
    bool advance(float dt);
    bool dialog_visible() const;
    // The question's prompt, for the frame loop's caret blink.
    ui_frames::Prompt& dialog_prompt() { return dialog_.prompt(); }
    // The dimmed stage and the question over it, in logical pixels; `scale` is the window's, which
    // the question's presses and hovers are laid out with until it is painted again.
    void paint_dialog(ui_paint::PaintSink& sink, const ui_paint::Rect& stage, float scale);

    // The "[ui]" lines of the browser and of the question on screen, each when it changed; every
    // tick, for the runs that read them. `window` names where the question stands ("main",
    // "browser").
    void log_shown(std::string_view window = "main");
    // Work the host still has under way (loads, listings, a question): a golden run waits for it.
    bool busy() const;
    // The browser's selected row shows a preview the viewer has not recorded yet, or the
    // preview's scale is still settling.
    bool preview_pending() const;
    // Tells the root viewer which preview the browser shows now, and how wide (every tick).
    void note_browser_preview();
    // A data view on the ring or in a preview still waits for the rows it asked for, as of the
    // last pump: a golden run waits for them (the live arm's answers come over the network).
    bool rows_owed() const { return rows_owed_; }
    // The browser opened, closed or moved its highlight since the last pump: the host has a
    // listing or a preview to fetch.
    bool wants_pump() const;
    // The mock people source still has questions or answers on their way.
    bool people_busy() const { return people_busy_; }
    PersistHost& host() { return host_; }
    // The other dashboard windows' stages, walked with the root's.
    void set_satellites(SatelliteStages satellites) { live_.set_satellites(std::move(satellites)); }

private:
    bool dialog_input(const ui_shell_gfx::RunnerEvent& event, Modifiers modifiers, const ui_paint::Rect& stage);
    // Every panel of the root viewer leaves: a finished home, switch or visit flow fills it anew.
    void clear_panels();
    bool exchange_data(PersistTurn& turn);
    bool drag_under_way_ = false;

    PersistHost& host_;
    RootViewer& viewer_;
    RootBrowser* browser_;
    std::shared_ptr<platform::FontSystem> fonts_;
    std::function<void(std::string_view)> say_;
    LiveStage live_;
    BrowserSync sync_;
    DialogScreen dialog_;
    std::optional<DirectoryDelivery> delivery_;
    std::unique_ptr<velmar_dataview::DataServiceArm> data_arm_;
    std::unique_ptr<dataview_feed::FeedHost> feed_;
    std::shared_ptr<TabWork> tab_work_;
    std::optional<DataExchange> exchange_;  // after the arm and the feed host it serves from
    bool people_busy_ = false;  // the user source still has answers on their way
    bool rows_owed_ = false;
    std::uint64_t people_revision_ = 0;
    bool told_open_ = false;  // the browser at the last pump
    std::pair<std::optional<std::string>, std::optional<std::uint32_t>> told_pick_;
    bool answer_due_ = false;  // the question took a release or Enter/Escape since the last pump
    ui_paint::Rect dialog_stage_{};  // where the question was last painted
    std::string shown_browser_, shown_dialog_;
};

}  // namespace velmar::velmar_client
