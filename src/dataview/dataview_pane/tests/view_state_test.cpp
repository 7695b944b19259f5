#include <gtest/gtest.h>

#include "dataview/dataview_pane/pane.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dataview_pane {
namespace {

std::string saved_text(const DataViewPane& pane) {
    std::string out;
    pane.view_state().to_text(out);
    return out;
}

TEST(PaneViewState, AFreshPaneSavesOnlyItsTwoTables) {
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    EXPECT_EQ(saved_text(pane), R"({"tree":{},"pivot":{}})");
    pane.set_mode(PaneMode::kTable);  // chosen by the user, even back to the table
    EXPECT_EQ(pane.view_state().mode, dataview::ViewMode::kTable);
}

TEST(PaneViewState, ApplyingClampsAndTheNextCaptureSavesWhatIsShown) {
    auto state = dataview::DataViewViewState::from_text(
        R"({"tree":{"collapsed":["b","a"],"selected":"Asia","widths":{"units":80}},"pivot":{"pivot_order":[]},)"
        R"("mode":"split","splitFraction":1,"scale":5,"zebra":false,"rowLines":true,"pinnedColumns":2})");
    ASSERT_TRUE(state) << state.error().text();
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    pane.apply_view_state(*state);
    EXPECT_EQ(pane.zoom(), 3.0f);
    EXPECT_EQ(pane.view_change_count(), 0u);  // restoring is not a user change
    EXPECT_EQ(pane.mode(), PaneMode::kSplit);
    EXPECT_TRUE(pane.mode_motion().settled());
    EXPECT_EQ(pane.tree_table().state().selected(), "Asia");

    const dataview::DataViewViewState again = pane.view_state();
    EXPECT_EQ(again.scale, 3.0f);
    EXPECT_FALSE(again.split_fraction);  // 1 is no split: the default half stands
    EXPECT_FALSE(again.zebra);
    EXPECT_EQ(again.row_lines, true);
    EXPECT_EQ(again.pinned_columns, 2u);
    EXPECT_EQ(again.tree.collapsed, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(again.tree.widths.at("units"), 80.0f);
    EXPECT_EQ(again.pivot.pivot_order, std::vector<std::string>{});
    EXPECT_EQ(again.mode, dataview::ViewMode::kSplit);

    pane.apply_view_state({});
    EXPECT_EQ(saved_text(pane), R"({"tree":{},"pivot":{}})");
    EXPECT_FALSE(pane.mode_chosen());
}

}  // namespace
}  // namespace velmar::dataview_pane
