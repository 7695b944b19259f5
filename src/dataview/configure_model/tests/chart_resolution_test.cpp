// The charts tab's reading of a draft and the definitions its list picks write.
#include <gtest/gtest.h>

#include "dataview/configure_model/chart_resolution.hpp"

namespace velmar::configure_model {
namespace {

using Known = ChartAxis::Known;
using dataview::ChartCarry;
using dataview::ConfigDraft;
using dataview::FieldSpec;

// Two row groupings, desk then book, and one visible column, with no column groupings. That leaves
// two usable axis sources, row groupings and measures, which is why the list options below are
// just "Rows" and "Measures". Any chart given is stored as it is, readable or not.
ConfigDraft rows_draft(std::optional<ChartCarry> chart = std::nullopt) {
    dataview::DataViewSpec spec;
    spec.row_groupings = {FieldSpec::from_id("desk"), FieldSpec::from_id("book")};
    spec.columns = {FieldSpec::from_id("pnl")};
    spec.chart_spec = std::move(chart);
    return ConfigDraft::from_spec(spec);
}

// The counterpart with column groupings, whose values sit in pivot_columns instead of columns. The
// hidden qty matters: a chart can pin an id that exists in the draft and still count as stale,
// because hidden fields are not offered as values.
ConfigDraft pivot_draft(ChartSpec chart) {
    dataview::DataViewSpec spec;
    spec.row_groupings = {FieldSpec::from_id("desk")};
    spec.column_groupings = {FieldSpec::from_id("ccy"), FieldSpec::from_id("region")};
    FieldSpec hidden = FieldSpec::from_id("qty");
    hidden.hidden = true;
    spec.pivot_columns = {FieldSpec::from_id("pnl"), hidden};
    spec.chart_spec = ChartCarry(std::move(chart));
    return ConfigDraft::from_spec(spec);
}

TEST(ChartResolution, ADraftWithoutChartShowsTheDefaultAndItsFirstEditWritesIt) {
    const ChartResolution resolution = ChartResolution::resolve(rows_draft());
    // defaulted says that nothing is stored yet, so the texts below describe a chart made up from
    // the draft and not one read from it.
    EXPECT_TRUE(resolution.defaulted);
    EXPECT_EQ(chart_list_text(resolution, ChartList::kKind), "Bars");
    EXPECT_EQ(chart_list_text(resolution, ChartList::kCategories), "Rows");
    EXPECT_EQ(chart_list_text(resolution, ChartList::kSeries), "Measures");
    EXPECT_EQ(chart_list(resolution, ChartList::kCategories).options, (std::vector<std::string>{"Rows", "Measures"}));
    const auto notes = chart_notes(resolution, ExecuteState::kIdle, "");
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].text, "no chart stored yet \u2014 the first edit writes this definition");

    // An edit returns a whole definition, not just the changed key. Picking index 1, the line
    // kind, also writes the two axes that were only shown as defaults, so the stored chart matches
    // what the user was looking at.
    const auto lines = chart_edit(resolution, std::nullopt, ChartList::kKind, 1);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->chart_type, dataview::ChartKind::kLine);
    EXPECT_EQ(lines->categories, ChartAxis(Known::kRowGrouping));
    EXPECT_EQ(lines->series, ChartAxis(Known::kColumn));
    // The index comes from a list pick and is checked against the options. Out of range gives an
    // empty optional, so a caller must test the result before storing it.
    EXPECT_FALSE(chart_edit(resolution, std::nullopt, ChartList::kKind, 5)) << "past the list changes nothing";
}

