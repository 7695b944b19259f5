#include "access/velmar_access/service.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <thread>

#include "access/velmar_access/tests/world.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::velmar_access::service_tests {

using testing::AuthWorld;
using testing::describe;

// The live feed over a real REST pool and control pool, against the loopback HTTP backend.
class LiveFeed : public ::testing::Test {
protected:
    LiveFeed() {
        http = test_support::HttpBackend::start([this](const test_support::HttpSeen& seen) {
            auto [status, body] = world.answer(seen.method, seen.target, seen.body);
            return test_support::HttpAnswer{.status = status, .body = std::move(body)};
        });
        session::RestConfig config;
        config.base = http->base_url();
        config.workers = 2;
        auto rest = std::make_shared<session::RestPool>(session::RestPool::start_ungated(std::move(config)));
        ctl = ui_shell::WorkerPool::start(1, "ctl", [this] { ++wakes; });
        feed.emplace(AccessFeed::start(
            [this](std::string_view frame) {
                std::lock_guard guard(sent_lock);
                sent.emplace_back(frame);
                return true;
            },
            std::move(rest), ctl));
    }
    ~LiveFeed() override {
        test_support::wait_until([&] {
            poll_once();
            return !feed->busy();
        });
        // A pump job still queued holds the service and may call the sender or the wake hook, which
        // point into this fixture: it goes only once the last of them let go of the service.
        const std::weak_ptr<AccessService> service = feed->service().weak_from_this();
        feed.reset();
        EXPECT_TRUE(test_support::wait_until([&] { return service.expired(); }));
    }

    void poll_once() {
        feed->take_changed(0);
        for (const AccessUpdate& update : feed->take_updates()) lines.push_back(describe(update));
    }
    // Polls like a pane until a line equal to `last` was published; the lines since the last call.
    std::vector<std::string> poll_until(std::string_view last) {
        lines.clear();
        test_support::wait_until([&] {
            poll_once();
            return std::find(lines.begin(), lines.end(), last) != lines.end();
        });
        return lines;
    }

    AuthWorld world;
    std::unique_ptr<test_support::HttpBackend> http;
    std::mutex sent_lock;
    std::vector<std::string> sent;
    std::atomic<int> wakes{0};
    std::shared_ptr<ui_shell::WorkerPool> ctl;  // the client's: the feed does not keep it
    std::optional<AccessFeed> feed;
    std::vector<std::string> lines;
};

TEST_F(LiveFeed, SignsInLoadsTheWorldAndAnswersCommandsAfterTheRefetch) {
    test_support::LogCapture logs;
    EXPECT_EQ(feed->refresh(), 1u);  // before the world is loaded: waits for it
    feed->watch(std::nullopt);       // draws no number
    feed->service().ingest(testing::ready_event());
    EXPECT_EQ(poll_until("Done 1"), (std::vector<std::string>{"Status Loading", "Status Ready", "Teams Admins,Ops",
                                                               "Teams Admins,Ops", "Done 1"}));
    {
        std::lock_guard guard(sent_lock);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].find("\"admin\""), std::string::npos);
    }
    // The identity comes first; the role list and the user's grants then go out together on the
    // pool's workers, so the grants may reach the backend after the role list's own fetches. What
    // holds is that no role's members or grants are asked before the list that names the role.
    const std::vector<std::string> first = world.take_seen();
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "GET /api/auth/user/id/0");
    const auto role_list = std::find(first.begin(), first.end(), "GET /api/auth/role");
    ASSERT_NE(role_list, first.end());
    EXPECT_EQ(std::count(first.begin(), first.end(), "GET /api/auth/user/id/5/grant"), 1);
    for (auto seen = first.begin(); seen != role_list; ++seen)
        EXPECT_FALSE(seen->starts_with("GET /api/auth/role/")) << *seen << " went out before the role list";
    EXPECT_TRUE(logs.contains("[velmar-access] reply #1 (200): queued "));
    EXPECT_TRUE(logs.contains(" ms | decode "));
    EXPECT_GT(wakes.load(), 0);

    // A membership event refetches just that team's members, and the pane sees the change.
    world.set("GET /api/auth/role/12/member", R"([{"id":5,"email":"me@x.org"}])");
    feed->service().ingest(testing::auth_event("ROLE_MEMBERSHIP_CHANGE", R"("12")"));
    EXPECT_EQ(poll_until("Teams Admins,Ops"), std::vector<std::string>{"Teams Admins,Ops"});
    EXPECT_EQ(world.take_seen(), std::vector<std::string>{"GET /api/auth/role/12/member"});

    // A created team is answered only once the new role's members and grants are in.
    world.set("POST /api/auth/role", R"({"roleId":50})");
    world.set("GET /api/auth/role",
              R"([{"id":1,"displayName":"group/superuser"},{"id":12,"displayName":"group/Ops"},)"
              R"({"id":20,"displayName":"user/me@x.org"},{"id":50,"displayName":"group/QA"}])");
    world.set("GET /api/auth/role/50/member", R"([{"id":5,"email":"me@x.org"}])");
    world.set("GET /api/auth/role/50/grant", "[]");
    EXPECT_EQ(feed->create_team("QA"), 2u);
    // The replies land over several pump jobs, so the team list may be published more than once;
    // the answer always comes right after the list that shows the new team.
    const std::vector<std::string> created = poll_until("Created 2 team 50");
    ASSERT_GE(created.size(), 2u);
    EXPECT_EQ(created.back(), "Created 2 team 50");
    EXPECT_EQ(created[created.size() - 2], "Teams Admins,Ops,QA");
    EXPECT_EQ(feed->take_updates().size(), 0u);
}

TEST_F(LiveFeed, ALostSessionIsReportedOffline) {
    feed->service().ingest(testing::ready_event());
    poll_until("Teams Admins,Ops");
    feed->service().ingest(testing::lost_event());
    EXPECT_EQ(poll_until("Status Offline"), std::vector<std::string>{"Status Offline"});
}

}  // namespace velmar::velmar_access::service_tests
