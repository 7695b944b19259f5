// Rows, filter, sort, selection and the versions requests of the dashboard browser.
#include <gtest/gtest.h>

#include "dashboard/dashboard_browser/browser.hpp"
#include "dashboard/dashboard_browser/tests/browser_fixture.hpp"

namespace velmar::dashboard_browser {
namespace {

using testing_browser::OpenBrowser;
using Kind = BrowserCommand::Kind;
using Ids = std::vector<std::string>;

TEST(BrowserModel, ListsOwnRowsUnderYoursAndTheRestUnderShared) {
    OpenBrowser f;
    // Own rows above the others, each part sorted by name.
    EXPECT_EQ(f.ids(), (Ids{"d-book", "d-credit", "d-rates", "d-alpha", "d-fx"}));
    const table::TreeArena* tree = f.browser.list().rows();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->children(table::kRootNode).size(), 2u);
    EXPECT_EQ(tree->path_of(tree->children(table::kRootNode)[0]), "Yours");
    EXPECT_EQ(tree->path_of(tree->children(table::kRootNode)[1]), "Shared with you");
    EXPECT_TRUE(tree->row_by_path("Yours\x1f" "d-book").has_value());
    EXPECT_TRUE(tree->row_by_path("Shared with you\x1f" "d-fx").has_value());

    // The cells the list shows: the owner ("you" for own rows), the sharing text, "v" + n.
    const auto cell = [&](std::string_view path, std::size_t column) {
        return table::table_value_text(*tree->leaf_value(*tree->row_by_path(path), column));
    };
    EXPECT_EQ(cell("Yours\x1f" "d-book", 1), "you");
    EXPECT_EQ(cell("Shared with you\x1f" "d-fx", 1), "Grace Hopper");
    EXPECT_EQ(cell("Yours\x1f" "d-book", 3), "Private");
    EXPECT_EQ(cell("Yours\x1f" "d-credit", 3), "Organisation");
    EXPECT_EQ(cell("Shared with you\x1f" "d-alpha", 3), "Shared with you");
    EXPECT_EQ(cell("Shared with you\x1f" "d-fx", 3), "Organisation");
    EXPECT_EQ(cell("Yours\x1f" "d-book", 4), "v3");