TEST(ChartResolution, UnreadableDefinitionsAndUnusableAxesFallBack) {
    // Wraps parsed JSON directly, so the carry holds a raw value and not a ChartSpec. The parse
    // result is dereferenced unchecked, so the text passed in has to be valid JSON.
    const auto raw = [](const char* text) { return ChartCarry(*json::parse(text)); };
    EXPECT_EQ(ChartResolution::resolve(rows_draft(raw(R"({"chartType":"DONUT"})"))).unknown_definition, "DONUT");
    // A chartType that is a number gives no word to show, so "?" stands in. The field is still
    // filled, which keeps "cannot be read" apart from "no chart stored".
    EXPECT_EQ(ChartResolution::resolve(rows_draft(raw(R"({"chartType":7})"))).unknown_definition, "?");

    // Column groupings are a valid source in themselves but unusable here, since rows_draft has
    // none. Only the categories are at fault, and the fallback pair is row groupings against
    // measures.
    ChartSpec groups;
    groups.categories = Known::kColumnGrouping;
    groups.series = Known::kColumn;
    const ChartResolution fallen = ChartResolution::resolve(rows_draft(ChartCarry(groups)));
    EXPECT_TRUE(fallen.axes_replaced);
    EXPECT_EQ(fallen.categories, ChartAxis(Known::kRowGrouping));
    EXPECT_EQ(fallen.series, ChartAxis(Known::kColumn));
    // The resolution carries two layers: categories and series are the pair in use, while spec is
    // the chart as stored. Writing the fallback into spec would change the user's definition by
    // merely looking at it.
    EXPECT_EQ(fallen.spec.categories, ChartAxis(Known::kColumnGrouping)) << "the stored keys stay until an edit";
    EXPECT_NE(mapping_line(fallen, std::nullopt, {}).find("(defaulted: the spec could not be honoured"),
              std::string::npos);
}

TEST(ChartResolution, AxisPicksSwapWhenTheyCollide) {
    ChartSpec chart;
    chart.categories = Known::kRowGrouping;
    chart.series = Known::kColumn;
    const ChartResolution resolution = ChartResolution::resolve(rows_draft(ChartCarry(chart)));
    // "Rows" in the Series list: series ROW_GROUPING, categories take the old series.
    const auto swapped = chart_edit(resolution, std::nullopt, ChartList::kSeries, 0);
    // The stored pair is rows against measures. Giving rows to the series would put one source on
    // both axes, so the categories receive what the series had: (rows, measures) becomes
    // (measures, rows).
    ASSERT_TRUE(swapped);
    EXPECT_EQ(swapped->series, ChartAxis(Known::kRowGrouping));
    EXPECT_EQ(swapped->categories, ChartAxis(Known::kColumn));
    // Once a preview ran, the pair it applied is the one swaps start from.
    const AxisPair executed{Known::kColumn, Known::kRowGrouping};
    // The executed pair has measures as categories and rows as series. Index 0 is "Rows", already
    // on the series, so the two change places and the series ends up with measures.
    const auto from_executed = chart_edit(resolution, executed, ChartList::kCategories, 0);
    ASSERT_TRUE(from_executed);
    EXPECT_EQ(from_executed->categories, ChartAxis(Known::kRowGrouping));
    EXPECT_EQ(from_executed->series, ChartAxis(Known::kColumn));
}

TEST(ChartResolution, WordListsKeepUnknownWordsAndNeutralOptionsRemoveKeys) {
    ChartSpec chart;
    chart.style = dataview::ChartStacking::from_wire("RIBBON");
    chart.orientation = dataview::ChartOrientation::Known::kHorizontal;
    chart.title = "t";
    const ChartResolution resolution = ChartResolution::resolve(rows_draft(ChartCarry(chart)));
    // An unknown word matches none of the options, so there is no selected index, yet the list
    // text still shows the stored word. Code that reads selected must allow for it being empty.
    EXPECT_FALSE(chart_list(resolution, ChartList::kBarStyle).selected);
    EXPECT_EQ(chart_list_text(resolution, ChartList::kBarStyle), "RIBBON");
    // Index 0 is the neutral option and Vertical is 1, so Horizontal is 2. In the value labels
    // list Horizontal sits at 1 instead, so an index cannot be carried from one list to another.
    EXPECT_EQ(chart_list(resolution, ChartList::kOrientation).selected, 2u) << "Vertical comes first";
    EXPECT_EQ(chart_list(resolution, ChartList::kValueLabels).options[1], "Horizontal");
    EXPECT_EQ(raw_word(resolution, 3), "\u2014");
    // The neutral option at index 0 clears the optional, which removes the key from the definition
    // and takes the unknown RIBBON with it.
    EXPECT_FALSE(chart_edit(resolution, std::nullopt, ChartList::kBarStyle, 0)->style);

    // Only the empty text removes the title. Nothing is trimmed, so two spaces are kept as a title
    // of two spaces.
    EXPECT_FALSE(chart_with_title(resolution, "").title);
    EXPECT_EQ(chart_with_title(resolution, "  ").title, "  ");
    EXPECT_EQ(chart_with_points(resolution, true).points_visible, true);
    // Switching points off stores an explicit false. It is not the same as leaving the key out.
    EXPECT_EQ(chart_with_points(resolution, false).points_visible, false);
}

