/*
 * Drives a FeedAdapter without a hub, by reading its outboxes and handing it replies and feed
 * updates. A view gets data either from its own request, where the latest submit id is the one
 * accepted, or from a followed feed, where fires are matched by address and event id. The counters
 * move separately: generation follows the configuration, data_generation follows adopted data, and
 * answer_epoch holds still while the same submit keeps answering.
 */
#include <gtest/gtest.h>

#include <limits>

#include "dataview/dataview_feed/tests/adapter_fixtures.hpp"

namespace velmar::dataview_feed {
namespace {

using namespace testing_feed;

TEST(FeedAdapter, OwnRequestAdoptsAnswersAndLiveUpdates) {
    FeedAdapter adapter("Desks@1");
    adapter.set_spec(desks_spec());
    const AdapterRequestId first = last_submit(adapter);
    // An equal specification still counts as a new submit. The first one stays in the outbox,
    // hence two Submits and generation 2, but its id is no longer the one the adapter waits for.
    adapter.set_spec(desks_spec());
    const AdapterRequestId second = last_submit(adapter);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(count_submits(adapter), 2u);
    EXPECT_EQ(adapter.generation(), 2u);
    EXPECT_TRUE(adapter.published().requesting);
    EXPECT_FALSE(adapter.published().refreshing);

    // The answer to the superseded submit is rejected and counted, so late data cannot stand in
    // for the newer request.
    EXPECT_FALSE(adapter.apply_reply(tree_reply(first)));
    EXPECT_EQ(adapter.stray_count(), 1u);

    ASSERT_TRUE(adapter.apply_reply(tree_reply(second, 1.0, {"slow"})));
    EXPECT_EQ(adapter.note(), "");
    EXPECT_EQ(adapter.data_generation(), 1u);
    EXPECT_EQ(adapter.answer_epoch(), 2u);
    EXPECT_EQ(adapter.warnings(), std::vector<std::string>{"slow"});
    EXPECT_EQ(adapter.answer_spec()->name, "Desks");
    EXPECT_FALSE(adapter.has_pending());  // the submit stays open for live updates
    EXPECT_TRUE(adapter.published().live);

    // The same id answers again, which makes this a live update: data_generation goes from 1 to 2,
    // while the epoch and the configuration generation stay at 2. The published count covers
    // updates after the first answer, hence 1.
    ASSERT_TRUE(adapter.apply_reply(tree_reply(second, 5.0)));
    EXPECT_EQ(adapter.note(), "live update #1 applied (same submit, epoch held)");
    EXPECT_EQ(adapter.data_generation(), 2u);
    EXPECT_EQ(adapter.answer_epoch(), 2u);
    EXPECT_EQ(adapter.published().count, 1u);
    EXPECT_EQ(adapter.generation(), 2u);

    adapter.submit();
    // Refreshing needs data on show while a request is out, which is why it was false before the
    // first answer. The new submit also starts the count of live updates again at 0.
    EXPECT_TRUE(adapter.published().refreshing);
    EXPECT_EQ(adapter.published().count, 0u);
}

TEST(FeedAdapter, FailedReplyKeepsTheLastData) {
    FeedAdapter adapter("Desks@1");
    // With this on, data the adapter has let go of can be collected through take_retired, so an
    // empty list at the end shows that nothing was replaced.
    adapter.set_retire_enabled(true);
    adapter.set_spec(desks_spec());
    const AdapterRequestId id = last_submit(adapter);
    adapter.apply_reply(tree_reply(id));
    const SharedViewData shown = adapter.answer_data();

    adapter.submit();
    const AdapterRequestId again = last_submit(adapter);
    ASSERT_TRUE(adapter.apply_reply(failed_reply(again, {"boom"}, {"no such book"})));
    EXPECT_EQ(adapter.answer_data(), shown);
    EXPECT_EQ(adapter.errors(), std::vector<std::string>{"boom"});
    EXPECT_EQ(adapter.error_messages(), std::vector<std::string>{"no such book"});
    EXPECT_FALSE(adapter.published().live);
    // A failure closes the submit, where an answer would leave it open for live updates. Data
    // under the same id is therefore turned away.
    EXPECT_FALSE(adapter.apply_reply(tree_reply(again)));
    EXPECT_TRUE(adapter.take_retired().empty());  // nothing replaced the shown data
}

TEST(FeedAdapter, OpeningAFeedWithdrawsWhatWasNotSent) {
    FeedAdapter unsent("Desks@1");
    unsent.set_spec(desks_spec());
    unsent.open(desk_feed(), {});
    // The Submit was still queued, so it is simply taken back and no Cancel is needed. The view
    // stays pending because it now waits for the feed's first fire.
    EXPECT_TRUE(unsent.data_outbox().empty());
    EXPECT_EQ(unsent.note(), "feed: following risk \u00b7 desks");
    EXPECT_TRUE(unsent.has_pending());

    FeedAdapter sent("Desks@2");
    sent.set_spec(desks_spec());
    sent.data_outbox().clear();  // the hub took it
    sent.open(desk_feed(), {});
    ASSERT_EQ(sent.data_outbox().size(), 1u);
    // A submit that has left the outbox can no longer be taken back, so the adapter queues a
    // Cancel for its lane, named by its own key.
    EXPECT_EQ(std::get<DataCommand::Cancel>(sent.data_outbox()[0].form).lane, "Desks@2");

    const FeedAddress other = FeedAddress::make("risk", "books");
    // The Follow for the first feed is still queued here, so it is withdrawn without an Unfollow
    // and one Follow for the new feed remains.
    sent.open(other, {});
    EXPECT_EQ(sent.feed_outbox(), (std::vector<FeedCommand>{{FeedCommand::Kind::kFollow, other}}));
    sent.feed_outbox().clear();
    sent.open(desk_feed(), {});
    // This time the Follow had been taken, so the old feed has to be released, and that command
    // comes before the new Follow.
    EXPECT_EQ(sent.feed_outbox(), (std::vector<FeedCommand>{{FeedCommand::Kind::kUnfollow, other},
                                                            {FeedCommand::Kind::kFollow, desk_feed()}}));
}

TEST(FeedAdapter, FiresLandWithPreviousDataAndDuplicatesDropped) {
    FeedAdapter adapter("Card@1");
    adapter.set_retire_enabled(true);
    Presentation hide_b;
    hide_b.hidden = std::vector<std::string>{"b"};
    hide_b.expand_to = 2;
    adapter.open(desk_feed(), hide_b);
    const std::uint64_t opened = adapter.generation();

    // An update for an address the card does not follow is stray, even though its event id is the
    // one used next; it must not use up that id.
    EXPECT_FALSE(adapter.apply_feed_update(fire_update(FeedAddress::make("risk", "other"), "e1", desks_spec())));
    EXPECT_EQ(adapter.stray_count(), 1u);

    ASSERT_TRUE(adapter.apply_feed_update(fire_update(desk_feed(), "e1", desks_spec("Feed view"), 111)));
    EXPECT_EQ(adapter.note(), "feed event #1 landed (epoch held)");
    EXPECT_FALSE(adapter.previous_data());
    EXPECT_EQ(adapter.title(), "Feed view");
    // The card's presentation is laid over the feed's specification, which itself leaves b
    // visible.
    EXPECT_TRUE(adapter.answer_spec()->columns[1].hidden);
    EXPECT_EQ(adapter.generation(), opened);  // a fire is not a change of configuration
    EXPECT_FALSE(adapter.has_pending());
    const SharedViewData first = adapter.answer_data();

    // A repeated event id is dropped under its own counter, so the stray count does not move.
    EXPECT_FALSE(adapter.apply_feed_update(fire_update(desk_feed(), "e1", desks_spec())));
    EXPECT_EQ(adapter.duplicate_fire_count(), 1u);

    ASSERT_TRUE(adapter.apply_feed_update(fire_update(desk_feed(), "e2", desks_spec("Feed view"), 222)));
    // The data shown until now becomes the previous data by pointer, not as a copy.
    EXPECT_EQ(adapter.previous_data(), first);
    EXPECT_EQ(adapter.data_generation(), 2u);
    const SharedViewData second = adapter.answer_data();
    const PublishedFlags& flags = adapter.published();
    EXPECT_TRUE(flags.live);
    // The count leaves out the first fire, whereas fire_count below includes it: two fires give 1
    // and 2.
    EXPECT_EQ(flags.count, 1u);
    ASSERT_TRUE(flags.source);
    EXPECT_EQ(flags.source->last_fire_ms, 222);
    EXPECT_EQ(flags.source->expand_to, 2u);
    EXPECT_EQ(flags.source->fire_count, 2u);

    ASSERT_TRUE(adapter.apply_feed_update(
        FeedUpdate{FeedUpdate::Ended{FeedEndReason{FeedEndReason::AccessLost{}}, desk_feed()}}));
    EXPECT_EQ(adapter.published().source->state, FeedState(FeedEnded{FeedEndReason{FeedEndReason::AccessLost{}}}));
    EXPECT_EQ(adapter.answer_data(), second);  // the last fire stays shown
    // The end of the feed is visible in the state and the live flag, not in the data.
    EXPECT_FALSE(adapter.published().live);

    // Refresh on a card asks for the effective specification as its own request.
    adapter.submit();
    ASSERT_EQ(count_submits(adapter), 1u);
    EXPECT_TRUE(std::get<DataCommand::Submit>(adapter.data_outbox()[0].form).spec.columns[1].hidden);
    adapter.leave_feed();
    EXPECT_FALSE(adapter.previous_data());
    EXPECT_EQ(adapter.take_retired().size(), 1u);  // the first fire, once the second fire let it go
}

TEST(FeedAdapter, OwnRequestIgnoresFeedUpdates) {
    FeedAdapter adapter("Desks@1");
    adapter.set_spec(desks_spec());
    // A view with its own request turns away feed updates of either kind and counts both as stray.
    EXPECT_FALSE(adapter.apply_feed_update(fire_update(desk_feed(), "e1", desks_spec())));
    EXPECT_FALSE(adapter.apply_feed_update(FeedUpdate{FeedUpdate::HistoryFailed{desk_feed(), "gone"}}));
    EXPECT_EQ(adapter.stray_count(), 2u);
}

TEST(FeedAdapter, ShowWithoutDataPublishesAnEmptyAnswerOfTheRightForm) {
    for (const bool pivot : {false, true}) {
        SCOPED_TRACE(pivot ? "pivot" : "tree");
        FeedAdapter adapter("Desks@1");
        dataview::DataViewSpec spec = desks_spec();
        // A column grouping is what makes the answer a pivot; without one it is a tree. The empty
        // answer has to match the specification it is shown with.
        if (pivot) spec.column_groupings = {dataview::FieldSpec::from_id("year")};
        adapter.show_without_data(spec);
        EXPECT_TRUE(adapter.data_outbox().empty());
        ASSERT_TRUE(adapter.answer_data());
        EXPECT_EQ(adapter.answer_data()->is_pivot(), pivot);
        EXPECT_TRUE(adapter.answer_data()->rows().empty());
        EXPECT_EQ(adapter.answer_spec(), spec);
        EXPECT_EQ(adapter.current_spec(), spec);
        // The empty answer counts as adopted data, so the view is not left pending although no
        // request was made.
        EXPECT_EQ(adapter.data_generation(), 1u);
        EXPECT_FALSE(adapter.has_pending());
    }
}

TEST(FeedAdapter, DetachMakesTheCardItsOwnRequest) {
    FeedAdapter adapter("Card@1");
    adapter.open(desk_feed(), {});
    // Stands for the hub having taken the Follow. Were it still queued, detaching would have no
    // subscription to release and the Unfollow expected below would not be needed.
    adapter.feed_outbox().clear();
    adapter.apply_feed_update(fire_update(desk_feed(), "e1", desks_spec("Feed view")));
    adapter.detach();
    EXPECT_FALSE(adapter.following());
    EXPECT_EQ(adapter.note(), "feed: detached -- the view is this card's own request now");
    EXPECT_EQ(adapter.feed_outbox(), (std::vector<FeedCommand>{{FeedCommand::Kind::kUnfollow, desk_feed()}}));
    // The request uses the specification that came with the fire, since the card was never given
    // one of its own.
    EXPECT_EQ(std::get<DataCommand::Submit>(adapter.data_outbox().at(0).form).spec.name, "Feed view");
}

}  // namespace
}  // namespace velmar::dataview_feed
