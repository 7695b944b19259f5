// The live agent machine fed by hand: session events, requests and REST replies in, outcomes,
// frames, REST requests and lane changes out.
#include <gtest/gtest.h>

#include "agents/velmar_agent/machine.hpp"
#include "agents/velmar_agent/tests/frames.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_agent {
namespace {

namespace frames = testing_frames;
using agent::AgentOutcome;
constexpr std::int64_t kNow = 1'000'000;

template <class T>
std::vector<T> outcomes_of(const std::vector<AgentOutcome>& outcomes) {
    std::vector<T> found;
    for (const AgentOutcome& outcome : outcomes)
        if (const T* item = std::get_if<T>(&outcome.value)) found.push_back(*item);
    return found;
}

std::vector<std::string> row_ids(const AgentOutcome::List& list) {
    std::vector<std::string> ids;
    for (const agent::AgentSession& row : list.sessions) ids.push_back(row.session_id);
    return ids;
}

session::RestReply text_reply(std::uint16_t status, std::string body) {
    return {session::RestReply::Reply{status, std::move(body)}};
}

class MachineTest : public testing::Test {
protected:
    std::vector<AgentOutcome> step(std::vector<session::SessionEvent> events, std::int64_t now = kNow) {
        machine.set_now(now);
        machine.on_session_events(std::move(events));
        return machine.tick(now);
    }
    std::vector<AgentOutcome> request(ServiceRequest call, std::int64_t now = kNow) {
        machine.set_now(now);
        machine.handle_request(std::move(call));
        return machine.tick(now);
    }
    // Signs in and answers the identity fetch with `user`.
    void sign_in_as(std::int64_t user) {
        step({frames::signed_in()});
        const std::vector<RestOut> out = machine.take_rest_out();
        ASSERT_EQ(out.size(), 1u);
        machine.on_rest_reply(out[0].number, text_reply(200, R"({"id":)" + std::to_string(user) + "}"));
    }
    // The frames sent since the last call, by correlation id.
    std::vector<std::string> sent_correlations() {
        std::vector<std::string> ids;
        for (const protocol::OutboundFrame& frame : machine.take_frames_out()) {
            auto body = json::parse(frame.body);
            ids.emplace_back(*body->find("correlationId")->as_string());
        }
        return ids;
    }

    test_support::LogCapture log;
    AgentMachine machine;
};

TEST_F(MachineTest, SignInPublishesConnectionAndTheSortedAgenticList) {
    EXPECT_EQ(step({}), (std::vector<AgentOutcome>{{AgentOutcome::Connection{agent::ConnectionState::kConnecting}}}));

    const std::vector<AgentOutcome> outcomes =
        step({frames::signed_in(), frames::frame("EventNotificationDTO", frames::agent_added({"s2", "b"})),
              frames::frame("EventNotificationDTO", frames::agent_added({"s1", "a/c"})),
              frames::frame("EventNotificationDTO", frames::agent_added({"s0", "b"})),
              frames::frame("EventNotificationDTO", frames::agent_added({.id = "s3", .name = "a", .type = "INTERACTIVE"}))});
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], AgentOutcome{AgentOutcome::Connection{agent::ConnectionState::kReady}});
    const auto list = std::get<AgentOutcome::List>(outcomes[1].value);
    // No grants known yet: every agentic session is listed, none deletable or operable.
    EXPECT_EQ(row_ids(list), (std::vector<std::string>{"s1", "s0", "s2"}));
    for (const agent::AgentSession& row : list.sessions) EXPECT_FALSE(row.deletable || row.operable);

    const std::vector<RestOut> rest = machine.take_rest_out();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].request.path, "/api/auth/user/id/0");
    EXPECT_EQ(sent_correlations(), (std::vector<std::string>{"subscribe-agent-1000000"}));

    // A loss and a new sign-in in one batch publish one Connection, with the state as it is then.
    const std::vector<AgentOutcome> again = step({frames::lost(), frames::signed_in()});
    EXPECT_EQ(outcomes_of<AgentOutcome::Connection>(again), (std::vector<AgentOutcome::Connection>{{agent::ConnectionState::kReady}}));
    EXPECT_EQ(outcomes_of<AgentOutcome::List>(again).size(), 1u);
    // The standing "agent" subscription goes again from the registry, not as a second one.
    EXPECT_EQ(sent_correlations(), (std::vector<std::string>{"subscribe-agent-1000000"}));
}

