/*
 * Checks both directions of feed publication against hand-written JSON and replies. Listing
 * entries go through the real list decoder into FeedEntry::from_listing, forms go into
 * PublicationRequest, and REST replies go through feed_rest_outcome to become a body or a
 * FeedError. A LogCapture is created just in the tests where the presence or absence of log lines
 * is part of the expected behaviour.
 */
#include "feeds/feed_service/publication.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "feeds/feed_service/tests/log_capture.hpp"
#include "net/session/rest.hpp"

namespace velmar::feed_service {
namespace {

using testing_support::LogCapture;

// The decoder takes a whole list, so the single entry is wrapped in brackets and taken out again.
// Going through it means the tests also cover how raw JSON values reach FeedEntry.
pipeline::ScheduleEntry listed(std::string_view entry_json) {
    auto entries = pipeline::decode_schedule_list("[" + std::string(entry_json) + "]");
    EXPECT_TRUE(entries.has_value()) << entries.error();
    EXPECT_EQ(entries->size(), 1u);
    return entries->front();
}

// call_keys lands inside scheduledCall after a comma, so it must be non-empty and carry no comma
// at either end; rest lands beside scheduledCall. Passing "frequency":"PUSH" gives
// {"scheduledCall":{"scheduleId":"s1","destinationChannelId":"c1","frequency":"PUSH"},"infoStatus":"OK"}.
std::string scheduled(std::string_view call_keys, std::string_view rest = R"("infoStatus":"OK")") {
    return R"({"scheduledCall":{"scheduleId":"s1","destinationChannelId":"c1",)" + std::string(call_keys) + "}," +
           std::string(rest) + "}";
}

// Serves both as a requestBody nested in a listing and as direct input to DataViewSpec::from_json,
// so it has to stay a complete JSON object.
constexpr std::string_view kSpecBody =
    R"({"name":"Positions","dataSpec":{"type":"Position"},"rowGroupings":[{"id":"Position.book"}],)"
    R"("columnGroupings":[],"columns":[{"id":"Position.exposure"}],"pivotColumns":[]})";

TEST(FeedEntry, ReadsScheduleStatusAndNextFire) {
    struct Case {
        std::string_view frequency_keys, rest;
        FeedSchedule schedule;
        FeedStatus status;
        std::optional<std::int64_t> next_fire;
    };
    // A zero timestamp means no next fire, while 7 is kept as it is. 18446744073709551615 is the
    // largest unsigned 64-bit value and does not fit the signed next_fire, so it must become empty
    // rather than negative. A CRON entry without properties keeps its kind with an empty
    // expression, and status names match by exact case: "ok" is Other, not Ok.
    const Case kCases[] = {
        {R"("frequency":"PUSH")", R"("nextTriggerTimestamp":1800000000000,"infoStatus":"OK")",
         {FeedSchedule::Live{}}, {FeedStatus::Ok{}}, std::nullopt},  // a live feed has no next fire
        {R"("frequency":"CRON","frequencyProperties":{"cron":"0 0 9 * * ?"})",
         R"("nextTriggerTimestamp":1800000000000,"infoStatus":"PENDING")", {FeedSchedule::Cron{"0 0 9 * * ?"}},
         {FeedStatus::Pending{}}, 1800000000000},
        {R"("frequency":"CRON")", R"("nextTriggerTimestamp":0,"infoStatus":"ERROR","infoText":"boom")",
         {FeedSchedule::Cron{""}}, {FeedStatus::Error{"boom"}}, std::nullopt},
        {R"("frequency":"ONCE")", R"("nextTriggerTimestamp":18446744073709551615,"infoStatus":"ok")",
         {FeedSchedule::Once{}}, {FeedStatus::Other{"ok"}}, std::nullopt},  // beyond the feed clock's reach
        {R"("frequency":"HOURLY")", R"("nextTriggerTimestamp":7,"infoStatus":"PAUSED")",
         {FeedSchedule::Other{"HOURLY"}}, {FeedStatus::Other{"PAUSED"}}, 7},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.frequency_keys);
        const FeedEntry entry = FeedEntry::from_listing(listed(scheduled(c.frequency_keys, c.rest)));
        EXPECT_EQ(entry.schedule, c.schedule);
        EXPECT_EQ(entry.status, c.status);
        EXPECT_EQ(entry.next_fire, c.next_fire);
        EXPECT_EQ(entry.id, "s1");
        EXPECT_EQ(entry.address.channel, "c1");
    }
}

TEST(FeedEntry, SignalsTopicsOwnersAndScheduleOnly) {
    struct Case {
        std::string_view keys;
        bool signal;
        std::string_view description, topic;
        std::optional<std::uint32_t> owner;
        bool schedule_only;
    };
    // Owners are tested at the edge of 32 bits: 4294967295 still fits, 4294967296 gives no owner,
    // and 0 is a real owner, not a missing one. The JSON boolean true marks a signal just like the
    // text "true". A number as topic becomes its text and null becomes empty. The input is used as
    // description for signals only, and the service names behind schedule_only are case-sensitive.
    const Case kCases[] = {
        {R"("call":{"serviceName":"echo","parameters":{"input":"look at this"}},"eventProperties":{"topic":"t","signal":"true"},"userId":4294967295)",
         true, "look at this", "t", 4294967295u, false},
        {R"("call":{"serviceName":"echo","parameters":{}},"eventProperties":{"signal":true},"userId":4294967296)",
         true, "", "", std::nullopt, false},
        {R"("call":{"serviceName":"echo","parameters":{"input":"x"}},"eventProperties":{"topic":7,"signal":"True"})",
         false, "", "7", std::nullopt, false},  // only the exact text "true" marks a signal
        {R"("call":{"serviceName":"scriptRequestData","parameters":{"input":"x"}},"eventProperties":{"topic":null})",
         false, "", "", std::nullopt, true},
        {R"("call":{"serviceName":"seamRequestData","parameters":{}},"userId":0)", false, "", "", 0u, true},
        {R"("call":{"serviceName":"Brix:dataview:requestData","parameters":{}})", false, "", "", std::nullopt, false},
        {R"("call":{"serviceName":"SeamRequestData","parameters":{}})", false, "", "", std::nullopt, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.keys);
        const FeedEntry entry = FeedEntry::from_listing(listed(scheduled(std::string(c.keys) + R"(,"frequency":"CRON")")));
        EXPECT_EQ(entry.signal, c.signal);
        EXPECT_EQ(entry.description, c.description);
        EXPECT_EQ(entry.address.topic, c.topic);
        EXPECT_EQ(entry.owner, c.owner);
        EXPECT_EQ(entry.schedule_only, c.schedule_only);
    }
}

TEST(FeedEntry, ReadsTheRequestBodyOrListsWithoutIt) {
    // One capture spans the whole test, so the order of the blocks matters: the readable, null and
    // unrelated bodies must log nothing before the unreadable one adds its single line.
    const LogCapture log;
    const FeedEntry with_spec = FeedEntry::from_listing(listed(scheduled(
        R"("frequency":"PUSH","call":{"serviceName":"Brix:dataview:requestData","parameters":{"requestBody":)" +
        std::string(kSpecBody) + "}}")));
    ASSERT_TRUE(with_spec.spec.has_value());
    EXPECT_EQ(with_spec.spec->name, "Positions");
    ASSERT_EQ(with_spec.spec->columns.size(), 1u);
    EXPECT_EQ(with_spec.spec->columns[0].id, "Position.exposure");

    // A null requestBody counts as absent, so it gives no spec and no warning, unlike a body that
    // is present but unreadable.
    const FeedEntry null_body = FeedEntry::from_listing(listed(scheduled(
        R"("frequency":"PUSH","call":{"serviceName":"seamRequestData","parameters":{"requestBody":null}})")));
    EXPECT_FALSE(null_body.spec.has_value());
    const FeedEntry echo_body = FeedEntry::from_listing(listed(scheduled(
        R"("frequency":"PUSH","call":{"serviceName":"echo","parameters":{"requestBody":{"nonsense":1}}})")));
    EXPECT_FALSE(echo_body.spec.has_value());  // only data-request calls carry a specification
    EXPECT_TRUE(log.lines().empty());

    // The numeric name makes the spec unreadable. The schedule, status and address must survive,
    // so that one bad body does not remove the feed from the list.
    const FeedEntry bad = FeedEntry::from_listing(listed(scheduled(
        R"("frequency":"CRON","frequencyProperties":{"cron":"0 0 9 * * ?"},)"
        R"("call":{"serviceName":"seamRequestData","parameters":{"requestBody":{"name":3}}})")));
    EXPECT_FALSE(bad.spec.has_value());
    EXPECT_EQ(bad.schedule, (FeedSchedule{FeedSchedule::Cron{"0 0 9 * * ?"}}));
    EXPECT_EQ(bad.status, (FeedStatus{FeedStatus::Ok{}}));
    EXPECT_EQ(bad.address.channel, "c1");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, log::Level::kWarn);
    // The codec's own reason sits between the parentheses and is left open, so rewording it does
    // not break this test.
    EXPECT_TRUE(lines[0].second.starts_with("[velmar-wire] schedule s1 carries a requestBody the v0 codec cannot read ("))
        << lines[0].second;
    EXPECT_TRUE(lines[0].second.ends_with("); listing it without its spec")) << lines[0].second;
}

