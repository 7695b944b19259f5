/*
 * Checks WireMock, the offline feed, by calling its commands and then pumping it on a clock that
 * moves in 100 ms steps. Answers and fires are queued by a command and become available only
 * through a later pump, so the fixture's two step helpers pump before they take. Updates and fires
 * are separate queues, and taking one leaves the other as it is. Several tests depend on the
 * mock's single count of evaluations, which shows in event ids such as "mock-3".
 */
#include "feeds/velmar_wire/wire_mock.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::velmar_wire {
namespace {

// These addresses and the ids below must match the mock's seeded feeds, because the tests follow
// by address but publish and cancel by id.
const FeedAddress kPositions = FeedAddress::make("ZRM POS Monitor", "positions");
const FeedAddress kTrades = FeedAddress::make("ZRM POS Monitor", "trades");
const FeedAddress kPnl = FeedAddress::make("ZRM POS Monitor", "pnl");
const FeedAddress kRunReport = FeedAddress::make("ZRM POS Monitor", "Run Report");
constexpr std::string_view kTradesId = "11111111-0000-0000-0000-000000000002";
constexpr std::string_view kSignalId = "11111111-0000-0000-0000-000000000004";

std::vector<std::string> mock_fire_ids(const std::vector<FeedEvent>& events) {
    std::vector<std::string> ids;
    for (const FeedEvent& event : events)
        if (auto* fire = std::get_if<FeedEvent::Fire>(&event.value)) ids.push_back(fire->fire.event_id);
    return ids;
}

// The exposure of the first top-level row of a fire, where the mock moves its numbers.
double first_exposure(const FeedFire& fire) {
    const auto rows = fire.shape->rows().to_nodes();
    EXPECT_FALSE(rows.empty());
    // Both lookups throw when the cell is absent or is not a double, which fails the test.
    return std::get<double>(rows.front().cells.at("Position.exposure"));
}

struct MockFixture : testing::Test {
    WireMock mock;
    std::int64_t clock = 1'000'000;

    std::vector<FeedUpdate> step_updates() {
        mock.pump(clock += 100);
        return mock.take_updates();
    }
    std::vector<FeedEvent> step_fires() {
        mock.pump(clock += 100);
        return mock.take_fires();
    }
};

TEST_F(MockFixture, AnswersWaitForThePumpAfterThem) {
    const std::uint64_t asked = mock.refresh();
    EXPECT_EQ(asked, 1u);
    // Nothing has been pumped yet, so the answer must not show.
    EXPECT_TRUE(mock.take_updates().empty());

    const auto updates = step_updates();
    // The listing comes first and the connection second, and the checks below index them in that
    // order.
    ASSERT_EQ(updates.size(), 2u);
    const auto* listing = std::get_if<FeedUpdate::Listing>(&updates[0].value);
    ASSERT_NE(listing, nullptr);
    std::vector<std::string> topics;
    for (const FeedEntry& entry : listing->entries) topics.push_back(entry.address.topic);
    EXPECT_EQ(topics, (std::vector<std::string>{"positions", "trades", "pnl", "Run Report"}));
    EXPECT_TRUE(listing->entries[3].signal);
    EXPECT_EQ(listing->entries[0].spec->name, "Positions by strategy");
    const auto* connection = std::get_if<FeedUpdate::Connection>(&updates[1].value);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->state, FeedConnection::kConnected);

    mock.refresh();
    EXPECT_TRUE(mock.take_updates().empty());
    EXPECT_EQ(step_updates().size(), 1u);  // the connection is reported once
}

TEST_F(MockFixture, CreatesNumberRequestsAndFeedsApart) {
    const dataview::DataViewSpec view = WireMock::seed_feeds().front().spec.value();
    const std::uint64_t signal = mock.create_signal({"ch", "alerts", "Ping", "0 0 * * * ?"});
    // A nullopt cron asks for live publishing, which this view's type does not allow.
    const std::uint64_t refused = mock.create_subscription({"ch", "live", view, std::nullopt, true});
    const std::uint64_t sub = mock.create_subscription({"ch", "hourly", view, "0 0 * * * ?", true});
    // A refused request still uses up a number, so the three calls get 1, 2 and 3.
    EXPECT_EQ((std::vector<std::uint64_t>{signal, refused, sub}), (std::vector<std::uint64_t>{1, 2, 3}));

    std::vector<std::pair<std::uint64_t, std::string>> created;
    for (const FeedUpdate& update : step_updates())
        if (auto* answer = std::get_if<FeedUpdate::Created>(&update.value))
            created.emplace_back(answer->request, answer->result ? *answer->result : "refused: " + answer->result.error().text);
    // Created feeds are counted apart from requests. The signal is the first and the subscription
    // the second, so its id is "mock-sub-2" although its request is 3: the refused one took no
    // feed number.
    EXPECT_EQ(created, (std::vector<std::pair<std::uint64_t, std::string>>{
                           {1, "mock-signal-1"},
                           {2, "refused: this type publishes on a schedule only -- choose a cron, not live"},
                           {3, "mock-sub-2"}}));
    // Four seeded feeds plus the two that were created.
    EXPECT_EQ(mock.entries().size(), 6u);
}

