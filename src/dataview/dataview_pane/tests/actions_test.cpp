/*
 * Checks the pane's actions menu from both ends: the groups and rows it offers under different
 * conditions, and the action each chosen row id is turned into.
 */
#include <gtest/gtest.h>

#include "dataview/dataview_pane/pane_actions.hpp"

namespace velmar::dataview_pane {
namespace {

// Flattens the groups into one list, so a single comparison covers order, grouping and enabled
// state. A "--" follows every group, the last included, which is why the expected list ends with
// one.
std::vector<std::string> menu_rows(const MenuGroups& groups) {
    std::vector<std::string> rows;
    for (const auto& group : groups) {
        for (const ui_core::MenuItem& item : group) rows.push_back(item.id + (item.enabled ? "" : " (off)"));
        rows.push_back("--");
    }
    return rows;
}

TEST(ActionsMenu, EveryRowInOrderWithTheTableCommandsFollowingTheTableArea) {
    // The paste row is off here because the call leaves out the third argument, which says whether
    // a configuration is ready.
    const std::vector<std::string> table_shown{
        "configure", "--", "refresh", "refresh-dashboard", "refresh-all", "fit-columns", "--", "copy-csv",
        "copy-spec", "paste-spec (off)", "--", "save-csv (off)", "save-json (off)", "open-file (off)", "--",
        "view:0", "view:1", "--"};
    EXPECT_EQ(menu_rows(actions_menu_groups(true, {"Daily", "Weekly"})), table_shown);

    const MenuGroups chart = actions_menu_groups(false, {});
    // An assertion that stops the test, since the lines below index into these groups. Group 1
    // holds the refresh rows with fit-columns fourth, and group 2 starts with copy-csv.
    ASSERT_EQ(chart.size(), 4u);  // no views: no fifth group
    EXPECT_EQ(chart[1][3].label, "Fit all columns");
    EXPECT_FALSE(chart[1][3].enabled);
    EXPECT_EQ(chart[2][0].label, "Copy CSV");
    EXPECT_FALSE(chart[2][0].enabled);
    EXPECT_EQ(chart[0][0].label, "Configure\xE2\x80\xA6");
    EXPECT_EQ(actions_menu_groups(true, {"Daily"})[4][0].label, "Load: Daily");
}

TEST(ActionsMenu, PasteIsOfferedOnlyWhenTheHostFoundAConfiguration) {
    for (const bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        // Group 2, third row: paste follows the two copy rows.
        const ui_core::MenuItem paste = actions_menu_groups(true, {}, ready)[2][2];
        EXPECT_EQ(paste.id, "paste-spec");
        EXPECT_EQ(paste.enabled, ready);
        EXPECT_EQ(paste.label, ready ? "Paste configuration" : "Paste configuration (clipboard has none)");
    }
}

TEST(ActionsMenu, ChosenIdsTurnIntoActions) {
    using Kind = PaneAction::Kind;
    // The view cases pin the number parsing: one leading plus is accepted, two are not, and
    // 18446744073709551615, the largest 64-bit unsigned value, passes while the next number is
    // refused instead of wrapping. Ids are case-sensitive, and save-csv has a menu row but no
    // action.
    const std::pair<const char*, std::optional<PaneAction>> cases[] = {
        {"configure", PaneAction{Kind::kConfigure}},
        {"copy-csv", PaneAction{Kind::kCopyCsv}},
        {"refresh-all", PaneAction{Kind::kRefreshAll}},
        {"view:0", PaneAction{Kind::kSwitchView, false, 0}},
        {"view:+7", PaneAction{Kind::kSwitchView, false, 7}},
        {"view:18446744073709551615", PaneAction{Kind::kSwitchView, false, 18446744073709551615ull}},
        {"view:18446744073709551616", std::nullopt},
        {"view:-1", std::nullopt},
        {"view:+", std::nullopt},
        {"view:", std::nullopt},
        {"view:3a", std::nullopt},
        {"view:++3", std::nullopt},
        {"save-csv", std::nullopt},
        {"Configure", std::nullopt},
    };
    for (const auto& [id, action] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(pane_action_for(id), action);
    }
    // The debug text shows only the payload its kind uses: the index for a view switch, the flag
    // for showing changes, nothing for a copy.
    EXPECT_EQ(debug_text(PaneAction{Kind::kSwitchView, false, 3}), "SwitchView(3)");
    EXPECT_EQ(debug_text(PaneAction{Kind::kShowChanges, true}), "ShowChanges(true)");
    EXPECT_EQ(debug_text(PaneAction{Kind::kCopyCsv}), "CopyCsv");
}

}  // namespace
}  // namespace velmar::dataview_pane
