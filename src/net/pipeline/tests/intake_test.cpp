/*
 * Drives pipeline_ingest with typed frames and checks what lands in the event store. The first
 * test gives each case a new store, so the commit's change set shows exactly which table that one
 * frame touched. The second runs a mixed batch through one store and commits once, so later frames
 * build on rows left by earlier ones. Both read problems back through the diagnostics table, since
 * bad input is recorded there rather than thrown.
 */
#include "net/pipeline/intake.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "net/pipeline/tests/frames.hpp"

namespace velmar::pipeline {
namespace {

using testing::event_frame;

// Keeps the row texts in the order lookup_all yields them and drops the sequence numbers, so a
// test can compare whole lists.
std::vector<std::string> diagnostics(const event_store::EventStore& store) {
    std::vector<std::string> texts;
    for (const auto& [seq, row] : store.diagnostics.lookup_all()) texts.push_back(row.text);
    return texts;
}

TEST(Intake, EachFrameGoesToExactlyOneReader) {
    struct Case {
        std::string_view type_name;
        std::string text;
        std::vector<std::string> rows;  // diagnostics rows the frame leaves
        std::string_view table;         // the table it changes besides diagnostics, if any
    };
    // Type names match by exact case: "velmar:assetgone" falls through to the unknown-type row
    // although "velmar:AssetGone" has a reader. An empty row list with no table means the frame is
    // consumed silently, as with the "not json" subscription response.
    const Case kCases[] = {
        // the asset hook takes its types whatever the payload holds
        {"velmar:AssetGone", "not json", {"velmar:AssetGone without id; dropped"}, {}},
        {"velmar:AssetGone", R"({"id":7})", {}, {}},  // absent row: nothing to remove
        {"UserChoiceRequest",
         "{",
         {"undecodable UserChoiceRequest: EOF while parsing an object at line 1 column 1"},
         {}},
        {"UserChoiceRequest", R"({"correlationId":"q1","sessionId":"s1","choices":{"a":"Yes"}})", {}, "user_choice"},
        {"NewSubscriptionResponseDTO", R"({"responseType":"Accept"})", {}, {}},
        {"NewSubscriptionResponseDTO",
         R"({"responseType":"Reject","message":""})",
         {"channel subscription rejected: (no reason given)"},
         {}},
        {"NewSubscriptionResponseDTO", "not json", {}, {}},
        {"RemoveChannelResponseDTO", "not json", {}, {}},
        {"SendEventResponseDTO", "{}", {}, {}},
        {"ClientHeartbeat", "{}", {"unknown event type 'ClientHeartbeat'; dropped"}, {}},
        {"velmar:assetgone", R"({"id":7})", {"unknown event type 'velmar:assetgone'; dropped"}, {}},
        {"userchoicerequest", "{}", {"unknown event type 'userchoicerequest'; dropped"}, {}},
        {"EventNotificationDTO",
         "nope",
         {"undecodable frame: bad EventNotificationDTO: expected ident at line 1 column 2"},
         {}},
        {"EventNotificationDTO", event_frame("Mystery", "c", "s"), {"unknown event type 'Mystery'; dropped"}, {}},
        {"EventNotificationDTO", event_frame("Input", "c1", "user:u1", R"("text":"hi")"), {}, "channel_transcript"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.type_name) + " " + c.text);
        event_store::EventStore store;
        pipeline_ingest(store, c.type_name, c.text, 77);
        EXPECT_EQ(diagnostics(store), c.rows);
        // Committing yields the tables touched since the store was created. No case names both
        // rows and a table, so the expected list holds at most one entry.
        const event_store::ChangeSet changed = store.commit();
        std::vector<std::string_view> expected;
        if (!c.rows.empty()) expected.push_back(event_store::kDiagnosticsTable);
        if (!c.table.empty()) expected.push_back(c.table);
        EXPECT_EQ(changed.tables(), expected);
    }
}

// A recorded batch as a service machine drains it: every frame through the intake, one commit.
TEST(Intake, RecordedBatchFillsTablesAndDiagnostics) {
    // Order matters here: the listing creates dashboard 1 before its payloads arrive, and the
    // Agent frame introduces session s1 before its LLM frames.
    const std::vector<std::pair<std::string_view, std::string>> kBatch = {
        {"velmar:AssetList",
         R"([{"id":1,"type":"DASHBOARD","name":"Risk","versions":[{"version":1,"id":11}]},{"id":2,"type":"DASHBOARD"},5])"},
        {"velmar:AssetPayload",
         R"({"assetId":1,"version":1,"payload":{"payloadType":"DASHBOARD","layout":{"cols":2}}})"},
        {"velmar:AssetPayload",
         R"({"assetId":1,"version":4294967296,"payload":{"payloadType":"DASHBOARD","layout":{}}})"},
        {"EventNotificationDTO",
         event_frame("Agent", "ctl", "system",
                     R"("agentSessionId":"s1","verb":"add","sessionData":{"outputChannelId":"out1"})")},
        {"EventNotificationDTO", event_frame("LLMStart", "out1", "s1", "", "e2", 5)},
        {"EventNotificationDTO", event_frame("LLMFragment", "out1", "s1", R"("text":"Hel")", "e3", 6)},
        {"UserChoiceRequest",
         R"({"correlationId":"q1","expirationEpochMillis":9,"sessionId":"s1","choiceDescription":"Go?"})"},
        {"NewChannelResponseDTO", R"({"correlationId":"x"})"},
        {"EventNotificationDTO", R"({"channelId":"c","event":{"eventTypeId":"Input"}})"},
    };
    event_store::EventStore store;
    for (const auto& [type_name, text] : kBatch) pipeline_ingest(store, type_name, text, 1234);
    const event_store::ChangeSet changed = store.commit();

    // The names do not come in order of writing: the first frame already fills dashboard, yet it
    // is listed last.
    EXPECT_EQ(changed.tables(),
              (std::vector<std::string_view>{"session", "diagnostics", "live_turn", "user_choice", "dashboard"}));
    // Asset 2 has neither name nor versions and leaves no row and no diagnostic, whereas the bare
    // 5 in the same listing is reported below.
    ASSERT_EQ(store.dashboard.key_order(), (std::vector<std::int64_t>{1}));
    const auto& filled = store.dashboard.find(1)->payload.content;
    ASSERT_TRUE(filled.has_value());
    EXPECT_EQ(filled->version, 1u);  // the oversized version never replaced it
    // The fragment's text is added to the turn, but the time stays 5 from LLMStart and does not
    // move to the fragment's 6.
    EXPECT_EQ(*store.live_turn.find("s1"), (event_store::LiveTurnRow{"Hel", "out1", 5}));
    // The time comes from the argument of pipeline_ingest, not from the frame, whose own
    // expiration is 9.
    EXPECT_EQ(store.user_choice.find("s1")->received_at, 1234u);
    EXPECT_EQ(store.user_choice.find("s1")->correlation_id, "q1");
    // One row per bad item, in batch order. 4294967296 is 2^32, one more than 32 bits can hold. In
    // the last frame the absent routingDetails is reported as a null. NewChannelResponseDTO leaves
    // nothing.
    EXPECT_EQ(diagnostics(store),
              (std::vector<std::string>{
                  "asset in listing dropped: asset without id: 5",
                  "velmar:AssetPayload for asset 1: version 4294967296 does not fit 32 bits; dropped",
                  "undecodable frame: Input: bad routingDetails: invalid type: null, expected struct RoutingWire",
              }));
    for (const auto& [seq, row] : store.diagnostics.lookup_all()) EXPECT_EQ(row.time, 1234u);
}

}  // namespace
}  // namespace velmar::pipeline