TEST(PublicationRequest, CopiesTheFormsInOrder) {
    // The values all differ, so two members copied in the wrong order would show up.
    const PublicationRequest signal = PublicationRequest::signal({"c1", "t", "wake up", "0 0 9 * * ?"});
    const auto* signal_request = std::get_if<pipeline::SignalRequest>(&signal.request);
    ASSERT_NE(signal_request, nullptr);
    EXPECT_EQ(signal_request->channel_id, "c1");
    EXPECT_EQ(signal_request->topic, "t");
    EXPECT_EQ(signal_request->description, "wake up");
    EXPECT_EQ(signal_request->cron, "0 0 9 * * ?");

    auto view = DataViewSpec::from_json(kSpecBody);
    ASSERT_TRUE(view.has_value()) << view.error().text();
    const auto subscription = PublicationRequest::subscription({"c2", "u", *view, std::nullopt, true});
    // Unlike the signal form, building a subscription can fail, so the result is checked before it
    // is opened.
    ASSERT_TRUE(subscription.has_value());
    const auto* request = std::get_if<pipeline::SubscriptionRequest>(&subscription->request);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->channel_id, "c2");
    EXPECT_EQ(request->topic, "u");
    EXPECT_FALSE(request->cron.has_value());
    EXPECT_TRUE(request->seam_backed);
    // Compared with the view's own serialization rather than kSpecBody, so key order or spacing in
    // the literal does not matter.
    EXPECT_EQ(request->spec, view->to_json());
}

