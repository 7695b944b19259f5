/*
 * Checks prepare_nav_rows, which turns a flat list of items into the rows of a tree, either by
 * folder path or by kind. Query, grouping mode and collapsed keys all arrive in one NavInputs
 * value, and the result carries the visible rows together with the keys of all branches. Row keys
 * are the pieces of the path joined by a separator, and the same keys name the collapsed branches.
 * A regrouping also hands back a new collapsed set.
 */
#include <gtest/gtest.h>

#include "explorer/explorer_view/nav_rows.hpp"

namespace velmar::explorer_view {
namespace {

using explorer::NavItem;

// The items cover the awkward cases: a folder path with doubled and trailing slashes, an item with
// no folder, a kind index of 7 where two kinds exist, and two titles that differ in case alone.
NavInputs nav_inputs(std::string query, NavMode mode, std::unordered_set<std::string> collapsed = {}) {
    auto items = std::make_shared<const std::vector<NavItem>>(std::vector<NavItem>{
        {"r1", "Library/Roles", "pricer", 1, 1, 2},
        {"a1", "Library/Agents", "Desk", 0, 0, 2},
        {"a2", "//Library//Agents/", "Alpha", 0, 2, 2},
        {"t1", "", "Loose tool", 7, 3, 2},
        {"r2", "Users/Roles", "Pricer", 1, 4, 2},
    });
    return NavInputs{std::move(query),
                     items,
                     std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"Agent", "Role"}),
                     std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"Library/Skills"}),
                     std::make_shared<const std::unordered_set<std::string>>(std::move(collapsed)),
                     mode};
}

// Writes a row as depth and key, with the unprintable separator shown as a bar, so that a failed
// comparison can be read.
std::vector<std::string> row_keys(const NavPrepared& prepared) {
    std::vector<std::string> keys;
    for (const NavRow& row : prepared.rows) {
        std::string key = row.key;
        std::replace(key.begin(), key.end(), kKeySeparator, '|');
        keys.push_back(std::to_string(row.depth) + ":" + key);
    }
    return keys;
}

TEST(NavRows, FoldersKeepSkeletonFirstAndDropEmptyPieces) {
    // A query of blanks filters nothing out.
    const NavPrepared all = prepare_nav_rows(nav_inputs("  ", NavMode::kFolders));
    EXPECT_EQ(row_keys(all), (std::vector<std::string>{"1:Library", "2:Library|Skills", "2:Library|Roles",
                                                       "3:Library|Roles|r1", "2:Library|Agents", "3:Library|Agents|a1",
                                                       "3:Library|Agents|a2", "1:t1", "1:Users", "2:Users|Roles",
                                                       "3:Users|Roles|r2"}));
    // The count takes in assets at any depth below the branch: r1, a1 and a2 for Library.
    EXPECT_EQ(all.rows[0].assets, 3u);

    // Case-free match across the folder, the slash and the title; the skeleton folder drops out.
    const NavPrepared filtered = prepare_nav_rows(nav_inputs("ROLES/PRI", NavMode::kFolders));
    // "Library/Roles/pricer" and "Users/Roles/Pricer" both contain the query once case is ignored.
    // The branches above a match stay, so it can still be reached.
    EXPECT_EQ(row_keys(filtered), (std::vector<std::string>{"1:Library", "2:Library|Roles", "3:Library|Roles|r1",
                                                            "1:Users", "2:Users|Roles", "3:Users|Roles|r2"}));

    const NavPrepared folded = prepare_nav_rows(nav_inputs("", NavMode::kFolders, {"Library"}));
    EXPECT_EQ(row_keys(folded), (std::vector<std::string>{"1:Library", "1:t1", "1:Users", "2:Users|Roles",
                                                          "3:Users|Roles|r2"}));
    EXPECT_FALSE(folded.rows[0].expanded);
    // Library, its Skills, Roles and Agents, then Users and its Roles make six, though three of
    // them have no row while Library is folded.
    EXPECT_EQ(folded.branch_keys.size(), 6u);  // hidden branches are still known to the level buttons
}

TEST(NavRows, KindsGroupInConfigurationOrderWithOtherLastAndTitlesByBytes) {
    const NavPrepared kinds = prepare_nav_rows(nav_inputs("", NavMode::kKinds));
    // Alpha comes before Desk although it stands later in the list. "Pricer" comes before "pricer"
    // because capitals have the lower byte values.
    EXPECT_EQ(row_keys(kinds), (std::vector<std::string>{"1:Agent", "2:Agent|a2", "2:Agent|a1", "1:Role", "2:Role|r2",
                                                         "2:Role|r1", "1:Other", "2:Other|t1"}));
    const NavItem item{"t1", "", "Loose tool", 7, 3, 2};
    // The item's kind index, 7, lies beyond the list of kinds, so its group is "Other".
    EXPECT_EQ(asset_key(item, NavMode::kKinds, {"Agent"}), "Other\x1Ft1");
    EXPECT_EQ(asset_key(item, NavMode::kFolders, {}), "t1");
    EXPECT_EQ(last_piece("Other\x1Ft1"), "t1");
}

// A folder path whose row would be an asset's (the path is that asset's key) takes no items.
TEST(NavRows, AnItemUnderAnAssetsKeyIsLeftOut) {
    auto items = std::make_shared<const std::vector<NavItem>>(std::vector<NavItem>{
        {"desk", "", "Desk", 0, 0, 2},
        {"note", "desk", "Note", 0, 1, 2},
        {"pricer", "Roles", "Pricer", 1, 2, 2},
    });
    const NavInputs inputs{"", items, std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"Agent", "Role"}),
                           std::make_shared<const std::vector<std::string>>(),
                           std::make_shared<const std::unordered_set<std::string>>(), NavMode::kFolders};
    // The asset desk and the folder "desk" would share the key "desk". The asset keeps it, and
    // neither a second row nor the note appears; two rows with one key could not be told apart
    // when selected or collapsed.
    EXPECT_EQ(row_keys(prepare_nav_rows(inputs)), (std::vector<std::string>{"1:desk", "1:Roles", "2:Roles|pricer"}));
}

// A change of grouping collapses every branch of the new tree but the remembered asset's path,
// and keeps the keys already collapsed, those of the other grouping among them.
TEST(NavRows, ARegroupingAddsTheNewBranchesToTheCollapsedSet) {
    // Both keys belong to the folder tree while the new grouping is by kind, so they match no
    // branch of the tree being built.
    NavInputs inputs = nav_inputs("", NavMode::kKinds, {"Library", "Users" "\x1F" "Roles"});
    inputs.regroup = true;
    inputs.reveal = "r1";
    const NavPrepared regrouped = prepare_nav_rows(inputs);
    ASSERT_TRUE(regrouped.collapsed);
    const auto& collapsed = *regrouped.collapsed;
    EXPECT_TRUE(collapsed.contains("Library")) << "a key of the folder tree stays";
    EXPECT_TRUE(collapsed.contains("Users\x1FRoles"));
    EXPECT_TRUE(collapsed.contains("Agent"));
    EXPECT_TRUE(collapsed.contains("Other"));
    EXPECT_FALSE(collapsed.contains("Role")) << "the remembered asset's group opens";
    // The rows already follow the new set: Agent and Other are closed and Role is open, so no
    // second pass is needed.
    EXPECT_EQ(row_keys(regrouped), (std::vector<std::string>{"1:Agent", "1:Role", "2:Role|r2", "2:Role|r1", "1:Other"}));
}

}  // namespace
}  // namespace velmar::explorer_view
