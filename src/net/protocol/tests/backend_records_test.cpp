/*
 * Reads raw JSON texts into the backend's wire records and compares the fields, or the exact error
 * text with its line and column. A record can come as an object, matched by key, or as an array,
 * matched by position. A missing key mostly takes a default, while null is accepted just for
 * optional fields, and unknown keys are skipped. The failure tables run through outcome(), which
 * turns a read into one comparable string; the schedule listing has its own reader, held to the
 * same errors as the general one.
 */
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "net/protocol/records/backend_records.hpp"

namespace velmar::protocol {
namespace {

using json::read;

// Reduces a read to one string, "ok" or the error text, so that a table can hold both results in
// one column. The value that was read is dropped.
template <class T>
std::string outcome(std::string_view text) {
    auto out = read<T>(text);
    return out ? "ok" : out.error().text();
}

using Texts = std::vector<std::string>;

TEST(CommandReplies, ReadBothForms) {
    auto subscribed = read<SubscribeReplyWire>(
        R"({"correlationId":"c-1","responseType":"Accept","subscriptionId":"s-1","message":""})");
    ASSERT_TRUE(subscribed) << subscribed.error().text();
    EXPECT_TRUE(accepted(subscribed->response_type));
    EXPECT_EQ(subscribed->subscription_id, "s-1");

    // The verdict must be exactly "Accept"; "accept " differs in case and by a space. The reply
    // still reads, so a refusal is a readable record and its message can be shown.
    auto refused = read<SubscribeReplyWire>(R"({"responseType":"accept ","message":"no access"})");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(accepted(refused->response_type));
    EXPECT_EQ(refused->message, "no access");

    // Null is allowed for the ids because they are optional; they end up unset. The text that is
    // missing here becomes "" instead.
    auto session = read<NewSessionReplyWire>(
        R"({"responseType":"Accept","sessionId":null,"sessionData":{"inputChannelId":"in","outputChannelId":null}})");
    ASSERT_TRUE(session) << session.error().text();
    EXPECT_FALSE(session->session_id.has_value());
    EXPECT_EQ(session->text, "");
    EXPECT_EQ(session->session_data->input_channel_id, "in");
    EXPECT_FALSE(session->session_data->output_channel_id.has_value());

    auto channel = read<NewChannelReplyWire>(
        R"({"responseType":"Accept","channelId":"","channelName":"desk"})");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->channel_id, "");  // present but empty; the reply parser drops it
    EXPECT_EQ(channel->channel_name, "desk");

    // Session ids keep the order of the reply at this level. A list that is missing stays unset,
    // which is different from an empty list.
    auto removed = read<RemoveChannelReplyWire>(
        R"({"responseType":"Accept","downstreamSessionIds":["b","a"]})");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->downstream_session_ids, (Texts{"b", "a"}));
    EXPECT_FALSE(removed->upstream_session_ids.has_value());

    // An empty object is a valid reply whose verdict is not "Accept", so a reply without a verdict
    // counts as refused.
    auto empty = read<RemoveReplyWire>("{}");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(accepted(empty->response_type));

    // In the array form the positions are verdict, message and event id. A shorter array is
    // accepted and the elements it lacks take their defaults.
    auto sent = read<SendReplyWire>(R"(["Accept", "m", "e-7"])");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->message, "m");
    EXPECT_EQ(sent->event_id, "e-7");
    EXPECT_EQ(read<SendReplyWire>(R"(["Accept"])")->event_id, "");

    // The fourth element is the session data, itself in array form. As [] it is present but has
    // both channel ids unset, so reading through the pointer is valid here.
    auto pair = read<NewSessionReplyWire>(R"(["Accept", "s", "t", []])");
    ASSERT_TRUE(pair) << pair.error().text();
    EXPECT_FALSE(pair->session_data->input_channel_id.has_value());
}

