/*
 * Covers both directions of the scheduling interface: building the requests that publish, run once
 * or cancel a schedule, and decoding listings, single entries and info events. Request bodies are
 * compared as text where key order counts, and as parsed JSON where a table of cases varies the
 * data. One shared listing feeds both the decoding test and the run-once test, so a change to its
 * first entry shows up in both.
 */
#include "net/pipeline/scheduled.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::pipeline {
namespace {

// The type is pasted in as raw JSON, so a string must bring its own quotes while 7 goes in bare.
// The parse result is dereferenced unchecked, so the argument must be valid JSON.
json::Value spec_of_type(std::string_view type) {
    return *json::parse(R"({"dataSpec":{"type":)" + std::string(type) + "}}");
}

TEST(Scheduled, SignalBody) {
    auto request = publish_request_body(SignalRequest{"c1", "t", "Check \"risk\"", "0 0 9 * * *"});
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->path, "/api/mcp/scheduled");
    // Compared as text, so key order and escaping are fixed too. The signal flag is written as the
    // string "true", not as a boolean.
    EXPECT_EQ(request->body,
              R"({"call":{"serviceName":"echo","parameters":{"input":"Check \"risk\""}},"frequency":"CRON",)"
              R"("destinationChannelId":"c1","eventProperties":{"topic":"t","signal":"true"},)"
              R"("frequencyProperties":{"cron":"0 0 9 * * *"}})");
}

// The tool depends on the spec's type and the seam flag, the frequency on whether a cron is given.
// Live publishing, which has no cron, is refused for script-backed and seam-backed types.
TEST(Scheduled, SubscriptionToolsAndRefusals) {
    struct Case {
        std::string_view type;  // the JSON of /dataSpec/type
        std::optional<std::string> cron;
        bool seam;
        std::string_view outcome;  // the tool and frequency, or the refusal
    };
    const std::string kScript = "a script-backed type runs on a schedule and cannot push: pass a cron, never live";
    const std::string kSeam = "a seam-backed type supports scheduled refresh only: pass a cron, never live";
    // The script check comes before the seam flag: "py:risk" with the flag set gets the script
    // refusal, and with a cron it gets scriptRequestData. Script-backed means a string with
    // lower-case "py:" and one non-blank name after it, so "py:a:b", "py:  " and the number 7 are
    // ordinary types.
    const Case kCases[] = {
        {R"("py:risk")", std::nullopt, true, kScript},
        {R"("py:risk")", std::nullopt, false, kScript},
        {R"("trades")", std::nullopt, true, kSeam},
        {R"("trades")", std::nullopt, false, "Brix:dataview:requestData PUSH"},
        {R"("py:risk")", "0 * * * * *", true, "scriptRequestData CRON"},
        {R"("trades")", "0 * * * * *", true, "seamRequestData CRON"},
        {R"("trades")", "0 * * * * *", false, "Brix:dataview:requestData CRON"},
        // not script-backed
        {R"("Py:risk")", std::nullopt, false, "Brix:dataview:requestData PUSH"},
        {R"(":risk")", std::nullopt, false, "Brix:dataview:requestData PUSH"},
        {R"("py:  ")", std::nullopt, false, "Brix:dataview:requestData PUSH"},
        {R"("py:a:b")", std::nullopt, false, "Brix:dataview:requestData PUSH"},
        {"7", std::nullopt, false, "Brix:dataview:requestData PUSH"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.type) + (c.cron ? " cron" : " live") + (c.seam ? " seam" : ""));
        auto request = publish_request_body(SubscriptionRequest{"c1", "t", spec_of_type(c.type), c.cron, c.seam});
        // A refusal carries its reason as the error, and there is no body to look into, so the
        // case ends here.
        if (!request) {
            EXPECT_EQ(request.error(), c.outcome);
            continue;
        }
        auto body = json::parse(*request->body);
        ASSERT_TRUE(body.has_value());
        // Joins tool and frequency into one string so that a single table column can hold either
        // this pair or a refusal.
        EXPECT_EQ(std::string(*body->pointer("/call/serviceName")->as_string()) + " " + std::string(*body->pointer("/frequency")->as_string()),
                  c.outcome);
        EXPECT_EQ(*body->pointer("/call/parameters/requestBody"), spec_of_type(c.type));
        // The cron key is present for live requests too, holding an empty string.
        EXPECT_EQ(*body->pointer("/frequencyProperties/cron")->as_string(), c.cron.value_or(""));
    }
}

