/*
 * Drives the decode lane by hand, with no worker threads: frames go in through triage, leave as
 * numbered work, and come back through land or expire. The sequence number ties a result to its
 * frame, so the tests can land results out of order, twice or too late. Delivered fires gather in
 * a vector, while drops and failures show up in the captured log. Times are plain millisecond
 * arguments, so no test waits.
 */
#include "feeds/velmar_wire/decode_lane.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/log_capture.hpp"

namespace velmar::velmar_wire {
namespace {

const FeedAddress kBook = FeedAddress::make("ch-book", "positions");
const FeedAddress kOther = FeedAddress::make("ch-other", "pnl");
const std::vector<std::string> kFollowedChannels = {"ch-book"};

// A short frame that the head marks as a run on the followed channel; `tag` tells frames apart.
std::string candidate(int tag) {
    return "{\"type\":\"ScheduledMcpComplete\",\"channel\":\"ch-book\",\"n\":" + std::to_string(tag) + "}";
}

DecodedFrame fire_of(const FeedAddress& address, std::string event_id) {
    auto fire = std::make_unique<FeedFire>();
    fire->shape = std::make_shared<const dataview::ViewData>();
    // Copied here because the next line moves event_id away; fired_ids reads this inner copy, not
    // the one beside the address.
    fire->event_id = event_id;
    return DecodedFrame{DecodedFrame::Fire{address, std::move(event_id), std::move(fire)}};
}

std::vector<std::string> fired_ids(const std::vector<FeedEvent>& events) {
    std::vector<std::string> ids;
    for (const FeedEvent& event : events)
        if (auto* fire = std::get_if<FeedEvent::Fire>(&event.value)) ids.push_back(fire->fire.event_id);
    return ids;
}

struct LaneFixture : testing::Test {
    DecodeLane lane;
    std::vector<FeedEvent> events;
    // Asked when a result lands, with the full address. Triage gets channel names alone, so a
    // frame can pass triage and still be dropped here.
    IsFollowed followed = [](const FeedAddress& address) { return address == kBook; };
    test_support::LogCapture log;

    void queue(int count) {
        // An ASSERT leaves this helper, not the calling test. Queued frames get sequence numbers
        // from 0, matching their tags.
        for (int tag = 0; tag < count; ++tag) ASSERT_EQ(lane.triage(candidate(tag), kFollowedChannels), Triage::kQueued);
    }
};

TEST(DecodeLaneTriage, SortsFramesByTheirHead) {
    // Longer than the 4096-byte head, so whatever follows it lies outside what triage inspects.
    const std::string padding(4200, ' ');
    struct Case {
        const char* what;
        std::string frame;
        std::vector<std::string> channels;
        Triage expected;
    };
    // The two frames of 'a' differ in length alone. At 5008 bytes the unseen tail might still name
    // a run, so the frame is queued; at 4008 the head is the whole frame, and finding neither
    // marker is final.
    const Case cases[] = {
        {"run on a followed channel", candidate(1), kFollowedChannels, Triage::kQueued},
        {"run on another channel", "{\"type\":\"ScheduledMcpComplete\",\"channel\":\"ch-x\"}", kFollowedChannels,
         Triage::kDropped},
        {"followed channel but not a run", "{\"type\":\"Other\",\"channel\":\"ch-book\"}", kFollowedChannels,
         Triage::kDropped},
        {"nothing followed", candidate(1), {}, Triage::kDropped},
        {"scheduler info beats a followed channel", "{\"ScheduledMcpInfo\":1,\"ScheduledMcpComplete\":\"ch-book\"}",
         kFollowedChannels, Triage::kSchedulerInfo},
        {"scheduler info with nothing followed", "{\"ScheduledMcpInfo\":1}", {}, Triage::kSchedulerInfo},
        {"long frame whose head rules nothing out", "{\"x\":\"" + std::string(5000, 'a') + "\"}", kFollowedChannels,
         Triage::kQueued},
        {"the same frame under 4096 bytes", "{\"x\":\"" + std::string(4000, 'a') + "\"}", kFollowedChannels,
         Triage::kDropped},
        {"channel named only past the head", "{\"ScheduledMcpComplete\":1," + padding + "\"ch-book\"}",
         kFollowedChannels, Triage::kQueued},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new lane per case, so the queued count of 0 or 1 belongs to this frame alone.
        DecodeLane lane;
        EXPECT_EQ(lane.triage(c.frame, c.channels), c.expected);
        EXPECT_EQ(lane.queued(), c.expected == Triage::kQueued ? 1u : 0u);
    }
}

TEST(DecodeLaneTriage, HeadEndsOnACharacterBoundary) {
    // The two bytes of the character sit at offsets 4095 and 4096. A cut at 4096 would split it,
    // so the head backs up to 4095; a cut at 4097 takes it whole.
    const std::string text = std::string(4095, 'a') + "\xC3\xA9" + "tail";  // 'é' straddles byte 4096
    EXPECT_EQ(utf8_head(text, 4096).size(), 4095u);
    EXPECT_EQ(utf8_head(text, 4097).size(), 4097u);
    EXPECT_EQ(utf8_head("short", 4096), "short");
}

TEST_F(LaneFixture, ABurstKeepsTheNewestEightAndLogsEachDrop) {
    // Nothing is taken meanwhile, so the ninth frame finds eight waiting and the oldest gives way.
    queue(9);
    EXPECT_EQ(lane.queued(), 8u);
    EXPECT_EQ(lane.dropped(), 1u);
    const auto burst = log.matching("outran the decode lane");
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_EQ(burst[0].level, log::Level::kWarn);
    // Seven, not eight: the count is taken with the oldest frame gone and the new one not yet
    // added.
    EXPECT_NE(burst[0].message.find("(1 so far; 0 in flight, 7 queued)"), std::string::npos);
    const auto work = lane.take_work(0);
    ASSERT_EQ(work.size(), 2u);
    EXPECT_EQ(work[0].text, candidate(1));  // frame 0 was the one dropped
    EXPECT_EQ(work[1].text, candidate(2));
}

TEST_F(LaneFixture, NeverMoreThanTwoInFlight) {
    queue(4);
    const auto first = lane.take_work(0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].sequence, 0u);
    EXPECT_EQ(first[1].sequence, 1u);
    EXPECT_TRUE(lane.take_work(0).empty());