TEST(FeedRestOutcome, MapsRepliesToBodiesOrErrors) {
    using Kind = FeedError::Kind;
    auto text = [](std::uint16_t status, std::string body) { return session::RestReply{session::RestTextReply{status, std::move(body)}}; };
    auto binary = [](std::uint16_t status) { return session::RestReply{session::RestBinaryReply{status, {1, 2}}}; };
    const std::string long_body(250, 'x');
    struct Case {
        session::RestReply reply;
        FeedError error;
    };
    // 401 and 403 become a permission error and 404 not found, with the server's text discarded.
    // The other 4xx replies keep their trimmed text, or name the status when the body is blank or
    // binary. Text is cut at 200 characters: the 250 x's come back as 200 plus an ellipsis.
    // Statuses 199, 302 and 5xx count as unavailable, and so does a binary 200, since a usable
    // answer has to be text.
    const Case kCases[] = {
        {text(401, "no"), {Kind::kPermissionDenied, ""}},
        {text(403, ""), {Kind::kPermissionDenied, ""}},
        {text(404, "gone"), {Kind::kNotFound, ""}},
        {text(422, "  bad cron \n"), FeedError::rejected("bad cron")},
        {text(422, " \t\n"), FeedError::rejected("server answered HTTP 422")},
        {text(400, long_body), FeedError::rejected(std::string(200, 'x') + "…")},
        {text(302, "moved"), {Kind::kUnavailable, ""}},
        {text(199, ""), {Kind::kUnavailable, ""}},
        {text(500, "oops"), {Kind::kUnavailable, ""}},
        {binary(200), {Kind::kUnavailable, ""}},
        {binary(403), {Kind::kPermissionDenied, ""}},
        {binary(404), {Kind::kNotFound, ""}},
        {binary(409), FeedError::rejected("server answered HTTP 409")},
        {binary(503), {Kind::kUnavailable, ""}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "status=" << c.reply.status().value_or(0));
        const auto outcome = feed_rest_outcome(c.reply);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error(), c.error) << debug_text(outcome.error());
    }

    // The reply needs a name because the returned body points into it; with a temporary, the
    // checks below would read freed memory.
    const session::RestReply ok = text(204, "[1]");
    const auto body = feed_rest_outcome(ok);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, "[1]");
    EXPECT_EQ(body->data(), std::get<session::RestTextReply>(ok.value).body.data());  // a view, not a copy

    // Started after the status table, so only the transport failure is counted. Its cause goes to
    // the log, and the test expects just the unavailable kind in the error.
    const LogCapture log;
    const auto failed = feed_rest_outcome(session::RestReply{session::RestFailure{"connection refused"}});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, Kind::kUnavailable);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::make_pair(log::Level::kInfo, std::string("[velmar-wire] transport failure: connection refused")));
}

// Kinds without detail print as the bare name, while a refusal adds its reason in quotes.
TEST(FeedError, DebugTextsNameTheKind) {
    EXPECT_EQ(debug_text({FeedError::Kind::kNotFound, ""}), "NotFound");
    EXPECT_EQ(debug_text({FeedError::Kind::kUnsupported, ""}), "Unsupported");
    EXPECT_EQ(debug_text(FeedError::refused("no session")), "Refused(\"no session\")");
}

}  // namespace
}  // namespace velmar::feed_service