TEST(CommandReplies, Failures) {
    // Columns count from 1. A wrong scalar is reported one past its end if more text follows: in
    // {"responseType":null} the null fills columns 17 to 20 and the error says 21. At the end of
    // the text its last column is used, so "Accept" with its quotes gives 8. A duplicate key is
    // reported at the colon after the second one. A skipped key such as "other" must still hold
    // valid JSON.
    constexpr std::tuple<std::string_view, std::string_view> kSend[] = {
        {R"({"responseType":null})", "invalid type: null, expected a string at line 1 column 21"},
        {R"({"message":"a","message":"b"})", "duplicate field `message` at line 1 column 25"},
        {R"(["Accept","m","e-7","x"])", "trailing characters at line 1 column 21"},
        {R"("Accept")", "invalid type: string \"Accept\", expected struct SendReplyWire at line 1 column 8"},
        {R"({"responseType":"Accept"} x)", "trailing characters at line 1 column 27"},
        {R"({"other":[1,2}})", "expected `,` or `]` at line 1 column 14"},
    };
    for (auto [text, expected] : kSend) {
        SCOPED_TRACE(text);
        EXPECT_EQ(outcome<SendReplyWire>(text), expected);
    }
    // Every reply record refuses a null verdict.
    constexpr std::string_view kNullVerdict = R"({"responseType":null})";
    // A missing verdict falls back to a default, but null does not, since the field is a plain
    // text and not an optional one.
    EXPECT_FALSE(read<SubscribeReplyWire>(kNullVerdict));
    EXPECT_FALSE(read<RemoveReplyWire>(kNullVerdict));
    EXPECT_FALSE(read<NewChannelReplyWire>(kNullVerdict));
    EXPECT_FALSE(read<RemoveChannelReplyWire>(kNullVerdict));
    EXPECT_FALSE(read<NewSessionReplyWire>(kNullVerdict));
    // The list may be missing, but its elements must be texts. The null fills columns 28 to 31,
    // hence 32.
    EXPECT_EQ(outcome<RemoveChannelReplyWire>(R"({"upstreamSessionIds":["a",null]})"),
              "invalid type: null, expected a string at line 1 column 32");
    // This record has two positions, so a third element is refused where it begins, at column 10.
    EXPECT_EQ(outcome<NewSessionDataWire>(R"(["a","b","c"])"),
              "trailing characters at line 1 column 10");
}

