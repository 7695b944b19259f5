// The agent service against the loopback backend: a real signed-in socket for the session
// events and commands, a real HTTP server for the REST jobs, and pump jobs on their own threads.
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "agents/velmar_agent/service.hpp"
#include "agents/velmar_agent/tests/frames.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"
#include "tests/support/text_hold.hpp"

namespace velmar::velmar_agent {
namespace {

using namespace std::chrono_literals;
namespace frames = testing_frames;
using agent::AgentOutcome;
using test_support::HttpAnswer;
using test_support::HttpSeen;
using test_support::WsBackend;

// A missing member and a member that is not a string both come back as an empty string, so the
// scripts below can compare the result directly without checking first.
std::string member_text(const json::Value& message, std::string_view key) {
    const json::Value* value = message.find(key);
    const auto text = value ? value->as_string() : std::nullopt;
    return text ? std::string(*text) : std::string();
}

// Splices the type id in as the first member of an existing object. The body {"a":1} with type T
// becomes {"serverOriginatingMessageTypeId":"T","a":1}. The body must start with its opening
// brace, which substr(1) drops, and must hold at least one member, because a comma is always
// written before the rest.
std::string agent_server_frame(std::string_view type, std::string_view body) {
    return R"({"serverOriginatingMessageTypeId":)" + frames::json_text(type) + "," + std::string(body.substr(1));
}

// Signs in, then accepts every subscription and names it after its correlation id.
void agent_backend_script(WsBackend& backend, int connection, const std::string& text) {
    // The sign-in script sees every frame first, subscription requests included; the check below
    // then lets only subscription requests through to the second answer.
    test_support::sign_in_script({.redirect_empty = false})(backend, connection, text);
    auto message = json::parse(text);
    if (!message || member_text(*message, "clientOriginatingMessageTypeId") != "NewSubscriptionRequestDTO") return;
    // The correlation id is sent back so that the client can match the answer to its request. It
    // also makes the subscription id predictable: a request with correlation c1 is given sub-c1.
    const std::string correlation = member_text(*message, "correlationId");
    backend.send_text(connection, agent_server_frame("NewSubscriptionResponseDTO",
                                                     frames::reply(correlation, true,
                                                                   R"("subscriptionId":)" + frames::json_text("sub-" + correlation))));
}

// The answers form a chain: the first names user 7, whose grants are then asked for, and the one
// grant allows DELETE on s1. Matching is by exact target only, whatever the method. Any other
// target gets a 404, which the test relies on for session s9.
HttpAnswer agent_rest(const HttpSeen& seen) {
    if (seen.target == "/api/auth/user/id/0") return {.body = R"({"id":7})"};
    if (seen.target == "/api/auth/user/id/7/grant")
        return {.body = R"([{"grantType":"DELETE","resourceType":"SESSION","resourceId":"s1"}])"};
    if (seen.target == "/api/session/s1/memory") return {.body = R"({"memory":{"k":"v"}})"};
    return {.status = 404};
}

// Member order matters here. The held sign-in, the environment overrides and both backends exist
// before the constructor body starts the session, and since members are destroyed in reverse, the
// session goes before the socket backend it talks to.
class AgentServiceTest : public testing::Test {
protected:
    AgentServiceTest() {
        // Held before the handler is installed and the session is spawned, so no sign-in can
        // complete ahead of the test's release.
        sign_in.hold();
        socket->set_on_text(sign_in.handler());
        auto config = session::AuthConfig::from_env(socket->url(), "UAT");
        EXPECT_TRUE(config);
        // Replaces the browser opener with one that does nothing, so signing in opens no page on
        // the machine running the tests.
        config->browser_opener = [](const std::string&) {};
        auth.emplace(session::AuthSession::spawn(std::move(*config)));
        session::RestConfig rest_config{.base = rest->base_url(), .token = [] { return std::optional<std::string>("t"); }};
        // The job runner gives each job a thread of its own and keeps it in the fixture. The lock
        // guards the vector, since a job may be handed over while another thread is using it.
        service = AgentService::create(
            auth->share(), session::RestPool::start_ungated(std::move(rest_config)),
            [this](std::move_only_function<void()> job) {
                std::lock_guard lock(jobs_lock);
                jobs.emplace_back(std::move(job));
            },
            [] {});
    }
    // Destroying a jthread joins it, so the clear waits for running jobs while the backends and
    // the session they may use are still alive.
    ~AgentServiceTest() override {
        service.reset();
        std::lock_guard lock(jobs_lock);
        jobs.clear();  // joins
    }

