/*
 * Checks how the distinct values of a field are gathered from an answer already at hand, as sorted
 * text without repeats. A grouping field takes its values from the row keys at its depth, other
 * fields from the cells, and a pivot answer can also supply its column keys.
 */
#include <gtest/gtest.h>

#include "dataview/dataview/model/distinct_values.hpp"

namespace velmar::dataview {
namespace {

using TextList = std::vector<std::string>;

DataViewSpec grouped_by(std::vector<const char*> rows, std::vector<const char*> columns = {}) {
    DataViewSpec spec;
    for (const char* id : rows) spec.row_groupings.push_back(FieldSpec::from_id(id));
    for (const char* id : columns) spec.column_groupings.push_back(FieldSpec::from_id(id));
    return spec;
}

// region > desk, with a "book" cell on the desks and a mixed "qty" cell.
TreeAnswer trades() {
    TreeAnswer answer;
    answer.rows = {
        RowNode{"b-region", {RowNode{"Rates", {}, {{"book", "B2"}, {"qty", 3.0}}, {}},
                             RowNode{"Credit", {}, {{"book", "a1"}, {"qty", std::string("3")}}, {}}},
                {{"qty", 1.5}}, {}},
        RowNode{"A-region", {RowNode{"Rates", {}, {{"qty", std::string("1.5")}}, {}}}, {}, {}},
    };
    return answer;
}

TEST(DistinctValues, TreeGroupsCellsAndNumbers) {
    const TreeAnswer answer = trades();
    // "desk" is the second grouping, so its values are the keys at depth two. Rates stands under
    // both regions but is listed once.
    EXPECT_EQ(tree_field_values(grouped_by({"region", "desk"}), answer, "desk"), (TextList{"Credit", "Rates"}));
    EXPECT_EQ(tree_field_values(grouped_by({"region", "desk"}), answer, "region"), (TextList{"A-region", "b-region"}));
    // Sorting goes by character code, not alphabet, so the capital in "B2" comes before "a1".
    EXPECT_EQ(tree_field_values(grouped_by({"region", "desk"}), answer, "book"), (TextList{"B2", "a1"}));
    // The number 3 and the text 3 are one entry; so are 1.5 and "1.5".
    EXPECT_EQ(tree_field_values(grouped_by({"region", "desk"}), answer, "qty"), (TextList{"1.5", "3"}));
    EXPECT_TRUE(tree_field_values(grouped_by({"region", "desk"}), answer, "trader").empty());
}

TEST(DistinctValues, PivotColumnKeysOnlyForItsOneGrouping) {
    PivotAnswer answer;
    answer.pivot_keys = {"Q2", "Q1", "Q3"};
    RowNode node{"Rates", {}, {}, {}};
    // Cells exist for Q1 only, although three keys are declared, which lets the checks below tell
    // the two sources apart.
    node.pivot_cells["Q1"] = {{"quarter", std::string("Q1")}, {"pnl", 2.0}};
    answer.rows = {node};
    EXPECT_EQ(distinct_values_in_pivot(grouped_by({"desk"}, {"quarter"}), answer, "quarter"),
              (TextList{"Q1", "Q2", "Q3"}));
    // With two column groupings a key no longer stands for one field's value, so the keys are
    // passed over and just the Q1 found in the cells remains.
    EXPECT_EQ(distinct_values_in_pivot(grouped_by({"desk"}, {"quarter", "year"}), answer, "quarter"), (TextList{"Q1"}));
    EXPECT_EQ(distinct_values_in_pivot(grouped_by({"desk"}, {"quarter"}), answer, "pnl"), (TextList{"2"}));
    EXPECT_EQ(distinct_values_in_pivot(grouped_by({"desk"}, {"quarter"}), answer, "desk"), (TextList{"Rates"}));
}

TEST(CellValueText, ShortestPlainDecimal) {
    EXPECT_EQ(cell_value_text(3.0), "3");
    EXPECT_EQ(cell_value_text(1.50), "1.5");
    // Large numbers are written out in full, with no exponent.
    EXPECT_EQ(cell_value_text(1e20), "100000000000000000000");
    EXPECT_EQ(cell_value_text(0.0001), "0.0001");
    EXPECT_EQ(cell_value_text(std::string("x")), "x");
}

}  // namespace
}  // namespace velmar::dataview
