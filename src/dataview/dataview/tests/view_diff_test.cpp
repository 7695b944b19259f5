/*
 * Compares two answers with ViewDiff::between and turns the result into a readable table with
 * inspect_diff. The spec's column formats decide how many decimals count, both for calling two
 * numbers different and for showing them. Changes are kept by row path and, within a row, by
 * column id with an optional pivot key. The later tests cover the table's texts and the lookup of
 * columns by label, which work on specs without comparing answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "dataview/dataview/diff/inspect.hpp"
#include "dataview/dataview/diff/view_diff.hpp"
#include "dataview/dataview/model/labels.hpp"
#include "dataview/dataview/tests/rows.hpp"
#include "tests/support/numbers.hpp"

namespace velmar::dataview {
namespace {

using testing_rows::row;
using test_support::kNaN;

ViewData tree(std::vector<RowNode> rows) { return ViewData{TreeAnswer{std::nullopt, std::move(rows)}}; }
// The single column v takes the given format, or the default of two decimals when there is none.
// The name Book reappears in the title of the change table.
DataViewSpec spec_with_formats(std::optional<std::string> column_format) {
    FieldSpec column = FieldSpec::from_id("v");
    column.format = std::move(column_format);
    DataViewSpec spec;
    spec.name = "Book";
    spec.columns.push_back(std::move(column));
    return spec;
}

TEST(DisplayPrecision, OneEntryPerColumnTheLaterOfTwoStanding) {
    DataViewSpec spec;
    const DisplayPrecision empty = display_precision(spec);
    EXPECT_EQ(empty.mode, DisplayPrecision::kPerField);
    EXPECT_EQ(empty.default_precision, 2);
    EXPECT_TRUE(empty.column_precision.empty() && empty.pivot_precision.empty());
    // Two columns with the same id share one entry, and the second, DP5, replaces DP1.
    for (const char* format : {"DP1", "DP5"}) {
        FieldSpec column = FieldSpec::from_id("px");
        column.format = format;
        spec.columns.push_back(column);
    }
    FieldSpec share = FieldSpec::from_id("share");
    share.format = "PC1";
    spec.pivot_columns.push_back(share);
    const DisplayPrecision precision = display_precision(spec);
    EXPECT_EQ(precision.column_precision.at("px"), 5);
    // A percent format counts two decimals more than it shows, because 0.123 is displayed as
    // 12.3%. Plain and pivot columns have separate maps, so share is absent from the other one.
    EXPECT_EQ(precision.pivot_precision.at("share"), 3);
    EXPECT_FALSE(precision.column_precision.contains("share"));
}

TEST(DecimalsOfFormat, ParsesTheShownDecimals) {
    // DP takes one digit, with a plus sign allowed before it, and PC adds two to its digit, so PC9
    // gives 11. A missing digit, a negative or longer number, or an unknown prefix falls back to 2
    // instead of failing.
    const std::pair<std::optional<std::string>, int> cases[] = {
        {std::nullopt, 2}, {"DP", 2},  {"DP0", 0},  {"DP9", 9},  {"DP10", 2}, {"DPx", 2},
        {"DP+3", 3},       {"DP+", 2}, {"DP-1", 2}, {"PC1", 3},  {"PC9", 11}, {"XX4", 2},
        {"DP12", 2},       {"DP300", 2},
    };
    for (const auto& [format, decimals] : cases) {
        SCOPED_TRACE(format.value_or("(none)"));
        EXPECT_EQ(format_precision(format), decimals);
    }
}

TEST(ViewDiff, ComparesNumbersAtTheDisplayedPrecision) {
    struct Case {
        std::optional<std::string> format;
        double before;
        double after;
        bool changed;
    };
    // Values are scaled and rounded before they are compared. At two decimals 1.004 and 1.001 both
    // become 100, while 1.006 becomes 101 and counts as changed. NaN equals NaN here, unlike in
    // plain comparison, and equal infinities match too. Scaling 1e300 by 1e9 exceeds the range of
    // double, so that pair is reported although its difference is finite.
    const Case cases[] = {
        {"DP2", 1.004, 1.001, false}, {"DP2", 1.004, 1.006, true},
        {"PC1", 0.12344, 0.12341, false}, {std::nullopt, 2.001, 2.004, false},
        {std::nullopt, 2.004, 2.006, true}, {std::nullopt, 0.125, 0.126, false},
        {std::nullopt, -0.125, -0.12, false},  // -12.5 rounds half up to -12
        {std::nullopt, kNaN, kNaN, false},      {std::nullopt, kNaN, 1.0, true},
        {std::nullopt, INFINITY, INFINITY, false}, {std::nullopt, INFINITY, 1.0, true},
        {"DP9", 1e300, 1e300 * 1.0000001, true},  // overflows when scaled: changed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
        const ViewData before = tree({row("a", {{"v", c.before}})});
        const ViewData after = tree({row("a", {{"v", c.after}})});
        const ViewDiff diff = ViewDiff::between(before, after, spec_with_formats(c.format));
        EXPECT_EQ(!diff.rows.empty(), c.changed);
        if (!diff.rows.empty()) {
            const CellChange& cell = diff.rows.at({"a"}).cells.at({"v", std::nullopt});
            // A change to or from NaN or infinity is still reported, but without a delta, since
            // the difference is not a finite number.
            if (std::isfinite(c.after - c.before)) {
                EXPECT_EQ(cell.delta, c.after - c.before);  // exact, not rounded
            } else {
                EXPECT_FALSE(cell.delta);
            }
        }
    }
}

TEST(ViewDiff, RowsAddedRemovedAndChanged) {
    const ViewData before = tree({
        row("g", {{"v", 1.0}}, {row("x", {{"v", 2.0}, {"t", std::string("a")}}),
                                row("gone", {{"v", 3.0}, {"w", 4.0}})}),
        row("empty", {}),
        row("dup", {{"v", 1.0}}),
        row("dup", {{"v", 9.0}}),  // the later node of a path wins
    });
    const ViewData after = tree({
        row("g", {{"v", 1.0}}, {row("x", {{"v", std::string("2")}, {"t", std::string("a")}, {"n", 5.0}}),
                                row("new", {{"v", 7.0}, {"t", std::string("s")}})}),
        row("dup", {{"v", 9.0}}),
        row("fresh", {}),
    });
    const ViewDiff diff = ViewDiff::between(before, after, DataViewSpec{});
    EXPECT_FALSE(diff.shape_changed);
    std::vector<RowPath> paths;
    for (const auto& [path, change] : diff.rows) paths.push_back(path);
    // Paths come out in sorted order. The group g is missing because its own cell is equal, even
    // though rows below it changed, and dup is missing because its later value of 9 matches. Rows
    // without cells are still reported when they appear or disappear.
    EXPECT_EQ(paths, (std::vector<RowPath>{{"empty"}, {"fresh"}, {"g", "gone"}, {"g", "new"}, {"g", "x"}}));

    EXPECT_EQ(diff.rows.at({"empty"}).kind, ChangeKind::kRemoved);
    EXPECT_TRUE(diff.rows.at({"empty"}).cells.empty());
    EXPECT_EQ(diff.rows.at({"fresh"}).kind, ChangeKind::kAdded);

    const RowChange& gone = diff.rows.at({"g", "gone"});
    EXPECT_EQ(gone.kind, ChangeKind::kRemoved);
    // In a removed row a missing number counts as zero, giving 0 - 3 = -3; an added row likewise
    // gets its full value as delta.
    EXPECT_EQ(gone.cells.at({"v", std::nullopt}).delta, -3.0);
    EXPECT_FALSE(gone.cells.at({"w", std::nullopt}).after);

    const RowChange& added = diff.rows.at({"g", "new"});
    EXPECT_EQ(added.cells.at({"v", std::nullopt}).delta, 7.0);
    EXPECT_FALSE(added.cells.at({"t", std::nullopt}).delta);  // texts carry no delta
    EXPECT_FALSE(added.cells.at({"v", std::nullopt}).before);

    const RowChange& changed = diff.rows.at({"g", "x"});
    EXPECT_EQ(changed.kind, ChangeKind::kChanged);
    ASSERT_EQ(changed.cells.size(), 2u);  // number became text; a column only the new answer has
    EXPECT_FALSE(changed.cells.at({"v", std::nullopt}).delta);
    // The row exists on both sides here, so a number found on one side alone gets no delta, unlike
    // in a wholly added or removed row.
    EXPECT_FALSE(changed.cells.at({"n", std::nullopt}).delta);
    EXPECT_FALSE(changed.cells.at({"n", std::nullopt}).before);
}

// Siblings that share a label are one path: the paths below it come from all of them.
TEST(ViewDiff, RepeatedLabelsShareTheirChildren) {
    const ViewData before = tree({row("d", {{"v", 1.0}}, {row("a", {{"v", 1.0}})}),
                                  row("d", {{"v", 2.0}}, {row("b", {{"v", 2.0}})})});
    const ViewData after = tree({row("d", {{"v", 2.0}}, {row("a", {{"v", 1.0}}), row("b", {{"v", 2.0}})})});
    EXPECT_TRUE(ViewDiff::between(before, after, DataViewSpec{}).rows.empty());
    // Leaves out row a, which stood under the first of the two d nodes; it must be found missing
    // although the second d supplies the cells of that path.
    const ViewData moved = tree({row("d", {{"v", 2.0}}, {row("b", {{"v", 2.0}})})});
    const ViewDiff diff = ViewDiff::between(before, moved, DataViewSpec{});
    ASSERT_EQ(diff.rows.size(), 1u);
    EXPECT_EQ(diff.rows.begin()->first, (RowPath{"d", "a"}));
    EXPECT_EQ(diff.rows.begin()->second.kind, ChangeKind::kRemoved);
}

TEST(ViewDiff, IdenticalAnswersTotalsAndShape) {
    const ViewData a = tree({row("a", {{"v", 1.0}})});
    ViewData with_totals = a;
    // Totals take no part in the comparison: 100 against no totals yields neither a changed row
    // nor a changed shape.
    std::get<TreeAnswer>(with_totals.form).totals = CellMap{{"v", 100.0}};
    const ViewDiff same = ViewDiff::between(a, with_totals, DataViewSpec{});
    EXPECT_TRUE(same.rows.empty());
    EXPECT_FALSE(same.shape_changed);

    RowNode pivot_row = row("a", {{"v", 1.0}});
    pivot_row.pivot_cells["2024 / Q1"] = CellMap{{"v", 3.0}};
    const ViewData pivot{PivotAnswer{{"2024 / Q1"}, {pivot_row}, std::nullopt}};
    const ViewDiff shape = ViewDiff::between(a, pivot, DataViewSpec{});
    // A tree and a pivot answer differ in shape, yet their rows are still matched by path. The
    // plain cell v is equal, so the one change is the pivot cell, keyed by column and pivot key.
    EXPECT_TRUE(shape.shape_changed);
    const RowChange& change = shape.rows.at({"a"});
    ASSERT_EQ(change.cells.size(), 1u);
    EXPECT_EQ(change.cells.begin()->first, (CellKey{"v", std::string("2024 / Q1")}));
    EXPECT_EQ(change.cells.begin()->second.delta, std::nullopt);
}

TEST(ViewDiff, PivotCellsUsePivotColumnFormats) {
    DataViewSpec spec;
    FieldSpec measure = FieldSpec::from_id("v");
    measure.format = "DP0";
    spec.pivot_columns.push_back(measure);  // the plain column "v" keeps 2 decimals
    RowNode before = row("a", {{"v", 1.0}});
    before.pivot_cells["k"] = CellMap{{"v", 1.2}};
    RowNode after = row("a", {{"v", 1.004}});
    after.pivot_cells["k"] = CellMap{{"v", 1.4}};
    const ViewDiff diff = ViewDiff::between(ViewData{PivotAnswer{{"k"}, {before}, std::nullopt}},
                                            ViewData{PivotAnswer{{"k"}, {after}, std::nullopt}}, spec);
    EXPECT_TRUE(diff.rows.empty());
    // With DP0 the values 1.2 and 1.4 both round to 1, but 1.5 rounds to 2. The plain cell moves
    // from 1 to 1.004, which stays equal at two decimals, so the pivot cell alone causes this
    // difference.
    after.pivot_cells["k"]["v"] = 1.5;
    EXPECT_FALSE(ViewDiff::between(ViewData{PivotAnswer{{"k"}, {before}, std::nullopt}},
                                   ViewData{PivotAnswer{{"k"}, {after}, std::nullopt}}, spec)
                     .rows.empty());
}

// Keeps the label and plain cells of the top-level rows, the parts the expected tables state.
std::vector<std::pair<std::string, CellMap>> rows_of(const DiffInspection& inspection) {
    std::vector<std::pair<std::string, CellMap>> out;
    for (const RowNode& node : inspection.data.rows.to_nodes()) out.emplace_back(node.label, node.cells);
    return out;
}

TEST(DiffInspection, ChangeTable) {
    DataViewSpec inspected = spec_with_formats("PC1");
    const DiffInspection none = inspect_diff(ViewDiff{}, inspected);
    EXPECT_EQ(none.spec.name, "Changes · Book");
    ASSERT_EQ(none.spec.columns.size(), 7u);
    EXPECT_EQ(none.spec.columns[3].id, "delta");
    EXPECT_EQ(none.spec.columns[3].name, "Δ prev");
    // The delta column holds text because its values are already formatted, with sign and percent
    // mark.
    EXPECT_TRUE(none.spec.columns[3].return_type->is(ValueTypeWords::Known::kString));
    EXPECT_TRUE(none.spec.include_leaves);
    // An empty diff still gives one row that says so, which keeps an unchanged view distinct from
    // an empty table.
    EXPECT_EQ(rows_of(none), (std::vector<std::pair<std::string, CellMap>>{
                                 {"none", {{"change", std::string("No changes at the displayed precision")}}}}));

    ViewDiff shape_only;
    shape_only.shape_changed = true;
    const auto shape_rows = rows_of(inspect_diff(shape_only, inspected));
    // A changed shape has its own row ahead of the one saying that no values differ.
    ASSERT_EQ(shape_rows.size(), 2u);
    EXPECT_EQ(shape_rows[0].first, "shape");
    EXPECT_EQ(shape_rows[1].first, "none");

    const ViewData before = tree({row("q\"x", {{"v", 0.1234}, {"w", 2.0}, {"z", 1.5}})});
    const ViewData after = tree({row("fresh", {})});
    const auto rows = rows_of(inspect_diff(ViewDiff::between(before, after, inspected), inspected));
    // Each changed cell takes one row, and a changed row without cells takes one as well: one for
    // fresh and three for the removed row. Labels are running numbers from 0, in path order.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].first, "0");
    EXPECT_EQ(rows[0].second, (CellMap{{"change", std::string("Added")}, {"path", std::string(R"(["fresh"])")}}));
    EXPECT_EQ(rows[1].first, "1");
    // The path is written as a JSON array, so a quote in a label is escaped. The pivot text is
    // empty for a plain column, a dash stands for the missing value, and the delta uses the minus
    // sign character, not a hyphen.
    EXPECT_EQ(rows[1].second, (CellMap{{"change", std::string("Removed")},
                                       {"path", std::string(R"(["q\"x"])")},
                                       {"pivot", std::string()},
                                       {"column", std::string("v")},
                                       {"before", std::string("12.3%")},
                                       {"after", std::string("—")},
                                       {"delta", std::string("−12.3%")}}));
    EXPECT_EQ(rows[3].second.at("before"), CellValue(std::string("1.50")));  // no such column in the spec: 2 decimals
}

TEST(DiffInspection, ValueAndDeltaTexts) {
    FieldSpec dp0 = FieldSpec::from_id("a");
    dp0.format = "DP0";
    FieldSpec dp10 = FieldSpec::from_id("b");
    dp10.format = "DP10";
    EXPECT_EQ(format_diff_value(CellValue(2.4), &dp0), "2");
    // Without a field, or with a format that cannot be used such as DP10, two decimals are shown.
    EXPECT_EQ(format_diff_value(CellValue(3.0), nullptr), "3.00");
    EXPECT_EQ(format_diff_value(CellValue(3.0), &dp10), "3.00");
    EXPECT_EQ(format_diff_value(CellValue(std::string("x")), &dp0), "x");
    EXPECT_EQ(format_diff_value(std::nullopt, &dp0), "—");
    // Zero carries no sign, while a positive delta gets an explicit plus.
    EXPECT_EQ(format_diff_delta(0.0, nullptr), "0.00");
    EXPECT_EQ(format_diff_delta(1.5, nullptr), "+1.50");
    EXPECT_EQ(format_diff_delta(-2.0, &dp0), "−2");
}

TEST(ColumnLabels, IdsByLabelAndRenames) {
    DataViewSpec before;
    before.columns = {FieldSpec::from_id("a"), FieldSpec::from_id("b"), FieldSpec::from_id("c")};
    before.columns[1].name = "Shown";
    before.columns[2].name = "Shown";
    FieldSpec hidden = FieldSpec::from_id("h");
    hidden.name = "Secret";
    hidden.hidden = true;
    before.columns.push_back(hidden);
    before.pivot_columns = {FieldSpec::from_id("a")};
    before.row_groupings = {FieldSpec::from_id("g")};

    // Of two columns labelled Shown the first one wins. A column without a name is found by its
    // id, and a hidden column is not found by its label.
    EXPECT_EQ(column_id_by_label(before, "Shown"), "b");
    EXPECT_EQ(column_id_by_label(before, "a"), "a");
    EXPECT_EQ(column_id_by_label(before, "Secret"), std::nullopt);

    DataViewSpec after = before;
    after.columns[0].name = "Alpha";        // gains a name
    after.pivot_columns[0].name = "Alpha";  // the same rename in another list: one pair
    after.row_groupings = {FieldSpec::from_id("g2")};  // a new id: no pair
    after.row_groupings[0].name = "g";
    // Columns are paired by id and their labels compared, the id standing in for a missing name,
    // so a changes to Alpha. The pair is listed once although two lists contain it, and g2 gives
    // none because its id is new, even though its label is the old g.
    EXPECT_EQ(label_renames(before, after), (std::vector<LabelRename>{{"a", "Alpha"}}));
    EXPECT_TRUE(label_renames(before, before).empty());
    // A field made from an id alone writes nothing but that id, dot included; no name is filled in
    // from it.
    EXPECT_EQ(json::write(FieldSpec::from_id("Position.qty").to_json()), R"({"id":"Position.qty"})");
}

}  // namespace
}  // namespace velmar::dataview
