// The dashboard browser's rows as the persistence host builds them from its listing.
#include <gtest/gtest.h>

#include "access/principals/directory.hpp"
#include "app/velmar_client/persist/browser_rows.hpp"
#include "app/velmar_client/persist/persist_host.hpp"

namespace velmar::velmar_client {
namespace {

namespace dp = dashboard_persist;

// Every summary shares one update time and organisation visibility, which is why the tests can
// expect the same date text and a shared row without setting either per dashboard.
dp::DashboardSummary listed(std::string id, std::string owner, std::string owner_name, std::string description,
                            std::uint32_t latest) {
    dp::DashboardSummary summary;
    summary.id = std::move(id);
    summary.owner = std::move(owner);
    summary.owner_name = std::move(owner_name);
    summary.name = "Board " + summary.id;
    summary.description = std::move(description);
    summary.updated = 1'709'967'900'000;
    summary.latest = latest;
    summary.visibility = dp::Visibility::kOrganisation;
    return summary;
}

// The two sides differ on purpose, no tabs on the left and three on the right, so swapped children
// or a lost count would show in the preview.
PreviewNode two_panels() {
    dp::Node left{dp::Panel{}};
    dp::Node right{dp::Panel{}};
    right.panel()->tabs.resize(3);
    dp::Split split;
    split.axis = dp::SplitAxis::kV;
    split.fraction = 0.25f;
    split.a = std::move(left);
    split.b = std::move(right);
    return dashboard_browser::preview_layout(dp::Node{std::move(split)});
}

TEST(BrowserRowsTime, MinutesInUtcWithSecondsDropped) {
    // The last case worked through: 1'709'967'900 seconds are 19'791 whole days, which reach
    // 2024-03-09, and 25'500 seconds over, which are 7 hours and 5 minutes.
    constexpr std::pair<std::uint64_t, std::string_view> kCases[] = {
        {0, "1970-01-01 00:00"},
        {86'399'999, "1970-01-01 23:59"},               // truncated, never rounded up to the next day
        {951'782'400'000, "2000-02-29 00:00"},          // the leap day of a century divisible by 400
        {1'709'967'900'000, "2024-03-09 07:05"},
    };
    for (const auto& [ms, text] : kCases) EXPECT_EQ(utc_minute_text(ms), text) << ms;
}

TEST(BrowserRows, PreviewTakesTheOtherAxisFlagAndKeepsTabCounts) {
    const PreviewNode shape = two_panels();
    const PreviewNode::Split* split = shape.split();
    ASSERT_NE(split, nullptr);
    // The layout's kV comes out as axis 0 in the preview, so the two enums must not be cast into
    // one another.
    EXPECT_EQ(split->axis, 0) << "a stacked layout split draws stacked";
    EXPECT_FLOAT_EQ(split->fraction, 0.25f);
    ASSERT_NE(split->first->leaf(), nullptr);
    EXPECT_EQ(split->first->leaf()->tabs, 0u);
    EXPECT_EQ(split->second->leaf()->tabs, 3u);

    PreviewNode copy = shape.clone();
    EXPECT_EQ(copy, shape);
    // Changes a leaf two levels down in the copy from 3 to 1; had clone() shared child nodes, the
    // source would read 1 as well.
    std::get<PreviewNode::Leaf>(std::get<PreviewNode::Split>(copy.item).second->item).tabs = 1;
    EXPECT_EQ(shape.split()->second->leaf()->tabs, 3u) << "a clone shares no node with its source";
}

// A row's preview is looked up by id and version: the requested version if the request names this
// dashboard, otherwise the latest. Shape and image together give PreviewReady, a shape alone gives
// PreviewShape, and with neither shape nor matching failure the row stays Loading.
TEST(BrowserRows, EachListedDashboardBecomesOneRowInListingOrder) {
    const std::vector<dp::DashboardSummary> listing = {
        listed("d-1", "ana", "Ana Diaz", "", 5),       // previewed at version 2, open, unreadable
        listed("d-2", "bo", "", "weekly risk", 4),      // shape cached, image dropped; older note
        listed("d-3", "\u2014", "Nobody", "", 1),      // shape and failure both known
        listed("d-4", "ana", "Ana Diaz", "", 7),       // nothing known
    };
    // The flag picks the note: true gives "cannot be read by this build", false gives "made in the
    // previous client". A description, if there is one, follows after a dot.
    const LoadNotes notes = {{"d-1", true}, {"d-2", false}};
    const PreviewShapes shapes = {
        {{"d-1", 2}, two_panels()}, {{"d-2", 4}, two_panels()}, {{"d-3", 1}, two_panels()}};
    // d-1 has an image at version 5 but no shape there, so the second build below can show that an
    // image without its shape is not enough for a ready preview.
    const std::vector<VersionKey> rendered = {{"d-1", 2}, {"d-1", 5}};
    // The failure noted for d-4 is at version 6 while its latest is 7, so it must not count
    // against the row.
    const FailedPreviews failed = {{"d-3", 1}, {"d-4", 6}};
    std::map<PanelId, PanelRecord> records;
    records[7].doc_id = "d-1";
    records[8];  // a layout never stored makes no row open
    // Ana has a photo, bo has an entry without one, and the owner of d-3 has no entry at all: the
    // three ways avatar_ready can be decided.
    principals::Directory directory;
    directory.apply(principals::UsersAnswer{{
        {principals::PrincipalId::user("ana"), "ana", std::nullopt, "Ana Diaz", principals::PhotoState::kPresent},
        {principals::PrincipalId::user("bo"), "bo", std::nullopt, "", principals::PhotoState::kAbsent},
    }});

    // The context is given the addresses of the locals above, so they have to outlive every build
    // made from it, including the two rebuilds at the end.
    BrowserRowsContext context;
    context.listing = listing;
    context.user_id = "ana";
    context.load_notes = &notes;
    context.shapes = &shapes;
    context.rendered_previews = rendered;
    context.failed_previews = &failed;
    context.preview_request = VersionKey{"d-1", 2};
    context.open_records = &records;
    context.directory = &directory;
    std::vector<BrowserRow> rows;
    build_browser_rows(context, rows);

    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, "d-1");
    EXPECT_EQ(rows[0].name, "Board d-1");
    EXPECT_EQ(rows[0].owner, "Ana Diaz");
    EXPECT_EQ(rows[0].detail, "cannot be read by this build");
    EXPECT_EQ(rows[0].modified_text, "2024-03-09 07:05");
    ASSERT_TRUE(std::holds_alternative<PreviewReady>(rows[0].preview)) << "the requested version, not the latest";
    EXPECT_EQ(std::get<PreviewReady>(rows[0].preview).key, (PreviewKey{"d-1", 2}.hash()));
    // Asking for the preview of version 2 does not alter the row's latest version, which still
    // comes from the listing.
    EXPECT_EQ(rows[0].latest_version, 5u);
    EXPECT_TRUE(rows[0].mine);
    EXPECT_TRUE(rows[0].open);
    EXPECT_TRUE(rows[0].avatar_ready);
    EXPECT_EQ(rows[0].owner_avatar, principals::AvatarKey::hash(principals::PrincipalId::user("ana")));

    EXPECT_EQ(rows[1].owner, "bo") << "an empty display name shows the owner id";
    EXPECT_EQ(rows[1].detail, "made in the previous client \u00b7 weekly risk");
    EXPECT_TRUE(std::holds_alternative<PreviewShape>(rows[1].preview)) << "the image was dropped";
    EXPECT_FALSE(rows[1].mine);
    EXPECT_FALSE(rows[1].open);
    EXPECT_FALSE(rows[1].avatar_ready);
    EXPECT_TRUE(rows[1].shared);

    EXPECT_TRUE(std::holds_alternative<PreviewShape>(rows[2].preview)) << "a known shape outranks an old failure";
    EXPECT_EQ(rows[2].detail, "");
    EXPECT_FALSE(rows[2].avatar_ready) << "no directory entry";
    EXPECT_TRUE(std::holds_alternative<dashboard_browser::Loading>(rows[3].preview)) << "a failure of another version";

    // Emptied before each rebuild, so the indexes and the final emptiness check speak only of rows
    // from that build.
    rows.clear();
    context.user_id = "\u2014";
    // Without the request d-1 falls back to version 5, where only the image is known.
    context.preview_request.reset();
    build_browser_rows(context, rows);
    EXPECT_TRUE(std::holds_alternative<dashboard_browser::Loading>(rows[0].preview)) << "the latest, 5, has no shape";
    EXPECT_FALSE(rows[0].mine) << "no row is yours before the sign-in names you";
    EXPECT_TRUE(rows[2].mine) << "unless an owner id is literally the placeholder";

    rows.clear();
    // Shapes, notes and open records still name dashboards here, yet no row may appear: rows come
    // from the listing alone.
    context.listing = {};
    build_browser_rows(context, rows);
    EXPECT_TRUE(rows.empty());
}

}  // namespace
}  // namespace velmar::velmar_client
