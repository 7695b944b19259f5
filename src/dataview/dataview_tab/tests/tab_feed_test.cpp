/*
 * Drives a FeedAdapter without a service: the tests hand it replies and fires made by hand, then
 * check what the functions of tab_feed report. A reply needs the id of the request it answers,
 * which tab_submitted takes from the outbox, while a fire carries the address the adapter has
 * opened. The relabelling test uses no adapter, only a pane and pairs of specifications.
 */
#include <gtest/gtest.h>

#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_tab/tab_feed.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dataview_tab {
namespace {

using dataview::FeedAddress;
using dataview_feed::DataReply;
using dataview_feed::FeedUpdate;

// qty goes by its id while pnl is labelled P&L, so a test can tell a lookup by label from one by
// id.
dataview::DataViewSpec tab_spec(const char* name = "Desks") {
    dataview::DataViewSpec spec;
    spec.name = name;
    spec.data_spec.type = "Position";
    dataview::FieldSpec pnl = dataview::FieldSpec::from_id("pnl");
    pnl.name = "P&L";
    spec.columns = {dataview::FieldSpec::from_id("qty"), pnl};
    return spec;
}

// Takes the newest command, so call it right after the step that submits and before the outbox is
// cleared; back() needs at least one command.
dataview_feed::AdapterRequestId tab_submitted(FeedAdapter& adapter) { return adapter.data_outbox().back().id; }

// The tree is empty because the tests look at the state around the data, not at rows.
FeedUpdate tab_fire(const FeedAddress& address, const char* id, std::int64_t time) {
    dataview::FeedFire fire{std::make_shared<const dataview::ViewData>(dataview::TreeAnswer{}), id,
                                tab_spec("From the feed"), {}, time};
    return FeedUpdate{FeedUpdate::Fire{std::move(fire), address}};
}

TEST(TabFeed, AdapterKeysDifferForOneInstanceId) {
    const std::string first = next_adapter_key("t-1");
    const std::string second = next_adapter_key("t-1");
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.starts_with("t-1@"));
}

TEST(TabFeed, SnapshotOfAnOwnRequest) {
    FeedAdapter adapter(next_adapter_key("t-1"));
    adapter.set_spec(tab_spec());
    // Taken before any reply: the request is out, but there is no answer to describe and no feed
    // behind it.
    dataview_pane::FeedSnapshot waiting = feed_snapshot(adapter);
    EXPECT_TRUE(waiting.requesting);
    EXPECT_FALSE(waiting.source);
    EXPECT_FALSE(waiting.answer_spec);

    adapter.apply_reply(DataReply{DataReply::Tree{dataview::TreeAnswer{}, {"partial"}}, {tab_submitted(adapter)}});
    // Sorting by a header asks again, so the id for the second reply has to be read after this
    // call.
    adapter.sort_by_header("P&L", false);
    adapter.apply_reply(DataReply{DataReply::Tree{dataview::TreeAnswer{}, {}}, {tab_submitted(adapter)}});
    const dataview_pane::FeedSnapshot shown = feed_snapshot(adapter);
    EXPECT_FALSE(shown.requesting);
    EXPECT_TRUE(shown.live);
    EXPECT_EQ(shown.title, "Desks");
    EXPECT_EQ(shown.sort_override_names, std::vector<std::string>{"P&L"});
    EXPECT_EQ(shown.answer_data, adapter.answer_data());
    EXPECT_EQ(shown.data_generation, 2u);
}

TEST(TabFeed, SnapshotOfAFollowedFeedThatEnds) {
    FeedAdapter adapter(next_adapter_key("t-2"));
    const FeedAddress address = FeedAddress::make("risk", "desks");
    adapter.open(address, {});
    EXPECT_EQ(feed_snapshot(adapter).source->state, dataview_pane::SourceKind::kWaiting);

    adapter.apply_feed_update(tab_fire(address, "e1", 5000));
    adapter.apply_feed_update(tab_fire(address, "e2", 6000));
    const dataview_pane::FeedSnapshot live = feed_snapshot(adapter);
    ASSERT_TRUE(live.source);
    EXPECT_EQ(live.source->state, dataview_pane::SourceKind::kLive);
    EXPECT_EQ(live.source->last_fire_ms, 6000);
    EXPECT_EQ(live.count, 1);
    EXPECT_TRUE(live.previous_data);
    EXPECT_FALSE(live.source->reason);

    using Reason = dataview::FeedEndReason;
    adapter.apply_feed_update(FeedUpdate{FeedUpdate::Ended{Reason{Reason::RunFailed{"quota"}}, address}});
    const dataview_pane::FeedSnapshot ended = feed_snapshot(adapter);
    EXPECT_EQ(ended.source->state, dataview_pane::SourceKind::kEnded);
    EXPECT_EQ(ended.source->reason, "This feed has ended \u2014 its last run failed: quota");
    EXPECT_TRUE(ended.answer_data);  // the last fire stays shown

    // A failure after the end replaces it: the source holds one state, so feed_follow now returns
    // the failure and no end.
    adapter.apply_feed_update(FeedUpdate{FeedUpdate::HistoryFailed{address, "no history"}});
    EXPECT_EQ(dataview_pane::feed_problem_text(feed_follow(adapter)), "The feed could not be followed: no history");
}

