// The control host's read side: which dashboards are open, how one is named and found, how its
// layout is described, and the listing the backend's dashboard requests are answered from.
#include <gtest/gtest.h>

#include "app/velmar_client/control/control_host.hpp"
#include "app/velmar_client/tests/control_fixtures.hpp"
#include "tests/support/app_fakes.hpp"

using namespace velmar::velmar_client;
using control_testing::doc_ref;
using control_testing::event_line;
using control_testing::name_ref;
using velmar::test_support::CallLog;
using velmar::test_support::FakeViewer;

namespace {

// Main window: "Sales" (stored as d-1, split once) and "Scratch" (never stored); a second window
// shows d-1 again under the caption "Sales copy".
struct ListingFixture {
    // The log is declared first because both viewers are constructed from it, and members are
    // built in the order they are declared.
    CallLog log;
    FakeViewer main{log}, other{log};
    // The context keeps plain addresses of the two viewers, so a fixture has to stay where it was
    // built: a copy's context would still point into the original.
    ControlContext context;
    ListingFixture() {
        main.add(11, "Sales", {"a", "b"});
        main.add(12, "Scratch");
        other.add(21, "Sales copy", {"aa", "ab", "b"});
        context.viewers = {&main, &other};
        // Keyed by panel number. Panel 12 is left out on purpose: a panel without an entry here is
        // listed without a document id.
        context.doc_ids = {{11, DashboardDocId{"d-1"}}, {21, DashboardDocId{"d-1"}}};
        // d-2 is known but open in neither window, which is what separates kNotOpen from kNotFound
        // in the resolve cases.
        context.known_ids = {DashboardDocId{"d-1"}, DashboardDocId{"d-2"}};
    }
};

}  // namespace

TEST(ControlListing, EntriesInWindowOrderWithTheMainSelection) {
    ListingFixture f;
    f.main.select(1);
    const std::vector<OpenEntry> entries = ControlHost::open_entries(f.context);
    ASSERT_EQ(entries.size(), 3u);
    // Panel positions restart at 0 in each window, so the third entry is panel 0 of window 1, not
    // panel 2.
    EXPECT_EQ(entries[2].window, 1u);
    EXPECT_EQ(entries[2].panel, 0u);
    EXPECT_EQ(entries[2].doc_id, DashboardDocId{"d-1"});
    EXPECT_EQ(entries[1].doc_id, std::nullopt);

    EXPECT_EQ(ControlHost::list_dashboards(f.context),
              (std::vector<DashboardInfo>{{DashboardDocId{"d-1"}, "Sales", false},
                                          {std::nullopt, "Scratch", true},
                                          {DashboardDocId{"d-1"}, "Sales copy", false}}));

    // A selection in another window never counts; Escape (raised flag cleared) leaves none.
    f.main.raised = false;
    f.other.select(0);
    for (const DashboardInfo& info : ControlHost::list_dashboards(f.context)) EXPECT_FALSE(info.selected) << info.name;

    // Without viewers both listings are empty rather than an error.
    ControlContext empty;
    EXPECT_TRUE(ControlHost::list_dashboards(empty).empty());
    EXPECT_TRUE(ControlHost::listing_rows(empty).empty());
}

TEST(ControlListing, ResolvesByNameIgnoringCaseAndByDocument) {
    ListingFixture f;
    f.main.add(13, "ÉTÉ");
    // Together with "Sales" in the main window this gives the name two matches that differ only in
    // case, at places (0, 0) and (1, 1), so "SALES" cannot be settled.
    f.other.add(22, "sales");
    // Taken after both panels were added: resolve searches this list, not the viewers, and gets
    // the known ids separately.
    const std::vector<OpenEntry> entries = ControlHost::open_entries(f.context);
    using Found = std::expected<std::pair<std::size_t, std::size_t>, ControlError>;
    // A result is a pair of window and panel. A name with several matches is refused, while a
    // document open twice yields its first entry: d-1 sits at (0, 0) and (1, 0) and resolves to
    // (0, 0). d-2 is known without being open, d-3 is neither.
    const std::pair<DashboardRef, Found> kCases[] = {
        {name_ref("scratch"), std::pair<std::size_t, std::size_t>{0, 1}},
        {name_ref("été"), std::pair<std::size_t, std::size_t>{0, 2}},  // beyond ASCII
        {name_ref("SALES"), std::unexpected(ControlError::kAmbiguous)},
        {name_ref("Nowhere"), std::unexpected(ControlError::kNotFound)},
        {doc_ref("d-1"), std::pair<std::size_t, std::size_t>{0, 0}},  // open twice: the main window's
        {doc_ref("D-1"), std::unexpected(ControlError::kNotFound)},   // ids compare exactly
        {doc_ref("d-2"), std::unexpected(ControlError::kNotOpen)},
        {doc_ref("d-3"), std::unexpected(ControlError::kNotFound)},
    };
    for (const auto& [reference, want] : kCases)
        EXPECT_EQ(ControlHost::resolve(entries, reference, f.context.known_ids), want) << debug_form(reference);
}