TEST(BackendCalls, ReadAndRefuse) {
    auto bare = read<BareWire>(
        R"({"clientOriginatingMessageTypeId":"ListDataTypesRequest","correlationId":"c-9"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->correlation_id, "c-9");
    // The value " " is kept as it is, not trimmed or treated as missing. The unknown key "x" is
    // skipped together with everything nested in it.
    EXPECT_EQ(read<CorrelatedWire>(R"({"correlationId":" ","x":{"y":[null]}})")->correlation_id,
              " ");
    EXPECT_EQ(read<ViewWire>("{}")->view_id, "");

    // Missing and null both leave the specification unset. When present it must be a text that
    // holds JSON: its escapes are resolved, but the JSON inside is not parsed at this stage.
    EXPECT_FALSE(read<ApplyWire>(R"({"viewId":"v"})")->data_view_spec_json.has_value());
    EXPECT_FALSE(read<ApplyWire>(R"({"dataViewSpecJson":null})")->data_view_spec_json.has_value());
    EXPECT_EQ(read<ApplyWire>(R"(["c","v","{\"a\":1}"])")->data_view_spec_json, R"({"a":1})");

    // By key, the feed may name topic and channel in either order. By position the channel comes
    // first, so ["ch","t"] has the topic "t".
    auto created = read<CreateWire>(
        R"({"correlationId":"c","dashboardId":"d","name":"n","feed":{"topic":"t","channel":"ch"}})");
    ASSERT_TRUE(created) << created.error().text();
    EXPECT_EQ(created->feed->channel, "ch");
    EXPECT_EQ(created->feed->topic, "t");
    EXPECT_EQ(read<CreateWire>(R"(["c","d","n",null,["ch","t"]])")->feed->topic, "t");
    EXPECT_FALSE(read<CreateWire>(R"({"feed":null})")->feed.has_value());

    // Unlike the replies, a feed has no defaults: both parts are required in either form.
    // {"feed":{}} is reported for the channel, the first one missing, at its closing brace in
    // column 10. A feed array with one element fails for its length, where a short reply array
    // would be filled up. A specification given as an object is refused, since a text is expected.
    constexpr std::tuple<std::string_view, std::string_view> kCases[] = {
        {R"({"dataViewSpecJson":{"dataSpec":{}}})",
         "invalid type: map, expected a string at line 1 column 21"},
        {R"({"feed":{"channel":"ch"}})", "missing field `topic` at line 1 column 24"},
        {R"({"feed":{}})", "missing field `channel` at line 1 column 10"},
        {R"({"feed":["ch"]})",
         "invalid length 1, expected struct FeedRef with 2 elements at line 1 column 14"},
        {R"({"feed":["ch","t","x"]})", "trailing characters at line 1 column 19"},
        {R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 19"},
        {"7", "invalid type: integer `7`, expected struct CreateWire at line 1 column 1"},
    };
    for (auto [text, expected] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(outcome<CreateWire>(text), expected);
    }
    // A repeated key is an error, so neither the first nor the last value wins.
    EXPECT_EQ(outcome<ViewWire>(R"({"viewId":"a","viewId":"b"})"),
              "duplicate field `viewId` at line 1 column 23");
}

TEST(HistoryPage, KeepsEventsAsWritten) {
    // Each event is kept as the exact slice of the page that holds it: inner spaces and line
    // breaks stay, 1.50 keeps its zero and \n stays an unresolved escape. Spaces around an event
    // are not part of it. The unknown key "next" is skipped however deep it nests.
    auto page = read<PageWire>(
        "{\"next\":{\"deep\":[[1]]},\"events\":[ {\"a\": 1,\n \"b\" : [ ]} , 1.50, \"x\\n\" ]}\n");
    ASSERT_TRUE(page) << page.error().text();
    ASSERT_EQ(page->events.size(), 3u);
    EXPECT_EQ(page->events[0].text, "{\"a\": 1,\n \"b\" : [ ]}");
    EXPECT_EQ(page->events[1].text, "1.50");
    EXPECT_EQ(page->events[2].text, "\"x\\n\"");
    // A page without events is an empty page in both forms, not an error.
    EXPECT_TRUE(read<PageWire>("{}")->events.empty());
    EXPECT_TRUE(read<PageWire>("[]")->events.empty());
    // The outer array is the page and its first element is the list of events, so this page has
    // one event.
    EXPECT_EQ(read<PageWire>(R"([[{"e":1}]])")->events.size(), 1u);

    // Null is not taken as an empty list. Text that breaks off is reported at its last column,
    // here 24, even though the first event was complete. The array form has a single position, so
    // a second list is refused at column 5.
    constexpr std::tuple<std::string_view, std::string_view> kCases[] = {
        {R"({"events":null})", "invalid type: null, expected a sequence at line 1 column 15"},
        {R"({"events":{}})", "invalid type: map, expected a sequence at line 1 column 11"},
        {R"({"events":[{"a":1},{"b":)", "EOF while parsing a value at line 1 column 24"},
        {R"({"events":[]}x)", "trailing characters at line 1 column 14"},
        {R"([[],[]])", "trailing characters at line 1 column 5"},
        {R"({"events":[],"events":[]})", "duplicate field `events` at line 1 column 22"},
        {"3", "invalid type: integer `3`, expected struct PageWire at line 1 column 1"},
    };
    for (auto [text, expected] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(outcome<PageWire>(text), expected);
    }
    // White space after the page is accepted, a line break included; other text there is not.
    EXPECT_EQ(outcome<PageWire>("{\"events\":[]}\n"), "ok");
}

TEST(ScheduleListing, ReadsEntries) {
    // Three shapes of entry: one without a call, one complete in object form and one written by
    // position at each level.
    auto listing = read_schedule_listing(R"([
        {"scheduledCall":null,"infoStatus":"OK"},
        {"scheduledCall":{"scheduleId":"s","call":{"serviceName":"svc","parameters":{"b":1,"a":[2]}},
                          "frequency":"WEEKLY","destinationChannelId":"ch","eventProperties":{"k":1.50},
                          "frequencyProperties":{"cron":"0 * * * *"},"userId":42},
         "nextTriggerTimestamp":18446744073709551615,"infoStatus":"PENDING","infoText":"soon"},
        [["s2",["svc2"],"ONCE","ch2",null,null,null],7,"ERROR","bad"]
    ])");
    ASSERT_TRUE(listing) << listing.error().text();
    ASSERT_EQ(listing->size(), 3u);
    const EnrichedWire& first = (*listing)[0];
    EXPECT_FALSE(first.scheduled_call.has_value());
    // A missing timestamp reads as 0, so 0 cannot be told apart from a timestamp that was not
    // sent.
    EXPECT_EQ(first.next_trigger_timestamp, 0u);
    EXPECT_EQ(first.info_status, "OK");
    EXPECT_EQ(first.info_text, "");
    const scheduled::ScheduledWire& call = *(*listing)[1].scheduled_call;
    EXPECT_EQ(call.frequency, "WEEKLY");
    // Parameters and event properties are free JSON. They are written back with their keys in the
    // same order and their numbers spelled the same, as 1.50 shows.
    EXPECT_EQ(write(call.call->parameters->to_value()), R"({"b":1,"a":[2]})");
    EXPECT_EQ(write(call.event_properties->to_value()), R"({"k":1.50})");
    EXPECT_EQ(call.frequency_properties->cron, "0 * * * *");
    EXPECT_EQ(call.user_id, 42u);
    // The largest value of 64 unsigned bits, 2^64 - 1, must pass without being rounded, which a
    // double could not do.
    EXPECT_EQ((*listing)[1].next_trigger_timestamp, 18446744073709551615u);
    const EnrichedWire& positional = (*listing)[2];
    // The call is ["svc2"], one element, so it has a service name and its parameters stay unset.
    EXPECT_EQ(positional.scheduled_call->call->service_name, "svc2");
    EXPECT_FALSE(positional.scheduled_call->call->parameters.has_value());
    EXPECT_EQ(positional.next_trigger_timestamp, 7u);
    EXPECT_TRUE(read_schedule_listing("[]")->empty());
    // An entry with no keys is still an entry: it is counted and its fields hold their defaults.
    EXPECT_TRUE(read_schedule_listing("[{}]")->at(0).info_status.empty());
    // Null for the user id leaves it unset, while the rest of the call is kept.
    EXPECT_FALSE(read_schedule_listing(R"([{"scheduledCall":{"userId":null}}])")
                     ->at(0)
                     .scheduled_call->user_id.has_value());
}

// One bad entry fails the whole listing, so a caller gets either the full list or an error.
// decode_asset_list is more lenient and keeps the good entries.
TEST(ScheduleListing, FailsWhole) {
    // Timestamps must be written as whole numbers: 1e3 is refused as a floating point value even
    // though it equals 1000, and -4 is refused for its range, not its type. Entries that were
    // already read do not help, as [{},{"scheduledCall":{"frequency":null}}] shows.
    constexpr std::tuple<std::string_view, std::string_view> kCases[] = {
        {"{}", "invalid type: map, expected a sequence at line 1 column 1"},
        {"null", "invalid type: null, expected a sequence at line 1 column 4"},
        {R"([{},{"scheduledCall":{"frequency":null}}])",
         "invalid type: null, expected a string at line 1 column 39"},
        {R"([{"nextTriggerTimestamp":1.5}])",
         "invalid type: floating point `1.5`, expected u64 at line 1 column 29"},
        {R"([{"nextTriggerTimestamp":1e3}])",
         "invalid type: floating point `1000.0`, expected u64 at line 1 column 29"},
        {R"([{"nextTriggerTimestamp":-4}])",
         "invalid value: integer `-4`, expected u64 at line 1 column 28"},
        {R"([{"scheduledCall":{"userId":"42"}}])",
         "invalid type: string \"42\", expected u64 at line 1 column 33"},
        {R"([{"scheduledCall":{"call":{"parameters":{"a":}}}}])",
         "expected value at line 1 column 46"},
        {R"([{"scheduledCall":{"frequencyProperties":{"cron":"a","cron":"b"}}}])",
         "duplicate field `cron` at line 1 column 60"},
        {R"([{"scheduledCall":5}])",
         "invalid type: integer `5`, expected struct ScheduledWire at line 1 column 20"},
        {R"([{"scheduledCall":{"call":"x"}}])",
         "invalid type: string \"x\", expected struct CallWire at line 1 column 30"},
        {R"([true])", "invalid type: boolean `true`, expected struct EnrichedWire at line 1 column 6"},
        {R"([] [])", "trailing characters at line 1 column 4"},
        {R"([{},])", "trailing comma at line 1 column 5"},
        {R"([{},{})", "EOF while parsing a list at line 1 column 6"},
    };
    for (auto [text, expected] : kCases) {
        SCOPED_TRACE(text);
        auto listing = read_schedule_listing(text);
        // Leaves the test at the first text that reads without an error, because the lines below
        // need the error of a failed read.
        ASSERT_FALSE(listing);
        EXPECT_EQ(listing.error().text(), expected);
        // The listing's own loop reads as the list form does.
        EXPECT_EQ(listing.error(), json::read<std::vector<EnrichedWire>>(text).error());
    }
}

}  // namespace
}  // namespace velmar::protocol
