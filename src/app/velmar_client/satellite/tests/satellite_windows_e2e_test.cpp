// A satellite window in the real client on SDL's offscreen driver: "Teams & people" is created
// hidden at start-up, shown when asked, and then sends the renderer a frame only when what it
// shows changed: redraws of an unchanged window are answered without a frame (the test counts
// both), and a hover that changes the close square's look sends exactly one.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/tests/inspect_fixtures.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "hub/hub_slot/core.hpp"
#include "platform/system.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

// The defaults are the failing values for created_hidden and sent_after_hover, so a driver that
// never gets that far can't pass. sent_while_settled passes at its default of 0, so it means
// something only together with frames_while_settled.
struct TeamsSeen {
    bool created_hidden = false;
    int frames_while_settled = 0, sent_while_settled = 0;
    int sent_after_hover = 0;
    // Stays empty when the driver reaches its last step. Otherwise it names the step that was
    // still waiting at the time limit.
    std::string stuck;
};

// Runs as a state machine: drive() moves at most one step per call, while frame() counts the
// answers for the window that drive() found. The two meet only in the counters, and each step
// measures by taking a mark and subtracting it later.
class TeamsFramesDriver final : public offscreen_client::ForwardingClient {
public:
    TeamsFramesDriver(std::unique_ptr<ClientApp> client, TeamsSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

    // Forwards first and counts afterwards, so the client's answer goes back unchanged. Nothing is
    // counted while teams_window_ is 0, which is until kWaitInit has seen the window's id.
    shell::FrameAnswer frame(shell::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        shell::FrameAnswer answer = ForwardingClient::frame(window, width, height, scale, dt);
        if (teams_window_ && window == teams_window_) {
            ++teams_frames_;
            if (answer.frame) {
                ++teams_sent_;
                // Remembers the number of the asked frame that was sent, not the count of sent
                // ones, so teams_frames_ - last_sent_ is the length of the current run of unsent
                // answers.
                last_sent_ = teams_frames_;
            }
        }
        return answer;
    }

private:
    enum class Step { kWaitInit, kWaitShown, kWaitSettled, kRedraws, kHover, kDone };

    // Queues a reason to redraw without changing anything the window shows, so the client is asked
    // for a frame that it can answer with none. The record must exist, which kWaitInit has checked
    // before any step calls this.
    void redraw_teams(App& app) { satellites_of(app)[kTeamsWindowSlot]->redraw.emplace_back("input"); }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        // The limit counts from construction, so start-up time is included. Steps are reported by
        // their enum number: "step 2" is kWaitSettled.
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_));
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto& record = satellites_of(app)[kTeamsWindowSlot];
        switch (step_) {
        case Step::kWaitInit:
            // A window_id of 0 means the window has not been created yet. The null check has to
            // come first, because the slot may still be empty.
            if (!record || record->window_id == 0) return;
            // Read before open_teams_window, which asks for the window to be shown and would spoil
            // the answer.
            seen_.created_hidden = !record->shown;
            teams_window_ = static_cast<shell::WindowId>(record->window_id);
            open_teams_window(app);
            step_ = Step::kWaitShown;
            return;
        case Step::kWaitShown:
            // Waits for a frame that was really sent, which is stronger than the record merely
            // saying the window is shown.
            if (teams_sent_ == 0) return;
            step_ = Step::kWaitSettled;
            return;
        // Each call queues one more redraw, since without them an unchanged window might not be
        // asked for frames and the run of unsent answers would not grow.
        case Step::kWaitSettled:
            // Settled once a few redraws in a row sent nothing.
            redraw_teams(app);
            // With the last sent frame being number 3, this passes once teams_frames_ is 8: frames
            // 4 to 8 were asked for and none was sent. A frame sent in between moves last_sent_
            // and starts the run again.
            if (teams_frames_ - last_sent_ < 5) return;
            // Both marks are taken in the same call, so the next step's two differences cover the
            // same stretch of frames.
            frames_mark_ = teams_frames_;
            sent_mark_ = teams_sent_;
            step_ = Step::kRedraws;
            return;
        case Step::kRedraws:
            redraw_teams(app);
            // At least ten further answers are gathered. The number can be higher if several
            // frames were asked for between two calls, so the test compares with "at least".
            if (teams_frames_ - frames_mark_ < 10) return;
            seen_.frames_while_settled = teams_frames_ - frames_mark_;
            seen_.sent_while_settled = teams_sent_ - sent_mark_;
            // Moves the pointer 12 in from the right edge and 12 down, onto the close square. It
            // calls the pane directly, and only after the settled counts are stored, so the
            // hover's frame can't be counted among them.
            tool_panes_of(app)[kTeamsWindowSlot]->pointer_moved(TeamsWindow::kWidth - 12, 12);
            // New marks, so that sent_after_hover starts from zero at the hover.
            sent_mark_ = teams_sent_;
            frames_mark_ = teams_frames_;
            step_ = Step::kHover;
            return;
        case Step::kHover:
            redraw_teams(app);
            // Waits for six answers rather than stopping at the first sent one: a second frame
            // sent for the same hover would then show up as 2.
            if (teams_frames_ - frames_mark_ < 6) return;
            seen_.sent_after_hover = teams_sent_ - sent_mark_;
            step_ = Step::kDone;
            // Later calls return at the top of drive() once this is set.
            done_ = true;
            return;
        case Step::kDone: return;
        }
    }

    TeamsSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitInit;
    shell::WindowId teams_window_ = 0;
    // All but the marks only grow. last_sent_ and frames_mark_ hold values of teams_frames_, while
    // sent_mark_ holds one of teams_sent_.
    int teams_frames_ = 0, teams_sent_ = 0, last_sent_ = 0, frames_mark_ = 0, sent_mark_ = 0;
};

}  // namespace

