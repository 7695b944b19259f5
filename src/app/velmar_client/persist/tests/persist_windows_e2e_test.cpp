// A dashboard in a window of its own across a restart, end to end: the real client on SDL's
// offscreen driver pops a dashboard out into a window at a chosen place, quits (the quit flow saves
// the workspace), and a second run over the same data folder opens that dashboard in its own
// window at the same frame, not on the ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "tests/support/fixtures.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

// Runs the client twice over one temporary data folder and compares what each run saw. A driver
// wrapped around the client moves through a small state machine, one step at most per call of
// drive, and waits by returning early until a condition holds. The first run goes from kPopOut
// through kWindow to kQuitting; the second starts at kReopened, so its window can come only from
// what the first run saved. Results go into a RunSeen owned by the test, which reads them after
// the run has returned.
struct Frame {
    std::int32_t x = 0, y = 0;
    std::uint32_t w = 0, h = 0;
    friend bool operator==(const Frame&, const Frame&) = default;
};

std::ostream& operator<<(std::ostream& out, const Frame& frame) {
    return out << frame.x << "," << frame.y << " " << frame.w << "x" << frame.h;
}

struct RunSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    std::string popped;                 // the first run's popped dashboard
    std::string windowed;               // the second run's dashboard window holds this one
    Frame frame;                        // of that window
    std::vector<std::string> ring;      // the root window's dashboards at the end
    std::size_t windows = 0;            // dashboard windows, the root's included
};

// Size comes from the inner area and position from the outer frame. When the window reports no
// position, x and y stay 0, which the test's expected 130,90 would then show as a mismatch.
Frame frame_of(const DashboardWindow& window) {
    Frame frame;
    const auto [width, height] = window.window->inner_size();
    frame.w = width;
    frame.h = height;
    if (const auto outer = window.window->outer_position()) std::tie(frame.x, frame.y) = *outer;
    return frame;
}

std::vector<std::string> captions(const RootViewer& viewer) {
    std::vector<std::string> out;
    for (const ViewerPanel& panel : viewer.panels()) out.push_back(panel.caption);
    return out;
}

class WindowsDriver final : public offscreen_client::ForwardingClient {
public:
    // pop_out picks the entry point of the state machine. The clock for the time limit starts at
    // construction, so the client's start-up counts against it.
    WindowsDriver(std::unique_ptr<ClientApp> client, RunSeen& seen, bool pop_out)
        : ForwardingClient(std::move(client)), seen_(seen), step_(pop_out ? Step::kPopOut : Step::kReopened) {
        started_ = std::chrono::steady_clock::now();
    }

