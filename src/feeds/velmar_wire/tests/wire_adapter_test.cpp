/*
 * Drives WireAdapter::exchange, which passes the model's queued intents to a feed and the feed's
 * updates back into the model. AdapterFixture pairs the model with WireMock to play whole requests
 * through to their notices. The scripted tests use ScriptedFeed instead, where a test pushes the
 * answers itself and so chooses their request numbers, order and errors. The checks look at the
 * model's notices, entries, in-flight requests and reveal state after an exchange.
 */
#include "feeds/velmar_wire/wire_adapter.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "feeds/velmar_wire/wire_mock.hpp"

namespace velmar::velmar_wire {
namespace {

using wire::WireIntent;
using wire::WireModel;

std::vector<std::string> adapter_notices(const WireModel& model) {
    std::vector<std::string> texts;
    for (const wire::WireNotice& notice : model.notices) texts.push_back(notice.text);
    return texts;
}

// A feed whose answers the test scripts, to reach the failures the mock never gives.
class ScriptedFeed final : public WireFeedOps {
public:
    // One counter serves the five commands and is raised before it is returned, so the first
    // command gets 1 and a number tells the order of the calls. Tests rely on this when they
    // script answers by number.
    std::uint64_t refresh() override { return ++asked; }
    std::uint64_t cancel_schedule(std::string_view) override { return ++asked; }
    std::uint64_t publish_now(std::string_view) override { return ++asked; }
    std::uint64_t create_signal(const feed_service::NewSignal&) override { return ++asked; }
    std::uint64_t create_subscription(const feed_service::NewSubscription&) override { return ++asked; }
    // The time passed in is ignored; the test alone sets what is returned.
    std::optional<std::int64_t> pump(std::int64_t) override { return deadline; }
    // Leaves the list empty, so a scripted answer reaches the adapter in one exchange and is not
    // repeated in the next.
    std::vector<FeedUpdate> take_updates() override { return std::exchange(answers, {}); }
    bool has_work() const override { return false; }

    std::uint64_t asked = 0;
    std::optional<std::int64_t> deadline;  // what the feed's machine says its next timeout is
    std::vector<FeedUpdate> answers;
};

struct AdapterFixture : testing::Test {
    WireModel model;
    WireMock mock;
    std::int64_t clock = 1'000'000;