TEST(SatelliteWindowsEndToEnd, TheTeamsWindowSendsFramesOnlyWhenItChanges) {
    // Declared outside the client's run because the driver keeps a reference to it and the checks
    // read it after the run has returned.
    TeamsSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "teams e2e", 800, 500, "velmar-teams-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<TeamsFramesDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    // Comes before the value checks and ends the test, since a stuck run leaves later fields at
    // their defaults and their failures would only mislead.
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    EXPECT_TRUE(seen.created_hidden);
    // Guards the next check: zero frames sent proves nothing unless frames were asked for.
    EXPECT_GE(seen.frames_while_settled, 10);
    EXPECT_EQ(seen.sent_while_settled, 0);
    // Exactly one: 0 would mean the hover was not drawn, 2 or more that the window kept sending
    // after its look had settled.
    EXPECT_EQ(seen.sent_after_hover, 1);
}

namespace {

// The "Event" window in the real client: an inspected event shows it; the system's close and the
// close square each close the inspector (its asks go stale) and hide the window, and the same
// event inspected again brings it back.
struct EventSeen {
    // Each flag is set from the inspector's open state at the moment the window's shown state
    // changed, so a window that hides while its inspector stays open fails the test.
    bool created_hidden = false, shown_first = false;
    bool closed_by_system = false, shown_again = false, closed_by_square = false;
    std::string title;
    std::string stuck;
};

// Alternates between an action and a wait: each step waits for record->shown to flip, checks the
// inspector against it, then triggers the next change. Both ways of closing thus start from an
// open window.
class EventCloseDriver final : public offscreen_client::ForwardingClient {
public:
    EventCloseDriver(std::unique_ptr<ClientApp> client, EventSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    enum class Step { kWaitInit, kWaitShown, kWaitHidden, kWaitShownAgain, kWaitSquareHidden, kDone };

    // Goes through the hub core as an Inspect output of the hub's pane, and uses the same event
    // number both times, so the second call tests opening an event that was just closed. The hub
    // must exist, because it is dereferenced here.
    void inspect(App& app) { hub_slot::HubCore(*hub_of(app)).run_actions({hub::HubPaneOutput{hub::HubPaneOutput::Inspect{106}}}); }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            // probe_ adds the last recorded measurements to the step number. It is empty until a
            // step has filled it.
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_)) + " " + probe_;
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto& record = satellites_of(app)[kEventSlot];
        auto* event = dynamic_cast<InspectorWindow*>(tool_panes_of(app)[kEventSlot].get());
        // Null while the slot is empty or holds another type of pane. The time limit is checked
        // above this, so a pane that never appears still ends the run.
        if (!event) return;
        switch (step_) {
        case Step::kWaitInit:
            // Waits for the hub as well as the window, since inspect() needs it in this same call.
            // The later steps use record without a null check on the strength of this one.
            if (!record || record->window_id == 0 || !hub_of(app)) return;
            // Has to be read before inspect(), which leads to the window being shown.
            seen_.created_hidden = !record->shown;
            inspect(app);
            step_ = Step::kWaitShown;
            return;
        case Step::kWaitShown:
            if (!record->shown) return;
            seen_.shown_first = event->host().is_open();
            seen_.title = event->host().inspector().title();
            // Takes the path of a close asked for by the system, in contrast to the press on the
            // square further down.
            client_->close_window(static_cast<shell::WindowId>(record->window_id));
            step_ = Step::kWaitHidden;
            return;
        case Step::kWaitHidden:
            if (record->shown) return;
            // The flag is true only if the inspector was already closed by the time the window was
            // seen hidden.
            seen_.closed_by_system = !event->host().is_open();
            inspect(app);
            step_ = Step::kWaitShownAgain;
            return;
        // record->window is dereferenced below, so this step checks the pointer as well as the
        // shown state.
        case Step::kWaitShownAgain: {
            // The close square is where the window's last frame laid it out.
            if (!record->shown || !record->window || event->frame_cache().generation() == 0) return;
            seen_.shown_again = event->host().is_open();
            // The close square is the title bar's square at the frame's top-right corner.
            const float scale = record->window->scale() > 0.0f ? record->window->scale() : 1.0f;
            // inner_size is in pixels and input events are in unscaled units. A window 1800 pixels
            // wide at scale 2 gives 900, so the press lands at x 883, y 17.
            const float width = static_cast<float>(record->window->inner_size().first) / scale;
            const auto window = static_cast<shell::WindowId>(record->window_id);
            // The move comes first so that the pointer is already over the square when the press
            // arrives, and the release completes the click.
            for (const shell::RunnerKind kind :
                 {shell::RunnerKind::kPointerMoved, shell::RunnerKind::kPressed, shell::RunnerKind::kReleased})
                client_->input(window, shell::RunnerEvent{.kind = kind, .x = width - 17.0f, .y = 17.0f});
            // Recorded after the input was sent, so a stuck run shows where the client thinks the
            // pointer is and whether the inspector is still open.
            probe_ = fmt::format("width {} scale {} pointer {},{} open {}", width, scale, record->frame.pointer_x,
                                 record->frame.pointer_y, event->host().is_open());
            step_ = Step::kWaitSquareHidden;
            return;
        }
        case Step::kWaitSquareHidden:
            if (record->shown) return;
            seen_.closed_by_square = !event->host().is_open();
            step_ = Step::kDone;
            done_ = true;
            return;
        case Step::kDone: return;
        }
    }

    EventSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitInit;
    std::string probe_;
};

}  // namespace