// Followed before the first pump, the feed is evaluated at time 0 and its timer armed for 4000,
// so the first pump fires it once more; from then on it fires a whole period apart.
TEST_F(MockFixture, AFollowedLiveFeedFiresEveryPeriod) {
    mock.follow(kPositions);
    std::vector<FeedEvent> fires;
    std::vector<std::int64_t> fired_at;
    for (int step = 0; step < 125; ++step) {  // 12.5 s of pumps every 100 ms
        for (FeedEvent& event : step_fires()) {
            fired_at.push_back(clock);
            fires.push_back(std::move(event));
        }
    }
    // Pumps run from 1,000,100 to 1,012,500. The fires are handed out at 1,000,100, 1,000,200,
    // 1,004,200, 1,008,200 and 1,012,200, and a sixth would come only at 1,016,200.
    EXPECT_EQ(mock_fire_ids(fires), (std::vector<std::string>{"mock-1", "mock-2", "mock-3", "mock-4", "mock-5"}));
    ASSERT_EQ(fired_at.size(), 5u);
    // The first pump hands out mock-1 and evaluates mock-2, because its timer of 4000 is long
    // past. That second fire waits for the next pump, 100 ms later.
    EXPECT_EQ(fired_at[1] - fired_at[0], 100);
    for (std::size_t fire = 2; fire < fired_at.size(); ++fire)
        EXPECT_EQ(fired_at[fire] - fired_at[fire - 1], WireMock::kFirePeriodMs);
    // The n-th fire adds (n - 1) * 1000 to the exposure along the first path.
    const FeedFire& first = std::get<FeedEvent::Fire>(fires[0].value).fire;
    const FeedFire& third = std::get<FeedEvent::Fire>(fires[2].value).fire;
    // The third fire has gained 2 * 1000 and the first 0, so they differ by 2000.
    EXPECT_DOUBLE_EQ(first_exposure(third) - first_exposure(first), 2000.0);
    EXPECT_EQ(first.time, 0);
    // A fire carries the time it was evaluated, not the time it was handed out: mock-2 is stamped
    // 1,000,100 but taken at 1,000,200.
    EXPECT_EQ(std::get<FeedEvent::Fire>(fires[1].value).fire.time, 1'000'100);

    mock.unfollow(kPositions);
    // With no live feed followed the timer is off, so pump returns no next deadline.
    EXPECT_FALSE(mock.pump(clock += 100));
}

TEST_F(MockFixture, CronFeedsFireOnFollowAndPublishNowOnly) {
    mock.follow(kTrades);
    EXPECT_EQ(mock_fire_ids(step_fires()), (std::vector<std::string>{"mock-1"}));
    // Sixty steps are 6 s, longer than the 4 s period of a live feed, so a timer wrongly armed for
    // a cron feed would show here.
    for (int step = 0; step < 60; ++step) ASSERT_TRUE(step_fires().empty());
    // A snapshot is a pair of fires, and only one exists so far.
    EXPECT_FALSE(mock.snapshot(kTrades));

    mock.publish_now(kTradesId);
    EXPECT_EQ(mock_fire_ids(step_fires()), (std::vector<std::string>{"mock-2"}));
    const auto pair = mock.snapshot(kTrades);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first.event_id, "mock-1");
    EXPECT_EQ(pair->second.event_id, "mock-2");

    mock.publish_now(kTradesId);
    // Read before the next pump: a fire is kept for snapshots as soon as it is evaluated, while
    // its delivery still waits.
    EXPECT_EQ(mock.snapshot(kTrades)->first.event_id, "mock-2");  // a third fire drops the oldest
    EXPECT_EQ(mock_fire_ids(step_fires()), (std::vector<std::string>{"mock-3"}));

    mock.publish_now(std::string(kSignalId));  // a signal answers but fires nothing
    const auto updates = step_updates();
    // Answers from the earlier publishes were not taken, so they are still in this list and the
    // check counts from its end. At least two updates are needed to keep that index from wrapping
    // below zero.
    ASSERT_GE(updates.size(), 2u);
    EXPECT_TRUE(std::get<FeedUpdate::Done>(updates[updates.size() - 2].value).result.has_value());
    // step_updates has already pumped, so a fire from the signal would be ready to take by now.
    EXPECT_TRUE(mock.take_fires().empty());
}

