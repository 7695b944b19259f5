/*
 * Checks how a decoded event frame becomes store writes, first frame by frame and then as a
 * running sequence. route_notification reads the store to learn which session owns a channel and
 * which subscriptions exist, but the writes take effect only when apply_store_writes is called.
 * The table test therefore routes every frame against one unchanged store, while the sequence test
 * applies each frame before routing the next and commits once per batch. describe turns writes
 * into lines so that a whole list can be compared at once.
 */
#include "net/pipeline/event_route.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/pipeline/tests/frames.hpp"

namespace velmar::pipeline {
namespace {

using event_store::StoreWrite;
using testing::decoded;
using testing::event_frame;

// A readable line per write: the table it goes to and its key or text.
std::string describe(const StoreWrite& write) {
    std::string out(event_store::table_of(write));
    // The alternatives have different members, so the choice is made with if constexpr: a branch
    // that does not fit the type is never compiled for it.
    std::visit(
        [&](const auto& w) {
            using W = std::decay_t<decltype(w)>;
            // The last branch accepts any write with a session_id and calls it a removal, so the
            // puts, starts and fragments that also have that member must be tested before it. A
            // new write of that sort without its own branch would read "remove", and one that fits
            // no branch shows its table name alone.
            if constexpr (std::is_same_v<W, event_store::Diagnostic>)
                out += " '" + w.text + "'";
            else if constexpr (std::is_same_v<W, event_store::ChannelPut>)
                out += " put " + w.row.channel_id;
            else if constexpr (std::is_same_v<W, event_store::ChannelGone>)
                out += " remove " + w.channel_id;
            else if constexpr (std::is_same_v<W, event_store::SubscriptionPut>)
                out += " put " + w.key.first + "/" + w.key.second;
            else if constexpr (std::is_same_v<W, event_store::SubscriptionGone>)
                out += " remove " + w.key.first + "/" + w.key.second;
            else if constexpr (std::is_same_v<W, event_store::SessionPut>)
                out += " put " + w.row.agent_session_id;
            else if constexpr (std::is_same_v<W, event_store::UserOnline>)
                out += " " + w.user_id + (w.online ? " on" : " off");
            else if constexpr (std::is_same_v<W, event_store::ConversationStatePut>)
                out += " put " + w.session_id;
            else if constexpr (std::is_same_v<W, event_store::TranscriptPut> || std::is_same_v<W, event_store::FileUploadPut>)
                out += " put " + w.channel_id;
            else if constexpr (std::is_same_v<W, event_store::LiveTurnStart>)
                out += " start " + w.session_id + " on " + w.row.channel + " at " + std::to_string(w.row.started);
            else if constexpr (std::is_same_v<W, event_store::LiveTurnFragment>)
                out += " append " + w.session_id + " '" + w.fragment + "'";
            else if constexpr (std::is_same_v<W, event_store::BtStatePut>)
                out += " put " + w.session_id + " " + w.row.path + " at " + std::to_string(w.row.at);
            else if constexpr (std::is_same_v<W, event_store::DashboardGone> || std::is_same_v<W, event_store::CapabilityGone>)
                out += " remove " + std::to_string(w.asset_id);
            else if constexpr (requires { w.session_id; })
                out += " remove " + w.session_id;
        },
        write);
    return out;
}

// The store is filled once per test and route leaves it as it is, so the order of the table's
// cases does not matter.
class RouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // s1 reads in1 and writes out1; s2 has no channels.
        store_.apply(event_store::SessionPut{session("s1", "in1", "out1")}, 1);
        // A session without channels, present so that the owner search has to pass over empty
        // optionals without matching.
        store_.apply(event_store::SessionPut{session("s2", {}, {})}, 1);
        store_.apply(event_store::SubscriptionPut{{"c1", "sub7"}, {}}, 1);
        store_.apply(event_store::SubscriptionPut{{"c2", "sub8"}, {}}, 1);
        // sub7 appears under two channels, c1 and c3, with sub8 on c2 between them. Removing sub7
        // must find both of its rows and leave sub8 alone.
        store_.apply(event_store::SubscriptionPut{{"c3", "sub7"}, {}}, 1);
    }
    static event_store::SessionRow session(std::string id, std::optional<std::string> in, std::optional<std::string> out) {
        event_store::SessionRow row;
        row.agent_session_id = std::move(id);
        row.input_channel_id = std::move(in);
        row.output_channel_id = std::move(out);
        return row;
    }
    // Decodes and routes but does not apply, so the lines show what would be written.
    std::vector<std::string> route(const std::string& frame) {
        std::vector<std::string> lines;
        for (const StoreWrite& write : route_notification(decoded(frame), store_)) lines.push_back(describe(write));
        return lines;
    }
    event_store::EventStore store_;
};

