/*
 * Checks that filtering a tree removes what does not match and makes the group totals again from
 * what is left. book builds a small tree of trades, filter_of turns query texts into a compiled
 * filter, and shown lists the surviving rows. apply_filter changes the tree in place and reports
 * how many nodes it hid and which columns it could not total again.
 */
#include <gtest/gtest.h>

#include "ui/table_model/tree_filter.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::table {
namespace {

struct Trade {
    std::string desk;
    std::string name;
    double pnl = 0.0;
};

// Columns: 0 name (the rows' segment text), 1 pnl summed, 2 pnl averaged, 3 a count, 4 a note
// the pane fills in itself and that filtering leaves alone.
TreeRows<Trade> book() {
    // Sum, mean and count share this reader, so one dropped trade shows in all three.
    const auto pnl = [](const Trade& t) { return TableValue::real(t.pnl); };
    TreeRows<Trade> tree({{"desk", [](const Trade& t) { return TableValue::text(t.desk); }}},
                         {{"name", [](const Trade& t) { return TableValue::text(t.name); }},
                          {"sum", pnl, TotalKind::kSum},
                          {"mean", pnl, TotalKind::kMean},
                          {"count", pnl, TotalKind::kCount},
                          {"note", nullptr, TotalKind::kNone, true}});
    tree.insert_row(Trade{"eu", "bund", 1.0});
    tree.insert_row(Trade{"eu", "oat", 2.0});
    tree.insert_row(Trade{"eu", "btp", 4.0});
    tree.insert_row(Trade{"us", "tsy", 8.0});
    tree.recompute_totals();
    return tree;
}

CompiledFilter filter_of(std::string_view global, std::optional<std::uint16_t> level = std::nullopt,
                         std::vector<std::pair<std::uint32_t, std::string_view>> columns = {}) {
    CompiledFilter filter;
    // An empty query leaves the global filter unset, so that nothing is tested and all rows stay.
    if (FilterQuery query = parse_filter_query(global); !query.empty()) filter.global = query.prepare();
    filter.level = level;
    for (const auto& [column, text] : columns) {
        filter.columns.emplace_back(ColumnRef::column(column), parse_filter_query(text).prepare());
    }
    return filter;
}

std::vector<std::string> shown(const TreeRows<Trade>& tree) {
    std::vector<std::string> names;
    std::vector<NodeId> rows;
    tree.leaf_rows(kRootNode, rows);
    for (const NodeId row : rows) names.push_back(tree.row(row).name);
    return names;
}

TEST(ApplyFilter, KeepsWhatMatchesAndTotalsTheKeptRowsAgain) {
    struct Case {
        const char* what;
        CompiledFilter filter;
        std::vector<std::string> rows;
        std::uint64_t hidden;
        double eu_sum;
        double eu_mean;
        std::int64_t eu_count;
    };
    // Hidden counts groups as well as rows. For "B" these are oat, tsy and the us group left
    // without rows, so 3; eu then sums 1 + 4 = 5 with a mean of 2.5. At level 1 only the desks are
    // tested, and neither contains a b, so all 6 nodes below the root go although bund and btp
    // would match.
    const Case cases[] = {
        {"rows match by their first column", filter_of("B"), {"bund", "btp"}, 3, 5.0, 2.5, 2},
        {"a matching group keeps its rows", filter_of("eu"), {"bund", "oat", "btp"}, 2, 7.0, 7.0 / 3.0, 3},
        {"column filters still apply under it", filter_of("eu", {}, {{1, "!2"}}), {"bund", "btp"}, 3, 5.0, 2.5, 2},
        {"a level tests that depth only", filter_of("b", 1), {}, 6, 0.0, 0.0, 0},
        {"nothing to test keeps all", filter_of(""), {"bund", "oat", "btp", "tsy"}, 0, 7.0, 7.0 / 3.0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filtering prunes the tree itself, so each case needs a fresh one.
        TreeRows<Trade> tree = book();
        const FilterOutcome outcome = apply_filter(tree, c.filter);
        EXPECT_EQ(shown(tree), c.rows);
        EXPECT_EQ(outcome.hidden, c.hidden);
        EXPECT_TRUE(outcome.na_columns.empty());
        // The size stored at the root must match the nodes really left after pruning.
        EXPECT_EQ(tree.size(kRootNode), tree.node_count());
        const auto eu = tree.row_by_path("eu");
        if (c.rows.empty()) {
            EXPECT_EQ(tree.node_count(), 1u);
            continue;
        }
        ASSERT_TRUE(eu);
        EXPECT_EQ(tree.node_cell_value(*eu, 1), TableValue::real(c.eu_sum));
        EXPECT_DOUBLE_EQ(tree.node_cell_value(*eu, 2).as_float(), c.eu_mean);
        EXPECT_EQ(tree.node_cell_value(*eu, 3), TableValue::integer(c.eu_count));
        // The pruned tree answers path lookups afresh.
        EXPECT_EQ(tree.parent(tree.children(*eu).front()), *eu);
    }
}

// A group over a childless group has only its children's cells to go by: sums add up, a row
// counts one, a mean cannot be made again, and a column that keeps its cells keeps them.
TEST(ApplyFilter, GroupsAboveChildlessGroupsCombineTheirChildren) {
    TreeRows<Trade> tree = book();
    const NodeId eu = *tree.row_by_path("eu");
    const TableValue cash_key = TableValue::text("cash");
    const NodeId cash = tree.insert_group_path(eu, std::span<const TableValue>(&cash_key, 1));
    // The cash group has no rows to total, so its cells are written by hand; its mean is left
    // unset.
    tree.set_cell(cash, 1, TableValue::real(10.0));
    tree.set_cell(cash, 3, TableValue::integer(3));
    tree.set_cell(eu, 4, TableValue::text("desk note"));

    // The totals are not recomputed by the test after this: the cells read below come from
    // apply_filter.
    const FilterOutcome outcome = apply_filter(tree, filter_of("", {}, {{0, "!oat"}}));
    EXPECT_EQ(shown(tree), (std::vector<std::string>{"bund", "btp", "tsy"}));
    EXPECT_EQ(outcome.hidden, 1u);
    // The path is looked up again, because an id taken before pruning need not fit the pruned
    // tree.
    const NodeId kept = *tree.row_by_path("eu");
    // The kept rows give 1 + 4 and cash adds its 10. The count works the same way: two rows at one
    // each plus the 3 written for cash.
    EXPECT_EQ(tree.node_cell_value(kept, 1), TableValue::real(15.0));
    // A mean of cash's rows cannot be worked out from its cells, so eu shows n/a and column 2 is
    // reported in na_columns.
    EXPECT_EQ(tree.node_cell_value(kept, 2), TableValue::not_available());
    EXPECT_EQ(tree.node_cell_value(kept, 3), TableValue::integer(5));
    EXPECT_EQ(tree.node_cell_value(kept, 4), TableValue::text("desk note"));
    EXPECT_EQ(outcome.na_columns, std::vector<std::size_t>{2});
}

}  // namespace
}  // namespace velmar::table
