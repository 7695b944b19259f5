/*
 * Checks the wording that tells whose dashboard is shown, in which version and state, and the
 * table that lists a dashboard's versions. The label tests compare strings built from one
 * PanelStatus. The table tests depend on call order: set_previewed names the dashboard,
 * choose_version may come before its rows, and deliver_versions takes effect when its id matches
 * the previewed one.
 */
#include <gtest/gtest.h>

#include "dashboard/dashboard_view/browser/labels.hpp"
#include "dashboard/dashboard_view/browser/versions.hpp"

namespace velmar::dashboard_view {
namespace {

TEST(Labels, NameADashboardByOwnerVersionAndStatus) {
    struct Case {
        // Filled as owner, version, status. An absent owner reads "Yours", while an owner with
        // empty name and id gives an empty label.
        PanelStatus state;
        const char* owner;
        const char* subtitle;
        const char* status_line;
        const char* title;  // of a dashboard named "Sales"
    };
    const Case cases[] = {
        {{std::nullopt, std::nullopt, StatusKind::kNone}, "Yours", "Yours", "Yours", "Sales · Yours"},
        {{PanelOwner{"ann lee", "   "}, std::nullopt, StatusKind::kUnsaved}, "ann", "ann", "ann · unsaved", "● Sales · ann"},
        {{PanelOwner{"x", "Bob\u00a0Stone"}, 7u, StatusKind::kChangedNotSaved}, "Bob", "Bob · v7",
         "Bob · v7 · changed — not saved", "! Sales · Bob v7"},
        {{PanelOwner{"x", "Cy"}, std::nullopt, StatusKind::kUpdated}, "Cy", "Cy", "Cy · updated", "↻ Sales · Cy"},
        {{PanelOwner{"x", "Cy"}, 3u, StatusKind::kFollowing}, "Cy", "Cy · v3", "Cy · v3 · following", "Sales · Cy v3"},
        {{PanelOwner{"x", "Cy"}, 3u, StatusKind::kUnavailable}, "Cy", "", "Unavailable", "Sales"},
        {{PanelOwner{"x", "Cy"}, 3u, StatusKind::kNotSaved}, "Cy", "", "Not saved", "Sales"},
        {{PanelOwner{"", ""}, std::nullopt, StatusKind::kNone}, "", "", "", "Sales · "},
        // A name of spaces gives way to the id, which comes whole when it holds no word either.
        {{PanelOwner{"\t", "  "}, std::nullopt, StatusKind::kNone}, "\t", "\t", "\t", "Sales · \t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(owner_label(c.state), c.owner);
        EXPECT_EQ(origin_line(c.state), c.subtitle);
        EXPECT_EQ(status_line(c.state), c.status_line);
        EXPECT_EQ(status_label_text(c.state, "Sales"), c.title);
    }
    // Size counts UTF-8 bytes: the dash in "changed — not saved" takes three, so 7 + 1 + 3 + 1 + 9
    // = 21.
    EXPECT_EQ(origin_badge({.status = StatusKind::kChangedNotSaved})->text.size(), 21u);
    EXPECT_EQ(origin_badge({.status = StatusKind::kChangedNotSaved})->tone, 3);
    EXPECT_FALSE(origin_badge({}));
    EXPECT_EQ(status_label_text(std::nullopt, "Sales"), "Sales") << "without a status the caption alone";
}

// The latest flag is false in each row, so a true one seen later was set by the table.
std::vector<VersionRow> versions(std::initializer_list<std::pair<std::uint32_t, const char*>> list) {
    std::vector<VersionRow> out;
    for (auto [number, author] : list) out.push_back(VersionRow{number, author, "", 0, false});
    return out;
}

TEST(VersionTable, ListsNewestFirstAndKeepsThePendingChoice) {
    VersionTable table;
    table.set_previewed("d1");
    EXPECT_TRUE(table.loading());
    // Chosen while still loading; the plus sign is dropped in parsing, so the selected key below
    // is "12".
    table.choose_version("+12");
    // Out of order on purpose, with 7 twice: equal numbers keep their delivered order, c before d.
    table.deliver_versions("d1", versions({{3, "a"}, {10, "b"}, {7, "c"}, {7, "d"}, {12, "e"}}), 0);
    std::vector<std::pair<std::uint32_t, std::string>> order;
    for (const VersionRow& row : table.rows()) order.emplace_back(row.number, row.author);
    EXPECT_EQ(order, (std::vector<std::pair<std::uint32_t, std::string>>{
                         {12, "e"}, {10, "b"}, {7, "c"}, {7, "d"}, {3, "a"}}));
    EXPECT_EQ(table.latest(), 12u);
    EXPECT_TRUE(table.rows().front().latest);
    EXPECT_FALSE(table.rows()[1].latest);
    EXPECT_FALSE(table.loading());
    EXPECT_TRUE(table.loaded());
    EXPECT_FLOAT_EQ(table.row_height(), 20.8f);
    EXPECT_EQ(table.state().selected(), std::optional<std::string>("12"));

    // Another dashboard: the choice and the latest number go; a late delivery for the old one
    // is dropped.
    table.set_previewed("d2");
    EXPECT_FALSE(table.pending());
    table.deliver_versions("d2", {}, 0);
    EXPECT_EQ(table.latest(), 0u);
    EXPECT_TRUE(table.rows().empty());
    table.deliver_versions("d1", versions({{5, "z"}}), 0);
    EXPECT_TRUE(table.rows().empty());
}

TEST(VersionTable, RowKeysParseAsUnsigned32) {
    const std::pair<const char*, std::optional<std::uint32_t>> kCases[] = {
        {"10", 10u}, {"+12", 12u}, {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
        {"-3", std::nullopt}, {"+", std::nullopt}, {"", std::nullopt}, {" 7", std::nullopt}, {"7x", std::nullopt},
    };
    for (auto [key, expected] : kCases) {
        SCOPED_TRACE(key);
        VersionTable table;
        // A valid choice first, so that an empty result shows the bad key cleared it. 4294967295
        // is the largest accepted; one more overflows to no choice.
        table.choose_version("1");
        table.choose_version(key);
        EXPECT_EQ(table.pending(), expected);
    }
}

}  // namespace
}  // namespace velmar::dashboard_view