using Lines = std::vector<std::string>;

// Model events are tied to a session through its output channel: out1 leads to s1. For a channel
// nobody writes to, LLMStart leaves a diagnostic while its fragments vanish silently, so one
// unowned turn is reported once and not per fragment. On an input channel LLMComplete is kept just
// when it carries an mcpCall, and it ends no live turn there.
TEST_F(RouteTest, WritesPerKind) {
    // Writes are compared in order. An empty list means the frame was dropped without a trace,
    // since a diagnostic is itself a write and has its own line.
    struct Case {
        std::string frame;
        Lines writes;
    };
    // An MCPComplete from s1 is kept on in1, its input channel, and treated as an echo on c9; one
    // from a user or from the unknown s5 is kept on c9, as there is no input channel to compare
    // with. Removing a session also clears its live turn, user choice and bt state. Removing a
    // subscription names no channel, so its rows are looked up by id. Type words are compared
    // exactly: "dashboard" and "user_online" are not recognised, the first silently and the second
    // with a diagnostic.
    const Case kCases[] = {
        {event_frame("Input", "c1", "user:u1", R"("text":"hi")"), {"channel_transcript put c1"}},
        {event_frame("EmailReceived", "c1", "x"), {"channel_transcript put c1"}},
        {event_frame("ScheduledMcpComplete", "c1", "x", R"("result":"r")"), {"channel_transcript put c1"}},
        {event_frame("SessionProcessing", "c1", "x", R"("verb":"add")"), {"channel_transcript put c1"}},
        {event_frame("FileUploaded", "c1", "x", R"("filename":"f")"),
         {"channel_transcript put c1", "file_upload put c1"}},
        // model output on s1's output channel, and on a channel nobody writes
        {event_frame("LLMStart", "out1", "x", "", "e1", 42), {"live_turn start s1 on out1 at 42"}},
        {event_frame("LLMStart", "c9", "x"), {"diagnostics 'LLMStart on c9 which no session's output owns; dropped'"}},
        {event_frame("LLMFragment", "out1", "x", R"("text":"b")"), {"live_turn append s1 'b'"}},
        {event_frame("LLMFragment", "c9", "x", R"("text":"b")"), {}},
        {event_frame("LLMComplete", "out1", "x", R"("text":"t")"),
         {"channel_transcript put out1", "live_turn remove s1"}},
        {event_frame("LLMComplete", "in1", "x", R"("text":"t","mcpCall":{"serviceName":"q"})"),
         {"channel_transcript put in1"}},
        {event_frame("LLMComplete", "in1", "x", R"("text":"t")"), {}},
        {event_frame("LLMComplete", "c9", "x", R"("text":"t","mcpCall":{"serviceName":"q"})"), {}},
        // tool results: input channel, own echo, user source, unknown session source
        {event_frame("MCPComplete", "in1", "s1"), {"channel_transcript put in1"}},
        {event_frame("MCPComplete", "c9", "s1"), {"diagnostics 'dropped own output-channel MCPComplete echo on c9'"}},
        {event_frame("MCPComplete", "c9", "user:u1"), {"channel_transcript put c9"}},
        {event_frame("MCPComplete", "c9", "s5"), {"channel_transcript put c9"}},
        {event_frame("ConversationState", "c", "user:u1", R"("state":"busy")"),
         {"diagnostics 'ConversationState from a non-session source; dropped'"}},
        {event_frame("ConversationState", "c", "s5", R"("state":"busy")"), {"conversation_state put s5"}},
        {event_frame("BtNode", "c", "user:u1", R"("path":"a")"),
         {"diagnostics 'BtNode from a non-session source; dropped'"}},
        {event_frame("BtNode", "c", "s1", R"("path":"a/b")", "e1", 7), {"bt_state put s1 a/b at 7"}},
        {event_frame("Agent", "c", "x", R"("agentSessionId":"s3","verb":"add")"), {"session put s3"}},
        {event_frame("Agent", "c", "x", R"("agentSessionId":"s1","verb":"remove")"),
         {"session remove s1", "live_turn remove s1", "user_choice remove s1", "bt_state remove s1"}},
        {event_frame("Channel", "c", "x", R"("channelId":"c5","verb":"add")"), {"channel put c5"}},
        {event_frame("Channel", "c", "x", R"("channelId":"c5","verb":"remove")"), {"channel remove c5"}},
        {event_frame(
             "ChannelSubscription", "c", "x",
             R"("subscriptionId":"sub9","verb":"add","channelSubscriptionDetails":{"sourceChannelId":"c4","destination":"s1","destinationType":"SESSION"})"),
         {"channel_subscription put c4/sub9"}},
        {event_frame("ChannelSubscription", "c", "x", R"("subscriptionId":"sub9","verb":"add")"), {}},
        {event_frame("ChannelSubscription", "c", "x", R"("subscriptionId":"sub7","verb":"remove")"),
         {"channel_subscription remove c1/sub7", "channel_subscription remove c3/sub7"}},
        {event_frame("ChannelSubscription", "c", "x", R"("subscriptionId":"none","verb":"remove")"), {}},
        {event_frame("Auth", "c", "x", R"("authEventType":"USER_ONLINE","affectedIds":["u1","u2"])"),
         {"user_online u1 on", "user_online u2 on"}},
        {event_frame("Auth", "c", "x", R"("authEventType":"USER_OFFLINE","affectedIds":["u1"])"),
         {"user_online u1 off"}},
        {event_frame("Auth", "c", "x", R"("authEventType":"USER_ONLINE","affectedIds":[])"), {}},
        {event_frame("Auth", "c", "x", R"("authEventType":"user_online","affectedIds":["u1"])"),
         {"diagnostics 'Auth event 'user_online' not mapped; dropped'"}},
        {event_frame("Asset", "c", "x", R"("assetType":"DASHBOARD","verb":"remove","id":4)"), {"dashboard remove 4"}},
        {event_frame("Asset", "c", "x", R"("assetType":"DASHBOARD","verb":"remove")"),
         {"diagnostics 'DASHBOARD Remove without an id; cannot honour -- next re-list reconciles'"}},
        {event_frame("Asset", "c", "x", R"("assetType":"ROLE","verb":"remove","id":5)"), {"capability_asset remove 5"}},
        {event_frame("Asset", "c", "x", R"("assetType":"ROLE","verb":"remove")"),
         {"diagnostics 'ROLE Remove without an id; cannot honour -- next re-list reconciles'"}},
        {event_frame("Asset", "c", "x", R"("assetType":"dashboard","verb":"remove","id":4)"), {}},
        {event_frame("Asset", "c", "x", R"("assetType":"DASHBOARD","verb":"add","id":4)"), {}},
    };
    for (const Case& c : kCases) {
        // Puts the frame into any failure message, since the cases share one expectation line.
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(route(c.frame), c.writes);
    }
}