    // Frees one slot while frame 1 still holds the other, so the next take yields a single frame.
    lane.land(0, fire_of(kBook, "e0"), followed, events);
    const auto second = lane.take_work(0);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].sequence, 2u);
    EXPECT_EQ(lane.in_flight(), 2u);
}

TEST_F(LaneFixture, DeliversInArrivalOrderAndDropsARepeat) {
    queue(2);
    ASSERT_EQ(lane.take_work(0).size(), 2u);
    // Frame 1 finishes first but waits for frame 0; landing 0 then releases both in one call.
    lane.land(1, fire_of(kBook, "e1"), followed, events);
    EXPECT_TRUE(events.empty());
    lane.land(0, fire_of(kBook, "e0"), followed, events);
    EXPECT_EQ(fired_ids(events), (std::vector<std::string>{"e0", "e1"}));
    EXPECT_EQ(events[0].address(), kBook);
    EXPECT_EQ(lane.in_flight(), 0u);

    // Sequence 0 is already settled, so a second result for it must neither deliver nor disturb
    // the in-flight count.
    lane.land(0, fire_of(kBook, "again"), followed, events);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(log.contains("[velmar-wire] a decoded frame landed twice (seq 0); dropped"));
}

TEST_F(LaneFixture, OnlyFiresOfFollowedFeedsReachTheHosts) {
    queue(3);
    auto work = lane.take_work(0);
    lane.land(0, fire_of(kOther, "e0"), followed, events);
    lane.land(1, DecodedFrame{DecodedFrame::Failed{kBook, "e1", "the result is not a document"}}, followed, events);
    // Frame 2 can be taken now that the first two have landed; a dropped or failed result frees
    // its slot like a delivered one.
    work = lane.take_work(0);
    lane.land(2, DecodedFrame{DecodedFrame::NotAFire{"not a data request"}}, followed, events);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(log.contains("[velmar-wire] a decoded event (e0) landed for an unfollowed feed "
                             "FeedAddress { channel: \"ch-other\", topic: \"pnl\" }; dropped"));
    EXPECT_TRUE(log.contains("[velmar-wire] feed event e1 of FeedAddress { channel: \"ch-book\", topic: "
                             "\"positions\" } kept the last one up: the result is not a document"));
    EXPECT_TRUE(log.contains("was not a feed's fire (not a data request); dropped"));
}

// A worker that never lands its frame must not hold every later fire back.
TEST_F(LaneFixture, AnOverdueDecodeLandsAsAFailedFire) {
    queue(3);
    // The decode deadline counts from this take time, not from when the frames were queued.
    ASSERT_EQ(lane.take_work(1'000).size(), 2u);
    lane.land(1, fire_of(kBook, "e1"), followed, events);

    // One millisecond short of the limit changes nothing; reaching it exactly expires frame 0 and
    // lets the waiting e1 through.
    lane.expire(1'000 + DecodeLane::kDecodeTimeoutMs - 1, followed, events);
    EXPECT_TRUE(events.empty());
    lane.expire(1'000 + DecodeLane::kDecodeTimeoutMs, followed, events);
    EXPECT_EQ(fired_ids(events), (std::vector<std::string>{"e1"}));
    EXPECT_TRUE(log.contains("kept the last one up: its decode did not finish in time"));

    const auto next = lane.take_work(40'000);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].sequence, 2u);
    // Expiry settled sequence 0, so the late result is treated as a repeat and its fire is not
    // delivered.
    lane.land(0, fire_of(kBook, "late"), followed, events);  // the hung worker wakes up after all
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(log.contains("landed twice (seq 0)"));
}

TEST(DecodeLaneGuard, ADecoderThatThrowsGivesAFailedFire) {
    // A complete run notification, so decoding gets as far as calling the document decoder, where
    // the exception starts.
    const std::string frame =
        R"({"channelId":"c1","event":{"eventTypeId":"ScheduledMcpComplete","routingDetails":{"sourceId":"system",)"
        R"("timestamp":1700,"eventId":"e9"},"result":"tree:1","success":true,"scheduleId":"s1",)"
        R"("request":{"serviceName":"seamRequestData"},"properties":{"topic":"prices"}}})";
    const feed_service::DocumentDecoder throwing = [](std::string_view) -> std::optional<feed_service::DataDocument> {
        throw std::runtime_error("bad column");
    };
    const DecodedFrame decoded = decode_guarded(frame, throwing);
    const auto* failed = std::get_if<DecodedFrame::Failed>(&decoded.value);
    ASSERT_NE(failed, nullptr);
    // The exception's text survives in the reason, which is what the lane logs for a failed fire.
    EXPECT_EQ(failed->reason, "its decode failed: bad column");
}

}  // namespace
}  // namespace velmar::velmar_wire
