// "Open in Define" in the "More" menu: absent until a host offers it, then enabled for the selected
// relation only while the host says the schema has a Define node.
#include <gtest/gtest.h>

#include <algorithm>

#include "agentdata/sql_pane/tests/pane_rig.hpp"

namespace velmar::sql_pane {
namespace {

using testing_rig::PaneRig;

std::optional<bool> define_item_enabled(PaneRig& rig) {
    rig.click(rig.pane.control_rect(Control::kMore));
    EXPECT_TRUE(rig.pane.menu_open());
    const auto& items = rig.pane.menu_items();
    const auto found = std::ranges::find(items, std::string("define"), &ui_core::MenuItem::id);
    std::optional<bool> enabled;
    if (found != items.end()) enabled = found->enabled;
    rig.click(rig.pane.control_rect(Control::kMore));  // a press outside the menu closes it
    return enabled;
}

TEST(SqlPaneOpenInDefine, OfferedOnlyByAHostAndEnabledOnlyWhileTheHostSaysSo) {
    PaneRig rig;
    rig.settle();
    EXPECT_FALSE(define_item_enabled(rig).has_value()) << "a host without Define offers nothing";

    EXPECT_TRUE(rig.pane.set_open_in_define(true, ""));
    EXPECT_FALSE(rig.pane.set_open_in_define(true, "")) << "the same hook again changes nothing";

    const auto first = rig.workspace.catalogue()->first_table();
    ASSERT_TRUE(first.has_value());
    rig.workspace.open_relation(first->first, first->second, std::nullopt);
    rig.settle();
    EXPECT_EQ(define_item_enabled(rig), std::optional<bool>(true));

    const std::string why = "needs the live catalogue";
    EXPECT_TRUE(rig.pane.set_open_in_define(false, why));
    EXPECT_EQ(rig.pane.open_in_define_why(), why);
    EXPECT_EQ(define_item_enabled(rig), std::optional<bool>(false));
}

}  // namespace
}  // namespace velmar::sql_pane
