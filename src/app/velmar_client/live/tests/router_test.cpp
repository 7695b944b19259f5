/*
 * Feeds hand-built session events through a router set up with eight lanes and checks which lane
 * indices receive each one. Small helpers build the events, register the lanes and turn the
 * router's per-lane position lists round into the lanes that hold one position. Expected values
 * are bare indices that follow registration order, so inserting or reordering a lane shifts them
 * throughout. The last test changes the agent lane through apply_agent_lane_changes and checks
 * both the moves it returns and the routing afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "agents/velmar_agent/machine.hpp"
#include "app/velmar_client/live/router.hpp"
#include "app/velmar_client/slots/live_arms.hpp"

namespace velmar::velmar_client {
namespace {

using session::SessionEvent;

SessionEvent frame(std::string type, std::string text = "{}") {
    session::ServerFrame server;
    server.type_id = std::move(type);
    server.text = std::move(text);
    return SessionEvent{session::SessionFrame{std::move(server)}};
}

// Channel and type are pasted in unescaped, so neither may hold a quote or backslash. For
// "elsewhere" and "DataChanged" the text is
// {"channelId":"elsewhere","event":{"eventTypeId":"DataChanged"}}; an empty type leaves the event
// member out altogether.
SessionEvent event_on(std::string_view channel, std::string_view type = "") {
    std::string text = fmt::format(R"({{"channelId":"{}")", channel);
    if (!type.empty()) text += fmt::format(R"(,"event":{{"eventTypeId":"{}"}})", type);
    return frame("EventNotificationDTO", text + "}");
}

// The eight lanes as start-up registers them.
Router start_up_router() {
    // Registration order fixes the indices the tests use: dashboard 0, hub 1, agent 2, asset 3,
    // team 4, data 5, wire 6, rpc 7.
    Router router;
    std::string line;
    router.register_lane("dashboard", {"asset", "admin"}, line);
    router.register_lane("hub", {"agent", "sessionEvents", "channel", "admin", "schedulerEvents"}, line);
    router.register_lane("agent", {"agent"}, line);
    router.register_lane("asset", {"asset", "admin"}, line);
    router.register_lane("team", {"admin"}, line);
    const std::size_t data = router.register_lane("data", {}, line);
    router.register_lane("wire", {"schedulerEvents"}, line);
    // Declares nothing, so this lane receives only the frames that go to every lane.
    router.register_lane("rpc", {}, line);
    router.add_key(data, "data/");
    router.add_event_type(data, "DataChanged");
    return router;
}

// Lanes are walked in ascending order, so the answer compares directly with a sorted list. A
// position held twice by one lane would appear twice and fail the comparison.
std::vector<std::size_t> lanes_of(const RouteResult& result, std::size_t position) {
    std::vector<std::size_t> lanes;
    for (std::size_t lane = 0; lane < result.lane_frames.size(); ++lane)
        for (std::size_t at : result.lane_frames[lane])
            if (at == position) lanes.push_back(lane);
    return lanes;
}

// Must name every lane start_up_router registers.
const std::vector<std::size_t> kAll = {0, 1, 2, 3, 4, 5, 6, 7};

TEST(Router, RegistrationLineKeepsTheChannelsAsGiven) {
    Router router;
    std::string line;
    EXPECT_EQ(router.register_lane("hub", {"agent", "admin", "agent"}, line), 0u);
    EXPECT_EQ(line, R"([router] lane hub registered over ["agent", "admin", "agent"])");
    EXPECT_EQ(router.register_lane("rpc", {}, line), 1u);
    EXPECT_EQ(line, "[router] lane rpc registered over []");
    // The announcement repeats "agent", but the lane's channel set folds the duplicate: three
    // given, two kept.
    EXPECT_EQ(router.lanes()[0].channels.size(), 2u);
}

TEST(Router, EachFrameReachesTheLanesThatDeclaredIt) {
    const Router router = start_up_router();
    // A notification whose channel is missing, empty, not a string or inside unparsable text goes
    // to every lane; only one with a readable channel can be dropped as undeclared.
    const struct {
        const char* what;
        SessionEvent event;
        std::vector<std::size_t> lanes;
    } kCases[] = {
        {"admin channel", event_on("admin"), {0, 1, 3, 4}},
        {"data prefix, no type", event_on("data/orders"), {5}},
        {"declared type on an undeclared channel", event_on("elsewhere", "DataChanged"), {5}},
        {"the bare prefix itself", event_on("data/"), {5}},
        {"a prefix longer than the channel", event_on("data"), {}},
        {"prefix match is case-sensitive", event_on("Data/x"), {}},
        {"other type on an undeclared channel", event_on("elsewhere", "Other"), {}},
        {"not JSON", frame("EventNotificationDTO", "{nope"), kAll},
        {"empty channel", frame("EventNotificationDTO", R"({"channelId":""})"), kAll},
        {"numeric channel", frame("EventNotificationDTO", R"({"channelId":7})"), kAll},
        {"no channel", frame("EventNotificationDTO", R"({"event":{}})"), kAll},
        {"heartbeat", frame("ServerHeartbeat"), {}},
        {"reply", frame("CommandReplyDTO"), kAll},
        {"state report", SessionEvent{session::SessionDisconnected{}}, kAll},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.what);
        const RouteResult result = router.route(std::span(&test.event, 1));
        ASSERT_EQ(result.lane_frames.size(), 8u);
        EXPECT_EQ(lanes_of(result, 0), test.lanes);
        // A heartbeat also reaches no lane, yet must not be reported. The std::string makes this
        // compare contents rather than pointers.
        const bool undeclared = test.lanes.empty() && test.what != std::string("heartbeat");
        EXPECT_EQ(result.undeclared.size(), undeclared ? 1u : 0u);
    }
}

TEST(Router, KeepsBatchOrderAndReportsUndeclaredOncePerBatch) {
    Router router = start_up_router();
    const std::vector<SessionEvent> batch = {
        event_on("zeta"), event_on("agent"), event_on("alpha"), frame("ServerHeartbeat"), event_on("zeta"),
        frame("CommandReplyDTO"),
    };
    // Positions are zeta 0, agent 1, alpha 2, heartbeat 3, zeta 4, reply 5. The agent lane gets
    // its own channel and the reply; rpc gets the reply alone.
    const RouteResult result = router.route(batch);
    EXPECT_EQ(result.lane_frames[2], (std::vector<std::size_t>{1, 5}));
    EXPECT_EQ(result.lane_frames[7], (std::vector<std::size_t>{5}));
    ASSERT_EQ(result.undeclared.size(), 3u);
    // An event that carries no type of its own is recorded under the frame's type.
    EXPECT_EQ(result.undeclared[0], (RouteResult::Undeclared{"zeta", "EventNotificationDTO"}));
    // The count covers events, so zeta counts twice, while the channel names are listed once each
    // and sorted.
    EXPECT_EQ(Router::report_undeclared(result),
              R"([router] 3 event(s) on undeclared channel(s) ["alpha", "zeta"] dropped -- no lane wants them )"
              "(Q4: drop-loudly)");

    EXPECT_EQ(Router::report_undeclared(router.route({})), std::nullopt);
    // Even an empty batch yields one list per lane, so callers can index by lane.
    EXPECT_EQ(router.route({}).lane_frames, std::vector<std::vector<std::size_t>>(8));

    // A channel the agent starts watching reaches its lane from then on.
    router.add_channel(2, "zeta");
    // Both zeta events, 0 and 4, now join the lane in batch order, leaving only alpha undeclared.
    const RouteResult after = router.route(batch);
    EXPECT_EQ(after.lane_frames[2], (std::vector<std::size_t>{0, 1, 4, 5}));
    EXPECT_EQ(after.undeclared.size(), 1u);
}

TEST(Router, KeysAndTypesAreAddedOnceAndOutOfRangeIsIgnored) {
    Router router = start_up_router();
    router.add_key(5, "data/");
    router.add_event_type(5, "DataChanged");
    // Valid indices are 0 to 7, so 8 is the first one past the end; these calls must not create a
    // lane.
    router.add_key(8, "x/");
    router.add_event_type(9, "X");
    router.add_channel(8, "x");
    EXPECT_EQ(router.lanes()[5].prefix_keys, std::vector<std::string>{"data/"});
    EXPECT_EQ(router.lanes()[5].event_types, std::vector<std::string>{"DataChanged"});
    EXPECT_EQ(router.lanes().size(), 8u);
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

// A followed channel joins the agent lane for good: the end of the watch does not take it off.
TEST(AgentLane, FollowedChannelsStayOnTheLane) {
    Router router = start_up_router();
    constexpr std::size_t kAgent = 2;
    const auto agent_lanes = [&](std::string_view channel) {
        // The temporary batch lives only for this call, which is enough because the result holds
        // positions and its own strings.
        const RouteResult routed = router.route(std::vector<SessionEvent>{event_on(channel)});
        const std::vector<std::size_t> lanes = lanes_of(routed, 0);
        return std::find(lanes.begin(), lanes.end(), kAgent) != lanes.end();
    };

    using velmar_agent::LaneChange;
    AgentLaneMoves moves = apply_agent_lane_changes(router, kAgent, std::vector<LaneChange>{{"out-1"}});
    EXPECT_EQ(moves.declared, 1u);
    EXPECT_EQ(moves.followed, (std::vector<std::string>{"out-1"}));
    EXPECT_TRUE(agent_lanes("out-1"));

    // An empty change marks the end of a watch. Of these three changes only "out-2" names a
    // channel, so one is declared and followed, while updates keeps all three in order.
    moves = apply_agent_lane_changes(router, kAgent,
                                     std::vector<LaneChange>{{std::nullopt}, {"out-2"}, {std::nullopt}});
    EXPECT_EQ(moves.declared, 1u);
    EXPECT_EQ(moves.followed, (std::vector<std::string>{"out-2"}));
    // Ends are reported where they came, each its own line.
    EXPECT_EQ(moves.updates, (std::vector<std::optional<std::string>>{std::nullopt, "out-2", std::nullopt}));
    // Still routed after two ends have been applied.
    EXPECT_TRUE(agent_lanes("out-1"));
    EXPECT_TRUE(agent_lanes("out-2"));
    EXPECT_TRUE(agent_lanes("agent"));
}

}  // namespace
}  // namespace velmar::velmar_client
