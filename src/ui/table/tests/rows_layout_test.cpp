/*
 * Checks how layout_rows lays out the header, measures the body and brings the row index in a slot
 * up to date. The fixture keeps one tree, one state and one slot for all calls of a test, so a
 * call starts from the index and the collapse log left by the call before it. The upkeep it
 * reports tells whether that index was kept, patched or rebuilt, so the order of the calls
 * matters.
 */
#include <gtest/gtest.h>

#include "src/ui/table/tests/fixtures.hpp"
#include "ui/table_model/rows_layout.hpp"

namespace velmar::table {
namespace {

using testing_rows::Row;

// Stands in for the column header: a fixed height, and a count of layouts.
class FakeHeader final : public HeaderLayout {
public:
    void layout_columns(const TableState&) override { ++layouts; }
    float height() const override { return 56.0f; }
    int layouts = 0;
};

class RowsLayout : public ::testing::Test {
protected:
    BodyLayout layout(RowDragView drag = {}) { return layout_rows(header, slot, &tree, state, drag, 300.0f, 26.0f); }
    std::string group(int k) const { return "G" + std::to_string(k); }

    // Forty groups with one leaf each make 80 rows while all are expanded, so collapsing one group
    // hides exactly one row.
    TreeRows<Row> tree = [] {
        TreeRows<Row> rows({{"Outer", [](const Row& row) { return TableValue::text(row.outer); }}},
                           testing_rows::name_and_value());
        for (int k = 0; k < 40; ++k) rows.insert_row(Row{"G" + std::to_string(k), "", "r", {}});
        return rows;
    }();
    TableState state = TableState::empty();
    RowIndexSlot slot;
    FakeHeader header;
};

TEST_F(RowsLayout, SizesTheBodyBelowTheHeader) {
    const BodyLayout body = layout();
    EXPECT_EQ(header.layouts, 1);
    EXPECT_EQ(body.upkeep, IndexUpkeep::kRebuilt);
    EXPECT_FLOAT_EQ(body.view_length, 300.0f - 56.0f);
    EXPECT_FLOAT_EQ(body.content_length, 80 * 26.0f);
    EXPECT_EQ(layout().upkeep, IndexUpkeep::kUnchanged);
    // A lifted row keeps a gap for itself.
    slot.current = false;
    // The group leaves together with its leaf, 80 - 2 = 78, and the gap adds one row height.
    EXPECT_FLOAT_EQ(layout(RowDragView{1, false}).content_length, (78 + 1) * 26.0f);
}

TEST_F(RowsLayout, PatchesFewCollapsesAndRebuildsOtherwise) {
    layout();
    state.set_expanded(group(0), false);
    state.set_expanded(group(1), false);
    EXPECT_EQ(layout().upkeep, IndexUpkeep::kPatched);
    EXPECT_EQ(slot.index->visible(), 78u);

    state.set_expanded(group(1), true);  // an expansion
    EXPECT_EQ(layout().upkeep, IndexUpkeep::kRebuilt);
    EXPECT_EQ(slot.index->visible(), 79u);

    // Group 0 is still collapsed from above, so these 33 new collapses bring the total to 34.
    for (int k = 1; k <= 33; ++k) state.set_expanded(group(k), false);  // more than 32
    EXPECT_EQ(layout().upkeep, IndexUpkeep::kRebuilt);
    EXPECT_EQ(slot.index->visible(), 80u - 34u);

    state.set_expanded(group(34), false);
    state.take_armed_list();  // someone else took the log: the count no longer matches
    EXPECT_EQ(layout().upkeep, IndexUpkeep::kRebuilt);

    // A rename disarms the collapse log, so there is no list to patch from.
    state.rename_path(group(35), "renamed");
    EXPECT_EQ(layout().upkeep, IndexUpkeep::kRebuilt);

    state.set_expanded(group(36), false);
    EXPECT_EQ(layout(RowDragView{std::nullopt, true}).upkeep, IndexUpkeep::kRebuilt);  // external gap
}

TEST_F(RowsLayout, WithoutRowsTheIndexIsCleared) {
    layout();
    const BodyLayout body = layout_rows(header, slot, nullptr, state, {}, 300.0f, 26.0f);
    EXPECT_EQ(slot.index, std::nullopt);
    EXPECT_FLOAT_EQ(body.content_length, 0.0f);
    EXPECT_NE(body.upkeep, IndexUpkeep::kPatched);
}

}  // namespace
}  // namespace velmar::table
