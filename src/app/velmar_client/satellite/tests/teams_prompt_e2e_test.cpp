// The "New team" prompt of "Teams & people" in the real client on SDL's offscreen driver, driven
// through the window's own input: a click on "New team…", typing, Home, Delete, End, Backspace
// and Enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "access/access_pane/team_admin.hpp"
#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

// The "New team" prompt of "Teams & people" as a person uses it: a click on "New team…", typing,
// Home, Delete, End and Backspace edit the name where the cursor is, a taken name keeps the
// prompt from confirming, and Enter creates the team the name spells.
struct PromptSeen {
    std::string after_home, after_delete, after_backspace, error_on_taken;
    bool opened = false, created = false;
    std::string stuck;
};

// Works as a state machine: each call of drive does at most one step and returns, and a step whose
// condition is not met yet returns without moving step_, so the next call tries again. Results go
// into the PromptSeen that the test owns, which therefore has to outlive the driver; the checks
// themselves stay in the test.
class TeamPromptDriver final : public offscreen_client::ForwardingClient {
public:
    // The clock starts here, so the time the client needs to initialise counts towards the limit
    // in drive.
    TeamPromptDriver(std::unique_ptr<ClientApp> client, PromptSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    // The timeout message prints these as numbers, so "step 1" means the button was never ready; a
    // step put in the middle renumbers the messages.
    enum class Step { kWaitInit, kWaitButton, kWaitPrompt, kWaitCreated, kDone };

    void key(shell::WindowId window, std::string name) {
        client_->input(window, shell::RunnerEvent{.kind = shell::RunnerKind::kKey, .flag = true, .text = std::move(name)});
    }
    // Characters go in as kText events while editing keys go in as named kKey events, so typing
    // "R" and pressing "Home" take different ways into the window.
    void type(shell::WindowId window, std::string text) {
        client_->input(window, shell::RunnerEvent{.kind = shell::RunnerKind::kText, .text = std::move(text)});
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            // The step that was waiting is what the test prints when it fails; done_ then makes
            // later calls return at once.
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_));
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto& record = satellites_of(app)[kTeamsWindowSlot];
        // The cast gives null for an empty slot as well as for a pane of another type; both count
        // as not ready and end in the timeout if they last.
        auto* teams = dynamic_cast<TeamsWindow*>(tool_panes_of(app)[kTeamsWindowSlot].get());
        if (!teams || !record) return;
        const auto window = static_cast<shell::WindowId>(record->window_id);
        const access_pane::TeamAdminView& view = teams->view();
        switch (step_) {
        case Step::kWaitInit:
            // A window id of 0 is taken as no window yet; events are addressed by this id, so
            // nothing is opened or sent before it is set.
            if (record->window_id == 0) return;
            open_teams_window(app);
            step_ = Step::kWaitButton;
            return;
        case Step::kWaitButton: {
            const ui_paint::Rect button = teams->hits().new_team;
            // The button's place comes from the view's own hit rectangles, and a zero width means
            // there is nothing to click yet. Without this wait the click would go to the corner of
            // an empty rectangle.
            if (!record->shown || button.width <= 0.0f) return;
            const float x = button.x + button.width / 2.0f, y = button.y + button.height / 2.0f;
            for (const shell::RunnerKind kind :
                 {shell::RunnerKind::kPointerMoved, shell::RunnerKind::kPressed, shell::RunnerKind::kReleased})
                client_->input(window, shell::RunnerEvent{.kind = kind, .x = x, .y = y});
            step_ = Step::kWaitPrompt;
            return;
        }
        case Step::kWaitPrompt:
            if (view.prompt().mode != access_pane::PromptMode::kCreate) return;
            seen_.opened = true;
            // The name is typed without its first letter so that Home has something to prove: "R"
            // put in at the start gives "Research", while a cursor still at the end would give
            // "esearchR".
            type(window, "esearch");
            key(window, "Home");
            type(window, "R");
            seen_.after_home = view.prompt().input;
            // Read before Enter is pressed, so the error has to come from typing alone. It relies
            // on the client's team list already holding a team whose name clashes with "Research".
            seen_.error_on_taken = view.prompt().error;
            key(window, "Enter");  // refused: the name is taken
            // The cursor stands after the "R" just typed, so Delete takes the "e" behind it and
            // leaves "Rsearch". That the edit lands at all also shows the refused Enter kept the
            // prompt open.
            key(window, "Delete");
            seen_.after_delete = view.prompt().input;
            key(window, "End");
            // End moves from offset 1 to the end, so Backspace takes the last "h" and leaves
            // "Rsearc", a name that is no longer taken and that the next Enter can confirm.
            key(window, "Backspace");
            seen_.after_backspace = view.prompt().input;
            key(window, "Enter");
            step_ = Step::kWaitCreated;
            return;
        case Step::kWaitCreated:
            // The new team is looked for in the list rows over later calls, because it need not be
            // there right after Enter. The name must match exactly, so a team made from an earlier
            // state of the text would not end the wait.
            if (!std::ranges::any_of(view.list_rows(), [](const access_pane::ListRow& row) {
                    const auto* team = std::get_if<access_pane::TeamRow>(&row);
                    return team && team->name == "Rsearc";
                }))
                return;
            // Read once, when the team is first seen in the list: it is true only if the prompt
            // has closed by then.
            seen_.created = view.prompt().mode == access_pane::PromptMode::kNone;
            step_ = Step::kDone;
            done_ = true;
            return;
        case Step::kDone: return;
        }
    }

    PromptSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitInit;
};