    // One frame of the agent slot: the lane's events in, a pump, the outcomes out.
    bool run_until(const std::function<bool()>& done) {
        // Events go in before the pump and results come out after it, so the condition is tested
        // against what this round produced. Outcomes and lane changes pile up over the whole test
        // and are never cleared, which lets later checks count them from the start.
        return test_support::wait_until([&] {
            for (session::SessionEvent& event : auth->take_inbound()) service->ingest(event);
            service->pump(0);
            for (AgentOutcome& outcome : service->take_outcomes()) outcomes.push_back(std::move(outcome));
            for (LaneChange& change : service->take_updates()) lane.push_back(std::move(change));
            return done();
        });
    }
    // Copies the outcomes of one kind in the order they arrived. T must be one of the variant's
    // alternatives, otherwise get_if does not compile.
    template <class T>
    std::vector<T> seen() const {
        std::vector<T> found;
        for (const AgentOutcome& outcome : outcomes)
            if (const T* item = std::get_if<T>(&outcome.value)) found.push_back(*item);
        return found;
    }
    // Reads the channels back from the raw texts the backend received, in order and with repeats
    // kept, so a second subscription to the same channel would show up.
    std::vector<std::string> subscribed_channels() const {
        std::vector<std::string> channels;
        for (const std::string& text : socket->received_texts())
            if (auto message = json::parse(text);
                message && member_text(*message, "clientOriginatingMessageTypeId") == "NewSubscriptionRequestDTO")
                channels.push_back(member_text(*message, "channelId"));
        return channels;
    }

    // The backend signs nobody in until released: a sign-in that lands before the first frame is
    // published as the state it leads to, and the test wants to see the state before it.
    test_support::TextHold sign_in{agent_backend_script};
    // Declared ahead of the environment override because that one's initializer reads this
    // directory's path.
    test_support::TempDir data;
    test_support::ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    test_support::ScopedEnv impersonate{"IMPERSONATE", std::nullopt};
    test_support::LogCapture log;
    std::unique_ptr<WsBackend> socket = WsBackend::start();
    std::unique_ptr<test_support::HttpBackend> rest = test_support::HttpBackend::start(agent_rest);
    std::optional<session::AuthSession> auth;
    std::mutex jobs_lock;
    std::vector<std::jthread> jobs;
    std::shared_ptr<AgentService> service;
    std::vector<AgentOutcome> outcomes;
    std::vector<LaneChange> lane;
};

TEST_F(AgentServiceTest, SignsInListsWatchesAndAnswersJobs) {
    EXPECT_FALSE(service->is_busy());
    ASSERT_TRUE(run_until([&] { return !seen<AgentOutcome::Connection>().empty(); }));
    EXPECT_EQ(seen<AgentOutcome::Connection>()[0].state, agent::ConnectionState::kConnecting);
    sign_in.release(*socket);

    ASSERT_TRUE(run_until([&] { return subscribed_channels() == std::vector<std::string>{"agent"}; }));
    socket->send_text(1, agent_server_frame("EventNotificationDTO",
                                            frames::agent_added({.id = "s1", .name = "ops/triage", .owner = 7,
                                                                 .output_channel = "out-1"})));
    // Waits on the newest list rather than the first, since the session may be listed before the
    // grant that makes it deletable has been fetched.
    ASSERT_TRUE(run_until([&] {
        const auto lists = seen<AgentOutcome::List>();
        return !lists.empty() && lists.back().sessions.size() == 1 && lists.back().sessions[0].deletable;
    }));
    EXPECT_EQ(seen<AgentOutcome::Connection>().back().state, agent::ConnectionState::kReady);
    std::vector<std::string> targets;
    for (const HttpSeen& request : rest->requests()) targets.push_back(request.target);
    // The user id has to come first because the grant path contains it. Comparing the whole vector
    // also shows that nothing else was requested up to here.
    EXPECT_EQ(targets, (std::vector<std::string>{"/api/auth/user/id/0", "/api/auth/user/id/7/grant"}));

    // Job ids count from 1; a watch takes none.
    const agent::JobId paused = service->set_paused("s9", true);
    service->watch("s1");
    const agent::JobId memory = service->fetch_memory("s1");
    EXPECT_EQ(paused, 1u);
    EXPECT_EQ(memory, 2u);
    ASSERT_TRUE(run_until([&] { return seen<AgentOutcome::Memory>().size() == 1 && seen<AgentOutcome::Done>().size() == 1; }));
    // The backend has no route for s9, so its 404 has to surface as NotFound under the id that
    // set_paused returned.
    EXPECT_EQ(seen<AgentOutcome::Done>()[0],
              (AgentOutcome::Done{paused, agent::AgentFailure{agent::AgentFailure::NotFound{}}}));
    EXPECT_EQ(seen<AgentOutcome::Memory>()[0], (AgentOutcome::Memory{memory, *json::parse(R"({"k":"v"})")}));
    ASSERT_TRUE(run_until([&] { return subscribed_channels().size() == 2; }));
    EXPECT_EQ(subscribed_channels()[1], "out-1");
    // The watch moved the lane exactly once, to the output channel announced for s1.
    EXPECT_EQ(lane, (std::vector<LaneChange>{{"out-1"}}));

    // An event of the watched session reaches the pane.
    socket->send_text(1, agent_server_frame("EventNotificationDTO", frames::input("s1", "out-1", "hi", "e-1", 44)));
    ASSERT_TRUE(run_until([&] { return !seen<AgentOutcome::Event>().empty(); }));
    EXPECT_EQ(seen<AgentOutcome::Event>()[0], (AgentOutcome::Event{"s1", {"e-1", "Input", "hi", 44, false}}));
    ASSERT_TRUE(run_until([&] { return !service->is_busy(); }));
    EXPECT_TRUE(log.contains("[velmar-agent] reply #1 (200): queued"));
}

}  // namespace
}  // namespace velmar::velmar_agent