TEST(ChartResolution, PinsStaleIdsAndCapsTheNotes) {
    ChartSpec chart;
    chart.categories = Known::kRowGrouping;
    chart.series = Known::kColumnGrouping;
    chart.row_grouping_field_id = "gone";
    chart.value_field_id = "qty";  // hidden: never offered
    const ChartResolution resolution = ChartResolution::resolve(pivot_draft(chart));
    // Both pins are stale for different reasons: "gone" matches no row grouping, while "qty"
    // exists but is hidden. The ids are kept in the resolution so that the notes can name them.
    EXPECT_EQ(resolution.stale_row_level, "gone");
    EXPECT_EQ(resolution.stale_value, "qty");
    // With row groupings and column groupings on the axes, the measures are on neither, so the
    // chart needs one value column to draw.
    EXPECT_TRUE(resolution.value_needed);
    EXPECT_EQ(chart_list(resolution, ChartList::kValueColumn).options,
              (std::vector<std::string>{"(first visible)", "pnl"}));
    // A stale pin shows as the neutral entry at index 0, and picking that entry drops the stored
    // id.
    EXPECT_EQ(chart_list(resolution, ChartList::kRowLevel).selected, 0u);
    EXPECT_FALSE(chart_edit(resolution, std::nullopt, ChartList::kRowLevel, 0)->row_grouping_field_id);
    // Index 0 is "(first visible)", so index 1 is the first real field, pnl. The list has two
    // entries, which makes index 2 out of range.
    EXPECT_EQ(chart_edit(resolution, std::nullopt, ChartList::kValueColumn, 1)->value_field_id, "pnl");
    EXPECT_FALSE(chart_edit(resolution, std::nullopt, ChartList::kValueColumn, 2));
    // The row level reads "deepest" because the pinned "gone" was not found. The column levels
    // passed in are joined with a slash.
    EXPECT_EQ(mapping_line(resolution, std::nullopt, std::vector<std::string>{"ccy", "region"}),
              "categories \u2190 row grouping (deepest)   \u00b7   series \u2190 column grouping (ccy/region)");

    // Executing, unknown definition, two stale pins and the bar note: two shown and the rest counted.
    ChartResolution five = resolution;
    five.unknown_definition = "DONUT";
    const auto notes = chart_notes(five, ExecuteState::kExecuting, "");
    // Five notes apply, but three lines is the limit: two are shown and the third counts the rest,
    // 5 - 2 = 3. The execution state comes first, so it is not among those cut.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].text, "executing the draft\u2026");
    EXPECT_TRUE(notes[1].warning);
    EXPECT_EQ(notes[2], (ChartNote{"\u26a0 +3 more notes", true}));
}

TEST(AxisDescription, NamesEachAxis) {
    // With no level names to list, the column grouping is described without brackets; an absent
    // row level would have the same effect on its own axis.
    const std::vector<std::string> none;
    EXPECT_EQ(axis_description(Known::kRowGrouping, "Desk", none), "row grouping (Desk)");
    EXPECT_EQ(axis_description(Known::kColumnGrouping, std::nullopt, none), "column grouping");
    EXPECT_EQ(axis_description(Known::kColumn, std::nullopt, none), "measures");
    // A word outside the known sources is passed through as it is, so a definition with an
    // unfamiliar axis still gets a readable line.
    EXPECT_EQ(axis_description(ChartAxis::from_wire("ODD"), std::nullopt, none), "ODD");
}

}  // namespace
}  // namespace velmar::configure_model
