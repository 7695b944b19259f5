// A data-view tab too narrow for its columns scrolls them sideways with a sideways wheel turn (a
// tilted wheel, a touchpad, Shift with the wheel), and the open configure sheet takes none.
#include <gtest/gtest.h>

#include "app/velmar_client/tests/dvtab_fixtures.hpp"

using namespace velmar;
using namespace velmar::velmar_client;

namespace {

// Narrower than the tree column and the two value columns together.
constexpr tabpane::Rect kNarrowTab{40.0f, 30.0f, 300.0f, 400.0f};

class DvTabSideways : public testing::Test {
protected:
    DvTabSideways() : served_(testing_dvtab::positions_config(), "t-1", testing_dvtab::served_services()) {
        served_.serve();
        paint_tab();
    }
    void paint_tab() {
        ui_paint::Painter painter;
        ui_paint::Records records;
        served_.tab->paint(painter, records, kNarrowTab, ui_paint::testing_fonts::fonts());
    }
    tabpane::Point over_table() const {
        const ui_paint::Rect table = served_.tab->pane().table_rect();
        return {kNarrowTab.x + table.x + table.width / 2.0f, kNarrowTab.y + table.y + table.height / 2.0f};
    }

    testing_dvtab::ServedTab served_;
};

TEST_F(DvTabSideways, ASidewaysTurnScrollsTheColumnsWithinTheirWidth) {
    DvTab& tab = *served_.tab;
    const table::Table* table = tab.pane().shown_table();
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->horizontal.content, table->horizontal.view) << "the columns must overflow the tab";
    const float travel = table->horizontal.content - table->horizontal.view;

    EXPECT_FALSE(tab.wheel_sideways(over_table(), -1.0f)) << "already at the left edge";
    EXPECT_TRUE(tab.wheel_sideways(over_table(), 1.0f));
    EXPECT_FLOAT_EQ(table->horizontal.offset, std::min(3.0f * table->settings.row_height, travel));
    EXPECT_TRUE(tab.wheel_sideways(over_table(), 100.0f));
    EXPECT_FLOAT_EQ(table->horizontal.offset, travel) << "held at the right edge";
    EXPECT_FLOAT_EQ(table->vertical.offset, 0.0f) << "a sideways turn leaves the rows where they are";
}

TEST_F(DvTabSideways, TheOpenSheetTakesNoSidewaysTurn) {
    DvTab& tab = *served_.tab;
    const ui_paint::Rect more = tab.pane().more_button_rect();
    const tabpane::Point at{kNarrowTab.x + more.x + more.width / 2.0f, kNarrowTab.y + more.y + more.height / 2.0f};
    tab.drag_move(at);
    tab.press(at, 0);
    tab.release();
    ASSERT_TRUE(tab.sheet().open());
    EXPECT_FALSE(tab.wheel_sideways(over_table(), 1.0f));
    EXPECT_FLOAT_EQ(tab.pane().shown_table()->horizontal.offset, 0.0f);
}

}  // namespace