// Six entries of which three survive. The first three have a null call, an empty scheduleId and no
// scheduleId, and are skipped without failing the listing. Both entries with id "b" are kept, so a
// repeated id is not merged.
constexpr std::string_view kListing = R"([
  {"scheduledCall":null,"infoStatus":"OK"},
  {"scheduledCall":{"scheduleId":"","frequency":"CRON"}},
  {"scheduledCall":{"frequency":"CRON"}},
  {"scheduledCall":{"scheduleId":"a","frequency":"CRON","destinationChannelId":"c1",
     "call":{"serviceName":"seamRequestData","parameters":{"requestBody":{"x":1},"input":12}},
     "eventProperties":{"topic":"t","signal":true},"frequencyProperties":{"cron":"0 * * * * *"},"userId":4},
   "nextTriggerTimestamp":99,"infoStatus":"ok","infoText":"fine"},
  {"scheduledCall":{"scheduleId":"b","frequency":"push","frequencyProperties":{"cron":""}},"infoStatus":"ERROR"},
  {"scheduledCall":{"scheduleId":"b","frequency":"ONCE","call":{"serviceName":"echo"}}}
])";

TEST(Scheduled, ListingEntries) {
    auto entries = decode_schedule_list(kListing);
    ASSERT_TRUE(entries.has_value()) << entries.error();
    ASSERT_EQ(entries->size(), 3u);
    const ScheduleEntry& a = (*entries)[0];
    EXPECT_EQ(a.schedule_id, "a");
    EXPECT_EQ(a.user_id, 4);
    EXPECT_EQ(a.tool_name, "seamRequestData");
    EXPECT_EQ(a.cron, "0 * * * * *");
    EXPECT_EQ(a.frequency.kind, FeedSchedule::Kind::kCron);
    // Status names match by exact case: "ok" is not recognised and keeps its text under kOther,
    // while "ERROR" below maps to kError.
    EXPECT_EQ(a.status, (ScheduleStatus{ScheduleStatus::Kind::kOther, "ok"}));
    EXPECT_EQ(a.next_trigger, 99);
    EXPECT_EQ(a.info_text, "fine");
    EXPECT_TRUE(is_request_data_call(a));
    EXPECT_EQ(schedule_request_body(a), *json::parse(R"({"x":1})"));
    // The input is the number 12 in the listing and is handed out as text.
    EXPECT_EQ(schedule_input_text(a), "12");
    EXPECT_EQ(scheduled_topic(a), "t");
    // A boolean true counts as a signal here, just as the string "true" does in the accessor test.
    EXPECT_TRUE(schedule_is_signal(a));

    const ScheduleEntry& b = (*entries)[1];
    // An unrecognised frequency is kept with its spelling rather than refused; lower-case "push"
    // is one.
    EXPECT_EQ(b.frequency, (FeedSchedule{FeedSchedule::Kind::kOther, "push"}));
    // An empty cron string reads as no cron at all.
    EXPECT_FALSE(b.cron.has_value());
    EXPECT_EQ(b.tool_name, "");
    // Absent parameters and event properties become empty objects, not null, so lookups by key
    // need no extra check.
    EXPECT_EQ(b.parameters, json::Value(json::Object{}));
    EXPECT_EQ(b.event_properties, json::Value(json::Object{}));
    EXPECT_EQ(b.status.kind, ScheduleStatus::Kind::kError);
    EXPECT_FALSE(schedule_request_body(b).has_value());

    EXPECT_EQ((*entries)[2].tool_name, "echo");
    EXPECT_EQ((*entries)[2].parameters, json::Value(json::Object{}));

    // A bad entry inside the array may be skipped, but a top level that is not an array refuses
    // the whole listing.
    auto bad = decode_schedule_list(R"({"scheduledCall":null})");
    ASSERT_FALSE(bad.has_value());
    EXPECT_TRUE(bad.error().starts_with("bad EnrichedScheduledMcpCall list: ")) << bad.error();
}

