// The lists built over data-view tabs and feeds: a dashboard's data-view tabs for the backend's
// questions, finding one across dashboards, marking a dashboard changed, and the feed list's rows.
#include <gtest/gtest.h>

#include "access/principals/directory.hpp"
#include "app/velmar_client/dvtab/feed_rows.hpp"
#include "app/velmar_client/dvtab/view_tabs.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"

namespace velmar::velmar_client {
namespace {

using testing_dvtab::listed_view;
using testing_dvtab::ListedDashboard;
using testing_dvtab::ListedHubTab;
using testing_dvtab::tabs_of;

// The index passed to dashboard_view_entries picks one dashboard out of the span, while
// find_view_tab searches the whole span and reports which dashboard holds the tab.
TEST(DashboardViewTabs, ListsPaneByPaneInTabOrderAndFindsAcrossDashboards) {
    ListedDashboard hubs_only, two_panes;
    hubs_only.add_pane(tabs_of(
        std::pair{std::string("Hub"), std::unique_ptr<tabpane::Component>(std::make_unique<ListedHubTab>("hub-1"))}));
    // A hub tab stands between two data-view tabs so that the listing has to skip it without
    // losing the order of the tabs around it. The second pane then shows that panes follow one
    // another in the order they were added.
    two_panes.add_pane(tabs_of(
        std::pair{std::string("Risk"), listed_view("t-risk", false)},
        std::pair{std::string("Hub"), std::unique_ptr<tabpane::Component>(std::make_unique<ListedHubTab>("hub-2"))},
        std::pair{std::string("Sales"), listed_view("t-sales", true)}));
    two_panes.add_pane(tabs_of(std::pair{std::string("Fills"), listed_view("t-fills", false)}));
    dashboard_view::DashSurface* surfaces[] = {&hubs_only.surface, &two_panes.surface};

    EXPECT_TRUE(dashboard_view_entries(surfaces, 0).empty()) << "hub tabs add nothing";
    // Each entry carries the tab's id, its title and the flag given to listed_view: "t-sales" was
    // built with true and comes back with true, the other two with false.
    EXPECT_EQ(dashboard_view_entries(surfaces, 1),
              (std::vector<DataViewEntry>{
                  {"t-risk", "Risk", false}, {"t-sales", "Sales", true}, {"t-fills", "Fills", false}}));
    // Two surfaces have indices 0 and 1, so 2 is one past the end and gives an empty list.
    EXPECT_TRUE(dashboard_view_entries(surfaces, 2).empty());

    int runs = 0;
    const TabAction count = [&runs](DataViewTab&) { ++runs; };
    // The pair is whether a tab was found and the index of its dashboard. "t-fills" is in the
    // second pane of surfaces[1], hence {true, 1}, and the action runs once on it.
    EXPECT_EQ(find_view_tab(surfaces, "t-fills", count), (std::pair<bool, std::size_t>{true, 1}));
    EXPECT_EQ(runs, 1);
    // A miss returns the number of surfaces, here 2, as the index, so the second value may be used
    // as a position only when the first is true. "hub-2" does exist, but as a hub tab it counts as
    // a miss like the absent "t-gone", and the action does not run for either.
    EXPECT_EQ(find_view_tab(surfaces, "hub-2", count), (std::pair<bool, std::size_t>{false, 2}));
    EXPECT_EQ(find_view_tab(surfaces, "t-gone", count), (std::pair<bool, std::size_t>{false, 2}));
    EXPECT_EQ(runs, 1);
}

TEST(DashboardViewTabs, MarkingADashboardTwiceListsItOnce) {
    // listed and surface_changed run in parallel: position 1 in both means "d-2".
    OpenDashboards open{.listed = {"d-1", "d-2"}, .surfaces = {}, .surface_changed = {false, false}, .changed_ids = {}};
    mark_dashboard_changed(open, 1);
    mark_dashboard_changed(open, 1);
    // Index 5 lies beyond the two listed dashboards and must leave both the flags and the id list
    // as they are.
    mark_dashboard_changed(open, 5);
    EXPECT_EQ(open.changed_ids, std::vector<std::string>{"d-2"});
    EXPECT_EQ(open.surface_changed, (std::vector<bool>{false, true}));
}

TEST(FeedListRows, OneRowAPublishedViewWithOwnerScheduleAndEndNotice) {
    principals::Directory directory;
    // The number 7 is what a record's owner is matched against, so owner 7 resolves to "Ada"
    // below, and 99 finds nobody.
    ASSERT_TRUE(directory.apply(principals::UsersAnswer{{principals::User{
        principals::PrincipalId::user("ada@x"), "Ada", 7, "Ada", principals::PhotoState::kUnknown}}}));
    // Every record shares the channel "markets" and a live schedule, so rows differ only by topic,
    // owner, view, exclusion and end.
    const auto record = [](const char* topic, std::optional<std::uint32_t> owner, bool with_view, bool excluded,
                           std::optional<dataview_pane::FeedEnd> ended) {
        FeedListRecord made;
        made.entry.address = dataview::FeedAddress::make("markets", topic);
        made.entry.schedule.value = feed_service::FeedSchedule::Live{};
        made.entry.owner = owner;
        if (with_view) made.entry.spec = testing_dvtab::positions_view();
        made.excluded = excluded;
        made.ended = std::move(ended);
        return made;
    };
    // Five records give three rows: "no-view" has no spec and "excluded" is flagged, so both drop
    // out, and the rest keep their order as rows 0, 1 and 2.
    const FeedListRecord records[] = {
        record("known", 7, true, false, std::nullopt),
        record("stranger", 99, true, false,
               dataview_pane::FeedEnd{dataview_pane::FeedEndReason::kLastRunFailed, "disk full"}),
        record("no-view", 7, false, false, std::nullopt),
        record("excluded", 7, true, true, std::nullopt),
        record("nobody", std::nullopt, true, false,
               dataview_pane::FeedEnd{dataview_pane::FeedEndReason::kAccessLost, {}}),
    };
    const std::vector<FeedListRow> rows = feed_list_rows(records, directory);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].topic, "known");
    EXPECT_EQ(rows[0].owner, "Ada");
    EXPECT_EQ(rows[0].status, "live");
    EXPECT_FALSE(rows[0].end_notice);
    EXPECT_EQ(rows[0].view_name, testing_dvtab::positions_view().name);
    EXPECT_TRUE(rows[0].view_summary && !rows[0].view_summary->empty());

