#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview/tests/rows.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::dataview {
namespace {

using testing_rows::row;

using table::kRootNode;
using table::TableValue;

ValueQuery containing(std::string part) {
    return [part](const TableValue& value) { return table::table_value_text(value).find(part) != std::string::npos; };
}

FieldSpec aggregated(std::string id, std::optional<std::string> aggregation) {
    FieldSpec out = FieldSpec::from_id(id);
    if (aggregation) out.aggregation_type = AggregationType::from_wire(*aggregation);
    return out;
}

// region > country > city, with a summed P&L, a common currency and a note nothing rolls up.
BuildInputs regional_fixture() {
    BuildInputs inputs;
    inputs.spec.row_groupings = {FieldSpec::from_id("region"), FieldSpec::from_id("country")};
    inputs.spec.columns = {aggregated("pnl", "SUM"), aggregated("ccy", "DISTINCT"), aggregated("note", std::nullopt)};
    const CellMap europe{{"pnl", 6.0}, {"ccy", std::string("EUR")}, {"note", std::string("n")}};
    inputs.answer = std::make_shared<const ViewData>(ViewData{TreeAnswer{
        CellMap{{"pnl", 16.0}, {"note", std::string("all")}},
        {row("Europe", europe,
             {row("France", {{"pnl", 3.0}, {"ccy", std::string("EUR")}},
                  {row("paris", {{"pnl", 1.0}}), row("lyon", {{"pnl", 2.0}})}),
              row("Spain", {{"pnl", 3.0}, {"ccy", std::string("EUR")}}, {row("madrid", {{"pnl", 3.0}})})}),
         row("Asia", {{"pnl", 10.0}}, {row("Japan", {{"pnl", 10.0}}, {row("tokyo", {{"pnl", 10.0}})})})}}});
    return inputs;
}

TEST(FilterStage, GroupMatchesKeepTheirRowsAndTotalsRollUp) {
    BuildInputs inputs = regional_fixture();
    inputs.filter.global = containing("Europe");
    const BuiltView view = build_view(inputs);
    const AnswerTree& tree = view.data->tree;
    // Every row under the matching group stays, though their own labels do not match.
    EXPECT_TRUE(tree.row_by_path("Europe\x1f" "France\x1f" "paris"));
    EXPECT_TRUE(tree.row_by_path("Europe\x1f" "Spain\x1f" "madrid"));
    EXPECT_FALSE(tree.row_by_path("Asia"));
    EXPECT_EQ(view.filter_stats.hidden, 3u);  // Asia, Japan, tokyo
    EXPECT_EQ(view.leaf_count, 4u);           // paris, lyon, madrid and the totals row

    const auto top = tree.children(kRootNode);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(tree.path_of(top[1]), "Total");
    // The totals stand for the kept rows now; the note cannot be rolled up.
    EXPECT_EQ(view.data->cell(top[1], 0), TableValue::real(6.0));
    EXPECT_EQ(view.data->cell(top[1], 2), TableValue::not_available());
    EXPECT_EQ(view.filter_stats.na_columns, std::vector<std::size_t>{2});
    // The kept group lost nothing: its answer values stand.
    EXPECT_EQ(view.data->cell(top[0], 2), TableValue::text("n"));

    BuildInputs unfiltered = regional_fixture();
    EXPECT_NE(build_view(unfiltered).shape, view.shape);
    EXPECT_EQ(build_view(unfiltered).filter_stats, FilterStats{});
}

TEST(FilterStage, ColumnQueriesAndPartialGroups) {
    BuildInputs inputs = regional_fixture();
    inputs.filter.global = containing("Europe");
    inputs.filter.columns = {{0, containing("2")}};  // pnl: only lyon's 2
    const BuiltView view = build_view(inputs);
    const AnswerTree& tree = view.data->tree;
    EXPECT_TRUE(tree.row_by_path("Europe\x1f" "France\x1f" "lyon"));
    EXPECT_FALSE(tree.row_by_path("Europe\x1f" "France\x1f" "paris"));  // its group matched, its value did not
    EXPECT_FALSE(tree.row_by_path("Europe\x1f" "Spain"));               // lost every row
    const auto europe = tree.row_by_path("Europe");
    const auto france = tree.row_by_path("Europe\x1f" "France");
    ASSERT_TRUE(europe && france);
    EXPECT_EQ(view.data->cell(*france, 0), TableValue::real(2.0));
    EXPECT_EQ(view.data->cell(*europe, 0), TableValue::real(2.0));
    EXPECT_EQ(view.data->cell(*europe, 2), TableValue::not_available());
    EXPECT_EQ(view.filter_stats.hidden, 6u);  // paris, Spain, madrid, Asia, Japan, tokyo
}

// Groups that came with their values and no rows under them: a group that lost a child is made
// again from the children it kept, by each column's kind.
TEST(FilterStage, GroupsWithoutRowsCombineTheirChildrenByKind) {
    BuildInputs inputs;
    inputs.spec.row_groupings = {FieldSpec::from_id("region"), FieldSpec::from_id("country")};
    inputs.spec.columns = {aggregated("trades", "COUNT"), aggregated("pnl", "SUM"), aggregated("price", "AVG"),
                           aggregated("low", "MIN"), aggregated("ccy", "DISTINCT"), aggregated("desk", "DISTINCT")};
    const auto country = [](std::string name, double trades, double pnl, double price, double low, std::string ccy,
                            std::string desk) {
        return row(std::move(name), {{"trades", trades}, {"pnl", pnl}, {"price", price}, {"low", low},
                                     {"ccy", std::move(ccy)}, {"desk", std::move(desk)}});
    };
    inputs.answer = std::make_shared<const ViewData>(ViewData{TreeAnswer{
        CellMap{{"trades", 10.0}, {"pnl", 9.0}, {"price", 2.5}, {"low", -4.0}, {"ccy", std::string()}},
        {row("Europe",
             {{"trades", 10.0}, {"pnl", 9.0}, {"price", 2.5}, {"low", -4.0}, {"ccy", std::string()},
              {"desk", std::string("rates")}},
             {country("France", 5, 4, 2.0, 1, "EUR", "rates"), country("Spain", 3, 2, 4.0, 0.5, "EUR", ""),
              country("Italy", 2, 3, 1.0, -4, "USD", "rates")})}}});
    inputs.filter.columns = {{0, [](const TableValue& trades) { return trades != TableValue::real(2.0); }}};
    const BuiltView view = build_view(inputs);
    const AnswerTree& tree = view.data->tree;
    ASSERT_FALSE(tree.row_by_path("Europe\x1f" "Italy"));
    const auto europe = tree.row_by_path("Europe");
    const auto total = tree.row_by_path("Total");
    ASSERT_TRUE(europe && total);
    struct Case {
        std::size_t column;
        TableValue europe;  // from France and Spain
        TableValue total;   // from Europe
    };
    const Case cases[] = {
        {0, TableValue::integer(8), TableValue::integer(8)},  // the counts add up, not the children
        {1, TableValue::real(6.0), TableValue::real(6.0)},
        {2, TableValue::not_available(), TableValue::not_available()},  // a mean of means would be wrong
        {3, TableValue::real(0.5), TableValue::real(0.5)},
        {4, TableValue::text("EUR"), TableValue::text("EUR")},
        {5, TableValue::not_available(), TableValue::not_available()},  // Spain's desk is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(view.data->cell(*europe, c.column), c.europe);
        EXPECT_EQ(view.data->cell(*total, c.column), c.total);
    }
    EXPECT_EQ(view.filter_stats.na_columns, (std::vector<std::size_t>{2, 5}));  // each once
    EXPECT_EQ(view.filter_stats.hidden, 1u);
}

TEST(FilterStage, LevelAndFilteringEverythingAway) {
    struct Case {
        std::string query;
        std::uint64_t leaves;  // kept cities plus the totals row
        bool empty;
    };
    const Case cases[] = {
        {"France", 3, false},  // depth 2: France's two cities, and totals
        {"paris", 1, true},    // matches a city, but only countries are tested
        {"Europe", 1, true},   // matches a region, but only countries are tested
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        BuildInputs inputs = regional_fixture();
        inputs.filter.global = containing(c.query);
        inputs.filter.level = 2;
        const BuiltView view = build_view(inputs);
        EXPECT_EQ(view.leaf_count, c.leaves);
        EXPECT_EQ(view.empty, c.empty);  // the totals row alone is no match
        // The totals row stays, rolled up over what the filter kept.
        const auto total = view.data->tree.row_by_path("Total");
        ASSERT_TRUE(total);
        if (!c.empty) continue;
        EXPECT_EQ(view.filter_stats.hidden, 9u);
        EXPECT_EQ(view.data->tree.children(kRootNode).size(), 1u);
        EXPECT_NE(view.data->cell(*total, 0), TableValue::real(16.0));  // not the answer's total
    }
}

TEST(FilterStage, TimedOnlyWithAFilter) {
    BuildInputs inputs = regional_fixture();
    const auto spans = [&] {
        ui_shell::perf_take_spans();
        ui_shell::perf_set_recording(true);
        build_view(inputs);
        ui_shell::perf_set_recording(false);
        bool filtered = false;
        for (const auto& span : ui_shell::perf_take_spans()) filtered = filtered || span.name == "build.filter";
        return filtered;
    };
    EXPECT_FALSE(spans());
    inputs.filter.columns = {{1, containing("EUR")}};
    EXPECT_TRUE(spans());
}

}  // namespace
}  // namespace velmar::dataview