// A team picked in a dashboard host reaches the Teams window: a hidden one is shown, one already
// open is brought forward (it may sit behind the dashboards).
struct PickSeen {
    bool shown_on_first_pick = false, show_asked = false, focus_asked = false, damaged = false;
    std::string stuck;
};

// Makes two picks of the same team through AppAccessPorts, the first while the Teams window is
// hidden and the second once it is open, and notes which window operations each one queued.
class TeamPickDriver final : public offscreen_client::ForwardingClient {
public:
    TeamPickDriver(std::unique_ptr<ClientApp> client, PickSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    // Looks through the requests still in the queue, so it has to be called right after the pick,
    // before they are served and gone.
    static bool asked(const App& app, WindowOp op, std::uint64_t window) {
        return std::ranges::any_of(window_requests_of(app),
                                   [&](const WindowRequest& request) { return request.op == op && request.window == window; });
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 60s) {
            seen_.stuck = picked_ ? "the second pick" : "the first pick";
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto& record = satellites_of(app)[kTeamsWindowSlot];
        if (!record || record->window_id == 0 || !app.team) return;
        std::uint32_t team = 0;
        {
            // The inner block lets go of the slot before show_team runs; only the team's id is
            // carried out of it. An empty list means the teams have not arrived, so the pick
            // waits.
            const auto slot = app.team->handle()->read("test");
            if (slot->access.teams.empty()) return;
            team = static_cast<std::uint32_t>(slot->access.teams.front().id);
        }
        AppAccessPorts access(app);
        if (!picked_) {
            // The first pick only means something on a hidden window; one that stays shown ends in
            // the timeout as "the first pick".
            if (record->shown) return;
            access.show_team(team);
            // record is a reference into the App's satellites, so this reads the state show_team
            // has just left, with no frame in between.
            seen_.shown_on_first_pick = record->shown;
            seen_.show_asked = asked(app, WindowOp::kShow, record->window_id);
            picked_ = true;
            return;
        }
        // Calls 1 to 9 after the first pick return here and the tenth goes on.
        if (++ticks_after_ < 10) return;  // the show has been served
        // Emptied so that a "damage" found below can only come from the second pick and not from
        // the first show.
        record->redraw.clear();
        access.show_team(team);
        seen_.focus_asked = asked(app, WindowOp::kFocus, record->window_id);
        seen_.damaged = std::ranges::find(record->redraw, "damage") != record->redraw.end();
        done_ = true;
    }

    PickSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    bool picked_ = false;
    int ticks_after_ = 0;
};

}  // namespace

TEST(TeamsPickEndToEnd, APickShowsAHiddenTeamsWindowAndRaisesAnOpenOne) {
    PickSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "teams pick e2e", 800, 500, "velmar-teams-pick-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<TeamPickDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    // Checked before the results: after a timeout the flags keep their false defaults, and the
    // place it stuck says more than they do.
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    EXPECT_TRUE(seen.shown_on_first_pick);
    EXPECT_TRUE(seen.show_asked) << "a hidden window is asked to show";
    EXPECT_TRUE(seen.focus_asked) << "an open window is brought forward";
    EXPECT_TRUE(seen.damaged);
}

TEST(TeamsPromptEndToEnd, TheNewTeamPromptEditsWhereTheCursorIsAndCreatesTheTeam) {
    PromptSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "teams prompt e2e", 800, 500, "velmar-teams-prompt-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<TeamPromptDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.after_home, "Research");
    EXPECT_EQ(seen.error_on_taken, "A team with that name exists already");
    EXPECT_EQ(seen.after_delete, "Rsearch");
    EXPECT_EQ(seen.after_backspace, "Rsearc");
    EXPECT_TRUE(seen.created);
}