    // Each call moves time on by 100 ms, so the first exchange runs at 1,000,100.
    bool exchange() { return WireAdapter::exchange(model, mock, clock += 100); }
    // The mock holds an answer back until a pump after the request, so a single exchange need not
    // bring both the sending and the answer. Three rounds leave room for both.
    void settle() {
        for (int round = 0; round < 3; ++round) exchange();
    }
};

TEST_F(AdapterFixture, OfflineListsTheDemoFeedsAndAnswersWithNotices) {
    model.on_event({WireIntent::CancelSchedule{"no-such-id"}});  // queued before the first exchange
    settle();
    EXPECT_EQ(model.entries.size(), 4u);
    EXPECT_EQ(model.connection, 1u);
    EXPECT_EQ(adapter_notices(model), (std::vector<std::string>{"That schedule no longer exists."}));
    // Both lists being empty means that the initial listing and the cancel were each answered and
    // cleared.
    EXPECT_TRUE(model.busy.empty());
    EXPECT_TRUE(model.in_flight.empty());

    model.on_event({WireIntent::PublishNow{"11111111-0000-0000-0000-000000000002"}});
    settle();
    EXPECT_EQ(adapter_notices(model),
              (std::vector<std::string>{"That schedule no longer exists.", "Published now"}));

    model.on_event({WireIntent::CancelSchedule{"11111111-0000-0000-0000-000000000003"}});
    // The intent marks its schedule busy at once, before an exchange has sent anything. The mark
    // has to be gone again after settle.
    EXPECT_EQ(model.busy.size(), 1u);
    settle();
    EXPECT_EQ(adapter_notices(model).back(), "Cancelled");
    // One of the four demo feeds is gone, so the model follows the mock's list after a cancel.
    EXPECT_EQ(model.entries.size(), 3u);
    EXPECT_TRUE(model.busy.empty());

    model.on_event({WireIntent::CreateSignal{{"ZRM POS Monitor", "Close", "Close the book", "0 0 18 * * ?"}}});
    settle();
    EXPECT_EQ(adapter_notices(model).back(), "Signal created");
    // The id comes from the mock's own count of created feeds, and this is its first.
    EXPECT_EQ(model.take_reveal(), "mock-signal-1");

    const dataview::DataViewSpec view = WireMock::seed_feeds().front().spec.value();
    // The nullopt stands where a cron text would go and asks for live publishing, which the mock
    // refuses for this view. The refusal's text becomes the notice unchanged.
    model.on_event({WireIntent::CreateSubscription{{"ch", "live", view, std::nullopt, true}}});
    settle();
    EXPECT_EQ(adapter_notices(model).back(), "this type publishes on a schedule only -- choose a cron, not live");
}

TEST(WireAdapterScripted, FirstExchangeListsBeforeAnythingQueued) {
    WireModel model;
    ScriptedFeed feed;
    model.on_event({WireIntent::CancelSchedule{"x"}});
    WireAdapter::exchange(model, feed, 0);
    // The cancel was queued first, yet the adapter's own listing request stands ahead of it.
    // Nothing is answered yet because the script is empty, so both remain in flight.
    ASSERT_EQ(model.in_flight.size(), 2u);
    EXPECT_EQ(model.in_flight[0].kind, 0u);
    EXPECT_EQ(model.in_flight[1].kind, 1u);
    EXPECT_EQ(model.in_flight[1].id, "x");
}

// The client's wake follows the feed's command timeouts, so each exchange keeps the latest one.
TEST(WireAdapterScripted, TheFeedsCommandDeadlineIsKeptForTheWake) {
    WireModel model;
    ScriptedFeed feed;
    feed.deadline = 40'000;
    WireAdapter::exchange(model, feed, 30'000);
    EXPECT_EQ(model.feed_deadline_ms, std::optional<std::int64_t>{40'000});
    feed.deadline.reset();  // the command was answered or timed out
    WireAdapter::exchange(model, feed, 41'000);
    EXPECT_EQ(model.feed_deadline_ms, std::nullopt);
}

TEST(WireAdapterScripted, FailuresAndStrayAnswers) {
    WireModel model;
    ScriptedFeed feed;
    model.on_event({WireIntent::Refresh{}});
    model.on_event({WireIntent::PublishNow{"p"}});
    // The first exchange lists by itself, and the Refresh intent adds a second listing.
    WireAdapter::exchange(model, feed, 0);  // requests 1 and 2 list, 3 publishes
    const std::uint64_t changed = model.changed;

    // Request 99 was never handed out, and the connection update brings no news either. Neither
    // may count as a change, so exchange returns false and the change counter stays put.
    feed.answers.push_back({FeedUpdate::Done{{}, 99}});
    feed.answers.push_back({FeedUpdate::Connection{FeedConnection::kConnecting}});
    EXPECT_FALSE(WireAdapter::exchange(model, feed, 0));
    EXPECT_EQ(model.changed, changed);

    // A single failed listing answers requests 1 and 2 together, so it clears both but gives one
    // notice. The backend's text is set into that notice, whereas the permission error below has
    // no text and gets a fixed sentence.
    feed.answers.push_back({FeedUpdate::ListingFailed{FeedError::rejected("expected a list at line 1"), {1, 2}}});
    feed.answers.push_back({FeedUpdate::Done{std::unexpected(FeedError{FeedError::Kind::kPermissionDenied, {}}), 3}});
    EXPECT_TRUE(WireAdapter::exchange(model, feed, 0));
    EXPECT_EQ(adapter_notices(model),
              (std::vector<std::string>{"Could not refresh schedules: expected a list at line 1. Use Refresh to retry.",
                                        "You do not have permission to do that."}));
    EXPECT_TRUE(model.in_flight.empty());
    EXPECT_TRUE(model.busy.empty());
}

TEST(WireAdapterScripted, ACreatedFeedIsRevealedOnceListed) {
    WireModel model;
    ScriptedFeed feed;
    model.on_event({WireIntent::CreateSignal{{"ch", "t", "", "0 0 * * * ?"}}});
    WireAdapter::exchange(model, feed, 0);  // 1 lists, 2 creates
    feed.answers.push_back({FeedUpdate::Created{std::string("new"), 2}});
    // This listing is empty, so the created id is not in it yet and has to stay pending instead of
    // being revealed.
    feed.answers.push_back({FeedUpdate::Listing{}});
    WireAdapter::exchange(model, feed, 0);
    EXPECT_EQ(model.pending_reveal, "new");
    EXPECT_FALSE(model.reveal);

    FeedEntry entry;
    entry.id = "new";
    // Now the listing holds the id, which moves from pending_reveal to reveal.
    feed.answers.push_back({FeedUpdate::Listing{{entry}}});
    WireAdapter::exchange(model, feed, 0);
    EXPECT_EQ(model.reveal, "new");
    EXPECT_FALSE(model.pending_reveal);
}

}  // namespace
}  // namespace velmar::velmar_wire
