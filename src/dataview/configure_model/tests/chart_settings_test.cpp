// The charts tab's reading of a specification's chart, and the change of an axis source.
#include <gtest/gtest.h>

#include "dataview/configure_model/chart_settings.hpp"

namespace velmar::configure_model {
namespace {

using Known = ChartAxis::Known;
using dataview::FieldSpec;

// The id is all that most cases need. The hidden flag takes a column out of the usable measures
// while it stays in the specification.
FieldSpec chart_field(const char* id, bool hidden = false) {
    FieldSpec field = FieldSpec::from_id(id);
    field.hidden = hidden;
    return field;
}

// Takes the pair in the order categories, series and does not check it, so a test can store the
// same source on both axes.
ChartSpec axes(Known categories, Known series) {
    ChartSpec chart;
    chart.categories = categories;
    chart.series = series;
    return chart;
}

TEST(ChartsTabModel, SourcesShownForTheSpecification) {
    // The first flags build the specification and the last four members are the expected reading.
    // defaulted and synthesised are never both set in these cases: synthesised means no chart was
    // stored, defaulted means a stored chart's pair was replaced.
    struct Case {
        const char* what;
        bool leaves;
        bool row_groupings;
        bool hidden_columns;
        std::optional<ChartSpec> chart;
        Known categories, series;
        bool defaulted;
        bool synthesised;
    };
    // The fifth case shows the order of fallback. Leaves are on, so column groupings are usable,
    // and the only column is hidden, so measures are not. The stored rows against measures
    // therefore becomes column groupings against rows.
    const Case cases[] = {
        {"no chart, no groupings", false, false, false, std::nullopt, Known::kColumn, Known::kRowGrouping, false, true},
        {"no chart, a row grouping", false, true, false, std::nullopt, Known::kRowGrouping, Known::kColumn, false, true},
        {"the same source twice", false, true, false, axes(Known::kRowGrouping, Known::kRowGrouping),
         Known::kRowGrouping, Known::kColumn, true, false},
        {"column groupings without leaves", false, true, false, axes(Known::kColumnGrouping, Known::kColumn),
         Known::kRowGrouping, Known::kColumn, true, false},
        {"leaves with every column hidden", true, true, true, axes(Known::kRowGrouping, Known::kColumn),
         Known::kColumnGrouping, Known::kRowGrouping, true, false},
        {"the chart's own pair", true, true, false, axes(Known::kColumn, Known::kRowGrouping), Known::kColumn,
         Known::kRowGrouping, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dataview::DataViewSpec spec;
        spec.include_leaves = c.leaves;
        if (c.row_groupings) spec.row_groupings = {chart_field("desk")};
        // The pnl column is present in every case. Hiding it, not leaving it out, is what makes
        // the measures unusable.
        spec.columns = {chart_field("pnl", c.hidden_columns)};
        if (c.chart) spec.chart_spec = dataview::ChartCarry(*c.chart);
        const ChartsTabModel model = ChartsTabModel::from_spec(spec);
        EXPECT_TRUE(model.categories_source.is(c.categories)) << model.categories_source.word();
        EXPECT_TRUE(model.series_source.is(c.series)) << model.series_source.word();
        EXPECT_EQ(model.sources_defaulted, c.defaulted);
        EXPECT_EQ(model.chart_synthesised, c.synthesised);
        // Index 1 is the column groupings option. It follows include_leaves alone here: no case
        // fills column_groupings, and the option is still enabled when leaves are on.
        EXPECT_EQ(model.source_options[1].enabled, c.leaves) << "column groupings need leaf rows";
        if (c.chart) {
            // Replacing the sources does not touch the chart. In the third case it still names row
            // groupings twice, although the model shows measures as the series.
            EXPECT_EQ(model.effective_chart, *c.chart) << "the chart keeps its own values";
        }
    }
}

TEST(ChartsTabModel, RawChartsAndUnmatchedFields) {
    // Four ways a stored value can fail to be a chart: an unknown type, an object without a type,
    // an array and a bare string. Only the first has a word to report; the others give "?".
    const std::pair<const char*, const char*> raws[] = {
        {R"({"chartType":"RADAR","x":1})", "RADAR"}, {R"({"x":1})", "?"}, {R"([1,2])", "?"}, {R"("bar")", "?"}};
    for (const auto& [text, type] : raws) {
        SCOPED_TRACE(text);
        dataview::DataViewSpec spec;
        spec.chart_spec = dataview::ChartCarry::from_json(text).value();
        const ChartsTabModel model = ChartsTabModel::from_spec(spec);
        // An unreadable chart counts as synthesised, just like a missing one. raw_chart_type is
        // what tells the two apart.
        EXPECT_TRUE(model.chart_synthesised);
        EXPECT_EQ(model.raw_chart_type, std::string(type));
    }

    dataview::DataViewSpec spec;
    spec.row_groupings = {chart_field("desk")};
    spec.pivot_columns = {chart_field("qty")};
    ChartSpec chart = axes(Known::kRowGrouping, Known::kColumn);
    // The only row grouping is desk, so "book" cannot match. The value pin does name a real pivot
    // column, and its failure below comes from the missing leaf rows alone.
    chart.row_grouping_field_id = "book";
    chart.value_field_id = "qty";
    spec.chart_spec = dataview::ChartCarry(chart);
    const ChartsTabModel model = ChartsTabModel::from_spec(spec);
    EXPECT_FALSE(model.row_level_found);
    EXPECT_EQ(model.unmatched_row_level, std::string("book"));
    EXPECT_TRUE(model.value_column_choices.empty()) << "value columns need leaf rows";
    EXPECT_EQ(model.unmatched_value_column, std::string("qty"));

    // The same specification with one flag changed: the pivot columns now become choices and the
    // pinned qty is found, which shows that the pin itself was good.
    spec.include_leaves = true;
    const ChartsTabModel leaves = ChartsTabModel::from_spec(spec);
    EXPECT_TRUE(leaves.value_column_found);
    EXPECT_EQ(leaves.value_column_choices, (std::vector<FieldChoice>{{"qty", "qty"}}));
}

TEST(ChartsTabModel, AnAxisSourceOnTheOtherAxisSwaps) {
    ChartSpec chart = axes(Known::kRowGrouping, Known::kColumn);
    chart.title = "kept";
    // The pair on screen, categories first. A swap takes its values from this pair, which can
    // differ from the stored one when a default is shown.
    const std::pair<ChartAxis, ChartAxis> shown{Known::kRowGrouping, Known::kColumn};
    // The flag chooses the axis, true for series and false for categories. Rows are already the
    // categories, so the series takes them and the categories get the old series, measures.
    const ChartSpec swapped = chart.with_axis_source(shown, true, Known::kRowGrouping);
    EXPECT_TRUE(swapped.series->is(Known::kRowGrouping));
    EXPECT_TRUE(swapped.categories->is(Known::kColumn));
    EXPECT_EQ(swapped.title, std::string("kept"));
    // Column groupings are on neither axis, so there is no collision and only the series changes.
    const ChartSpec plain = chart.with_axis_source(shown, true, Known::kColumnGrouping);
    EXPECT_TRUE(plain.categories->is(Known::kRowGrouping)) << "the categories stay";
    // The same swap from the other side: measures move to the categories and the rows go to the
    // series.
    const ChartSpec categories = chart.with_axis_source(shown, false, Known::kColumn);
    EXPECT_TRUE(categories.categories->is(Known::kColumn));
    EXPECT_TRUE(categories.series->is(Known::kRowGrouping));
}

}  // namespace
}  // namespace velmar::configure_model