TEST(ControlListing, DescribesPanesInWalkOrderWithTheirTabs) {
    ListingFixture f;
    // 2100 is the leaf at path "aa", as the first described pane shows. The trailing 1 is the
    // position of the fronted tab, so "Chat" comes out fronted and the other two do not.
    f.other.at(0).tabs[2100] =
        PaneTabs{{{"Orders", "dataview.v1", "t-1"}, {"Chat", "hub.v1", std::nullopt}, {"Raw", {}, {}}}, 1};
    // The slash makes this path unparsable. The surface now has four leaves, and the description
    // keeps three and reports the fourth.
    f.other.at(0).leaves.push_back({2199, "a/b"});
    std::vector<std::string> lines;
    // The host writes through a reference to lines, so lines is declared before it and outlives
    // it.
    ControlHost host([&](std::string_view line) { lines.emplace_back(line); });

    const std::vector<PaneInfo> panes = host.describe_panes(f.context, 1, 0);
    ASSERT_EQ(panes.size(), 3u);
    EXPECT_EQ(panes[0].path.path, "aa");
    EXPECT_EQ(panes[1].path.path, "ab");
    EXPECT_EQ(panes[2].path.path, "b");
    EXPECT_EQ(panes[0].components, (std::vector<ComponentInfo>{{"Orders", "dataview.v1", "t-1", false},
                                                               {"Chat", "hub.v1", std::nullopt, true},
                                                               {"Raw", std::nullopt, std::nullopt, false}}));
    EXPECT_TRUE(panes[1].components.empty());  // no tab pane at the leaf
    EXPECT_EQ(lines, std::vector<std::string>{
                         "[control] a leaf path refused PanePath::parse -- pane dropped from a description"});

    // "Scratch" was added without paths, yet it has one pane whose path is empty. The size is
    // asserted first because the next check indexes the result.
    ASSERT_EQ(host.describe_panes(f.context, 0, 1).size(), 1u);  // one undivided pane
    EXPECT_EQ(host.describe_panes(f.context, 0, 1)[0].path.path, "");
    // No leaves at all is a different case from one undivided leaf: the result is empty instead of
    // one pane with an empty path.
    f.main.at(1).leaves.clear();  // a surface without a layout tree
    EXPECT_TRUE(host.describe_panes(f.context, 0, 1).empty());
}

TEST(ControlListing, RowsAreKeyedByDocumentElseNameAndFoundExactlyFirst) {
    ListingFixture f;
    // Differs from "Scratch" only in case and is not stored either, so rows 1 and 2 have keys that
    // are equal once case is ignored.
    f.main.add(13, "scratch");
    f.main.select(0);
    const std::vector<ListingRow> rows = ControlHost::listing_rows(f.context);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].key, "d-1");
    EXPECT_TRUE(rows[0].selected);
    EXPECT_EQ(rows[1].key, "Scratch");
    EXPECT_EQ(rows[3].window, 1u);
    EXPECT_EQ(rows[3].name, "Sales copy");

    using Found = std::expected<std::size_t, ControlError>;
    // The search has two steps: an exact match is tried first, and case is ignored only if there
    // is none. "scratch" finds row 2 exactly, while "SCRATCH" matches rows 1 and 2 and is refused.
    // "D-1" folds onto both d-1 rows, so unlike a document reference in resolve it is ambiguous,
    // not missing.
    const std::pair<std::string_view, Found> kCases[] = {
        {"d-1", std::unexpected(ControlError::kAmbiguous)},  // open in two windows
        {"Scratch", 1u},                                     // an exact key wins over a case-folded one
        {"scratch", 2u},
        {"SCRATCH", std::unexpected(ControlError::kAmbiguous)},
        {"D-1", std::unexpected(ControlError::kAmbiguous)},
        {"nope", std::unexpected(ControlError::kNotFound)},
    };
    for (const auto& [key, want] : kCases) EXPECT_EQ(ControlHost::find_listed(rows, key), want) << key;
}

TEST(ControlListing, EntriesPairInfosWithPlaces) {
    ListingFixture f;
    f.main.select(0);
    const std::vector<DashboardEntry> entries = ControlHost::list_open_dashboards(f.context);
    ASSERT_EQ(entries.size(), 3u);
    const std::uint64_t kWindows[] = {0, 0, 1};
    for (std::size_t at = 0; at < 3; ++at) EXPECT_EQ(entries[at].window, kWindows[at]);
    EXPECT_EQ(entries[0].label, "Sales");
    EXPECT_EQ(entries[0].doc_id, DashboardDocId{"d-1"});  // the stored id, not the caption
    EXPECT_TRUE(entries[0].selected);
    EXPECT_EQ(entries[1].doc_id, std::nullopt);
    EXPECT_FALSE(entries[2].selected);

    // A known name wins over the caption; only the common prefix of the two lists pairs up.
    const std::vector<DashboardPlace> places{{"Revenue", 0, 0, "Sales*"}, {std::nullopt, 0, 1, "Scratch"}};
    std::vector<DashboardEntry> out;
    // One info against two places gives one entry, and the label comes from the place: neither the
    // info's name nor the caption "Sales*" shows up.
    dashboard_entries({{DashboardDocId{"d-1"}, "ignored", true}}, places, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].label, "Revenue");
    out.clear();
    // Three infos against two places: "c" has no place and is dropped. The second place has no
    // known name, so its caption "Scratch" becomes the label instead of the info's "b".
    dashboard_entries({{std::nullopt, "a", false}, {std::nullopt, "b", false}, {std::nullopt, "c", false}}, places,
                      out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].label, "Scratch");
    out.clear();
    dashboard_entries({}, places, out);
    EXPECT_TRUE(out.empty());
}
