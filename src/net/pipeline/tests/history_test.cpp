/*
 * Checks how a page of channel history becomes notification frames and how those frames fare in
 * the live intake. One test compares frame texts and sorts pages into empty and refused; the other
 * decodes a page, feeds its frames to pipeline_ingest on a fresh store and reads back the
 * transcript and diagnostics.
 */
#include "net/pipeline/history.hpp"

#include <gtest/gtest.h>

#include "net/pipeline/intake.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::pipeline {
namespace {

TEST(HistoryPage, FramesCarryEventsVerbatim) {
    auto frames = decode_channel_history_page(R"({"cursor":3,"events":[{"b":1, "a":2},2,2]})", "c\"1");
    ASSERT_TRUE(frames.has_value());
    ASSERT_EQ(frames->size(), 3u);
    EXPECT_EQ((*frames)[0].type_name, "EventNotificationDTO");
    // The event text keeps its own spacing, such as the blank after the comma, while the channel
    // id is escaped again as a JSON string.
    EXPECT_EQ((*frames)[0].text, R"({"subscriptionId":"history-replay","channelId":"c\"1","event":{"b":1, "a":2}})");
    EXPECT_EQ((*frames)[1], (*frames)[2]);

    // A page without events, in either form, is an empty page.
    for (std::string_view empty : {"{\"events\":[]}\n", "{}", "[]", "[[]]"}) {
        SCOPED_TRACE(empty);
        auto page = decode_channel_history_page(empty, "c");
        ASSERT_TRUE(page.has_value()) << page.error();
        EXPECT_TRUE(page->empty());
    }
    // Leaving out "events" is fine, but an explicit null is not; likewise [[]] reads as a page
    // while a second element is refused.
    for (std::string_view bad : {R"({"events":null})", "[[],1]", R"({"events":[]}x)", R"({"events":{}})", "nope"}) {
        SCOPED_TRACE(bad);
        auto page = decode_channel_history_page(bad, "c");
        ASSERT_FALSE(page.has_value());
        EXPECT_TRUE(page.error().starts_with("bad ChannelHistoryPage: ")) << page.error();
    }
}

TEST(HistoryPage, ReplaysThroughTheIntake) {
    const auto target = protocol::channel_history_request("c-1");
    EXPECT_EQ(target.path, "/api/channel/c-1/event");
    EXPECT_EQ(target.query, (protocol::QueryPairs{{"limit", "50"}, {"fullEvents", "ScheduledMcpComplete"}}));

    auto frames = decode_channel_history_page(
        R"({"events":[{"eventTypeId":"Input","routingDetails":{"eventId":"e1","timestamp":2},"text":"old"},
                      {"eventTypeId":"Input","routingDetails":{"eventId":"e2","timestamp":1},"text":"older"},
                      {"eventTypeId":"Input"}]})",
        "c-1");
    ASSERT_TRUE(frames.has_value());
    event_store::EventStore store;
    for (const ReplayFrame& frame : *frames) pipeline_ingest(store, frame.type_name, frame.text, 9);
    EXPECT_EQ(store.channel_transcript.size(), 2u);
    EXPECT_EQ(store.channel_transcript.find({"c-1", "e2"})->payload.index(), 0u);
    // The third event has no routingDetails. It costs one diagnostic and does not stop its
    // neighbours from being stored.
    ASSERT_EQ(store.diagnostics.size(), 1u);
    EXPECT_TRUE(store.diagnostics.find(0)->text.starts_with("undecodable frame: Input: bad routingDetails: "));
}

}  // namespace
}  // namespace velmar::pipeline