    f.browser.set_rows({});
    EXPECT_TRUE(f.browser.list().rows()->children(table::kRootNode).empty());
    f.browser.key(BrowserKey::kDown, false, false);
    EXPECT_FALSE(f.browser.selected());
}

TEST(BrowserModel, FiltersOnTrimmedQueryAndJustMine) {
    const struct {
        std::string_view typed;
        Ids ids;
    } kCases[] = {
        {"  rates ", {"d-rates"}},        // spaces at both ends are ignored
        {"MORNING", {"d-credit"}},        // only the detail line matches, case folded
        {"grace", {"d-fx"}},              // the owner
        {"zzz", {}},
        {"", {"d-book", "d-credit", "d-rates", "d-alpha", "d-fx"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        OpenBrowser f;
        f.browser.insert_text(c.typed);
        f.browser.move_selection(0);  // runs the search sync, as every event does
        EXPECT_EQ(f.ids(), c.ids);
    }
}

TEST(BrowserModel, SortFollowsHeaderClicksWithNameAsTieBreak) {
    OpenBrowser f;
    f.browser.on_table_event(table::HeaderClicked{"Name"});
    EXPECT_FALSE(f.browser.ascending());
    EXPECT_EQ(f.ids(), (Ids{"d-rates", "d-credit", "d-book", "d-fx", "d-alpha"}));
    f.browser.on_table_event(table::HeaderClicked{"Owner"});
    EXPECT_TRUE(f.browser.ascending());
    // Own rows all have the owner "Me": by name; then Alan before Grace.
    EXPECT_EQ(f.ids(), (Ids{"d-book", "d-credit", "d-rates", "d-alpha", "d-fx"}));
    f.browser.on_table_event(table::HeaderClicked{"Modified"});
    EXPECT_EQ(f.ids(), (Ids{"d-credit", "d-rates", "d-book", "d-alpha", "d-fx"}));  // 2000 ties by name
    f.browser.on_table_event(table::HeaderClicked{"Modified"});
    EXPECT_EQ(f.ids(), (Ids{"d-book", "d-rates", "d-credit", "d-fx", "d-alpha"}));  // the tie reversed too
    f.browser.on_table_event(table::HeaderClicked{"Sharing"});
    EXPECT_EQ(f.ids(), (Ids{"d-book", "d-rates", "d-credit", "d-alpha", "d-fx"}));
    f.browser.on_table_event(table::HeaderClicked{"Version"});  // not a sort column
    EXPECT_EQ(f.browser.sort_column(), SortColumn::kSharing);
}

TEST(BrowserModel, ArrowsWalkTheExpandedGroupsInDisplayOrder) {
    OpenBrowser f;
    f.browser.move_selection(-1);  // no selection: the first row either way
    EXPECT_EQ(f.browser.selected(), "d-book");
    for (int step = 0; step < 10; ++step) f.browser.move_selection(1);
    EXPECT_EQ(f.browser.selected(), "d-fx");  // the last row keeps it
    EXPECT_EQ(f.browser.list().state().selected(), "Shared with you\x1f" "d-fx");
    f.browser.list().state().set_expanded("Yours", false);
    f.browser.move_selection(-5);
    EXPECT_EQ(f.browser.selected(), "d-alpha");  // own rows are skipped while their group is closed
}

TEST(BrowserModel, SelectionSurvivesFiltersButNotAListingWithoutIt) {
    OpenBrowser f;
    f.browser.set_versions_open(true);
    f.browser.select_id("d-fx");
    f.click_centre(f.placed().check_box);
    EXPECT_EQ(f.ids(), (Ids{"d-book", "d-credit", "d-rates"}));
    EXPECT_EQ(f.browser.selected(), "d-fx");  // hidden but kept, with its preview
    EXPECT_EQ(f.browser.list().state().selected(), "Shared with you\x1f" "d-fx");
    EXPECT_EQ(f.browser.wanted_preview().first, "d-fx");

    auto rows = testing_browser::listing();
    std::erase_if(rows, [](const BrowserRow& row) { return row.id == "d-fx"; });
    f.browser.set_rows(rows);
    EXPECT_FALSE(f.browser.selected());
    EXPECT_FALSE(f.browser.versions().loading());
    EXPECT_TRUE(f.browser.versions().previewed().empty());
    EXPECT_FALSE(f.browser.list().state().selected());
}

TEST(BrowserModel, VersionsAreFetchedOncePerDashboardAndLatestVersion) {
    OpenBrowser f;
    f.browser.select_id("d-book");
    EXPECT_TRUE(f.drain().empty());  // the pane is collapsed
    f.browser.set_versions_open(true);
    EXPECT_EQ(f.drain(), (std::vector<BrowserCommand>{{Kind::kFetchVersions, "d-book"}}));
    f.browser.select_id("d-book");  // again while its history is loading
    EXPECT_TRUE(f.drain().empty());

    // A history for another dashboard is dropped; the selected one's is taken.
    const std::vector<dashboard_persist::VersionInfo> history = {{"me", 0, 1}, {"me", 0, 3}, {"me", 0, 2}};
    f.browser.deliver_versions("d-rates", history);
    EXPECT_TRUE(f.browser.versions().loading());
    f.browser.deliver_versions("d-book", history);
    EXPECT_TRUE(f.browser.versions().loaded());
    EXPECT_EQ(f.browser.versions().latest(), 3u);
    EXPECT_EQ(f.browser.versions().rows().front().number, 3u);
    EXPECT_TRUE(f.browser.versions_mine());

    auto rows = testing_browser::listing();
    f.browser.set_rows(rows);  // same latest version: nothing new
    EXPECT_TRUE(f.drain().empty());
    for (BrowserRow& row : rows)
        if (row.id == "d-book") row.latest_version = 4;
    f.browser.set_rows(rows);
    EXPECT_EQ(f.drain(), (std::vector<BrowserCommand>{{Kind::kFetchVersions, "d-book"}}));

    EXPECT_TRUE(f.browser.collapse_versions());
    EXPECT_FALSE(f.browser.collapse_versions());
    f.browser.select_id("d-rates");
    EXPECT_TRUE(f.drain().empty());
}

TEST(BrowserModel, VisitFlagRebuildsOnlyWhenItChanges) {
    OpenBrowser f;
    EXPECT_TRUE(f.browser.set_visit_active(true));
    EXPECT_FALSE(f.browser.set_visit_active(true));
    EXPECT_TRUE(f.browser.set_visit_active(false));
}

}  // namespace
}  // namespace velmar::dashboard_browser