TEST_F(MachineTest, SubscriptionsShowChannelNamesAndARenameRepublishesTheList) {
    const auto subscription_name = [](const std::vector<AgentOutcome>& outcomes) {
        const auto lists = outcomes_of<AgentOutcome::List>(outcomes);
        EXPECT_EQ(lists.size(), 1u);
        if (lists.empty() || lists[0].sessions.size() != 1 || lists[0].sessions[0].input_subscriptions.size() != 1)
            return std::string("<no row>");
        return lists[0].sessions[0].input_subscriptions[0].channel_name;
    };
    EXPECT_EQ(subscription_name(step({frames::signed_in(), frames::frame("EventNotificationDTO", frames::agent_added(
                                                                  {.id = "s1", .name = "a", .input_channel = "c1"}))})),
              "c1");  // no channel known yet: the id stands for the name
    EXPECT_TRUE(outcomes_of<AgentOutcome::List>(step({})).empty());
    struct Case {
        std::string_view channel, name, shown;
    };
    constexpr Case kCases[] = {
        {"c0", "Other", "c1"},  // another channel: the list goes again, the id stays
        {"c1", "Desk", "Desk"},
        {"c1", "Desk 2", "Desk 2"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(subscription_name(step({frames::frame("EventNotificationDTO", frames::channel_added(c.channel, c.name))})),
                  c.shown);
    }
    EXPECT_TRUE(outcomes_of<AgentOutcome::List>(step({})).empty());
}

TEST_F(MachineTest, GrantsDecideWhatIsListedDeletableAndOperable) {
    step({frames::frame("EventNotificationDTO", frames::agent_added({"mine", "m", 7})),
          frames::frame("EventNotificationDTO", frames::agent_added({"read", "r", 9})),
          frames::frame("EventNotificationDTO", frames::agent_added({"other", "o", 9})),
          frames::frame("EventNotificationDTO", frames::agent_added({"orphan", "p"}))});
    sign_in_as(7);
    std::vector<RestOut> rest = machine.take_rest_out();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].request.path, "/api/auth/user/id/7/grant");
    const std::string grants = R"([{"grantType":"READ","resourceType":"SESSION","resourceId":"read"},
        {"grantType":"DELETE","resourceType":"SESSION","resourceId":"read"},
        {"grantType":"WRITE","resourceType":"SESSION","resourceId":"mine"}])";
    machine.on_rest_reply(rest[0].number, text_reply(200, grants));
    auto lists = outcomes_of<AgentOutcome::List>(machine.tick(kNow));
    ASSERT_EQ(lists.size(), 1u);
    // Owned or readable is listed; ownership alone grants nothing.
    EXPECT_EQ(row_ids(lists[0]), (std::vector<std::string>{"mine", "read"}));
    EXPECT_FALSE(lists[0].sessions[0].deletable);
    EXPECT_TRUE(lists[0].sessions[0].operable);
    EXPECT_TRUE(lists[0].sessions[1].deletable);
    EXPECT_FALSE(lists[0].sessions[1].operable);

    // The same identity refetches grants; equal grants publish no new list.
    machine.handle_request({ServiceRequest::Deploy{{"agents/a", "n", "", false}, 1}});
    rest = machine.take_rest_out();
    machine.on_rest_reply(rest[0].number, text_reply(200, R"({"response":{"text":"{\"sessionId\":\"new\"}"}})"));
    machine.tick(kNow);
    rest = machine.take_rest_out();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].request.path, "/api/auth/user/id/0");
    machine.on_rest_reply(rest[0].number, text_reply(200, R"({"id":7})"));
    rest = machine.take_rest_out();
    machine.on_rest_reply(rest[0].number, text_reply(200, grants));
    EXPECT_TRUE(outcomes_of<AgentOutcome::List>(machine.tick(kNow)).empty());

    // A refused grants fetch empties the flags but keeps what is readable.
    machine.handle_request({ServiceRequest::Deploy{{"agents/a", "n", "", false}, 2}});
    rest = machine.take_rest_out();
    machine.on_rest_reply(rest[0].number, text_reply(200, R"({"response":{"text":"{\"sessionId\":\"n2\"}"}})"));
    machine.tick(kNow);
    rest = machine.take_rest_out();
    machine.on_rest_reply(rest[0].number, text_reply(200, R"({"id":7})"));
    rest = machine.take_rest_out();
    machine.on_rest_reply(rest[0].number, text_reply(403, "no"));
    lists = outcomes_of<AgentOutcome::List>(machine.tick(kNow));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(row_ids(lists[0]), (std::vector<std::string>{"mine", "read"}));
    for (const agent::AgentSession& row : lists[0].sessions) EXPECT_FALSE(row.deletable || row.operable);
    EXPECT_TRUE(log.contains("[velmar-agent] the grants fetch failed (Reply { status: 403, body: \"no\" })"));

    // A reply for a job already answered is dropped.
    machine.on_rest_reply(rest[0].number, text_reply(200, grants));
    EXPECT_TRUE(log.contains(fmt::format("[velmar-agent] rest reply for an unknown job #{}; dropped", rest[0].number)));
}

