/*
 * Builds views with a table filter in their inputs and checks which rows survive and what the
 * groups then add up to. One fixture is a three-level tree, where text queries and column queries
 * narrow the rows; the other is a pivot answer, where a query names a measure under one pivot key.
 * Each test fills BuildInputs, sets table_filter and calls build_view, which does the filtering
 * and the roll-up in one go.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview/build/table_filter.hpp"
#include "dataview/dataview/tests/rows.hpp"

namespace velmar::dataview {
namespace {

using testing_rows::row;

using table::kRootNode;
using table::TableValue;

// The SUM aggregation is what lets a group be recomputed from its remaining rows; Europe drops
// from 6 to 2 when Lyon is its sole city left.
FieldSpec summed(std::string id) {
    FieldSpec field = FieldSpec::from_id(std::move(id));
    field.aggregation_type = AggregationType::from_wire("SUM");
    return field;
}

// region > country > city with a summed P&L (integers in the cities) and totals.
BuildInputs tree_fixture() {
    BuildInputs inputs;
    inputs.spec.row_groupings = {FieldSpec::from_id("region"), FieldSpec::from_id("country")};
    inputs.spec.columns = {summed("pnl")};
    // Group sums agree with their children (1 + 2 + 3 = 6 for Europe, 16 in total), so a changed
    // group value in a filtered view comes from the filter.
    inputs.answer = std::make_shared<const ViewData>(ViewData{TreeAnswer{
        CellMap{{"pnl", 16.0}},
        {row("Europe", {{"pnl", 6.0}},
             {row("France", {{"pnl", 3.0}}, {row("Paris", {{"pnl", 1.0}}), row("Lyon", {{"pnl", 2.0}})}),
              row("Spain", {{"pnl", 3.0}}, {row("Madrid", {{"pnl", 3.0}})})}),
         row("Asia", {{"pnl", 10.0}}, {row("Japan", {{"pnl", 10.0}}, {row("Tokyo", {{"pnl", 10.0}})})})}}});
    return inputs;
}

// Starts at node 1, so node 0 has no entry in the expected lists, while the totals row does
// appear, as Total.
std::vector<std::string> kept_paths(const BuiltView& view) {
    std::vector<std::string> paths;
    const AnswerTree& tree = view.data->tree;
    for (table::NodeId node = 1; node < tree.node_count(); ++node) paths.push_back(tree.path_of(node));
    return paths;
}

TEST(TableFilter, QueriesNarrowTheTreeAndGroupsRollUp) {
    struct Case {
        table::FilterSpec filter;
        std::vector<std::string> kept;
        double europe_pnl;  // rolled up from what remains; -1 when Europe is gone
    };
    // The literal is split because a hex escape takes every hex digit that follows, and the F of
    // France is one. Spain or Paris can follow the escape directly.
    const std::string fr = "Europe\x1f" "France";
    // Matching ignores case. A matching group keeps its whole subtree and a matching city keeps
    // its ancestors. The pnl query is tested on the cities: France itself shows 3, yet Lyon with 2
    // goes, leaving 1 + 3 = 4 for Europe. Queries on the grouping column or an absent column
    // narrow nothing, and the totals row stays even when no group does.
    const Case cases[] = {
        {{"^EUR"}, {"Europe", fr, "Europe\x1fSpain", fr + "\x1fParis", fr + "\x1fLyon",
                    "Europe\x1fSpain\x1fMadrid", "Total"}, 6.0},
        {{"lyon | tokyo"}, {"Europe", "Asia", fr, "Asia\x1fJapan", fr + "\x1fLyon", "Asia\x1fJapan\x1fTokyo", "Total"}, 2.0},
        {{"europe & !spain", {}, 2}, {"Total"}, -1.0},  // depth 2 only: no country is named Europe
        {{"!spain", {}, 2}, {"Europe", "Asia", fr, "Asia\x1fJapan", fr + "\x1fParis", fr + "\x1fLyon",
                             "Asia\x1fJapan\x1fTokyo", "Total"}, 3.0},
        {{"", {{"pnl", "^1$|^3$"}}}, {"Europe", fr, "Europe\x1fSpain", fr + "\x1fParis", "Europe\x1fSpain\x1fMadrid", "Total"}, 4.0},
        {{"eur", {{"region / country", "x"}, {"gone", "x"}}}, {"Europe", fr, "Europe\x1fSpain", fr + "\x1fParis",
                                                                fr + "\x1fLyon", "Europe\x1fSpain\x1fMadrid", "Total"}, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filter.text << " level " << c.filter.level.value_or(0));
        BuildInputs inputs = tree_fixture();
        inputs.table_filter = c.filter;
        const BuiltView view = build_view(inputs);
        std::vector<std::string> expected = c.kept;
        std::vector<std::string> got = kept_paths(view);
        // Both lists are sorted since the cases state which nodes remain, not their order.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
        const auto europe = view.data->tree.row_by_path("Europe");
        EXPECT_EQ(europe.has_value(), c.europe_pnl >= 0.0);
        if (europe) EXPECT_EQ(view.data->cell(*europe, 0), TableValue::real(c.europe_pnl));
        // The view reports the filter as it was given, including the column queries that had no
        // effect.
        EXPECT_EQ(view.table_filter, c.filter);
    }
}

TEST(TableFilter, EmptySpecFiltersNothing) {
    BuildInputs inputs = tree_fixture();
    // Both queries consist of operators and blanks without a term, so nothing is bound and the
    // statistics keep their default values.
    inputs.table_filter = {" | ", {{"pnl", "&"}}};
    const BuiltView view = build_view(inputs);
    EXPECT_EQ(view.filter_stats, FilterStats{});
    EXPECT_TRUE(view.filter.empty());
    EXPECT_EQ(view.leaf_count, 5u);  // four cities and the totals row
}

// A measure's query binds to its one pivot path: the same measure under another path is free.
TEST(TableFilter, PivotMeasureQueriesReadTheirPivotCell) {
    BuildInputs inputs;
    inputs.spec.row_groupings = {FieldSpec::from_id("country")};
    inputs.spec.column_groupings = {FieldSpec::from_id("year")};
    inputs.spec.columns = {summed("pnl")};
    inputs.spec.pivot_columns = {summed("amt")};
    PivotAnswer answer;
    answer.pivot_keys = {"2024", "2025"};
    // The amounts are crossed between the years, so a query that read the wrong pivot key would
    // keep Spain instead of France.
    answer.rows = {row("France", {{"pnl", 1.0}}, {}, {{"2024", {{"amt", 5.0}}}, {"2025", {{"amt", 7.0}}}}),
                   row("Spain", {{"pnl", 2.0}}, {}, {{"2024", {{"amt", 7.0}}}, {"2025", {{"amt", 5.0}}}})};
    inputs.answer = std::make_shared<const ViewData>(ViewData{std::move(answer)});

    // The keys come from the header of an unfiltered view, which is gone once the lambda returns;
    // the header alone is kept.
    const table::HeaderTree header = [&] {
        const BuiltView unfiltered = build_view(inputs);
        return view_header(*unfiltered.data);
    }();
    std::vector<std::string> keys;
    for (const table::HeaderNodeId leaf : header.leaves()) keys.push_back(header.path_key(leaf));
    EXPECT_EQ(keys, (std::vector<std::string>{"country", "pnl", "2024\x1f" "amt", "2025\x1f" "amt"}));

    // A measure is addressed by its pivot key, the separator and its id, the same key the header
    // gives for that leaf.
    inputs.table_filter.columns = {{"2025\x1f" "amt", "^7$"}};
    const BuiltView view = build_view(inputs);
    EXPECT_TRUE(view.data->tree.row_by_path("France"));
    EXPECT_FALSE(view.data->tree.row_by_path("Spain"));
    EXPECT_EQ(view.filter_stats.hidden, 1u);
    ASSERT_EQ(view.filter.columns.size(), 1u);
    // Path 1 is the position of 2025 in pivot_keys.
    EXPECT_EQ(view.filter.columns[0].pivot->path, 1u);
}

}  // namespace
}  // namespace velmar::dataview
