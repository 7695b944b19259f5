/*
 * Runs mock_evaluate on small hand-built specs and rows and compares the reply with literal
 * expected values; date_bucket is called directly. Specs are assembled with field and limited, and
 * a reply that should be a tree goes through tree_of, which yields its TreeAnswer. Tests that need
 * warnings, errors or a pivot inspect the DataReply variant themselves. Group order and membership
 * are checked together by flattening one level of nodes into a comma-joined string with labels.
 */
#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

#include "dataview/velmar_dataview/mock/engine.hpp"

namespace velmar::velmar_dataview {
namespace {

using dataview::AggregationType;
using dataview::PivotAnswer;
using dataview::RowNode;
using dataview::SortOrder;
using dataview::TreeAnswer;
using Agg = AggregationType::Known;

// Without an aggregation argument, aggregation_type stays as from_id left it.
FieldSpec field(const char* id, std::optional<Agg> aggregation = std::nullopt) {
    FieldSpec out = FieldSpec::from_id(id);
    if (aggregation) out.aggregation_type = *aggregation;
    return out;
}

// Takes the spec by value, so the caller's field keeps its own filter. The emplace discards any
// filter_spec already present, so call this before setting other filter members.
FieldSpec limited(FieldSpec spec, std::int64_t limit) {
    spec.filter_spec.emplace();
    spec.filter_spec->limit = limit;
    return spec;
}

// Strategy paths with one number each, as small as the grouping cases need.
std::vector<DataRow> strategy_rows() {
    // The values are distinct powers of two, so a sum identifies the rows behind it: 11 can only
    // be 1 + 2 + 8. As a leaf's label, the value also tells which row it is.
    return {
        {{"s", "Macro|Rates|US"}, {"v", 1.0}},
        {{"s", "Macro|FX"}, {"v", 2.0}},
        {{"s", "Equity"}, {"v", 4.0}},
        {{"s", "Macro|Rates|EU"}, {"v", 8.0}},
    };
}

// Takes the variant by value so the answer can be moved out. The check is EXPECT because a fatal
// ASSERT needs a void function; on another form the test is marked failed and goes on with an
// empty answer. Warnings are dropped here.
TreeAnswer tree_of(DataReply::Form outcome) {
    auto* tree = std::get_if<DataReply::Tree>(&outcome);
    EXPECT_NE(tree, nullptr);
    return tree ? std::move(tree->answer) : TreeAnswer{};
}

// Reads only the given level, not the children. An empty list gives an empty string.
std::string labels(const std::vector<RowNode>& nodes) {
    std::string out;
    for (const RowNode& node : nodes) out += (out.empty() ? "" : ",") + node.label;
    return out;
}

TEST(MockEngine, NoRowsGiveEmptyTotals) {
    DataViewSpec spec;
    spec.show_totals = true;
    spec.row_groupings.push_back(field("s"));
    for (Agg kind : {Agg::kSum, Agg::kSumAbs, Agg::kAvg, Agg::kMin, Agg::kMax, Agg::kCount, Agg::kConcat, Agg::kDistinct}) {
        FieldSpec column = field("", kind);
        // Each column is keyed by its aggregation's word, so the eight totals land under separate
        // keys such as SUM and AVG.
        column.id = std::string(AggregationType(kind).word());
        spec.columns.push_back(column);
    }
    spec.columns.push_back(field("unknown.everywhere", Agg::kSum));  // no rows: no field check
    const TreeAnswer tree = tree_of(mock_evaluate(spec, {}));
    EXPECT_TRUE(tree.rows.empty());
    ASSERT_TRUE(tree.totals);
    const auto& totals = *tree.totals;
    EXPECT_EQ(cell_text(totals, "SUM"), "0");
    // The sign bit is tested because -0.0 == 0.0 holds, so an equality check could not tell the
    // expected negative zero from a plain one.
    EXPECT_TRUE(std::signbit(std::get<double>(totals.at("SUM_ABS"))));
    EXPECT_EQ(cell_text(totals, "COUNT"), "0");
    EXPECT_EQ(totals.at("CONCAT"), CellValue{""});
    EXPECT_EQ(totals.at("DISTINCT"), CellValue{""});
    // These three are absent from the totals, unlike SUM and COUNT, which are present as 0.
    for (const char* none : {"AVG", "MIN", "MAX"}) EXPECT_FALSE(totals.contains(none)) << none;
}

TEST(MockEngine, FieldCheckReadsTheFirstRowOnly) {
    DataViewSpec spec;
    spec.data_spec.type = "Position";
    spec.row_groupings.push_back(field("late"));
    spec.columns = {field("Custom.x"), field("Custom"), field("late"), field("v")};
    std::vector<DataRow> rows{{{"v", 1.0}}, {{"v", 2.0}, {"late", "x"}, {"Custom", "y"}}};
    const auto outcome = mock_evaluate(spec, rows);
    const auto* failed = std::get_if<DataReply::Failed>(&outcome);
    ASSERT_NE(failed, nullptr);
    // Groupings are reported before columns, and a field used in both is reported twice. The
    // second row's late and Custom don't count, while Custom.x passes although no row has it.
    EXPECT_EQ(failed->errors, (std::vector<std::string>{"unknown field id 'late' for type 'Position'",
                                                        "unknown field id 'Custom' for type 'Position'",
                                                        "unknown field id 'late' for type 'Position'"}));
    EXPECT_TRUE(failed->error_messages.empty());
}

// The input order of v is 1, 2, 4, 8. Limit 3 expects 8,4,2, where capping before sorting would
// leave 4,2,1.
TEST(MockEngine, ColumnLimitCapsRowsAfterSortingThem) {
    const std::tuple<std::int64_t, std::optional<SortOrder>, const char*> kCases[] = {
        {3, std::nullopt, "8,4,2"},                     // descending when the column has no order
        {0, std::nullopt, ""},
        {9, std::nullopt, "8,4,2,1"},                   // every row, still sorted
        {2, SortOrder::Known::kAscending, "1,2"},
        {2, SortOrder::Known::kNone, "1,2"},            // NONE keeps the rows' order
    };
    for (const auto& [limit, order, expected] : kCases) {
        DataViewSpec spec;
        FieldSpec column = limited(field("v"), limit);
        column.sort_order = order;
        spec.columns.push_back(column);
        const TreeAnswer tree = tree_of(mock_evaluate(spec, strategy_rows()));
        EXPECT_EQ(labels(tree.rows.to_nodes()), expected) << limit;
    }
}

TEST(MockEngine, DelimitedGroupingSplitsIntoLevels) {
    DataViewSpec spec;
    FieldSpec grouping = field("s");
    grouping.delimiter = U'|';
    spec.row_groupings.push_back(grouping);
    spec.columns.push_back(field("v", Agg::kSum));
    spec.include_leaves = true;
    const TreeAnswer tree = tree_of(mock_evaluate(spec, strategy_rows()));
    ASSERT_EQ(labels(tree.rows.to_nodes()), "Macro,Equity");
    const RowNode macro = tree.rows.to_nodes()[0];
    // Macro covers three of the four rows: 1 + 2 + 8 = 11.
    EXPECT_EQ(cell_text(macro.cells, "v"), "11");
    EXPECT_EQ(labels(macro.children), "Rates,FX");
    EXPECT_EQ(labels(macro.children[0].children), "US,EU");
    EXPECT_EQ(labels(macro.children[0].children[0].children), "1");  // the row itself
    EXPECT_EQ(labels(macro.children[1].children), "2");              // Macro|FX: a leaf under FX
    EXPECT_EQ(labels(tree.rows.to_nodes()[1].children), "4");                    // Equity: a leaf under Equity

    // Top N counts only at the field's first level.
    spec.row_groupings[0] = limited(grouping, 1);
    const TreeAnswer top = tree_of(mock_evaluate(spec, strategy_rows()));
    EXPECT_EQ(labels(top.rows.to_nodes()), "Macro");
    // If the limit of 1 applied at each level, only one of these two would remain.
    EXPECT_EQ(labels(top.rows.to_nodes()[0].children), "Rates,FX");
}

TEST(MockEngine, TopGroupsByKeyThenSetAsideLeaves) {
    DataViewSpec spec;
    FieldSpec grouping = limited(field("g"), 2);
    // The keys are sorted, not the sums, and they compare as text; numeric order would give 10 and
    // 9 as the top two.
    grouping.sort_order = SortOrder::Known::kDescending;
    grouping.delimiter = U'/';
    spec.row_groupings.push_back(grouping);
    spec.row_groupings.push_back(field("h"));
    spec.columns.push_back(field("v", Agg::kSum));
    spec.include_leaves = true;
    std::vector<DataRow> rows{
        {{"g", "10/a"}, {"h", "x"}, {"v", 1.0}}, {{"g", "9/a"}, {"h", "x"}, {"v", 2.0}},
        {{"g", "8/b"}, {"h", "x"}, {"v", 3.0}},  {{"g", "9"}, {"h", "x"}, {"v", 4.0}},
    };
    const TreeAnswer tree = tree_of(mock_evaluate(spec, rows));
    EXPECT_EQ(labels(tree.rows.to_nodes()), "9,8");  // text order: "9" > "8" > "10"
    // Under 9, the row without a second segment is set aside after the groups.
    EXPECT_EQ(labels(tree.rows.to_nodes()[0].children), "a,4");
}

TEST(MockEngine, LeavesFollowIncludeLeaves) {
    DataViewSpec spec;
    spec.columns.push_back(field("v", Agg::kSum));
    // With no groupings the rows themselves are the top level, even though include_leaves is not
    // set.
    EXPECT_EQ(labels(tree_of(mock_evaluate(spec, strategy_rows())).rows.to_nodes()), "1,2,4,8");  // no levels
    spec.row_groupings.push_back(field("s"));
    const TreeAnswer tree = tree_of(mock_evaluate(spec, strategy_rows()));
    // No delimiter is set, so each full path is one key and the four distinct paths make four
    // groups.
    ASSERT_EQ(tree.rows.size(), 4u);
    for (const RowNode& node : tree.rows.to_nodes()) EXPECT_TRUE(node.children.empty()) << node.label;
}

TEST(MockEngine, ParentSortAndDuplicateColumns) {
    DataViewSpec spec;
    spec.row_groupings.push_back(field("s"));
    FieldSpec sum = field("v", Agg::kSum);
    sum.sort_parents = true;
    sum.sort_order = SortOrder::Known::kDescending;
    spec.columns = {sum, field("n", Agg::kSum), field("n", Agg::kCount)};
    std::vector<DataRow> rows{{{"s", "a"}, {"v", 1.0}, {"n", 5.0}},
                              {{"s", "b"}, {"v", 3.0}, {"n", 5.0}},
                              {{"s", "a"}, {"v", 1.0}, {"n", 5.0}}};
    const TreeAnswer tree = tree_of(mock_evaluate(spec, rows));
    // The sums are a = 1 + 1 = 2 and b = 3, so descending order puts b first although a is seen
    // first.
    EXPECT_EQ(labels(tree.rows.to_nodes()), "b,a");
    // The SUM for a would have been 5 + 5 = 10.
    EXPECT_EQ(cell_text(tree.rows.to_nodes()[1].cells, "n"), "2");  // the later COUNT replaces the SUM
}

// Months outside 1 to 12 still get a quarter: 00 falls in Q1 and 15 in Q4. Text that is not eight
// plain digits, or a format such as Daily, comes back unchanged.
TEST(MockEngine, DateBuckets) {
    const std::tuple<const char*, const char*, const char*> kCases[] = {
        {"20240315", "Quarterly", "2024-Q1"}, {"20240315", "Monthly", "2024-03"},
        {"20240315", "Annual", "2024"},        {"20241231", "Quarterly", "2024-Q4"},
        {"20240015", "Quarterly", "2024-Q1"},  {"20241515", "Quarterly", "2024-Q4"},
        {"2024-03-15", "Monthly", "2024-03-15"}, {"20240315", "Daily", "20240315"},
    };
    for (auto [text, format, key] : kCases) {
        FieldSpec date = field("d");
        date.format = format;
        EXPECT_EQ(date_bucket(text, date), key) << text << " " << format;
    }
}

TEST(MockEngine, WarningsFromFiltersAndAggregations) {
    DataViewSpec spec;
    FieldSpec strategy = field("s");
    strategy.filter_spec.emplace();
    strategy.filter_spec->wildcards = dataview::WildcardExpr::parse("^Macro|");
    spec.columns = {strategy, field("v", Agg::kCustom), field("v", Agg::kCumSum)};
    // Pivot columns without column groupings still give a Tree reply, but their aggregations are
    // checked for warnings.
    spec.pivot_columns = {field("v", Agg::kCode)};
    const auto outcome = mock_evaluate(spec, strategy_rows());
    const auto* tree = std::get_if<DataReply::Tree>(&outcome);
    ASSERT_NE(tree, nullptr);
    // The ignored filter drops nothing, so the Equity row stays too.
    EXPECT_EQ(tree->answer.rows.size(), 4u);
    // Order matters in this comparison: the filter warning, then columns, then pivot columns.
    // CumSum adds none.
    EXPECT_EQ(tree->warnings, (std::vector<std::string>{
                                  "uninterpretable wildcards '^Macro|' on 's' ignored by the mock",
                                  "mock cannot run CUSTOM aggregation for 'v'; parents render blank",
                                  "mock cannot run CODE aggregation for 'v'; parents render blank"}));
}

TEST(MockEngine, PivotKeysCellsAndTotal) {
    DataViewSpec spec;
    spec.row_groupings.push_back(field("s"));
    FieldSpec day = field("d");
    day.sort_order = SortOrder::Known::kDescending;
    spec.column_groupings = {day, field("c")};
    spec.pivot_columns.push_back(field("v", Agg::kSum));
    spec.show_totals = true;
    std::vector<DataRow> rows{
        {{"s", "a"}, {"d", "1"}, {"c", "x"}, {"v", 1.0}},
        {{"s", "a"}, {"d", "2"}, {"v", 2.0}},
        {{"s", "b"}, {"d", "1"}, {"c", "x"}, {"v", 4.0}},
        {{"s", "a"}, {"d", "1"}, {"c", "x"}, {"v", 8.0}},
    };
    const auto outcome = mock_evaluate(spec, rows);
    const auto* pivot = std::get_if<DataReply::Pivot>(&outcome);
    ASSERT_NE(pivot, nullptr);
    const PivotAnswer& answer = pivot->answer;
    // A key joins the d and c values with " / ". The row without c keeps an empty second part, and
    // descending d puts 2 before 1.
    EXPECT_EQ(answer.pivot_keys, (std::vector<std::string>{"2 / ", "1 / x"}));
    ASSERT_EQ(labels(answer.rows.to_nodes()), "a,b");
    // The measures under each column key are the pivot columns, as the service answers.
    EXPECT_EQ(cell_text(answer.rows.to_nodes()[0].pivot_cells.at("1 / x"), "v"), "9");
    EXPECT_EQ(cell_text(answer.rows.to_nodes()[0].pivot_cells.at("2 / "), "v"), "2");
    // b has no row with d = 2, so the key is missing instead of holding a zero.
    EXPECT_FALSE(answer.rows.to_nodes()[1].pivot_cells.contains("2 / "));
    ASSERT_TRUE(answer.totals);
    EXPECT_EQ(answer.totals->label, "Total");
    // The total spans both groups: 9 from a plus 4 from b.
    EXPECT_EQ(cell_text(answer.totals->pivot_cells.at("1 / x"), "v"), "13");
}

}  // namespace
}  // namespace velmar::velmar_dataview