TEST_F(MachineTest, RequestsWaitForTheSignInAndSessionIdsStayOneSegment) {
    step({});
    request({ServiceRequest::SetPaused{"team/a b", 1, true}});
    EXPECT_TRUE(machine.take_rest_out().empty());

    step({frames::signed_in()});
    const std::vector<RestOut> rest = machine.take_rest_out();
    ASSERT_EQ(rest.size(), 2u);  // the deferred pause, then the identity fetch
    EXPECT_EQ(rest[0].request.method, session::RestMethod::kPatch);
    EXPECT_EQ(rest[0].request.path, "/api/session/team%2Fa%20b");
    EXPECT_EQ(rest[0].request.body, R"([{"op":"add","path":"/runningState","value":"paused"}])");

    machine.on_rest_reply(rest[0].number, text_reply(404, ""));
    EXPECT_EQ(outcomes_of<AgentOutcome::Done>(machine.tick(kNow)), (std::vector<AgentOutcome::Done>{{1, agent::AgentFailure{agent::AgentFailure::NotFound{}}}}));
}

TEST_F(MachineTest, WatchFollowsOneChannelAndLetsTheOldOneGo) {
    step({frames::signed_in()});
    machine.take_frames_out();
    request({ServiceRequest::Watch{"s1"}});
    // No record yet: the watch waits for the list to bring the output channel.
    EXPECT_TRUE(machine.take_lane_changes().empty());
    step({frames::frame("EventNotificationDTO", frames::agent_added({.id = "s1", .name = "a", .output_channel = "c1"})),
          frames::frame("EventNotificationDTO", frames::agent_added({.id = "s2", .name = "b", .output_channel = "c2"}))});
    EXPECT_EQ(machine.take_lane_changes(), (std::vector<LaneChange>{{"c1"}}));
    ASSERT_EQ(sent_correlations(), std::vector<std::string>{"subscribe-c1-1000000"});

    // Events of the watched channel from the watched session become outcomes; others do not.
    const std::vector<AgentOutcome> outcomes =
        step({frames::frame("NewSubscriptionResponseDTO",
                            frames::reply("subscribe-c1-1000000", true, R"("subscriptionId":"sub-1")")),
              frames::frame("EventNotificationDTO", frames::input("s1", "c1", "hello\nworld", "e1", 5)),
              frames::frame("EventNotificationDTO", frames::input("s9", "c1", "s1 mentioned", "e2", 6)),
              frames::frame("EventNotificationDTO", frames::bt_node("s1", "c1", "Repeat/0:Wait", "RUNNING", 7))});
    EXPECT_EQ(outcomes_of<AgentOutcome::Event>(outcomes),
              (std::vector<AgentOutcome::Event>{{"s1", {"e1", "Input", "hello", 5, false}},
                                                {"s1", {"bt-7", "BtNode", "Repeat/0:Wait \u00b7 RUNNING", 7, true}}}));
    EXPECT_EQ(outcomes_of<AgentOutcome::BtState>(outcomes), (std::vector<AgentOutcome::BtState>{{"s1", "Repeat/0:Wait", 7, 2}}));

    // Switching releases the held subscription and brings the new channel, with no end between.
    request({ServiceRequest::Watch{"s2"}});
    EXPECT_EQ(machine.take_lane_changes(), (std::vector<LaneChange>{{"c2"}}));
    EXPECT_EQ(sent_correlations(), (std::vector<std::string>{"unwatch-sub-1-1", "subscribe-c2-1000000"}));

    // A subscription accepted after the watch moved on is released at once.
    request({ServiceRequest::Watch{std::nullopt}});
    EXPECT_EQ(machine.take_lane_changes(), (std::vector<LaneChange>{{std::nullopt}}));
    step({frames::frame("NewSubscriptionResponseDTO",
                        frames::reply("subscribe-c2-1000000", true, R"("subscriptionId":"sub-2")"))});
    EXPECT_EQ(sent_correlations(), (std::vector<std::string>{"unwatch-sub-2-2"}));
    EXPECT_TRUE(log.contains("[velmar-agent] a stale watch subscription arrived; releasing it"));

    // A watch that never found its channel still ends with a none.
    request({ServiceRequest::Watch{"s-without-record"}});
    EXPECT_TRUE(machine.take_lane_changes().empty());
    request({ServiceRequest::Watch{std::nullopt}});
    EXPECT_EQ(machine.take_lane_changes(), (std::vector<LaneChange>{{std::nullopt}}));
}