    EXPECT_EQ(rows[1].owner, "\u2014") << "an owner the directory does not hold";
    // An end takes precedence over the schedule in the status: this feed is live by schedule, as
    // "known" is, yet reads "ended".
    EXPECT_EQ(rows[1].status, "ended");
    EXPECT_EQ(rows[1].schedule, "live") << "the schedule still shows";
    // The detail text of the end, "disk full", is appended after the reason.
    EXPECT_EQ(rows[1].end_notice, "This feed has ended \u2014 its last run failed: disk full");

    EXPECT_EQ(rows[2].topic, "nobody");
    // A record with no owner at all shows the same dash as one whose owner is unknown.
    EXPECT_EQ(rows[2].owner, "\u2014");
    // Lost access has its own wording, and with an empty detail nothing follows the reason.
    EXPECT_EQ(rows[2].end_notice, "This feed has ended for you \u2014 you no longer have access to its channel.");
    EXPECT_TRUE(feed_list_rows({}, directory).empty());

    // The configure dialogs' choices: labelled channels first, an unlabelled one by its id, once.
    const std::pair<std::string, std::string> labels[] = {{"rates", "Rates desk"}, {"markets", "Markets"}};
    // "rates" has no row but is still offered, because labelled channels come from the labels, in
    // their order. "markets" has both a label and rows and appears once.
    const configure_model::FeedCatalogue choices = feed_choices(rows, labels);
    EXPECT_EQ(choices.channels, (std::vector<configure_model::FeedChannel>{{"rates", "Rates desk"}, {"markets", "Markets"}}));
    // With no labels, the three rows' shared channel collapses into a single choice that uses its
    // id as its label.
    EXPECT_EQ(feed_choices(rows, {}).channels, (std::vector<configure_model::FeedChannel>{{"markets", "markets"}}));
    // Ended feeds stay among the choices, one entry for each row in row order, so entries and rows
    // can be compared by index.
    ASSERT_EQ(choices.entries.size(), rows.size());
    EXPECT_EQ(choices.entries[0].owner, "Ada");
    EXPECT_EQ(choices.entries[0].publishes, testing_dvtab::positions_view().name);
    EXPECT_EQ(choices.entries[0].spec, rows[0].view) << "a pick adopts the view the feed publishes";
    EXPECT_FALSE(choices.entries[0].ended);
    // The choice holds the notice text itself rather than a flag, and is empty for a feed that has
    // not ended.
    EXPECT_EQ(choices.entries[1].ended, rows[1].end_notice);
}

}  // namespace
}  // namespace velmar::velmar_client
