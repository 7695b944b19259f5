// More query tabs than the strip holds: the headers that do not fit hide behind the caret after
// the last one, the caret lists them, and picking one makes it the current tab, shown in the strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agentdata/sql_pane/tests/pane_rig.hpp"

namespace velmar::sql_pane {
namespace {

using testing_rig::PaneRig;

std::vector<std::string> hidden_titles(const SqlPane& pane) {
    std::vector<std::string> titles;
    for (const auto& [id, title] : pane.tab_strip().hidden_titles()) titles.push_back(title);
    return titles;
}

TEST(SqlPaneTabOverflow, TheCaretListsTheHiddenTabsAndFocusesThePickedOne) {
    PaneRig rig;
    rig.settle();
    EXPECT_TRUE(hidden_titles(rig.pane).empty());
    for (int added = 0; added < 9 && hidden_titles(rig.pane).empty(); ++added)
        rig.click(rig.pane.control_rect(Control::kNewTab));
    const std::vector<std::string> hidden = hidden_titles(rig.pane);
    ASSERT_FALSE(hidden.empty()) << "nine new tabs should not all fit beside Run and Explain";
    // The current tab is never the one hidden, and the "+" stays left of Explain.
    const TabId current = *rig.pane.current_tab();
    const auto shown = std::ranges::find(rig.pane.tab_chips(), current, &TabChip::id);
    ASSERT_NE(shown, rig.pane.tab_chips().end());
    EXPECT_EQ(std::ranges::find(hidden, shown->title), hidden.end());
    EXPECT_LE(rig.pane.control_rect(Control::kNewTab).x + rig.pane.control_rect(Control::kNewTab).width,
              rig.pane.control_rect(Control::kExplain).x);

    // The caret opens the list; a click on an entry focuses that tab.
    rig.click(rig.pane.tab_strip().caret_rect());
    ASSERT_TRUE(rig.pane.menu_open());
    std::vector<std::string> listed;
    for (const ui_core::MenuItem& item : rig.pane.menu_items()) listed.push_back(item.label);
    EXPECT_EQ(listed, hidden);
    rig.click(rig.pane.menu_item_rect(0));
    EXPECT_FALSE(rig.pane.menu_open());
    const TabId picked = *rig.pane.current_tab();
    const auto chip = std::ranges::find(rig.pane.tab_chips(), picked, &TabChip::id);
    ASSERT_NE(chip, rig.pane.tab_chips().end());
    EXPECT_EQ(chip->title, hidden.front());
    const std::vector<std::string> still_hidden = hidden_titles(rig.pane);
    EXPECT_EQ(std::ranges::find(still_hidden, hidden.front()), still_hidden.end()) << "the picked tab is shown in the strip";
}

// Only the current tab carries a close mark, and only once the pointer has rested on it: a
// click where another tab's mark would be focuses that tab and closes nothing.
TEST(SqlPaneTabOverflow, OnlyTheCurrentTabCloses) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kNewTab));
    ASSERT_EQ(rig.pane.tab_chips().size(), 2u);
    EXPECT_EQ(rig.pane.tab_chips()[0].close.width, 0.0f);
    const Rect first = rig.pane.tab_chips()[0].rect;
    rig.click_at(first.x + first.width - 8.0f, first.y + first.height / 2.0f);
    ASSERT_EQ(rig.pane.tab_chips().size(), 2u);
    EXPECT_EQ(rig.pane.current_tab(), rig.pane.tab_chips()[0].id);
    EXPECT_GT(rig.pane.tab_chips()[0].close.width, 0.0f);
    EXPECT_EQ(rig.pane.tab_chips()[1].close.width, 0.0f);
    rig.close_tab(0);
    EXPECT_EQ(rig.pane.tab_chips().size(), 1u);
    EXPECT_EQ(rig.workspace.tabs().size(), 1u);
}

}  // namespace
}  // namespace velmar::sql_pane
