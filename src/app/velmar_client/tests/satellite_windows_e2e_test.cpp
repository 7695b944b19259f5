// A satellite window in the real client on SDL's offscreen driver: "Teams & people" is created
// hidden at start-up, shown when asked, and then sends the renderer a frame only when what it
// shows changed: redraws of an unchanged window are answered without a frame (the test counts
// both), and a hover that changes the close square's look sends exactly one.
#include <gtest/gtest.h>

#include <chrono>

#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

// Wraps the real client in a driver that counts how often the Teams window is asked for a frame
// and how many of those answers carry one. The driver's drive() moves through a fixed series of
// steps, queueing redraws and comparing the counters with marks taken at the start of a phase. Its
// findings go into a TeamsSeen that the test owns and reads once the offscreen run has returned.
struct TeamsSeen {
    bool created_hidden = false;
    int frames_while_settled = 0, sent_while_settled = 0;
    int sent_after_hover = 0;
    // Stays empty unless the time limit ends the run, and then names the step that was waiting.
    std::string stuck;
};

class TeamsFramesDriver final : public offscreen_client::ForwardingClient {
public:
    TeamsFramesDriver(std::unique_ptr<ClientApp> client, TeamsSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

    // Forwards first, because the answer shows whether a frame was sent. Nothing is counted while
    // teams_window_ is still 0, so other windows' frames stay out of the totals.
    shell::FrameAnswer frame(shell::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        shell::FrameAnswer answer = ForwardingClient::frame(window, width, height, scale, dt);
        if (teams_window_ && window == teams_window_) {
            ++teams_frames_;
            if (answer.frame) {
                ++teams_sent_;
                last_sent_ = teams_frames_;
            }
        }
        return answer;
    }

private:
    enum class Step { kWaitInit, kWaitShown, kWaitSettled, kRedraws, kHover, kDone };

    void redraw_teams(App& app) { app.satellites[kTeamsWindowSlot]->redraw.emplace_back("input"); }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        // The limit covers the whole run since construction, not a single step; a run stuck in
        // kWaitSettled reports "step 2".
        if (std::chrono::steady_clock::now() - started_ > 40s) {
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_));
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto& record = app.satellites[kTeamsWindowSlot];
        switch (step_) {
        case Step::kWaitInit:
            if (!record || record->window_id == 0) return;
            // Read before open_teams_window, which asks for the window to be shown.
            seen_.created_hidden = !record->shown;
            teams_window_ = static_cast<shell::WindowId>(record->window_id);
            open_teams_window(app);
            step_ = Step::kWaitShown;
            return;
        case Step::kWaitShown:
            if (teams_sent_ == 0) return;
            step_ = Step::kWaitSettled;
            return;
        case Step::kWaitSettled:
            // Settled once a few redraws in a row sent nothing.
            redraw_teams(app);
            // last_sent_ is the number of a request, not a time: with the last frame sent at
            // request 7, the window counts as settled at request 12. Another sent frame starts the
            // count again.
            if (teams_frames_ - last_sent_ < 5) return;
            frames_mark_ = teams_frames_;
            sent_mark_ = teams_sent_;
            step_ = Step::kRedraws;
            return;
        case Step::kRedraws:
            redraw_teams(app);
            if (teams_frames_ - frames_mark_ < 10) return;
            seen_.frames_while_settled = teams_frames_ - frames_mark_;
            seen_.sent_while_settled = teams_sent_ - sent_mark_;
            app.tool_panes[kTeamsWindowSlot]->pointer_moved(TeamsWindow::kWidth - 12, 12);
            sent_mark_ = teams_sent_;
            frames_mark_ = teams_frames_;
            step_ = Step::kHover;
            return;
        case Step::kHover:
            redraw_teams(app);
            // Waits for six requests rather than the first sent frame, so that a surplus second
            // frame would be counted too.
            if (teams_frames_ - frames_mark_ < 6) return;
            seen_.sent_after_hover = teams_sent_ - sent_mark_;
            step_ = Step::kDone;
            done_ = true;
            return;
        case Step::kDone: return;
        }
    }

    TeamsSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitInit;
    shell::WindowId teams_window_ = 0;
    int teams_frames_ = 0, teams_sent_ = 0, last_sent_ = 0, frames_mark_ = 0, sent_mark_ = 0;
};

}  // namespace

TEST(SatelliteWindowsEndToEnd, TheTeamsWindowSendsFramesOnlyWhenItChanges) {
    TeamsSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "teams e2e", 800, 500, "velmar-teams-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<TeamsFramesDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    // Checked before the counts, since a run that timed out early leaves sent_while_settled at 0,
    // which would pass.
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    EXPECT_TRUE(seen.created_hidden);
    EXPECT_GE(seen.frames_while_settled, 10);
    EXPECT_EQ(seen.sent_while_settled, 0);
    EXPECT_EQ(seen.sent_after_hover, 1);
}
