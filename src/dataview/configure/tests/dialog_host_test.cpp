// The host's side of the dialog: the pane's Configure opens it on the pane's view, the frame's
// exchange reaches the pane's feed adapter, and Submit lands on the adapter and the pane.
#include <gtest/gtest.h>

#include "dataview/configure/dialog_host.hpp"
#include "dataview/dataview_feed/tests/adapter_fixtures.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::configure {
namespace {

using ui_paint::testing_fonts::fonts;

dataview::DataViewSpec host_spec() {
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    spec.data_spec.type = "Position";
    spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
    spec.columns = {dataview::FieldSpec::from_id("pnl")};
    return spec;
}

TEST(DialogHost, ConfigureOpensTheSheetOnThePanesView) {
    dataview_pane::DataViewPane pane(fonts());
    dataview_pane::TableOptions options;
    options.row_lines = true;
    pane.set_table_options(options);
    dataview_feed::FeedAdapter adapter("Desks@1");
    adapter.set_spec(host_spec());
    adapter.apply_reply(dataview_feed::testing_feed::tree_reply(dataview_feed::testing_feed::last_submit(adapter)));
    adapter.sort_by_header("pnl", false);  // a header sort marks its field on the Fields tab
    adapter.data_outbox().clear();

    DialogHost host(fonts(), nullptr, "Desks");
    host.open_on(pane, adapter);
    ASSERT_TRUE(host.dialog().is_open());
    EXPECT_EQ(host.dialog().model().draft().name, "Desks");
    EXPECT_TRUE(host.dialog().table_options().row_lines);
    const auto& sections = host.dialog().fields_panel().model().sections();
    ASSERT_EQ(sections.size(), 2u);
    ASSERT_EQ(sections[1].entries.size(), 1u);
    EXPECT_NE(sections[1].entries[0].sort_marker.find("\u00b0"), std::string::npos);

    // The frame's exchange hands Begin, Types, Properties and Fields to the adapter, which asks the service.
    host.pump(adapter);
    EXPECT_TRUE(host.dialog().take_requests().empty());
    EXPECT_FALSE(adapter.data_outbox().empty());

    // Submit of a renamed view: the adapter takes the specification, the pane the table options.
    host.dialog().model().apply_data_action({configure_model::DataTabAction::SetName{"Desk PnL"}});
    options.zebra = true;
    ConfigureOutcome outcome = host.dialog().enter();
    outcome.table_options = options;
    const test_support::LogCapture log;
    const HostRequest request = host.apply(std::move(outcome), pane, adapter);
    EXPECT_TRUE(log.contains("[dvhost] 'Desks': submit classified ")) << "the submit says how far it reached";
    EXPECT_EQ(request.kind, HostRequest::Kind::kNone);
    ASSERT_TRUE(adapter.current_spec());
    EXPECT_EQ(adapter.current_spec()->name, "Desk PnL");
    EXPECT_TRUE(pane.table_options().zebra);
    EXPECT_FALSE(host.dialog().is_open());
}

TEST(DialogHost, AFollowedFeedOpensWithItsAddressAndPublishGoesBackToTheHost) {
    dataview_pane::DataViewPane pane(fonts());
    dataview_feed::FeedAdapter adapter("Risk@2");
    dataview::Presentation presentation;
    presentation.expand_to = 3;
    adapter.open(dataview::FeedAddress::make("risk", "desks"), presentation);

    const configure_model::SourceRecord record = source_record_of(adapter);
    ASSERT_TRUE(record.address);
    EXPECT_EQ(record.address->topic, "desks");
    EXPECT_EQ(record.expand_to, 3u);

    DialogHost host(fonts(), nullptr, "Risk");
    host.open_on(pane, adapter);
    EXPECT_EQ(host.dialog().model().source_view().chosen, dataview::FeedAddress::make("risk", "desks"));
    EXPECT_EQ(host.dialog().model().follow_notice().value_or(""), std::string(kFollowNotice));

    ConfigureOutcome published{host.dialog().model().apply_source_action({configure_model::SourceAction::Publish{}}),
                               std::nullopt};
    const HostRequest request = host.apply(std::move(published), pane, adapter);
    EXPECT_EQ(request.kind, HostRequest::Kind::kPublish);
    EXPECT_TRUE(adapter.following()) << "publishing changes nothing of the card";
}

TEST(DialogHost, ASubmitToAFollowedCardIsHeldUntilTheFirstEventThenFolded) {
    namespace feed = dataview_feed::testing_feed;
    dataview_pane::DataViewPane pane(fonts());
    dataview_feed::FeedAdapter adapter("Risk@3");
    dataview::Presentation presentation;
    presentation.expand_to = 3;
    adapter.open(feed::desk_feed(), presentation);
    DialogHost host(fonts(), nullptr, "Risk");
    // The catalogue knows the feed's spec before the card has seen an event of it.
    configure_model::FeedCatalogue catalogue;
    catalogue.channels = {{"risk", "Risk desk"}};
    catalogue.entries.push_back({.channel_id = "risk", .topic = "desks", .spec = feed::desks_spec("Feed desks")});
    host.dialog().feeds_changed(catalogue);

    const auto submit_renamed = [&](const char* name) {
        host.open_on(pane, adapter);
        host.dialog().model().apply_data_action({configure_model::DataTabAction::SetName{name}});
        ConfigureOutcome outcome = host.dialog().enter();
        ASSERT_TRUE(std::holds_alternative<Outcome::Submit>(outcome.outcome.form));
        host.apply(std::move(outcome), pane, adapter);
    };

    // Before the feed's first event there is no feed spec to fold over: the draft is held.
    submit_renamed("Held desks");
    EXPECT_EQ(adapter.note(), "submit: held \u2014 folds into the card when the feed's first event lands");
    ASSERT_TRUE(adapter.apply_feed_update(feed::fire_update(feed::desk_feed(), "e-1", feed::desks_spec("Feed desks"))));
    ASSERT_TRUE(adapter.current_spec());

    // Once the feed brought its spec, a Submit folds at once.
    submit_renamed("Folded desks");
    EXPECT_EQ(adapter.note(), "submit: presentation \u2014 folded over the feed's spec, no round trip");
    EXPECT_TRUE(adapter.following());
    EXPECT_EQ(adapter.followed_address() ? adapter.followed_address()->topic : "", "desks");
}

}  // namespace
}  // namespace velmar::configure
