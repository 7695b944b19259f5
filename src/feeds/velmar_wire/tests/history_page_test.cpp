/*
 * Checks how one REST reply for a channel's history becomes feed events. The helper landed runs
 * both halves in turn, decode_history_page and then apply_history_page, and returns the events
 * that came out. The tests cover a good page with items to leave out, the failing replies, and a
 * page whose feed is no longer followed.
 */
#include "feeds/velmar_wire/history_page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/session/rest.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_wire {
namespace {

// Used both as the address being decoded for and as the one applied to, so only events with topic
// "prices" belong to it.
const FeedAddress kPrices = FeedAddress::make("c1", "prices");

// "tree:<n>" is a document whose one row holds n; any other result text is not a document.
std::optional<feed_service::DataDocument> history_document(std::string_view text) {
    if (!text.starts_with("tree:")) return std::nullopt;
    feed_service::DataDocument document;
    document.spec = *dataview::DataViewSpec::from_json(
        R"({"name":"Book","dataSpec":{"type":"Position"},"rowGroupings":[],"columnGroupings":[],)"
        R"("columns":[{"id":"v"}],"pivotColumns":[]})");
    // The cell holds 1.0 whatever number follows "tree:", so these tests tell runs apart by event
    // id and not by value.
    document.shape.form = dataview::TreeAnswer{std::nullopt, {dataview::RowNode{"A", {}, {{"v", 1.0}}, {}}}};
    return document;
}

std::string history_event(std::string_view id, int time, std::string_view topic, std::string_view result) {
    // The result and topic are pasted in unescaped, so they must hold no quotes or backslashes.
    return R"({"eventTypeId":"ScheduledMcpComplete","routingDetails":{"sourceId":"system","timestamp":)" +
           std::to_string(time) + R"(,"eventId":")" + std::string(id) + R"("},"result":")" + std::string(result) +
           R"(","success":true,"scheduleId":"s1","request":{"serviceName":"seamRequestData"},)"
           R"("properties":{"topic":")" + std::string(topic) + R"("}})";
}

session::RestReply text_reply(std::uint16_t status, std::string body) {
    return session::RestReply{session::RestTextReply{status, std::move(body)}};
}

std::vector<FeedEvent> landed(const session::RestReply& reply, bool followed = true) {
    std::vector<FeedEvent> events;
    // The events vector is filled through a reference, and the followed flag matters only in this
    // second half, after the page was decoded.
    apply_history_page(decode_history_page(reply, kPrices, history_document), kPrices, followed, events);
    return events;
}

TEST(HistoryPage, KeepsTheFeedsFiresOldestFirst) {
    test_support::LogCapture log;
    // The page lists the newest run first and mixes in two that must not land: e2 has another
    // topic, and e0 has the right topic but a result the decoder refuses. That leaves e3 at 200
    // and e1 at 100, which come out as e1, e3.
    const std::string body = R"({"events":[)" + history_event("e3", 200, "prices", "tree:3") + "," +
                             history_event("e1", 100, "prices", "tree:1") + "," +
                             history_event("e2", 100, "volumes", "tree:2") + "," +
                             history_event("e0", 100, "prices", "junk") + "]}";
    const std::vector<FeedEvent> events = landed(text_reply(200, body));
    std::vector<std::string> ids;
    // std::get throws on any other kind of event, so the loop also proves that the bad item adds
    // no failure event beside the fires.
    for (const FeedEvent& event : events) ids.push_back(std::get<FeedEvent::Fire>(event.value).fire.event_id);
    EXPECT_EQ(ids, (std::vector<std::string>{"e1", "e3"}));
    // The match stops before the reason, so its wording can change without breaking the test.
    EXPECT_TRUE(log.contains("[velmar-wire] a history event of FeedAddress { channel: \"c1\", topic: \"prices\" } "
                             "did not decode: "));
}

TEST(HistoryPage, FailuresEndOrReportTheFeed) {
    struct Case {
        std::uint16_t status;
        std::string body;
        std::string expected;  // "ended" for AccessLost, else the HistoryFailed text's start
    };
    // Both 401 and 403 end the feed, while the other failures only report. A 400 passes on the
    // backend's own text with its blanks trimmed, and a 200 whose body is a list instead of a page
    // object counts as a bad page.
    const Case cases[] = {
        {404, "", "no such channel"},
        {403, "", "ended"},
        {401, "", "ended"},
        {400, " bad paging ", "bad paging"},
        {500, "", "the channel's history could not be fetched"},
        {200, "[1]", "bad ChannelHistoryPage: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const std::vector<FeedEvent> events = landed(text_reply(c.status, c.body));
        // A failure must give exactly one event, which also makes the index 0 below valid.
        ASSERT_EQ(events.size(), 1u);
        if (c.expected == "ended") {
            const auto& ended = std::get<FeedEvent::Ended>(events[0].value);
            EXPECT_TRUE(std::holds_alternative<FeedEndReason::AccessLost>(ended.reason.value));
        } else {
            // Only the start is compared, since a decode failure goes on with details after its
            // prefix.
            EXPECT_TRUE(std::get<FeedEvent::HistoryFailed>(events[0].value).text.starts_with(c.expected));
        }
        EXPECT_EQ(events[0].address(), kPrices);
    }
}

TEST(HistoryPage, APageForAnUnfollowedFeedIsDropped) {
    test_support::LogCapture log;
    // The same 404 gives a HistoryFailed event for a followed feed, so the empty result here comes
    // from the flag alone.
    EXPECT_TRUE(landed(text_reply(404, ""), false).empty());
    EXPECT_TRUE(log.contains("[velmar-wire] a history page landed for an unfollowed feed; dropped"));
}

}  // namespace
}  // namespace velmar::velmar_wire