// A removal answers with the server's word, or out of reach when no answer came in time.
TEST_F(MachineTest, RemovalAnswersWithTheServersWordOrUnreachable) {
    step({frames::signed_in()});
    machine.take_frames_out();
    machine.on_rest_reply(machine.take_rest_out().at(0).number, text_reply(500, ""));  // identity unknown
    request({ServiceRequest::RemoveSession{"s1", 4}});
    request({ServiceRequest::RemoveSession{"s2", 5}});
    EXPECT_EQ(sent_correlations(), (std::vector<std::string>{"remove-s1-1", "remove-s2-2"}));
    EXPECT_TRUE(machine.in_flight());

    const auto refused = step({frames::frame("RemoveSessionResponseDTO", frames::reply("remove-s1-1", false, R"("text":"in use")"))});
    EXPECT_EQ(outcomes_of<AgentOutcome::Done>(refused), (std::vector<AgentOutcome::Done>{{4, agent::AgentFailure::message("in use")}}));
    const auto silent = step({}, kNow + 30'000);
    EXPECT_EQ(outcomes_of<AgentOutcome::Done>(silent), (std::vector<AgentOutcome::Done>{{5, agent::AgentFailure{agent::AgentFailure::Unreachable{}}}}));
    EXPECT_FALSE(machine.in_flight());
}

// A pause whose reply was lost is not reported failed: the session's state, replayed after the
// reconnect, says it took; a session that stays up without showing it is "not confirmed".
TEST_F(MachineTest, APauseWhoseReplyWasLostIsSettledByTheSessionsState) {
    sign_in_as(7);
    step({frames::frame("EventNotificationDTO", frames::agent_added({"s1", "a"})),
          frames::frame("EventNotificationDTO", frames::agent_added({"s2", "b"}))});
    machine.take_rest_out();
    request({ServiceRequest::SetPaused{"s1", 11, true}});
    request({ServiceRequest::SetPaused{"s2", 12, true}});
    for (const RestOut& out : machine.take_rest_out())
        machine.on_rest_reply(out.number, session::RestReply{session::RestReply::Failed{"Transferred a partial file"}});
    EXPECT_TRUE(outcomes_of<AgentOutcome::Done>(step({frames::lost()})).empty());
    EXPECT_TRUE(machine.in_flight());
    // Down for longer than the wait: the wait starts once the session is back.
    EXPECT_TRUE(outcomes_of<AgentOutcome::Done>(step({}, kNow + 60'000)).empty());

    const std::int64_t back = kNow + 61'000;
    const auto replayed = step({frames::signed_in(),
                                frames::frame("EventNotificationDTO", frames::agent_added({.id = "s1", .name = "a", .running = "PAUSED"})),
                                frames::frame("EventNotificationDTO", frames::agent_added({"s2", "b"}))},
                               back);
    EXPECT_EQ(outcomes_of<AgentOutcome::Done>(replayed), (std::vector<AgentOutcome::Done>{{11, agent::Success{}}}));
    EXPECT_TRUE(outcomes_of<AgentOutcome::Done>(step({}, back + AgentMachine::kLostPauseWaitMs - 1)).empty());
    EXPECT_EQ(outcomes_of<AgentOutcome::Done>(step({}, back + AgentMachine::kLostPauseWaitMs)),
              (std::vector<AgentOutcome::Done>{{12, agent::AgentFailure{agent::AgentFailure::NotConfirmed{}}}}));
    EXPECT_TRUE(log.contains("[velmar-agent] pause of s2: not confirmed -- the reply was lost and the session does not show it"));
}

}  // namespace
}  // namespace velmar::velmar_agent
