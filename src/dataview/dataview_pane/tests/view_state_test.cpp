/*
 * Takes a pane through saving, restoring and renaming of its view state, and compares what
 * encode_view_state returns with what went in. The state is sparse: a setting that was never set
 * is absent from the text, so an untouched pane gives two empty tables. The tests also check that
 * apply_view_state and rename_keys leave view_change_count at zero.
 */
#include <gtest/gtest.h>

#include "dataview/dataview_pane/pane.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dataview_pane {
namespace {

std::string saved_text(const DataViewPane& pane) {
    std::string out;
    pane.encode_view_state().to_text(out);
    return out;
}

TEST(PaneViewState, AFreshPaneSavesOnlyItsTwoTables) {
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    EXPECT_EQ(saved_text(pane), R"({"tree":{},"pivot":{}})");
    pane.set_mode(PaneMode::kTable);  // chosen by the user, even back to the table
    EXPECT_EQ(pane.encode_view_state().mode, dataview::ViewMode::kTable);
}

TEST(PaneViewState, ApplyingClampsAndTheNextCaptureSavesWhatIsShown) {
    auto state = dataview::DataViewViewState::from_text(
        R"({"tree":{"collapsed":["b","a"],"selected":"Asia","widths":{"units":80}},"pivot":{"pivot_order":[]},)"
        R"("mode":"split","splitFraction":1,"scale":5,"zebra":false,"rowLines":true,"pinnedColumns":2})");
    ASSERT_TRUE(state) << state.error().text();
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    pane.apply_view_state(*state);
    // The stored 5 is above the largest zoom, so 3 is shown, and 3 is what the next capture saves.
    EXPECT_EQ(pane.zoom(), 3.0f);
    EXPECT_EQ(pane.view_change_count(), 0u);  // restoring is not a user change
    EXPECT_EQ(pane.mode(), PaneMode::kSplit);
    EXPECT_TRUE(pane.mode_motion().settled());
    EXPECT_EQ(pane.tree_table().state().selected(), "Asia");

    const dataview::DataViewViewState again = pane.encode_view_state();
    EXPECT_EQ(again.scale, 3.0f);
    EXPECT_FALSE(again.split_fraction);  // 1 is no split: the default half stands
    EXPECT_FALSE(again.zebra);
    EXPECT_EQ(again.row_lines, true);
    EXPECT_EQ(again.pinned_columns, 2u);
    // Stored as b, a and saved as a, b: the order in the stored text is not kept.
    EXPECT_EQ(again.tree.collapsed, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(again.tree.widths.at("units"), 80.0f);
    EXPECT_EQ(again.pivot.pivot_order, std::vector<std::string>{});
    EXPECT_EQ(again.mode, dataview::ViewMode::kSplit);

    // An empty state is a full reset: everything the first one set goes, the chosen mode included.
    pane.apply_view_state({});
    EXPECT_EQ(saved_text(pane), R"({"tree":{},"pivot":{}})");
    EXPECT_FALSE(pane.mode_chosen());
}

TEST(PaneViewState, RenamedKeysReachWidthsAndPivotSegmentsButNotRowPaths) {
    auto state = dataview::DataViewViewState::from_text(
        R"({"tree":{"collapsed":["a"],"widths":{"a":70,"ab":90}},)"
        R"("pivot":{"pivot_order":["a\u001fx","y"],"pivotWidths":{"a\u001fx":50}}})");
    ASSERT_TRUE(state) << state.error().text();
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    pane.apply_view_state(*state);
    pane.rename_keys({{"a", "b"}, {"a", "c"}});  // the first pair that matches wins
    const dataview::DataViewViewState renamed = pane.encode_view_state();
    EXPECT_EQ(renamed.tree.widths, (std::map<std::string, float>{{"b", 70.0f}, {"ab", 90.0f}}));
    EXPECT_EQ(renamed.tree.collapsed, std::vector<std::string>{"a"});
    EXPECT_EQ(renamed.pivot.pivot_order, (std::vector<std::string>{"b\x1fx", "y"}));
    EXPECT_EQ(renamed.pivot.pivot_widths, (std::map<std::string, float>{{"b\x1fx", 50.0f}}));
    EXPECT_EQ(pane.view_change_count(), 0u);
}

TEST(PaneViewState, TableOptionsCountOnlyWhenTheyChange) {
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    TableOptions options;
    pane.set_table_options(options);
    EXPECT_EQ(pane.view_change_count(), 0u);
    options.zebra = true;
    options.frozen_columns = 1;
    options.carried = {1, 2, 3};
    pane.set_table_options(options);
    // Several options change in one call, and that counts as one change.
    EXPECT_EQ(pane.view_change_count(), 1u);
    EXPECT_TRUE(pane.pivot_table().settings.zebra);
    const dataview::DataViewViewState saved = pane.encode_view_state();
    EXPECT_EQ(saved.zebra, true);
    EXPECT_EQ(saved.pinned_columns, 1u);
    EXPECT_FALSE(saved.row_lines);
}

}  // namespace
}  // namespace velmar::dataview_pane
