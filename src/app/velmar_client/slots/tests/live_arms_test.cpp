// The agent, team, data and wire slots on their live arms, started by the App's live swap against the
// loopback backend: the session signs in over the real socket protocol, the team lane's state
// reaches the access feed, the seam's catalogue and the scheduler's listing come over REST, and
// the running pump brings each into the model the panes read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "access/access/pane.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/init.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/frame/studio_handover.hpp"
#include "app/velmar_client/slots/agent_section.hpp"
#include "app/velmar_client/slots/agent_slot.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/live_arms.hpp"
#include "base/clock.hpp"
#include "base/json/value.hpp"
#include "feeds/wire/wire_model.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/app_fakes.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/loopback_backend.hpp"

using namespace velmar::velmar_client;
using namespace velmar::test_support;
using namespace std::chrono_literals;

namespace live_arms_test {

std::string member_text(std::string_view text, std::string_view key) {
    auto message = velmar::json::parse(text);
    if (!message) return {};
    const velmar::json::Value* value = message->find(key);
    const auto found = value ? value->as_string() : std::nullopt;
    return found ? std::string(*found) : std::string();
}

// Signs in and accepts every subscription the slots ask for but the data channels, which the
// schema's owner has not shared; the agent channel then replays one agent of the user (5).
void socket_script(WsBackend& backend, int connection, const std::string& text) {
    sign_in_script({.redirect_empty = false})(backend, connection, text);
    if (member_text(text, "clientOriginatingMessageTypeId") != "NewSubscriptionRequestDTO") return;
    const std::string channel = member_text(text, "channelId");
    const bool refused = channel.starts_with("data/");
    backend.send_text(connection, R"({"serverOriginatingMessageTypeId":"NewSubscriptionResponseDTO","correlationId":")" +
                                      member_text(text, "correlationId") + R"(","responseType":")" +
                                      (refused ? "Reject" : "Accept") +
                                      R"(","subscriptionId":"sub-1","message":"not shared"})");
    if (channel != "agent") return;
    backend.send_text(connection,
                      R"({"serverOriginatingMessageTypeId":"EventNotificationDTO","channelId":"agent","event":)"
                      R"({"eventTypeId":"Agent","routingDetails":{"sourceId":"system","timestamp":1,"eventId":"ag-s9"},)"
                      R"("agentSessionId":"s9","verb":"add","sessionData":{"runningState":"RUNNING","userId":5,)"
                      R"("sessionBasicMetadata":{"name":"Pricing bot","description":"","sessionType":"AGENTIC"}}}})");
}

HttpAnswer tool_answer(std::string_view document) {
    std::string body = R"({"response":{"text":)";
    velmar::json::write_string(document, body);
    return HttpAnswer{.body = body + "}}"};
}

// The access routes of one user (5) in the team Ops (12), the seam's catalogue and one scheduled
// data view publishing "prices" into channel c1.
HttpAnswer serve(const HttpSeen& seen) {
    const std::string request = seen.method + " " + seen.target;
    if (request == "GET /api/auth/user/id/0") return {.body = R"({"id":5,"email":"ana@example.com"})"};
    if (request == "GET /api/auth/role")
        return {.body = R"([{"id":12,"displayName":"group/Ops"},{"id":20,"displayName":"user/ana@example.com"}])"};
    if (request.starts_with("GET /api/auth/role/") && request.ends_with("/member"))
        return {.body = R"([{"id":5,"email":"ana@example.com"}])"};
    if (request.ends_with("/grant")) return {.body = "[]"};
    if (request == "POST /api/mcp") {
        if (member_text(seen.body, "serviceName") == "seamCatalog")
            return tool_answer(R"({"schemas":[{"schema":"sales","version":3,"myLevel":"OWNER",
                               "relations":[{"name":"orders","kind":"TABLE","rows":2}]}]})");
        return tool_answer(R"({"error":{"kind":"NOT_FOUND","message":"no such tool"}})");
    }
    if (request == "GET /api/mcp/scheduled")
        return {.body = R"([{"scheduledCall":{"scheduleId":"s1","call":{"serviceName":"seamRequestData","parameters":)"
                        R"({"requestBody":{"name":"Book","dataSpec":{"type":"Position"},"rowGroupings":[],)"
                        R"("columnGroupings":[],"columns":[],"pivotColumns":[]}}},"frequency":"CRON",)"
                        R"("frequencyProperties":{"cron":"0 0 * * * ?"},"destinationChannelId":"c1",)"
                        R"("eventProperties":{"topic":"prices"}},"nextTriggerTimestamp":1800000000000,)"
                        R"("infoStatus":"OK","infoText":""}])"};
    return {.status = 404};
}

std::shared_ptr<velmar::ui_shell::WorkerPool> small_pool(std::string name) {
    return velmar::ui_shell::WorkerPool::start(1, std::move(name), [] {});
}

