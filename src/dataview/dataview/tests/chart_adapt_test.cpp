/*
 * Checks how a built view becomes chart input: which rows turn into categories or series, which
 * columns supply the numbers, and how a chart configuration is derived from a specification. Most
 * tests build table data from a small tree or pivot answer, pass it with a configuration to
 * ChartAdapt, then compare labels, the value matrix and the binding that was really used. Values
 * are indexed by category first and series second, with NaN for a missing number. A request that
 * cannot be met is replaced by a default and reported through the binding's adjusted flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview/build/chart_adapt.hpp"
#include "dataview/dataview/tests/rows.hpp"
#include "tests/support/numbers.hpp"

namespace velmar::dataview {
namespace {

using testing_rows::row;
using test_support::kNaN;

using chart::ChartConfig;
using chart::ChartInput;
using Source = chart::ChartSource;
using Names = std::vector<std::string>;
using Values = std::vector<std::vector<double>>;
// A field without a name is labelled by its id, so charts show "Weight" for a named field but
// "pnl" or "amt" for an unnamed one.
FieldSpec field(std::string id, std::optional<std::string> name = std::nullopt, bool hidden = false,
                std::optional<std::string> format = std::nullopt) {
    FieldSpec spec = FieldSpec::from_id(id);
    spec.name = std::move(name);
    spec.hidden = hidden;
    spec.format = std::move(format);
    return spec;
}

// Region > Country groups; "P&L" numbers, a text column, a hidden numeric one and a percent one.
BuildInputs tree_inputs() {
    BuildInputs inputs;
    inputs.spec.row_groupings = {field("region", "Region"), field("country", "Country")};
    inputs.spec.columns = {field("pnl", "P&L"), field("name"), field("secret", std::nullopt, true),
                           field("weight", "Weight", false, "PC1")};
    TreeAnswer answer;
    // The answer is uneven on purpose: Spain has no weight, Japan no name, and neither region has
    // a weight. The regions' pnl is given outright, since no column here names an aggregation.
    answer.rows = {
        row("Europe", {{"pnl", 3.0}},
            {row("France", {{"pnl", 1.0}, {"name", std::string("a")}, {"secret", 7.0}, {"weight", 0.25}}),
             row("Spain", {{"pnl", 2.0}, {"name", std::string("b")}, {"secret", 8.0}})}),
        row("Asia", {{"pnl", 4.0}}, {row("Japan", {{"pnl", 4.0}, {"weight", 0.5}})}),
    };
    inputs.answer = std::make_shared<const ViewData>(ViewData{std::move(answer)});
    return inputs;
}

// The table data is held by shared pointer, so it outlives the temporary view that produced it and
// can be kept for the length of a test.
std::shared_ptr<const TableData> built(const BuildInputs& inputs) { return build_view(inputs).data; }

ChartConfig config(Source categories, Source series, std::optional<std::string> grouping = std::nullopt,
                   std::optional<std::string> value = std::nullopt) {
    ChartConfig out;
    out.categories = categories;
    out.series = series;
    out.row_grouping_field = std::move(grouping);
    out.value_field = std::move(value);
    return out;
}

// NaN is unequal to itself, so a missing value needs its own check and the matrices cannot be
// compared with ==. The size assertions come first because they guard the indexing; when one fails
// it leaves this helper only, and the calling test carries on.
void expect_values(const Values& got, const Values& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t c = 0; c < want.size(); ++c) {
        ASSERT_EQ(got[c].size(), want[c].size()) << "category " << c;
        for (std::size_t s = 0; s < want[c].size(); ++s) {
            if (std::isnan(want[c][s])) EXPECT_TRUE(std::isnan(got[c][s])) << c << "," << s;
            else EXPECT_EQ(got[c][s], want[c][s]) << c << "," << s;
        }
    }
}

TEST(ChartCategoryRows, LevelOfTheNamedGroupingElseTheDeepestGroups) {
    const auto data = built(tree_inputs());
    // Naming a grouping picks its level. "Desk" matches none and falls back to the deepest groups,
    // just as giving no name does; only the unmatched flag tells the two apart, and in both cases
    // no field is reported as used.
    const struct {
        std::optional<std::string> field;
        Names labels;
        std::optional<std::string> used;
        bool unmatched;
    } cases[] = {
        {"Country", {"Europe.France", "Europe.Spain", "Asia.Japan"}, "Country", false},
        {"Region", {"Europe", "Asia"}, "Region", false},
        {"Desk", {"Europe.France", "Europe.Spain", "Asia.Japan"}, std::nullopt, true},
        {std::nullopt, {"Europe.France", "Europe.Spain", "Asia.Japan"}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.value_or("(none)"));
        const ChartCategories got = ChartAdapt::category_rows(*data, c.field);
        EXPECT_EQ(got.labels, c.labels);
        EXPECT_EQ(got.rows.size(), c.labels.size());
        EXPECT_EQ(got.field, c.used);
        EXPECT_EQ(got.unmatched, c.unmatched);
    }
    // Groupings are still declared here but the answer has no rows, so there is nothing to list.
    BuildInputs bare = tree_inputs();
    bare.answer = std::make_shared<const ViewData>(ViewData{TreeAnswer{}});
    EXPECT_TRUE(ChartAdapt::category_rows(*built(bare), std::nullopt).rows.empty());

    // An ungrouped view: every row is a category, in display order.
    BuildInputs flat;
    flat.spec.columns = {field("pnl", "P&L")};
    TreeAnswer rows;
    rows.rows = {row("France", {{"pnl", 1.0}}), row("Spain", {{"pnl", 2.0}}), row("Japan", {{"pnl", 4.0}})};
    flat.answer = std::make_shared<const ViewData>(ViewData{std::move(rows)});
    const ChartCategories ungrouped = ChartAdapt::category_rows(*built(flat), std::nullopt);
    EXPECT_EQ(ungrouped.rows.size(), 3u);
    EXPECT_FALSE(ungrouped.unmatched);
}

TEST(ChartCategoryRows, ARowWithoutAValueLeavesItsSubtreeOut) {
    // Region > Country, where one region group carries no value.
    TableData data;
    // The table is assembled by hand, without a build, to control the label of each group exactly.
    // Two groupings give the tree two levels, and only the second needs a label because the named
    // case looks up "Country".
    data.row_groupings = {ViewColumn{}, ViewColumn{}};
    data.row_groupings[1].label = "Country";
    const table::NodeId europe = data.tree.append_group(table::kRootNode, table::TableValue::text("Europe"));
    data.tree.append_group(europe, table::TableValue::text("France"));
    // A default TableValue is a label without a value. "Nowhere" has a proper label of its own,
    // yet it must not become a category, because its parent has none.
    const table::NodeId unknown = data.tree.append_group(table::kRootNode, table::TableValue{});
    data.tree.append_group(unknown, table::TableValue::text("Nowhere"));
    for (const std::optional<std::string> field : {std::optional<std::string>{}, std::optional<std::string>{"Country"}}) {
        SCOPED_TRACE(field.value_or("(none)"));
        EXPECT_EQ(ChartAdapt::category_rows(data, field).labels, Names{"Europe.France"});
    }
}

TEST(ChartAdaptTree, RowsAgainstVisibleNumericColumns) {
    const auto data = built(tree_inputs());
    const ChartInput input = ChartAdapt::from_tree(*data, config(Source::kRowGrouping, Source::kColumns));
    EXPECT_EQ(input.data.categories, (Names{"Europe.France", "Europe.Spain", "Asia.Japan"}));
    EXPECT_EQ(input.data.series, (Names{"P&L", "Weight"}));  // text dropped, hidden never shown
    expect_values(input.data.values, {{1, 0.25}, {2, kNaN}, {4, 0.5}});  // an empty cell is NaN, not 0
    // One visible percent column is enough to mark the whole chart as percent, even though P&L
    // beside it is a plain number.
    EXPECT_TRUE(input.data.percent);
    EXPECT_FALSE(input.binding.adjusted);
    // The range skips the missing cells: the numbers present are 1, 0.25, 2, 4 and 0.5, which
    // gives 0.25 to 4.
    EXPECT_EQ(input.stats.value, (chart::ValueRange{0.25, 4}));

    // Swapping the sources transposes the matrix, and "Region" moves the rows up one level. The
    // numbers are now the regions' own cells, 3 and 4, not the countries' values.
    const ChartInput turned = ChartAdapt::from_tree(*data, config(Source::kColumns, Source::kRowGrouping, "Region"));
    EXPECT_EQ(turned.data.categories, (Names{"P&L"}));  // the regions carry no weight: dropped
    EXPECT_EQ(turned.data.series, (Names{"Europe", "Asia"}));
    expect_values(turned.data.values, {{3, 4}});
    EXPECT_FALSE(turned.data.percent);  // the percent column went with it
    EXPECT_EQ(turned.binding.row_grouping_field, "Region");
}

TEST(ChartAdaptTree, UnsatisfiableConfigurationsFallBack) {
    const auto data = built(tree_inputs());
    const struct {
        ChartConfig config;
        bool adjusted;
    } cases[] = {
        {config(Source::kColumns, Source::kColumns), true},
        {config(Source::kColumnGrouping, Source::kRowGrouping), true},
        {config(Source::kRowGrouping, Source::kColumns, "Desk"), true},
        {config(Source::kRowGrouping, Source::kColumns), false},
    };
    for (const auto& c : cases) {
        const ChartInput input = ChartAdapt::from_tree(*data, c.config);
        EXPECT_EQ(input.binding.categories, Source::kRowGrouping);
        EXPECT_EQ(input.binding.series, Source::kColumns);
        EXPECT_EQ(input.binding.adjusted, c.adjusted);
        // The unmatched "Desk" is not echoed back: the binding names a grouping only if it was
        // really used.
        EXPECT_FALSE(input.binding.row_grouping_field);
        EXPECT_EQ(input.data.categories.size(), 3u);
    }
    BuildInputs ungrouped = tree_inputs();
    // from_tree gives no chart data at all without row groupings, although category_rows does list
    // the rows of an ungrouped view.
    ungrouped.spec.row_groupings.clear();
    const ChartInput empty = ChartAdapt::from_tree(*built(ungrouped), config(Source::kRowGrouping, Source::kColumns));
    EXPECT_TRUE(empty.data.categories.empty() && empty.data.series.empty() && empty.data.values.empty());
}

TEST(ChartAdapt, DropEmptyKeepsPositionsWithANumber) {
    Names names{"a", "b", "c"};
    // The last argument selects the side: true tests the inner positions (series), false the outer
    // ones (categories). Position 1 has a number in the first category, so "b" stays and the
    // values shrink to {{1}, {NaN}}. The second call works on that result and drops "y", whose
    // only value is NaN. The return value lists the kept positions as they were before the call.
    Values values{{kNaN, 1, kNaN}, {kNaN, kNaN, kNaN}};
    EXPECT_EQ(ChartAdapt::drop_empty(names, values, true), (std::vector<std::size_t>{1}));
    EXPECT_EQ(names, (Names{"b"}));
    expect_values(values, {{1}, {kNaN}});
    Names categories{"x", "y"};
    EXPECT_EQ(ChartAdapt::drop_empty(categories, values, false), (std::vector<std::size_t>{0}));
    EXPECT_EQ(categories, (Names{"x"}));
    Names texts{"t"};
    Values only_text{{kNaN}, {kNaN}};
    EXPECT_TRUE(ChartAdapt::drop_empty(texts, only_text, true).empty());
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(only_text, (Values{{}, {}}));  // categories stay, each list empty
}

TEST(ChartAdapt, CellNumbers) {
    EXPECT_EQ(cell_number(table::TableValue::integer(-3)), -3.0);
    EXPECT_EQ(cell_number(table::TableValue::real(2.5)), 2.5);
    // Text is never parsed, so "4" counts as missing rather than as the number 4. That is what
    // keeps text columns out of a chart.
    EXPECT_TRUE(std::isnan(cell_number(table::TableValue::text("4"))));
    EXPECT_TRUE(std::isnan(cell_number(table::TableValue::empty())));
}

// Region > Country rows, two year paths, the measure "amt" (and its hidden bar ranges).
BuildInputs pivot_inputs(bool amt_hidden = false) {
    BuildInputs inputs;
    inputs.spec.row_groupings = {field("region"), field("country")};
    inputs.spec.column_groupings = {field("year")};
    inputs.spec.columns = {field("pnl")};
    // amt comes first and has a percent format, so the default measure, the percent flag and the
    // fallback to qty can each be told apart. qty has no cell anywhere in the answer.
    inputs.spec.pivot_columns = {field("amt", std::nullopt, amt_hidden, "PC0"), field("qty")};
    PivotAnswer answer;
    answer.pivot_keys = {"2023", "2024"};
    // The last argument of a row holds its cells per pivot key. Spain has none for 2024, which
    // leaves one gap in an otherwise full matrix.
    answer.rows = {row("Europe", {}, {row("France", {{"pnl", 1.0}}, {}, {{"2023", {{"amt", 4.0}}}, {"2024", {{"amt", 5.0}}}}),
                                      row("Spain", {{"pnl", 2.0}}, {}, {{"2023", {{"amt", 6.0}}}})})};
    inputs.answer = std::make_shared<const ViewData>(ViewData{std::move(answer)});
    return inputs;
}

TEST(ChartAdaptPivot, PathsAgainstRowsForOneMeasure) {
    const auto data = built(pivot_inputs());
    // The default configuration names no measure, so the first visible one, amt, is taken without
    // counting as an adjustment. The paths are the categories: 2023 gives 4 and 6, 2024 gives 5
    // and a gap for Spain.
    const ChartInput input = ChartAdapt::from_pivot(*data, default_chart_config(true));
    EXPECT_EQ(input.data.categories, (Names{"2023", "2024"}));
    EXPECT_EQ(input.data.series, (Names{"Europe.France", "Europe.Spain"}));
    expect_values(input.data.values, {{4, 6}, {5, kNaN}});
    EXPECT_EQ(input.binding.value_field, "amt");
    EXPECT_TRUE(input.data.percent);
    EXPECT_FALSE(input.binding.adjusted);

    const ChartInput qty = ChartAdapt::from_pivot(*data, config(Source::kRowGrouping, Source::kColumnGrouping, std::nullopt, "qty"));
    EXPECT_EQ(qty.binding.value_field, "qty");
    EXPECT_FALSE(qty.data.percent);
    // A chart of one measure keeps its rows and paths even when there is no number at all, giving
    // a 2 by 2 matrix of NaN. Empty positions are dropped only where columns form one of the
    // sides.
    expect_values(qty.data.values, {{kNaN, kNaN}, {kNaN, kNaN}});
}

TEST(ChartAdaptPivot, HiddenMeasuresFallBack) {
    const auto hidden_amt = built(pivot_inputs(true));
    const ChartInput input =
        ChartAdapt::from_pivot(*hidden_amt, config(Source::kRowGrouping, Source::kColumnGrouping, std::nullopt, "amt"));
    // Asking for a hidden measure does not reveal it: the chart moves to qty and reports the
    // change.
    EXPECT_EQ(input.binding.value_field, "qty");  // the first visible measure
    EXPECT_TRUE(input.binding.adjusted);

    BuildInputs all_hidden = pivot_inputs(true);
    // Index 1 is qty, so together with the hidden amt no measure is left. The chart is then empty
    // but still marked as adjusted.
    all_hidden.spec.pivot_columns[1].hidden = true;
    const ChartInput empty =
        ChartAdapt::from_pivot(*built(all_hidden), config(Source::kRowGrouping, Source::kColumnGrouping, std::nullopt, "amt"));
    EXPECT_TRUE(empty.data.categories.empty());
    EXPECT_TRUE(empty.binding.adjusted);

    // The fallback for a pivot differs from the one for a tree: column paths against rows, not
    // rows against columns.
    const ChartInput same = ChartAdapt::from_pivot(*hidden_amt, config(Source::kColumns, Source::kColumns));
    EXPECT_EQ(same.binding.categories, Source::kColumnGrouping);
    EXPECT_EQ(same.binding.series, Source::kRowGrouping);
    EXPECT_TRUE(same.binding.adjusted);
}

TEST(ChartAdaptPivot, ColumnsAgainstRows) {
    const auto data = built(pivot_inputs());
    // Here the ordinary columns supply the numbers, not the measures below the pivot paths, so the
    // series is pnl and no value field is bound.
    const ChartInput input = ChartAdapt::from_pivot(*data, config(Source::kRowGrouping, Source::kColumns));
    EXPECT_EQ(input.data.series, (Names{"pnl"}));
    expect_values(input.data.values, {{1}, {2}});
    EXPECT_FALSE(input.binding.value_field);

    // The root's pivot cells: this answer carries no totals, so every measure is dropped.
    const ChartInput roots = ChartAdapt::from_pivot(*data, config(Source::kColumnGrouping, Source::kColumns));
    EXPECT_EQ(roots.data.categories, (Names{"2023", "2024"}));
    EXPECT_TRUE(roots.data.series.empty());
}

TEST(ChartStage, BuildsTheInputOfTheConfiguredChart) {
    BuildInputs inputs = tree_inputs();
    ChartSpec chart;
    chart.chart_type = ChartType::kLine;
    chart.title = "Exposure";
    // The specification refers to the grouping by id, while the configuration must carry the
    // display name, because the adapter matches groupings by label.
    chart.row_grouping_field_id = "region";
    chart.categories = dataview::ChartSource(ChartSourceWords::Known::kColumn);
    chart.series = dataview::ChartSource(ChartSourceWords::Known::kRowGrouping);
    inputs.spec.chart_spec = ChartCarry(chart);

    const BuiltView plain = build_view_core(inputs);
    ASSERT_TRUE(plain.chart_config);
    // The local variable chart does not get in the way of the namespace here, since a name in
    // front of :: is looked up among namespaces and types only.
    EXPECT_EQ(plain.chart_config->kind, chart::ChartKind::kLine);
    EXPECT_EQ(plain.chart_config->row_grouping_field, "Region");  // the field's display name
    EXPECT_FALSE(plain.chart);  // not asked for

    // The configuration is worked out in either case; this switch decides whether the chart input
    // is built from it as well.
    inputs.with_chart = true;
    const BuiltView view = build_view_core(inputs);
    ASSERT_TRUE(view.chart);
    EXPECT_EQ(view.chart_config->title, "Exposure");
    // The text column and the hidden one are left out, and Weight is dropped because no region has
    // a weight, so P&L is the only category.
    EXPECT_EQ(view.chart->data.categories, (Names{"P&L"}));
    EXPECT_EQ(view.chart->data.series, (Names{"Europe", "Asia"}));

    inputs.spec.chart_spec.reset();  // no chart in the specification: bars of rows by columns
    const BuiltView defaulted = build_view(inputs);
    ASSERT_TRUE(defaulted.chart);
    EXPECT_EQ(defaulted.chart_config->kind, chart::ChartKind::kBar);
    EXPECT_EQ(defaulted.chart->binding.series, Source::kColumns);
}

// The pins name a field of one list: a row level among the row groupings, a value among the pivot
// columns. A field of another list with the same id must not lend its name (the adapter matches the
// label against that one list's labels); an empty name is still the name.
TEST(ChartConfigFromSpec, LabelsComeFromTheirOwnListAndStyleSetsStacking) {
    // The id "pnl" exists both as a plain column and as a pivot column under different names, so a
    // lookup in the wrong list would return "P&L" instead of "Total P&L".
    DataViewSpec spec;
    spec.row_groupings = {field("region", "Region"), field("blank", "")};
    spec.columns = {field("desk", "Desk"), field("pnl", "P&L")};
    spec.column_groupings = {field("book", "Book")};
    spec.pivot_columns = {field("pnl", "Total P&L")};
    struct Case {
        std::optional<std::string> row_id, value_id;
        std::optional<SeriesStyle> style;
        std::optional<std::string> row_label, value_label;
        bool stacked;
    };
    // An id not found in its own list stands in as its own label: "desk" exists only among the
    // columns, so it stays "desk" rather than becoming "Desk". Stacking is the default, which a
    // missing style and the unknown word "SIDEWAYS" both keep; the grouped style turns it off.
    const Case cases[] = {
        {"region", "pnl", std::nullopt, "Region", "Total P&L", true},
        {"desk", "desk", SeriesStyle(SeriesStyleWords::Known::kStacked), "desk", "desk", true},  // other lists
        {"blank", std::nullopt, SeriesStyle(SeriesStyleWords::Known::kGrouped), "", std::nullopt, false},
        {std::nullopt, "book", SeriesStyle::from_wire("SIDEWAYS"), std::nullopt, "book", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row_id.value_or("-") << " value " << c.value_id.value_or("-"));
        ChartSpec chart;
        chart.row_grouping_field_id = c.row_id;
        chart.value_field_id = c.value_id;
        chart.style = c.style;
        const ChartConfig got = chart_config_from_spec(chart, spec, true);
        EXPECT_EQ(got.row_grouping_field, c.row_label);
        EXPECT_EQ(got.value_field, c.value_label);
        EXPECT_EQ(got.stacked, c.stacked);
    }
}

}  // namespace
}  // namespace velmar::dataview
