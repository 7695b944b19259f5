// A visit and the way home, end to end: the real client on SDL's offscreen driver visits another
// user as the confirmed visit question does, shows their dashboards on the ring under the banner,
// and the home chip brings the user's own dashboards back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/stage_keys.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

// Filled by the driver through a reference and read by the test after the run, so it has to
// outlive the client.
struct VisitRunSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    std::vector<std::string> own, visiting, home;
    std::optional<std::string> banner_user;
    // Starts true so that a run that never gets home cannot pass for one whose banner went away;
    // kHome overwrites it only once the visit is gone.
    bool banner_after_home = true;
};

class VisitDriver final : public offscreen_client::ForwardingClient {
public:
    VisitDriver(std::unique_ptr<ClientApp> client, VisitRunSeen& seen) : ForwardingClient(std::move(client)), seen_(seen) {
        started_ = std::chrono::steady_clock::now();
    }

private:
    enum class Step { kOwn, kVisiting, kHome, kDone };

    // Captions stay in the viewer's panel order, unsorted, so comparing two of these lists
    // compares the order on the ring too.
    static std::vector<std::string> captions(const RootViewer& viewer) {
        std::vector<std::string> out;
        for (const ViewerPanel& panel : viewer.panels()) out.push_back(panel.caption);
        return out;
    }

    // Each call advances at most one step; a step whose condition is not met returns without
    // changing it and is tried again on the next call.
    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        // Checked ahead of the idle test below, so a host that stays busy still runs into the time
        // limit.
        if (out_of_time(seen_, step_, started_, 110s)) return;
        auto* root = windows_of(app).empty() ? nullptr : dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        auto* host = dynamic_cast<PersistHost*>(persist_host_of(app).get());
        // The tick is counted last, so only idle calls count: nine return here and the tenth goes
        // on. The count is never reset, so later steps wait on their own conditions alone.
        if (!root || !host || host->is_busy() || pending_persist_request_of(app) || ++ticks_ < 10) return;
        const auto& visit = root->stage().chrome().visit;
        switch (step_) {
        case Step::kOwn:
            if (root->panel_count() == 0) return;
            seen_.own = captions(*root);
            // Once this slot is filled, the guard above holds the driver back until the request is
            // taken and the host is idle.
            pending_persist_request_of(app) =
                PersistRequest{.kind = PersistRequest::Kind::kVisit, .user_id = "pm", .display_name = "Portfolio Manager"};
            step_ = Step::kVisiting;
            break;
        case Step::kVisiting:
            if (!visit || root->panel_count() == 0) return;
            seen_.banner_user = visit->user_id;
            seen_.visiting = captions(*root);
            home_chip_clicked(app, 0);
            step_ = Step::kHome;
            break;
        case Step::kHome:
            // A banner that is gone is not enough, as the panels may still be landing: with three
            // own dashboards, a ring of two keeps waiting.
            if (visit || root->panel_count() < seen_.own.size()) return;
            seen_.banner_after_home = visit.has_value();
            seen_.home = captions(*root);
            step_ = Step::kDone;
            done_ = true;
            break;
        default: break;
        }
    }

    VisitRunSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kOwn;
    std::uint64_t ticks_ = 0;
};

}  // namespace

TEST(VisitEndToEnd, AVisitShowsTheirDashboardsAndTheHomeChipBringsBackTheOwn) {
    VisitRunSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "visit e2e", 1200, 760, "velmar-visit-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<VisitDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "stopped at step " << seen.step_at_timeout;

    // With more than one own dashboard, the single visited panel cannot satisfy the count kHome
    // waits for.
    EXPECT_GT(seen.own.size(), 1u);
    EXPECT_EQ(seen.banner_user, "pm");
    EXPECT_EQ(seen.visiting, std::vector<std::string>{"PM Overview"}) << "only what pm owns, none of the own";
    EXPECT_FALSE(seen.banner_after_home);
    EXPECT_EQ(seen.home, seen.own);
}