class LiveArms : public testing::Test {
protected:
    void SetUp() override {
        socket->set_on_text(socket_script);
        hooks.lookup = lookup_from({{"VELMAR_ENV", "LOOP"}, {"CHAT_URL", socket->url()}, {"REST_URL", http->base_url()}});
        hooks.say = [this](const std::string& line) { lines.push_back(line); };
        hooks.root_window_id = 7;
        hooks.width = 1600;
        hooks.height = 900;
        hooks.scale = 1.0f;
        hooks.monitor_period = 1.0f / 60.0f;
        hooks.registration_wait = 2s;
    }
    // Pumps the App until `done` holds or ten seconds pass.
    bool pump_until(AppFrame& frame, const std::function<bool()>& done) {
        return wait_until([&] {
            frame.pump();
            return done();
        });
    }

    bool subscribed(std::string_view channel) const {
        return std::ranges::any_of(socket->received_texts(), [&](const std::string& text) {
            return member_text(text, "clientOriginatingMessageTypeId") == "NewSubscriptionRequestDTO" &&
                   member_text(text, "channelId") == channel;
        });
    }

    TempDir data;
    ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    ScopedEnv impersonate{"IMPERSONATE", std::nullopt};
    std::unique_ptr<WsBackend> socket = WsBackend::start();
    std::unique_ptr<HttpBackend> http = HttpBackend::start(serve);
    InitHooks hooks;
    std::vector<std::string> lines;
};

TEST_F(LiveArms, TheTeamDataAndWireSlotsRunOverTheLiveSession) {
    App app{velmar::platform::Waker{}, small_pool("test-pipeline"), small_pool("test-ctl")};
    ASSERT_TRUE(init_app(app, hooks).has_value());
    for (FedSlot slot : {FedSlot::kTeam, FedSlot::kData, FedSlot::kWire})
        EXPECT_EQ(std::ranges::count(lines, std::string(go_live_line(slot))), 1) << go_live_line(slot);
    ASSERT_TRUE(app.team && app.data && app.wire);
    EXPECT_EQ(app.team->arm(), FeedArm::kLive);
    EXPECT_EQ(app.data->handle()->read("test")->host.arm(), FeedArm::kLive);
    EXPECT_EQ(app.wire->handle()->read("test")->arm, FeedArm::kLive);
    // Each REST pool now belongs to its slot's arm.
    for (std::size_t pool : {3u, 5u}) EXPECT_FALSE(app.live_services->slot_pools[pool]) << pool;

    app.persist_host = std::make_unique<FakePersistHost>();
    velmar::ManualClock clock;
    AppFrame frame(app, clock, 7, [] {});

    // The team lane's sign-in starts the access feed; its world lands in the Share rooms' model.
    EXPECT_TRUE(pump_until(frame, [&] {
        auto record = app.team->handle()->read("test");
        return record->access.ready && std::ranges::any_of(record->access.teams, [](const auto& team) {
                   return team.name == "Ops";
               });
    }));
    // The seam lists the catalogue over REST and follows the schema's data channel on the socket.
    EXPECT_TRUE(pump_until(frame, [&] {
        const velmar::sql_workspace::SqlWorkspace* workspace = slot_workspace(*app.data);
        return workspace && workspace->catalogue() && workspace->catalogue()->find_schema("sales");
    }));
    EXPECT_TRUE(pump_until(frame, [&] { return subscribed("data/sales"); }));
    // The refusal of the schema's data channel is that schema's notice in the Data section.
    EXPECT_TRUE(pump_until(frame, [&] {
        auto record = app.data->handle()->write("test");
        const std::vector<std::string>& notices = record->workspace->notices();
        return !notices.empty() && notices.back().starts_with("Live changes on sales are off: ");
    }));
    // The scheduler's listing reaches the feeds model the Wire section shows.
    EXPECT_TRUE(pump_until(frame, [&] {
        const velmar::wire::WireModel* feeds = slot_feeds(*app.wire);
        return feeds && std::ranges::any_of(feeds->entries, [](const auto& entry) { return entry.id == "s1"; });
    }));
    EXPECT_EQ(app.wire->feeds_publishing("c1"), (std::vector<std::pair<std::string, std::string>>{{"c1", "prices"}}));

    // The agents' live service steps with the App's agent slot and follows the agent channel once
    // signed in; the channel's agents reach the list the Run section shows.
    ASSERT_TRUE(app.live_services->agent && app.agent);
    EXPECT_EQ(app.agent->handle()->read("test")->arm, FeedArm::kLive);
    EXPECT_EQ(std::ranges::count(lines, std::string(go_live_line(FedSlot::kAgent))), 1);
    EXPECT_TRUE(pump_until(frame, [&] { return subscribed("agent"); }));
    EXPECT_TRUE(pump_until(frame, [&] { return app.agent->list_text("s9") == "Pricing bot"; }));

    // The Studio's Run, Data and Wire sections show these live slots, not models of their own.
    auto* studio = dynamic_cast<StudioHost*>(&root_deck(app)->page(*studio_section(app)));
    ASSERT_NE(studio, nullptr);
    studio->layout(1200, 800, HeaderMetrics{{48, 0, 16, 22, 0}}, velmar::ui_paint::testing_fonts::fonts());
    EXPECT_EQ(&studio->studio().run().workspace(), slot_agents(*app.agent));
    EXPECT_EQ(&studio->studio().data().workspace(), slot_workspace(*app.data));
    EXPECT_EQ(&studio->studio().wire().model(), slot_feeds(*app.wire));
}

}  // namespace live_arms_test