TEST_F(MockFixture, FollowingWhatNothingPublishesFails) {
    // The first address belongs to a signal, which is listed but publishes no document. The second
    // is not among the seeded feeds at all. Both get the same failure event instead of silence.
    for (const FeedAddress& address : {kRunReport, FeedAddress::make("EU Equity Rebalance Check", "orders")}) {
        SCOPED_TRACE(address.topic);
        mock.follow(address);
        const auto events = step_fires();
        ASSERT_EQ(events.size(), 1u);
        const auto* failed = std::get_if<FeedEvent::HistoryFailed>(&events[0].value);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->text, "nothing publishes " + address.topic + " on this channel");
    }
}

TEST_F(MockFixture, RefollowRedeliversRetainedFiresWithoutEvaluating) {
    mock.follow(kPnl);
    mock.follow(kPositions);
    mock.unfollow(kPositions);  // its queued fire goes with it
    EXPECT_EQ(mock_fire_ids(step_fires()), (std::vector<std::string>{"mock-1"}));
    // This becomes mock-3, not mock-2: the positions feed was evaluated when followed and used
    // that number, though its fire was dropped before delivery.
    mock.publish_now("11111111-0000-0000-0000-000000000003");
    step_fires();

    mock.unfollow(kPnl);
    mock.follow(kPnl);
    // The two kept fires come back with their old ids. A new evaluation on follow would have added
    // a mock-4.
    EXPECT_EQ(mock_fire_ids(step_fires()), (std::vector<std::string>{"mock-1", "mock-3"}));
    // The counts cover kept fires, delivered or not. Positions still has the one that unfollowing
    // took out of the queue, so an unfollow does not erase what was kept.
    EXPECT_EQ(mock.view_for("ZRM POS Monitor"),
              (std::vector<std::pair<std::string, std::uint64_t>>{{"pnl", 2}, {"positions", 1}}));
}

TEST_F(MockFixture, CancellingTheLastPublisherEndsAFollowedFeed) {
    mock.follow(kPositions);
    mock.follow(kRunReport);
    // Takes out the first fire of positions and the failure event of Run Report before the cancels
    // begin.
    step_fires();
    // The number is kept to find this request's answer among the three below.
    const std::uint64_t missing = mock.cancel_schedule("no-such-id");
    mock.cancel_schedule("11111111-0000-0000-0000-000000000001");
    mock.cancel_schedule(kSignalId);
    EXPECT_FALSE(mock.pump(clock += 100));  // no live publisher left: the timer is disarmed

    std::vector<std::string> ended;
    // A timed fire of positions may still be in this queue, so only the Ended events are picked
    // out.
    for (const FeedEvent& event : mock.take_fires())
        if (auto* end = std::get_if<FeedEvent::Ended>(&event.value)) {
            EXPECT_TRUE(std::holds_alternative<FeedEndReason::ScheduleCancelled>(end->reason.value));
            ended.push_back(end->address.topic);
        }
    // Run Report ends too, although its follow was answered with a failure, so a failed follow
    // still counts as following.
    EXPECT_EQ(ended, (std::vector<std::string>{"positions", "Run Report"}));
    std::vector<bool> answers;
    for (const FeedUpdate& update : mock.take_updates()) {
        if (auto* done = std::get_if<FeedUpdate::Done>(&update.value)) {
            answers.push_back(done->result.has_value());
            if (done->request == missing) {
                EXPECT_EQ(done->result.error().kind, FeedError::Kind::kNotFound);
            }
        }
    }
    // Answers keep the order of the requests: the unknown id fails first and the two real cancels
    // succeed.
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true}));
}

}  // namespace
}  // namespace velmar::velmar_wire