TEST(TabFeed, ConfigurationOutAndIn) {
    FeedAdapter adapter(next_adapter_key("t-3"));
    EXPECT_TRUE(config_snapshot(adapter).is_none());

    dataview::Presentation presentation;
    presentation.expand_to = 2;
    const dataview_pane::DvtabConfig feed{dataview_pane::FeedSource{FeedAddress::make("c", "t"), presentation}};
    apply_config(adapter, feed);
    EXPECT_EQ(config_snapshot(adapter), feed);
    EXPECT_EQ(*config_snapshot(adapter).to_json_text(),
              R"({"source":"feed","feed":{"channel":"c","topic":"t"},"presentation":{"expandTo":2}})");

    // The card shows the feed's view; given that very view, it stops following and asks for it.
    adapter.apply_feed_update(tab_fire(FeedAddress::make("c", "t"), "e1", 1));
    const dataview::DataViewSpec shown = *adapter.current_spec();
    adapter.data_outbox().clear();
    // shown equals the current view and a feed is followed, so apply_config takes the detach
    // branch and not set_spec.
    apply_config(adapter, dataview_pane::DvtabConfig{shown});
    EXPECT_FALSE(adapter.following());
    EXPECT_EQ(adapter.note(), "feed: detached -- the view is this card's own request now");
    EXPECT_EQ(config_snapshot(adapter), dataview_pane::DvtabConfig{shown});

    const std::uint64_t generation = adapter.generation();
    apply_config(adapter, dataview_pane::DvtabConfig{tab_spec("Other")});
    // A different specification goes through set_spec and moves the generation by exactly one; the
    // empty configuration after it leaves the stored view alone.
    EXPECT_EQ(adapter.generation(), generation + 1);
    EXPECT_EQ(adapter.current_spec()->name, "Other");
    apply_config(adapter, dataview_pane::DvtabConfig{});
    EXPECT_EQ(adapter.current_spec()->name, "Other");

    // A view of no data type shows its columns over empty data and asks the service nothing.
    dataview::DataViewSpec untyped = tab_spec("Sketch");
    untyped.data_spec.type.clear();
    // Emptied so that the loop sees just the commands of this step; commands other than a submit
    // are allowed.
    adapter.data_outbox().clear();
    apply_config(adapter, dataview_pane::DvtabConfig{untyped});
    for (const dataview_feed::DataCommand& command : adapter.data_outbox())
        EXPECT_FALSE(std::holds_alternative<dataview_feed::DataCommand::Submit>(command.form)) << "no request";
    const dataview_pane::FeedSnapshot snapshot = feed_snapshot(adapter);
    ASSERT_TRUE(snapshot.answer_spec);
    EXPECT_EQ(snapshot.answer_spec->name, "Sketch");
    EXPECT_NE(snapshot.answer_data, nullptr);
    EXPECT_FALSE(snapshot.requesting);
    EXPECT_EQ(config_snapshot(adapter), dataview_pane::DvtabConfig{untyped}) << "the view is still stored";
}

TEST(TabFeed, ARelabelledFieldKeepsItsColumnStateUnderItsNewLabel) {
    auto state = dataview::DataViewViewState::from_text(
        R"({"tree":{"widths":{"P&L":120,"qty":60}},"pivot":{"pivot_order":["P&L\u001fEMEA"]}})");
    ASSERT_TRUE(state) << state.error().text();
    dataview_pane::DataViewPane pane(ui_paint::testing_fonts::fonts());
    pane.apply_view_state(*state);

    dataview::DataViewSpec renamed = tab_spec();
    renamed.columns[1].name = "Profit";
    renamed.name = "Desks, renamed";  // the view's own name keys nothing
    // Equal specifications give no pairs, and the pane is left untouched.
    EXPECT_FALSE(carry_renamed_labels(pane, tab_spec(), tab_spec()));
    EXPECT_TRUE(carry_renamed_labels(pane, tab_spec(), renamed));
    const dataview::DataViewViewState carried = pane.encode_view_state();
    // Only one label changed, so 120 moves to Profit and qty keeps its 60.
    EXPECT_EQ(carried.tree.widths, (std::map<std::string, float>{{"Profit", 120.0f}, {"qty", 60.0f}}));
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the E
    // of EMEA would be read as part of \x1f.
    EXPECT_EQ(carried.pivot.pivot_order, std::vector<std::string>{"Profit\x1f" "EMEA"});

    // A field replaced by another id is not followed: its state stays where it was.
    dataview::DataViewSpec replaced = renamed;
    replaced.columns[1] = dataview::FieldSpec::from_id("pnl_usd");
    // Renames are paired by field id: pnl and pnl_usd are two fields, so no pair arises and the
    // width stays under Profit.
    EXPECT_FALSE(carry_renamed_labels(pane, renamed, replaced));
    EXPECT_EQ(pane.encode_view_state().tree.widths.count("Profit"), 1u);
}

}  // namespace
}  // namespace velmar::dataview_tab