// One upload event fills two tables, the transcript first, and both rows must hold the same
// notification.
TEST_F(RouteTest, FileUploadTablesHoldEqualNotifications) {
    const auto writes =
        route_notification(decoded(event_frame("FileUploaded", "c1", "x", R"("filename":"f")")), store_);
    // Stops the test before the indexing below if a write is missing; std::get then throws if the
    // two come in the other order.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(std::get<event_store::TranscriptPut>(writes[0]).notification,
              std::get<event_store::FileUploadPut>(writes[1]).notification);
}

// Frames pass decode, route and apply one at a time, the store committed once for the batch, as
// the store's entry does.
TEST(RouteSequence, BatchGivesStoreStateAndChangeSets) {
    event_store::EventStore store;
    // Runs one batch and returns the change set of its single commit, so the checks see the batch
    // as a whole.
    auto feed = [&](const std::vector<std::string>& frames) {
        // Each frame is applied before the next one is routed, because routing looks at the store.
        // If the batch were routed in one go, LLMStart on out1 would find no session owning the
        // channel and end as a diagnostic.
        for (const std::string& frame : frames)
            event_store::apply_store_writes(store, route_notification(decoded(frame), store), 500);
        return store.commit();
    };
    // The session added first owns its output channel for the model events after it in the batch.
    const event_store::ChangeSet first = feed({
        event_frame(
            "Agent", "c", "x",
            R"("agentSessionId":"s1","verb":"add","sessionData":{"inputChannelId":"in1","outputChannelId":"out1"})"),
        event_frame("LLMStart", "out1", "x", "", "e1", 10),
        event_frame("LLMFragment", "out1", "x", R"("text":"b")", "e2", 11),
        event_frame("LLMFragment", "out1", "x", R"("text":"c")", "e3", 12),
        event_frame("LLMStart", "c9", "x"),
    });
    // The tables do not come in the order of writing: the live turn was written before the
    // diagnostic but is named after it.
    EXPECT_EQ(first.tables(), (std::vector<std::string_view>{"session", "diagnostics", "live_turn"}));
    // Guards the dereference on the next line.
    ASSERT_NE(store.live_turn.find("s1"), nullptr);
    // The fragments are joined in order, "b" then "c", and the start time stays 10 from LLMStart
    // although they came at 11 and 12.
    EXPECT_EQ(*store.live_turn.find("s1"), (event_store::LiveTurnRow{"bc", "out1", 10}));
    // Diagnostics are keyed by a running number from 0, which goes on across commits: the next
    // batch's entry is number 1.
    EXPECT_EQ(store.diagnostics.find(0)->text, "LLMStart on c9 which no session's output owns; dropped");
    // The time is the 500 handed to apply_store_writes, not one taken from the frame.
    EXPECT_EQ(store.diagnostics.find(0)->time, 500u);

    // The completion writes the transcript and removes the live turn, the tool result is an echo
    // of s1 on a channel other than its input, and the last fragment arrives after its turn has
    // ended.
    const event_store::ChangeSet second = feed({
        event_frame("LLMComplete", "out1", "x", R"("text":"bc")", "e4", 13),
        event_frame("MCPComplete", "c9", "s1", R"("text":"echo")", "e5"),
        event_frame("LLMFragment", "out1", "x", R"("text":"late")", "e6", 14),
    });
    EXPECT_EQ(second.revision(), 2u);
    EXPECT_TRUE(second.contains(event_store::kChannelTranscriptTable));
    EXPECT_TRUE(second.contains(event_store::kDiagnosticsTable));
    EXPECT_TRUE(second.contains(event_store::kLiveTurnTable));
    // s1 still exists but no write touched its row in this batch, so the table must not be
    // reported.
    EXPECT_FALSE(second.contains(event_store::kSessionTable));
    // The late fragment starts a new turn after the completion removed the old one.
    EXPECT_EQ(*store.live_turn.find("s1"), (event_store::LiveTurnRow{"late", "out1", 14}));
    // Just the LLMComplete reached the transcript; the echo became a diagnostic and fragments live
    // in the turn alone.
    EXPECT_EQ(store.channel_transcript.size(), 1u);
    EXPECT_EQ(store.diagnostics.find(1)->text, "dropped own output-channel MCPComplete echo on c9");

    // Removing s1 also takes away the turn the late fragment opened. The fragment that follows
    // finds no owner for out1 and must neither open a turn nor leave a diagnostic.
    const event_store::ChangeSet third = feed({
        event_frame("Agent", "c", "x", R"("agentSessionId":"s1","verb":"remove")"),
        event_frame("LLMFragment", "out1", "x", R"("text":"gone")"),
    });
    // The removal also routes writes for the user choice and bt state, but s1 had no rows there,
    // so those tables do not count as changed.
    EXPECT_EQ(third.tables(), (std::vector<std::string_view>{"session", "live_turn"}));
    EXPECT_TRUE(store.session.empty());
    EXPECT_TRUE(store.live_turn.empty());
}

}  // namespace
}  // namespace velmar::pipeline
