// The user switcher end to end: the real client on SDL's offscreen driver gets U pressed in its
// root window and the persistence host acts as the next demo user: "pm", who left two dashboards
// open last time, gets them back on the ring; "trader", who never used the client, gets an empty
// ring (nothing of the previous user lingers); pressing U once more brings the first user's own
// dashboards back from the record written on leaving.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/velmar_client/persist/persist_host.hpp"
#include "dashboard/dashboard_persist/store.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

// One user the switcher stopped at: who the host acts as, what the chrome names and the ring shows.
struct Stop {
    std::string acting_as;
    std::string chrome_user;
    std::vector<std::string> ring;
};

struct SwitchRunSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    std::vector<Stop> stops;  // the first user, then one a press of U
    std::vector<std::string> lines;
};

class SwitchDriver final : public offscreen_client::ForwardingClient {
public:
    SwitchDriver(std::unique_ptr<ClientApp> client, SwitchRunSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    static constexpr std::size_t kPresses = 3;  // the three demo users, then the first again

    static std::vector<std::string> captions(const RootViewer& viewer) {
        std::vector<std::string> out;
        for (const ViewerPanel& panel : viewer.panels()) out.push_back(panel.caption);
        std::ranges::sort(out);
        return out;
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (!capturing_) {
            say_of(app) = [this, earlier = say_of(app)](std::string_view line) {
                seen_.lines.emplace_back(line);
                if (earlier) earlier(line);
            };
            capturing_ = true;
        }
        if (out_of_time(seen_, seen_.stops.size(), started_, 110s)) return;
        auto* root = windows_of(app).empty() ? nullptr : dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        auto* host = dynamic_cast<PersistHost*>(persist_host_of(app).get());
        if (!root || !host || windows_of(app).front().window_id == 0) return;
        if (host->is_busy() || pending_persist_request_of(app) || (!pressed_ && root->panel_count() == 0)) {
            quiet_ticks_ = 0;
            return;
        }
        // The dashboards a restore opens land over a few drains: the ring counts once it held still.
        const std::vector<std::string> ring = captions(*root);
        if (ring != last_ring_) {
            last_ring_ = ring;
            quiet_ticks_ = 0;
            return;
        }
        if (++quiet_ticks_ < 10) return;
        // The press is served at a later pump: until then the host still acts as the last user.
        if (pressed_ && host->current_user() == seen_.stops.back().acting_as) return;
        seen_.stops.push_back(Stop{host->current_user(), root->stage().chrome().user_name, ring});
        if (seen_.stops.size() > kPresses) {
            done_ = true;
            return;
        }
        if (seen_.stops.size() == 1) leave_pm_a_workspace(*host);
        // U as the keyboard sends it, through SDL's queue.
        offscreen_client::push_key_tap(static_cast<std::uint32_t>(windows_of(app).front().window_id), SDLK_u);
        pressed_ = true;
        quiet_ticks_ = 0;
    }

    // What pm's last session would have written: pm's own dashboards open on the ring.
    static void leave_pm_a_workspace(const PersistHost& host) {
        dashboard_persist::Store store;
        ASSERT_TRUE(store.load_file(host.store_file()));
        dashboard_persist::DashboardUserState record;
        for (const dashboard_persist::StoredDoc& doc : store.docs)
            if (doc.owner == "pm") record.open.push_back({doc.id, dashboard_persist::VersionRef::latest()});
        ASSERT_EQ(record.open.size(), 2u);
        ASSERT_TRUE(dashboard_persist::DashboardUserState::save(
            dashboard_persist::workspace_file(host.store_folder() / "pm"), record));
    }

    SwitchRunSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    std::vector<std::string> last_ring_;
    int quiet_ticks_ = 0;
    bool pressed_ = false, capturing_ = false;
};

}  // namespace

TEST(SwitchEndToEnd, UActsAsTheNextDemoUserAndTheRingShowsWhatTheyMayRead) {
    SwitchRunSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "switch e2e", 1200, 760, "velmar-switch-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<SwitchDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    std::string said;
    for (const std::string& line : seen.lines) said += line + "\n";
    ASSERT_FALSE(seen.timed_out) << "stopped after " << seen.step_at_timeout << " user(s)\n" << said;
    ASSERT_EQ(seen.stops.size(), 4u);

    const std::vector<std::string> users{"desk.head", "pm", "trader", "desk.head"};
    // The dashboard service follows the switch and names each user with their display name.
    const std::vector<std::string> names{"Desk Head", "Portfolio Manager", "Flow Trader", "Desk Head"};
    for (std::size_t stop = 0; stop < users.size(); ++stop) {
        SCOPED_TRACE(users[stop]);
        EXPECT_EQ(seen.stops[stop].acting_as, users[stop]);
        // A switch rebuilds the windows in its drain, and the chrome names the new user with them.
        if (stop > 0) EXPECT_EQ(seen.stops[stop].chrome_user, names[stop]) << "the chrome names who the client acts as";
    }
    const Stop &desk = seen.stops[0], &pm = seen.stops[1], &trader = seen.stops[2];
    EXPECT_EQ(desk.ring, (std::vector<std::string>{"FX Desk", "Flow Monitor", "PM Overview", "Risk"}));
    EXPECT_EQ(pm.ring, (std::vector<std::string>{"Draft ideas", "PM Overview"})) << "pm's own, private one included";
    EXPECT_TRUE(trader.ring.empty()) << "no record: nothing opens, and nothing of pm's stays";
    EXPECT_EQ(seen.stops[3].ring, desk.ring) << "back as the first user, their own ring again";
}