    shell::FrameAnswer frame(shell::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        // Counted per window, so that drive can tell a window that is being drawn from one that is
        // merely listed.
        ++frames_by_window_[window];
        return ForwardingClient::frame(window, width, height, scale, dt);
    }

private:
    enum class Step { kPopOut, kWindow, kQuitting, kReopened, kDone };

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        // The waits below have no limit of their own: they return and try again on the next call.
        // This check against the start time is what bounds them, and step_ goes along so that a
        // timeout can name where it stood.
        if (out_of_time(seen_, step_, started_, 110s)) return;
        auto* root = windows_of(app).empty() ? nullptr : dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        auto* host = dynamic_cast<PersistHost*>(persist_host_of(app).get());
        // The tick counts only once both the root viewer and the host exist, because the condition
        // stops at the first true part. The first nine such calls return here and the tenth goes
        // on.
        if (!root || !host || ++ticks_ < 10) return;
        const auto shown = [&]() -> RootViewer* {
            // The root window is at the front of the list, so index 1 is the first window beside
            // it. It counts as shown once it has a nonzero id and at least three frames; until
            // then the caller gets null and waits.
            if (windows_of(app).size() < 2 || windows_of(app)[1].window_id == 0 ||
                frames_by_window_[windows_of(app)[1].window_id] < 3)
                return nullptr;
            return dynamic_cast<RootViewer*>(windows_of(app)[1].viewer.get());
        };
        switch (step_) {
        case Step::kPopOut: {
            // Two panels are needed so that popping out the first leaves one on the ring, which
            // gives the later ring comparison something to hold.
            if (root->panel_count() < 2 || host->is_busy()) return;
            seen_.popped = root->panel_caption(0);
            SatelliteRequest request;
            request.kind = SatelliteRequestKind::kPopOut;
            request.panel_id = root->panel_id(0);
            // The size comes before the position here, while Frame lists the position first: 820
            // by 540 at 130,90 is expected back as Frame{130, 90, 820, 540}.
            request_satellite(app, {seen_.popped, std::pair{820.0f, 540.0f}, std::pair{130, 90}}, std::move(request));
            step_ = Step::kWindow;
            break;
        }
        case Step::kWindow: {
            RootViewer* own = shown();
            if (!own || own->panel_count() != 1) return;
            // Frame and ring are recorded before the close is requested, while both windows are
            // still there to be read.
            seen_.frame = frame_of(windows_of(app)[1]);
            note(app, *root);
            request_root_close(app);  // the quit flow saves the workspace, then the loop ends
            step_ = Step::kQuitting;
            break;
        }
        case Step::kReopened: {
            RootViewer* own = shown();
            // Waiting for an idle host as well keeps the ring from being noted while dashboards
            // are still loading.
            if (!own || own->panel_count() != 1 || host->is_busy()) return;
            seen_.windowed = own->panel_caption(0);
            seen_.frame = frame_of(windows_of(app)[1]);
            note(app, *root);
            step_ = Step::kDone;
            done_ = true;
            break;
        }
        // kQuitting ends up here: there is nothing left to drive while the quit flow runs, but the
        // time limit above still applies.
        default: break;
        }
    }

    void note(const App& app, const RootViewer& root) {
        seen_.ring = captions(root);
        seen_.windows = windows_of(app).size();
    }

    RunSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_;
    std::uint64_t ticks_ = 0;
    std::map<shell::WindowId, std::uint64_t> frames_by_window_;
};

}  // namespace

TEST(WindowsAcrossARestart, ADashboardQuitInItsOwnWindowOpensThereAgainAtItsFrame) {
    test_support::TempDir home;
    // Both runs share home by reference, and that folder is all that carries state from the first
    // to the second. Each run gets its own driver and its own RunSeen.
    const auto run = [&](RunSeen& seen, bool pop_out) {
        return offscreen_client::run_offscreen_client_in(
            home.path(), "windows e2e", 1200, 760, true, [&](std::unique_ptr<ClientApp> client) {
                return std::make_unique<WindowsDriver>(std::move(client), seen, pop_out);
            });
    };
    RunSeen first, second;
    const auto quit = run(first, true);
    ASSERT_TRUE(quit) << quit.error();
    ASSERT_FALSE(first.timed_out) << "the first run stopped at step " << first.step_at_timeout;
    ASSERT_FALSE(first.popped.empty());
    // Checked against literal numbers, since the later comparison of the two runs would also pass
    // if both had the same wrong frame.
    EXPECT_EQ(first.frame, (Frame{130, 90, 820, 540}));
    EXPECT_EQ(std::count(first.ring.begin(), first.ring.end(), first.popped), 0);

    const auto reopened = run(second, false);
    ASSERT_TRUE(reopened) << reopened.error();
    ASSERT_FALSE(second.timed_out) << "the second run stopped at step " << second.step_at_timeout;
    EXPECT_EQ(second.windowed, first.popped);
    EXPECT_EQ(second.frame, first.frame);
    // The root and the one reopened window; a third would mean that a dashboard was placed twice.
    EXPECT_EQ(second.windows, 2u);
    EXPECT_EQ(second.ring, first.ring) << "the ring holds what it held, without the windowed dashboard";
}