// The trigger time and the owner are unsigned 64-bit: the whole range reads, a sign or a fraction
// refuses the listing.
TEST(Scheduled, TriggerTimeAndOwnerAreUnsigned) {
    // Both arguments are pasted in as raw JSON, which lets the refused cases pass a quoted string
    // or a fraction.
    const auto one = [](std::string_view user, std::string_view next) {
        return decode_schedule_list(std::string(R"([{"scheduledCall":{"scheduleId":"s","userId":)") + std::string(user) +
                                    R"(},"nextTriggerTimestamp":)" + std::string(next) + "}]");
    };
    // 2^64 - 1 in both fields. Read through a double it would round up to 2^64, so equality holds
    // only if the digits are read as an integer.
    auto top = one("18446744073709551615", "18446744073709551615");
    ASSERT_TRUE(top.has_value()) << top.error();
    ASSERT_EQ(top->size(), 1u);
    EXPECT_EQ((*top)[0].next_trigger, 18446744073709551615ull);
    EXPECT_EQ((*top)[0].user_id, 18446744073709551615ull);
    // In each pair one value is bad and the other is valid, so the refusal can be traced to a
    // single field.
    const std::pair<std::string_view, std::string_view> kRefused[] = {{"-1", "0"}, {"1", "-5"}, {"1", "2.5"}, {"\"7\"", "0"}};
    for (const auto& [user, next] : kRefused) {
        SCOPED_TRACE(::testing::Message() << user << " " << next);
        EXPECT_FALSE(one(user, next).has_value());
    }
}

TEST(Scheduled, RunOnceCancelAndSingleEntries) {
    auto entries = decode_schedule_list(kListing);
    const ScheduleRequest once = schedule_post_request((*entries)[0]);
    // The call and event properties are sent back with their JSON types intact: input stays the
    // number 12 and signal the boolean true. The frequency becomes ONCE, the cron is emptied, and
    // the schedule's id and owner are left out.
    EXPECT_EQ(once.body,
              R"({"call":{"serviceName":"seamRequestData","parameters":{"requestBody":{"x":1},"input":12}},)"
              R"("frequency":"ONCE","destinationChannelId":"c1","eventProperties":{"topic":"t","signal":true},)"
              R"("frequencyProperties":{"cron":""}})");
    // The id is percent-encoded as one path segment. Left bare, the slash in "a/b c" would split
    // it into two.
    EXPECT_EQ(cancel_schedule_request("a/b c"),
              (ScheduleRequest{"DELETE", "/api/mcp/scheduled/a%2Fb%20c", std::nullopt}));

    EXPECT_EQ(decode_one_schedule(R"({"scheduledCall":{"scheduleId":"z"}})")->schedule_id, "z");
    // Text after the object refuses a single entry, even when it is valid JSON itself.
    EXPECT_FALSE(decode_one_schedule(R"({"scheduledCall":{"scheduleId":"z"}} {})").has_value());
    // A null call is an error here because there is no other entry to return; in a listing it is
    // merely skipped.
    EXPECT_FALSE(decode_one_schedule(R"({"scheduledCall":null})").has_value());
}

TEST(Scheduled, InfoEventsAndAccessors) {
    auto info = schedule_event_row(
        R"({"event":{"eventTypeId":"ScheduledMcpInfo","scheduleId":"a","verb":"RUN","status":"PENDING","text":7}})");
    ASSERT_TRUE(info.has_value());
    // The text must be a string: the number 7 reads as empty here, unlike in json_text_of below,
    // where 12 becomes "12". A recognised status carries no text of its own.
    EXPECT_EQ(*info, (ScheduleInfo{"a", "RUN", ScheduleStatus{ScheduleStatus::Kind::kPending, ""}, ""}));
    EXPECT_FALSE(schedule_event_row(R"({"event":{"eventTypeId":"ScheduledMcpInfo","scheduleId":""}})").has_value());
    EXPECT_FALSE(schedule_event_row(R"({"event":{"eventTypeId":"Input","scheduleId":"a"}})").has_value());
    EXPECT_FALSE(schedule_event_row("x").has_value());

    // The match is strict: "True" and the number 1 are not signals, and neither is a missing key.
    for (auto [properties, signal] :
         std::initializer_list<std::pair<std::string_view, bool>>{{R"({"signal":"True"})", false},
                                                                  {R"({"signal":1})", false},
                                                                  {"{}", false},
                                                                  {R"({"signal":"true"})", true}}) {
        ScheduleEntry entry;
        entry.event_properties = *json::parse(properties);
        EXPECT_EQ(schedule_is_signal(entry), signal) << properties;
    }
    // Strings come back without quotes, null as an empty string, and other values as compact JSON.
    EXPECT_EQ(json_text_of(*json::parse(R"({"topic":12})"), "topic"), "12");
    EXPECT_EQ(json_text_of(*json::parse(R"({"topic":null})"), "topic"), "");
    EXPECT_EQ(json_text_of(*json::parse(R"({"topic":[1,true]})"), "topic"), "[1,true]");
    EXPECT_EQ(json_topic(*json::parse(R"({"topic":"t"})")), "t");
}

}  // namespace
}  // namespace velmar::pipeline