TEST(SatelliteWindowsEndToEnd, TheEventWindowClosesAndOpensAgainOnTheSameEvent) {
    EventSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "event e2e", 800, 500, "velmar-event-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<EventCloseDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    EXPECT_TRUE(seen.created_hidden);
    EXPECT_TRUE(seen.shown_first);
    // Shows that the inspector opened on the event asked for, not merely that it opened.
    EXPECT_EQ(seen.title, "Event #106 \u2014 larkspur-commentary");
    EXPECT_TRUE(seen.closed_by_system);
    EXPECT_TRUE(seen.shown_again);
    EXPECT_TRUE(seen.closed_by_square);
}

namespace {

// The "Event" window's data view in the real client: a secondary press on the Data tab's pane
// opens its actions menu, and a click on "Copy CSV" puts the view's rows on the clipboard.
struct EventMenuSeen {
    // Kept apart so that a failure tells a menu that never opened from a pick that never finished.
    bool menu_opened = false, copied = false;
    std::string clipboard;
    std::string stuck;
};

// Sends real input to the window, so each press must wait until the target's place is final.
// frame() reports when the data has been drawn, and drive() waits for that, then for the size,
// then for a steady layout.
class EventMenuDriver final : public offscreen_client::ForwardingClient {
public:
    EventMenuDriver(std::unique_ptr<ClientApp> client, EventMenuSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

    // Whether a frame the window sent showed the data view. The data may land before the window's
    // first frame (a fast job, a slow frame thread): then that first frame already shows it.
    shell::FrameAnswer frame(shell::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        // The client answers first, so the pane checked below is the one that exists after this
        // frame was made.
        shell::FrameAnswer answer = ForwardingClient::frame(window, width, height, scale, dt);
        if (answer.frame && client_->initialised()) {
            App& app = client_->app();
            const auto& record = satellites_of(app)[kEventSlot];
            const auto* event = dynamic_cast<InspectorWindow*>(tool_panes_of(app)[kEventSlot].get());
            // Only a sent frame of this very window counts, and only with a data pane present. The
            // flag is never cleared, so drive() may look at it at any later time.
            if (record && event && window == static_cast<shell::WindowId>(record->window_id) && event->pane())
                data_painted_ = true;
        }
        return answer;
    }

private:
    enum class Step { kWaitInit, kWaitData, kWaitMenu, kWaitCopied, kDone };
    bool data_painted_ = false;
    // The body's place at the previous look, empty until a plausible one has been seen.
    std::optional<ui_paint::Rect> settled_body_;

    // Coordinates are the window's unscaled ones. Button 0 is the primary and 1 the secondary.
    void send(App& app, shell::RunnerKind kind, float x, float y, std::uint32_t button) {
        const auto window = static_cast<shell::WindowId>(satellites_of(app)[kEventSlot]->window_id);
        client_->input(window, shell::RunnerEvent{.kind = kind, .x = x, .y = y, .button = button});
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_)) + " " + probe_;
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto& record = satellites_of(app)[kEventSlot];
        auto* event = dynamic_cast<InspectorWindow*>(tool_panes_of(app)[kEventSlot].get());
        if (!event) return;
        switch (step_) {
        case Step::kWaitInit:
            if (!record || record->window_id == 0 || !hub_of(app)) return;
            // A known text to compare with later: anything else on the clipboard means the copy
            // has happened. It must be set before the menu is used.
            platform::set_clipboard_text("before");
            // Hands over the target together with its answer, so the inspector has data to show
            // without an event being picked in the hub.
            hub_of(app)->shell().set_inspector_target(
                {inspect_fixtures::inspect_target_at(5001), inspect_fixtures::desk_answer(120.5, 179.5)});
            step_ = Step::kWaitData;
            return;
        case Step::kWaitData: {
            // Refreshed before each wait in this step, so a stuck run reports the condition that
            // held it up.
            probe_ = fmt::format("shown {}, pane {}, generation {}, data painted {}", record->shown,
                                 event->pane() != nullptr, event->frame_cache().generation(), data_painted_);
            if (!record->shown || !event->pane() || !data_painted_) return;
            // The data asks the window for 900 x 620: the press waits until it has that size, so
            // the pane is not laid out anew under it.
            if (!record->window) return;
            const float scale = record->window->scale() > 0.0f ? record->window->scale() : 1.0f;
            const auto [width, height] = record->window->inner_size();
            probe_ = fmt::format("window {}x{} at scale {}", width, height, scale);
            // Compares unscaled sizes: 1350x930 pixels at scale 1.5 is 900x620. The tolerance of 1
            // allows for rounding to whole pixels.
            if (std::abs(width / scale - 900.0f) > 1.0f || std::abs(height / scale - 620.0f) > 1.0f) return;
            const ui_paint::Rect body = event->host().inspector().body_rect();
            probe_ = fmt::format("body {},{} {}x{}", body.x, body.y, body.width, body.height);
            // Rejects a body that has not been laid out yet or is wider than the window, either of
            // which would put the press in the wrong place.
            if (body.width < 100.0f || body.width > 900.0f) return;
            const auto same = [](const ui_paint::Rect& a, const ui_paint::Rect& b) {
                return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
            };
            // Needs the same rectangle on two looks in a row. The first look only stores it and
            // returns; if the next one differs, that one is stored and the wait goes on.
            if (!settled_body_ || !same(*settled_body_, body)) {
                settled_body_ = body;  // laid out at this size by at least one frame before the press
                return;
            }
            // A point inside the body, away from its top-left corner. It is relative to the body
            // because the window's title bar and tabs shift it.
            at_ = {body.x + 40.0f, body.y + 60.0f};
            send(app, shell::RunnerKind::kPointerMoved, at_.x, at_.y, 0);
            // Button 1 is the secondary press that opens the actions menu.
            send(app, shell::RunnerKind::kPressed, at_.x, at_.y, 1);
            send(app, shell::RunnerKind::kReleased, at_.x, at_.y, 1);
            step_ = Step::kWaitMenu;
            return;
        }
        case Step::kWaitMenu: {
            const ui_core::Menu& menu = event->pane()->actions_menu();
            if (!menu.open) return;
            seen_.menu_opened = true;
            // Finds the entry by its id, so neither its label nor its position in the menu
            // matters.
            const auto row = std::ranges::find_if(menu.items, [](const ui_core::MenuItem& item) { return item.id == "copy-csv"; });
            if (row == menu.items.end()) return;
            const ui_paint::Rect body = event->host().inspector().body_rect();
            // The entry's rectangle is relative to the pane, hence the body's origin is added
            // below. With a body at 10,80 and an entry at 40,90 of 160x24, the click goes to
            // 130,182.
            const ui_paint::Rect local = event->pane()->menu_entry_rect(static_cast<std::size_t>(row - menu.items.begin()));
            if (local.width < 1.0f) return;  // its labels are measured by the window's next frame
            const float x = body.x + local.x + local.width / 2.0f, y = body.y + local.y + local.height / 2.0f;
            // Uses the primary button, unlike the press that opened the menu.
            send(app, shell::RunnerKind::kPointerMoved, x, y, 0);
            send(app, shell::RunnerKind::kPressed, x, y, 0);
            send(app, shell::RunnerKind::kReleased, x, y, 0);
            probe_ = fmt::format("picked at {},{} in a body at {},{}", x, y, body.x, body.y);
            step_ = Step::kWaitCopied;
            return;
        }
        case Step::kWaitCopied: {
            const std::optional<std::string> text = platform::clipboard_text();
            // Having no text at all is treated like the old text: keep waiting.
            if (!text || *text == "before") return;
            // Stored before the menu has closed. It can be written again on later calls, until the
            // close is seen.
            seen_.clipboard = *text;
            // The pick copies on its press and closes the menu on its release, which a loaded
            // machine may leave to the next frame: wait for the close.
            if (event->pane()->actions_menu().open) return;
            seen_.copied = true;
            step_ = Step::kDone;
            done_ = true;
            return;
        }
        case Step::kDone: return;
        }
    }

    EventMenuSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitInit;
    ui_paint::Point at_{};
    std::string probe_;
};

}  // namespace

TEST(SatelliteWindowsEndToEnd, TheEventWindowsDataViewCopiesItsRowsFromItsActionsMenu) {
    EventMenuSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "event menu e2e", 800, 500, "velmar-event-menu-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<EventMenuDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    // Adds menu_opened to the message, which tells whether the run stopped before or after the
    // menu came up.
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck << " (menu opened: " << seen.menu_opened << ")";
    EXPECT_TRUE(seen.menu_opened);
    EXPECT_TRUE(seen.copied) << "the menu closed on the pick";
    // Looks for one expected word instead of the whole CSV, so the layout of the rows is free to
    // change.
    EXPECT_NE(seen.clipboard.find("Rates"), std::string::npos) << seen.clipboard;
}

namespace {

// The "Event" window's Tree tab in the real client: the tree of a JSON payload is prepared on the
// client's pool and shown once the job is done, with nothing else asking the window to redraw;
// shown afresh (Raw, then Tree again) it comes back the same.
struct EventTreeSeen {
    // Row counts from the first and the second showing. Zero can't be mistaken for a result, since
    // the test expects 5 for both.
    std::uint64_t opened_rows = 0, again_rows = 0;
    std::string stuck;
};

// Switches tabs by clicking and then only watches the inspector's state. It queues no redraws, so
// the finished tree has to reach the screen without the driver's help.
class EventTreeDriver final : public offscreen_client::ForwardingClient {
public:
    EventTreeDriver(std::unique_ptr<ClientApp> client, EventTreeSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    enum class Step { kWaitInit, kWaitRaw, kWaitTree, kWaitRawAgain, kWaitTreeAgain, kDone };

    // Sends a whole click at one point. The window's record must exist, which kWaitInit has made
    // sure of.
    void click(App& app, float x, float y) {
        const auto window = static_cast<shell::WindowId>(satellites_of(app)[kEventSlot]->window_id);
        for (const shell::RunnerKind kind :
             {shell::RunnerKind::kPointerMoved, shell::RunnerKind::kPressed, shell::RunnerKind::kReleased})
            client_->input(window, shell::RunnerEvent{.kind = kind, .x = x, .y = y, .button = 0});  // the primary button
        pressed_ = fmt::format("{},{}", x, y);
    }
    // Clicks the middle of the tab's rectangle, which is only meaningful after a frame has laid
    // the tabs out. Index 0 is Raw and 1 is Tree, as the modes awaited after each click show.
    void click_tab(App& app, const hub_pane::Inspector& inspector, std::size_t index) {
        const ui_paint::Rect tab = inspector.tab_rect(index);
        click(app, tab.x + tab.width / 2, tab.y + tab.height / 2);
    }
    // The tree's rows as the window last laid them out, once the table shows the adopted tree.
    static std::optional<std::uint64_t> tree_rows(const hub_pane::Inspector& inspector) {
        // Comparing the table's rows with the inspector's tree rejects a table that still holds
        // other rows, and the row index must exist before it can be counted. No value means "not
        // ready yet", which is different from a tree of zero rows.
        const table::Table& table = inspector.tree_table();
        if (inspector.mode() != hub_pane::InspectorMode::kTree || !inspector.content_ready() || !inspector.tree() ||
            table.rows() != inspector.tree() || !table.row_index())
            return std::nullopt;
        return table.row_index()->visible();
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_)) + " " + probe_;
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto& record = satellites_of(app)[kEventSlot];
        auto* event = dynamic_cast<InspectorWindow*>(tool_panes_of(app)[kEventSlot].get());
        if (!event) return;
        const hub_pane::Inspector& inspector = event->host().inspector();
        // Rebuilt on every call after the time check, so a stuck message describes the state as of
        // the previous call.
        probe_ = fmt::format("mode {}, ready {}, status {:?}, rows {}, generation {}, pressed at {}",
                             static_cast<int>(inspector.mode()), inspector.content_ready(),
                             std::string(inspector.status().value_or("")), tree_rows(inspector).value_or(0),
                             inspector.generation(), pressed_);
        switch (step_) {
        case Step::kWaitInit:
            if (!record || record->window_id == 0 || !hub_of(app)) return;
            // A small nested payload: the inner object adds its own rows, so the count also shows
            // that the tree opens below its first level.
            hub_of(app)->shell().set_inspector_target(
                {inspect_fixtures::inspect_target_at(5001), R"({"order": {"side": "buy", "qty": 5}, "desk": "rates"})"});
            step_ = Step::kWaitRaw;
            return;
        case Step::kWaitRaw:
            // A JSON payload opens on Raw; the tabs are where the window's last frame laid them.
            if (!record->shown || event->frame_cache().generation() == 0 ||
                inspector.mode() != hub_pane::InspectorMode::kRaw || !inspector.content_ready())
                return;
            // From here on no input is sent until the tree is shown.
            click_tab(app, inspector, 1);
            step_ = Step::kWaitTree;
            return;
        case Step::kWaitTree: {
            const std::optional<std::uint64_t> rows = tree_rows(inspector);
            if (!rows) return;
            seen_.opened_rows = *rows;
            // Leaves the tree so that the second showing has to start from Raw.
            click_tab(app, inspector, 0);
            step_ = Step::kWaitRawAgain;
            return;
        }
        case Step::kWaitRawAgain:
            // Waits for the mode to change before clicking again. Without this the next step could
            // read the first showing's tree and prove nothing.
            if (inspector.mode() != hub_pane::InspectorMode::kRaw || !inspector.content_ready()) return;
            click_tab(app, inspector, 1);
            step_ = Step::kWaitTreeAgain;
            return;
        case Step::kWaitTreeAgain: {
            const std::optional<std::uint64_t> rows = tree_rows(inspector);
            if (!rows) return;
            // Read through the same helper as the first count, so both are held to the same
            // conditions.
            seen_.again_rows = *rows;
            step_ = Step::kDone;
            done_ = true;
            return;
        }
        case Step::kDone: return;
        }
    }

    EventTreeSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitInit;
    // pressed_ is kept apart because probe_ is overwritten on each call, while the place of the
    // last click must outlive that.
    std::string probe_, pressed_;
};

}  // namespace

TEST(SatelliteWindowsEndToEnd, TheEventWindowsTreeTabShowsThePayloadsTreePreparedOnThePool) {
    EventTreeSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "event tree e2e", 800, 500, "velmar-event-tree-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<EventTreeDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    EXPECT_EQ(seen.opened_rows, 5u);  // $ desk order qty side
    // An equal count after the round trip shows that the tree came back whole, with no rows lost
    // or doubled.
    EXPECT_EQ(seen.again_rows, 5u);
}
