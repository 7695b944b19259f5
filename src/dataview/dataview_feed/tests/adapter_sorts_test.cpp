/*
 * Checks what a header click or a dialog submit changes in an adapter and whether it costs a new
 * request. In a view with its own request, a click becomes an override beside the stored
 * specification and queues a Submit, and apply_dialog_spec later folds that override in. In a feed
 * card the same gestures go into the presentation, or wait for the first fire, and queue no data
 * command. The tests empty the outbox between steps so that a count covers one gesture.
 */
#include <gtest/gtest.h>

#include "dataview/dataview_feed/tests/adapter_fixtures.hpp"

namespace velmar::dataview_feed {
namespace {

using namespace testing_feed;
using Known = dataview::SortOrder::Known;

// An own-request view that has its first answer; its outbox is empty.
FeedAdapter answered_view(dataview::DataViewSpec spec) {
    FeedAdapter adapter("Desks@1");
    adapter.set_spec(std::move(spec));
    // The reply must carry the id that set_spec has just queued, or the adapter would count it as
    // stray. It therefore has to be read before the outbox is cleared.
    adapter.apply_reply(tree_reply(last_submit(adapter)));
    adapter.data_outbox().clear();
    return adapter;
}

// The newest command must be a Submit: std::get throws on another form, and back() needs a
// non-empty outbox. The result refers into the outbox, so call this again after a step that queues
// or clears commands.
const dataview::DataViewSpec& submitted(FeedAdapter& adapter) {
    return std::get<DataCommand::Submit>(adapter.data_outbox().back().form).spec;
}

TEST(HeaderSort, PlainClicksCycleAscendingDescendingNone) {
    FeedAdapter adapter = answered_view(desks_spec());
    const std::optional<dataview::SortOrder> kNoSort;
    // One row per click on B. The third click leaves no order and no index instead of kNone,
    // because the document has no sort on B that an override would have to mask.
    const std::tuple<std::optional<dataview::SortOrder>, std::optional<std::int32_t>> kExpected[] = {
        {dataview::SortOrder(Known::kAscending), 1},
        {dataview::SortOrder(Known::kDescending), 1},
        {kNoSort, std::nullopt},
    };
    for (const auto& [order, index] : kExpected) {
        adapter.sort_by_header("B", false);
        ASSERT_EQ(count_submits(adapter), 1u);
        const dataview::FieldSpec& column = submitted(adapter).columns[1];
        EXPECT_EQ(column.sort_order, order);
        EXPECT_EQ(column.sort_idx, index);
        EXPECT_EQ(adapter.note(), "header sort: B (override; dialog Submit folds it in)");
        // The answer settles this click's submit, and emptying the outbox lets the next round
        // expect exactly one Submit again.
        adapter.apply_reply(tree_reply(last_submit(adapter)));
        adapter.data_outbox().clear();
    }
    EXPECT_TRUE(adapter.sort_overrides().empty());
    EXPECT_EQ(adapter.generation(), 1u);  // overrides are not part of the stored specification

    // A header that matches no column is ignored: no request goes out for it.
    adapter.sort_by_header("no such column", false);
    EXPECT_TRUE(adapter.data_outbox().empty());
}

TEST(HeaderSort, PlainClickOverridesTheDocumentsSort) {
    dataview::DataViewSpec spec = desks_spec();
    spec.columns[0].sort_order = dataview::SortOrder(Known::kAscending);
    FeedAdapter adapter = answered_view(spec);
    adapter.sort_by_header("B", false);
    // The document sorts by a, and dropping an override could not undo that, so a gets an explicit
    // kNone beside the new ascending sort on b. Both ids are reported as applied, the masked one
    // included.
    const std::vector<SortOverride> expected{{"a", dataview::SortOrder(Known::kNone), std::nullopt},
                                             {"b", dataview::SortOrder(Known::kAscending), 1}};
    EXPECT_EQ(adapter.sort_overrides(), expected);
    EXPECT_EQ(adapter.applied_sort_ids(), (std::vector<std::string>{"a", "b"}));
}

TEST(HeaderSort, AdditiveClickRenumbersTheOtherSorts) {
    dataview::DataViewSpec spec = desks_spec();
    spec.columns[0].sort_order = dataview::SortOrder(Known::kAscending);
    spec.columns[0].sort_idx = 2;
    spec.columns[1].sort_order = dataview::SortOrder(Known::kDescending);
    spec.columns[1].sort_idx = 1;
    FeedAdapter adapter = answered_view(spec);
    // The existing sorts keep their rank by index, not by column position: b has 1 and a has 2, so
    // C joins behind them as 3, ascending like a first plain click. The orders of a and b stay as
    // they were.
    adapter.sort_by_header("C", true);
    const auto& columns = submitted(adapter).columns;
    EXPECT_EQ(columns[1].sort_idx, 1);
    EXPECT_EQ(columns[0].sort_idx, 2);
    EXPECT_EQ(columns[2].sort_idx, 3);
    EXPECT_EQ(columns[2].sort_order, dataview::SortOrder(Known::kAscending));
    EXPECT_EQ(columns[1].sort_order, dataview::SortOrder(Known::kDescending));

    adapter.sort_by_header("C", true);  // ascending -> descending keeps its place among the sorts
    std::string order;
    // The keys come in sort order, not column order: with b at 1, a at 2 and c at 3 they spell
    // bac, where column order would give abc.
    for (const dataview::SortKey& key : dataview::column_sort_keys(submitted(adapter).columns)) order += key.id;
    EXPECT_EQ(order, "bac");
    EXPECT_EQ(submitted(adapter).columns[2].sort_order, dataview::SortOrder(Known::kDescending));
}

TEST(DialogSubmit, DecidesBetweenNothingLocalAndResubmit) {
    FeedAdapter adapter = answered_view(desks_spec());
    adapter.sort_by_header("A", false);
    adapter.data_outbox().clear();
    const std::uint64_t generation = adapter.generation();

    // The effective specification is the stored one with the override on A applied, which is what
    // the click already asked for. Handing it back needs no request, but the stored specification
    // now carries the sort itself, so the generation moves by one.
    EXPECT_EQ(adapter.apply_dialog_spec(*adapter.effective_spec()), SubmitDecision::kUnchanged);
    EXPECT_EQ(adapter.note(), "submit: unchanged \u2014 the sort deviation folded into the document");
    EXPECT_TRUE(adapter.sort_overrides().empty());
    EXPECT_TRUE(adapter.data_outbox().empty());
    EXPECT_EQ(adapter.generation(), generation + 1);
    EXPECT_EQ(adapter.current_spec()->columns[0].sort_order, dataview::SortOrder(Known::kAscending));

    // No override is left to fold, so the same decision now comes with the other note.
    EXPECT_EQ(adapter.apply_dialog_spec(*adapter.current_spec()), SubmitDecision::kUnchanged);
    EXPECT_EQ(adapter.note(), "submit: unchanged \u2014 nothing to do");

    // A new name does not change which data is wanted. It reaches the title and the specification
    // of the shown answer while the outbox stays empty.
    dataview::DataViewSpec renamed = *adapter.current_spec();
    renamed.name = "Desks today";
    EXPECT_EQ(adapter.apply_dialog_spec(renamed), SubmitDecision::kLocal);
    EXPECT_EQ(adapter.note(), "submit: cosmetic \u2014 re-derived locally, no round trip");
    EXPECT_EQ(adapter.title(), "Desks today");
    EXPECT_EQ(adapter.answer_spec()->name, "Desks today");
    EXPECT_TRUE(adapter.data_outbox().empty());

    // Another row grouping changes the shape of the tree, which the data at hand cannot supply, so
    // this edit does cost a round trip.
    dataview::DataViewSpec regrouped = renamed;
    regrouped.row_groupings.push_back(dataview::FieldSpec::from_id("book"));
    EXPECT_EQ(adapter.apply_dialog_spec(regrouped), SubmitDecision::kResubmitted);
    EXPECT_EQ(adapter.note(), "submit: structural \u2014 resubmitted");
    EXPECT_EQ(count_submits(adapter), 1u);
}

TEST(DialogSubmit, FeedCardHoldsUntilTheFirstFire) {
    FeedAdapter adapter("Card@1");
    Presentation before;
    before.show_changes = true;
    before.expand_to = 1;
    adapter.open(desk_feed(), before);
    dataview::DataViewSpec wanted = desks_spec("Feed view");
    wanted.columns[2].hidden = true;
    // Before the first fire there is no feed specification to fold the edit over, so it is kept
    // and reported as local.
    EXPECT_EQ(adapter.apply_dialog_spec(wanted), SubmitDecision::kLocal);
    EXPECT_EQ(adapter.note(), "submit: held \u2014 folds into the card when the feed's first event lands");
    const std::uint64_t generation = adapter.generation();

    adapter.apply_feed_update(fire_update(desk_feed(), "e1", desks_spec("Feed view")));
    // A fire by itself leaves the generation alone. This one moves it because the held submit is
    // folded into the card's presentation as the fire lands.
    EXPECT_EQ(adapter.generation(), generation + 1);
    ASSERT_TRUE(adapter.presentation());
    // The feed's specification hides nothing, so the difference to the wanted one comes down to
    // column c.
    EXPECT_EQ(adapter.presentation()->hidden, std::vector<std::string>{"c"});
    EXPECT_EQ(adapter.presentation()->show_changes, true);  // carried over from the card's own
    EXPECT_EQ(adapter.presentation()->expand_to, 1u);
    EXPECT_TRUE(adapter.answer_spec()->columns[2].hidden);
    EXPECT_TRUE(adapter.data_outbox().empty());

    dataview::DataViewSpec shown = *adapter.current_spec();
    // Once a fire has landed, the edit is folded at once: the column shows again in the answer's
    // specification without a request.
    shown.columns[2].hidden = false;
    EXPECT_EQ(adapter.apply_dialog_spec(shown), SubmitDecision::kLocal);
    EXPECT_EQ(adapter.note(), "submit: presentation \u2014 folded over the feed's spec, no round trip");
    EXPECT_FALSE(adapter.answer_spec()->columns[2].hidden);
    EXPECT_TRUE(adapter.data_outbox().empty());
}

TEST(HeaderSort, FeedCardFoldsTheSortIntoItsPresentation) {
    FeedAdapter adapter("Card@1");
    // Gives the card columns before the feed has delivered any, so that the click on A below has
    // something to match.
    adapter.show_without_data(desks_spec());
    adapter.open(desk_feed(), {});
    adapter.sort_by_header("A", false);  // no fire yet: the override waits
    EXPECT_EQ(adapter.sort_overrides().size(), 1u);
    EXPECT_EQ(adapter.note(), "feed: following risk \u00b7 desks");
    // The presentation stays untouched while the override waits, and the note still tells of the
    // feed, not of the sort.
    EXPECT_FALSE(adapter.presentation()->sort);

    adapter.apply_feed_update(fire_update(desk_feed(), "e1", desks_spec()));
    adapter.sort_by_header("A", false);  // the waiting override made A ascending: now descending
    EXPECT_EQ(adapter.note(), "header sort: A (folded into the feed card's presentation)");
    // The sort now lives in the presentation alone. If the override stayed as well, the next click
    // would have two places to start from.
    EXPECT_TRUE(adapter.sort_overrides().empty());
    EXPECT_EQ(adapter.presentation()->sort,
              (std::vector<dataview::SortKey>{{"a", dataview::SortOrder(Known::kDescending)}}));
    EXPECT_EQ(adapter.answer_spec()->columns[0].sort_order, dataview::SortOrder(Known::kDescending));
    EXPECT_TRUE(adapter.data_outbox().empty());

    // Showing changes is part of the card's configuration, so a real switch moves the generation,
    // while setting the value it already counts as does not.
    const std::uint64_t generation = adapter.generation();
    adapter.set_show_changes(false);  // unset counts as off
    EXPECT_EQ(adapter.generation(), generation);
    adapter.set_show_changes(true);
    EXPECT_EQ(adapter.generation(), generation + 1);
    EXPECT_TRUE(adapter.published().show_changes);
}

}  // namespace
}  // namespace velmar::dataview_feed
