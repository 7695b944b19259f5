/*
 * Builds views from a small pivot answer and checks which value lands under each row, pivot path
 * and measure. The tests share one fixture and vary it with a filter, an earlier answer or direct
 * edits to the table data. Pivot cells are addressed by row, then path index, then measure index.
 * In the fixture, paths 0 and 1 are the two quarters, measure 0 is "amt", and measures 1 and 2 are
 * the upper and lower ends of its bar range.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview/build/pivot_build.hpp"

namespace velmar::dataview {
namespace {

using table::kRootNode;
using table::TableValue;

RowNode pivot_row(std::string label, CellMap cells, std::map<std::string, CellMap> pivots,
                  std::vector<RowNode> children = {}) {
    // RowNode takes its children before its cells, while this helper takes them last so that leaf
    // rows can leave them out.
    return RowNode{std::move(label), std::move(children), std::move(cells), std::move(pivots)};
}

// Two pivot paths (a repeated key text names the first again); "amt" draws signed bars.
BuildInputs pivot_fixture() {
    BuildInputs inputs;
    inputs.spec.row_groupings = {FieldSpec::from_id("region"), FieldSpec::from_id("country")};
    inputs.spec.column_groupings = {FieldSpec::from_id("year"), FieldSpec::from_id("quarter")};
    FieldSpec pnl = FieldSpec::from_id("pnl");
    pnl.aggregation_type = AggregationType::from_wire("SUM");
    FieldSpec amt = FieldSpec::from_id("amt");
    amt.aggregation_type = AggregationType::from_wire("SUM");
    amt.cell_type = WireCellType{.type = "SignedBar"};
    inputs.spec.columns = {pnl};
    inputs.spec.pivot_columns = {amt};
    PivotAnswer answer;
    answer.pivot_keys = {"2024 / Q1", "2024 / Q2", "2024 / Q1"};
    // Europe's cells are the sums of its children, 4 + 1 = 5 and -1 - 2 = -3, so rolling up all
    // rows would give the same figures. The "1999" cells have no entry in the key list.
    answer.rows = {
        pivot_row("Europe", {{"pnl", 3.0}},
                  {{"2024 / Q1", {{"amt", 5.0}}}, {"2024 / Q2", {{"amt", -3.0}}}, {"1999", {{"amt", 9.0}}}},
                  {pivot_row("France", {{"pnl", 1.0}}, {{"2024 / Q1", {{"amt", 4.0}}}, {"2024 / Q2", {{"amt", -1.0}}}}),
                   pivot_row("Spain", {{"pnl", 2.0}}, {{"2024 / Q1", {{"amt", 1.0}}}, {"2024 / Q2", {{"amt", -2.0}}}})}),
    };
    // The totals lack the second quarter on purpose, which lets the tests tell a value taken from
    // the answer from one rolled up out of the rows. The label is not used: the row is found under
    // "Total".
    answer.totals = pivot_row("ignored", {{"pnl", 3.0}}, {{"2024 / Q1", {{"amt", 5.0}}}});
    inputs.answer = std::make_shared<const ViewData>(ViewData{std::move(answer)});
    return inputs;
}

TEST(PivotBuild, SplitsKeyTexts) {
    using Parts = std::vector<std::string>;
    // The separator is a slash with a space on both sides, so "a/b" stays whole. Empty parts are
    // kept: a trailing separator gives an empty last part, and an empty text gives one empty part,
    // not none.
    EXPECT_EQ(split_pivot_key("2024 / Q1"), (Parts{"2024", "Q1"}));
    EXPECT_EQ(split_pivot_key(""), (Parts{""}));
    EXPECT_EQ(split_pivot_key("a / "), (Parts{"a", ""}));
    EXPECT_EQ(split_pivot_key("a/b"), (Parts{"a/b"}));
}

TEST(PivotBuild, AdoptsRowsMeasuresAndTotals) {
    const BuiltView view = build_view(pivot_fixture());
    EXPECT_EQ(view.kind, ViewKind::kPivot);
    const TableData& data = *view.data;
    EXPECT_EQ(data.pivot_paths, (std::vector<std::vector<std::string>>{{"2024", "Q1"}, {"2024", "Q2"}}));
    ASSERT_EQ(data.measures.size(), 3u);  // amt and its two range measures
    EXPECT_EQ(data.measures[1].key, "amt#MaxPositive");

    const auto europe = data.tree.row_by_path("Europe");
    const auto total = data.tree.row_by_path("Total");
    ASSERT_TRUE(europe && total);
    EXPECT_EQ(data.cell(*europe, 0), TableValue::real(3.0));
    EXPECT_EQ(data.pivot_cell_value(*europe, 0, 0), TableValue::real(5.0));
    EXPECT_EQ(data.pivot_cell_value(*europe, 1, 0), TableValue::real(-3.0));  // a key the list does not name is dropped
    EXPECT_EQ(data.pivot_cell_value(*total, 0, 0), TableValue::real(5.0));
    // Without a filter the answer's totals are taken as they are, so the missing second quarter
    // stays empty instead of becoming -3.
    EXPECT_EQ(data.pivot_cell_value(*total, 1, 0), TableValue::empty());
    // Bar ranges per path over the children, always including zero.
    EXPECT_EQ(data.pivot_cell_value(*europe, 0, 1), TableValue::real(4.0));
    // The children hold 4 and 1 in the first quarter, so the lower end is 0 and not 1. In the
    // second they hold -1 and -2, which puts it at -2.
    EXPECT_EQ(data.pivot_cell_value(*europe, 0, 2), TableValue::real(0.0));
    EXPECT_EQ(data.pivot_cell_value(*europe, 1, 2), TableValue::real(-2.0));
    EXPECT_EQ(view.leaf_count, 3u);  // France, Spain, Total
    EXPECT_FALSE(view.empty);
}

TEST(PivotBuild, AFilterThatKeepsNoRowLeavesTheTotalRow) {
    BuildInputs inputs = pivot_fixture();
    // Refuses every value, so Europe and both countries go.
    inputs.filter.global = [](const TableValue&) { return false; };
    const BuiltView view = build_view(inputs);
    const auto top = view.data->tree.children(kRootNode);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(view.data->tree.path_of(top[0]), "Total");
    EXPECT_TRUE(view.empty) << "the pane still says nothing matched";
}

TEST(PivotBuild, OnlyGroupsTakePivotCells) {
    const BuildInputs inputs = pivot_fixture();
    // Calls the builder directly, since the test needs table data it can go on changing.
    TableData data = PivotBuild::from_answer(inputs.spec, std::get<PivotAnswer>(inputs.answer->form), false);
    const auto europe = data.tree.row_by_path("Europe");
    ASSERT_TRUE(europe);
    ASSERT_TRUE(data.tree.push_row(*europe, AnswerRow{}));
    // The row just pushed is Europe's last child, after France and Spain.
    const table::NodeId row = data.tree.children(*europe).back();
    data.set_pivot_cell(row, 0, 0, TableValue::real(7.0));
    // Setting a pivot cell on an answer row has no effect and raises no error; the cell still
    // reads as empty. The same call on the group replaces its 5 with 7.
    EXPECT_EQ(data.pivot_cell_value(row, 0, 0), TableValue::empty());
    data.set_pivot_cell(*europe, 0, 0, TableValue::real(7.0));
    EXPECT_EQ(data.pivot_cell_value(*europe, 0, 0), TableValue::real(7.0));
}

TEST(PivotBuild, FilterRollsMeasuresUp) {
    BuildInputs inputs = pivot_fixture();
    // An exact match on the label, which keeps Spain and its parent and drops France.
    inputs.filter.global = [](const TableValue& value) { return table::table_value_text(value) == "Spain"; };
    const BuiltView view = build_view(inputs);
    const TableData& data = *view.data;
    EXPECT_FALSE(data.tree.row_by_path("Europe\x1f" "France"));
    const auto europe = data.tree.row_by_path("Europe");
    const auto total = data.tree.row_by_path("Total");
    ASSERT_TRUE(europe && total);
    EXPECT_EQ(data.pivot_cell_value(*europe, 0, 0), TableValue::real(1.0));
    EXPECT_EQ(data.pivot_cell_value(*europe, 1, 0), TableValue::real(-2.0));
    EXPECT_EQ(data.pivot_cell_value(*europe, 1, 2), TableValue::real(-2.0));  // ranges follow the kept rows
    EXPECT_EQ(data.cell(*total, 0), TableValue::real(2.0));
    // The answer gave the totals no cell here. Once a filter has removed rows the totals are made
    // again from what is left, so Spain's -2 appears.
    EXPECT_EQ(data.pivot_cell_value(*total, 1, 0), TableValue::real(-2.0));
    EXPECT_EQ(view.filter_stats.hidden, 1u);
    // "amt" is a SUM, which can be rebuilt from the kept rows, so no measure has to be marked as
    // not available.
    EXPECT_TRUE(view.filter_stats.na_measures.empty());
}

TEST(PivotBuild, CompanionMeasuresUnderEveryPath) {
    BuildInputs inputs = pivot_fixture();
    BuildInputs earlier = pivot_fixture();
    // A copy, because the answer is held as const. Its rows are then turned into nodes, edited and
    // put back.
    PivotAnswer previous = std::get<PivotAnswer>(earlier.answer->form);
    std::vector<RowNode> rows = previous.rows.to_nodes();
    rows[0].pivot_cells["2024 / Q1"]["amt"] = 4.0;  // Q1 rose by 1, Q2 stayed
    rows[0].children.pop_back();                   // Spain is new
    previous.rows = std::move(rows);
    inputs.previous = std::make_shared<const ViewData>(ViewData{std::move(previous)});
    inputs.show_changes = true;
    const BuiltView view = build_view(inputs);
    const TableData& data = *view.data;
    // The companion comes after "amt" and its two range measures, so its index is 3 under each
    // path.
    ASSERT_EQ(data.measures.size(), 4u);
    EXPECT_EQ(data.measures[3].key, "amt · Δ prev");
    EXPECT_EQ(data.measures[3].cell_kind, 4);
    const auto europe = data.tree.row_by_path("Europe");
    const auto spain = data.tree.row_by_path("Europe\x1f" "Spain");
    ASSERT_TRUE(europe && spain);
    // The widened blocks keep every earlier cell under its path and measure.
    EXPECT_EQ(data.pivot_cell_value(*europe, 1, 0), TableValue::real(-3.0));
    EXPECT_EQ(data.pivot_cell_value(*europe, 1, 2), TableValue::real(-2.0));
    // The change is the present value less the earlier one, 5 - 4 = 1. The second quarter is -3 in
    // both answers, and no change is shown as an empty cell, not as zero.
    EXPECT_EQ(data.pivot_cell_value(*europe, 0, 3), TableValue::real(1.0));
    EXPECT_EQ(data.pivot_cell_value(*europe, 1, 3), TableValue::empty());
    EXPECT_EQ(data.pivot_cell_value(*spain, 1, 3), TableValue::real(-2.0));  // an added row: its value
    EXPECT_TRUE(data.emphasised[*spain]);
    ASSERT_EQ(data.columns.size(), 2u);  // and the plain column's companion
    EXPECT_EQ(data.columns[1].key, "pnl · Δ prev");
}

}  // namespace
}  // namespace velmar::dataview
