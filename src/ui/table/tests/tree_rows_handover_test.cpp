// How a tree takes its rows (copied from a caller that keeps them, moved or adopted from one that
// gives them up) and how its totals read a column: all at once through the column's own loop or a
// cell at a time, with the same group cells either way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/ui/table/tests/fixtures.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::table {
namespace {

// A row that counts how often it is copied.
struct Counted {
    static inline int copies = 0;
    int group = 0;
    std::optional<TableValue> value;
    Counted(int group, std::optional<TableValue> value) : group(group), value(std::move(value)) {}
    Counted(const Counted& other) : group(other.group), value(other.value) { ++copies; }
    Counted(Counted&&) noexcept = default;
    Counted& operator=(const Counted& other) {
        group = other.group, value = other.value;
        ++copies;
        return *this;
    }
    Counted& operator=(Counted&&) noexcept = default;
};

TreeRows<Counted> counted_tree(TotalKind total = TotalKind::kSum) {
    return TreeRows<Counted>({{"Group", [](const Counted& row) { return TableValue::integer(row.group); }}},
                             {{"value", [](const Counted& row) { return row.value; }, total}});
}

std::vector<Counted> counted_rows(int count) {
    std::vector<Counted> rows;
    for (int index = 0; index < count; ++index) rows.emplace_back(index % 3, TableValue::integer(index));
    return rows;
}

TEST(TreeRowsHandover, ACallerThatKeepsItsRowsLendsCopiesAndOneThatGivesThemUpCopiesNone) {
    std::vector<Counted> kept = counted_rows(7);
    Counted::copies = 0;
    TreeRows<Counted> lent = counted_tree();
    lent.insert_rows(kept);
    EXPECT_EQ(Counted::copies, 7);
    EXPECT_EQ(kept.size(), 7u);

    // Adopted whole: the tree's rows are the very vector the caller had.
    std::vector<Counted> given = counted_rows(7);
    const Counted* storage = given.data();
    Counted::copies = 0;
    TreeRows<Counted> adopted = counted_tree();
    adopted.insert_rows(std::move(given));
    EXPECT_EQ(Counted::copies, 0);
    std::vector<NodeId> leaves;
    adopted.leaf_rows(kRootNode, leaves);
    ASSERT_EQ(leaves.size(), 7u);
    EXPECT_EQ(&adopted.row(leaves.front()), storage) << "the first group's first row is the first row given";

    // Added to a tree that has rows already: moved one by one.
    adopted.insert_rows(counted_rows(4));
    EXPECT_EQ(Counted::copies, 0);
    EXPECT_EQ(adopted.node_count(), 1u + 3u + 11u);

    // Either way the same tree: its groups, its rows in their order under them, its totals (the
    // node numbers may differ: they index one tree only).
    TreeRows<Counted> copied = counted_tree();
    copied.insert_rows(counted_rows(7));
    const auto shape = [](TreeRows<Counted>& tree) {
        tree.recompute_totals();
        std::vector<std::pair<std::string, TableValue>> out;
        for (const NodeId group : tree.children(kRootNode)) {
            out.emplace_back(tree.path_of(group), tree.group_cells(group)[0]);
            std::vector<NodeId> rows;
            tree.leaf_rows(group, rows);
            for (const NodeId row : rows) out.emplace_back(tree.path_of(row), *tree.row(row).value);
        }
        out.emplace_back("", tree.group_cells(kRootNode)[0]);
        return out;
    };
    EXPECT_EQ(shape(copied), shape(lent));
    EXPECT_EQ(lent.group_cells(kRootNode)[0], TableValue::integer(21));
}

// Totals read through the column's loop match those read a cell at a time, for every kind, over
// Int, Float, text and missing cells.
TEST(TreeRowsHandover, TotalsReadAColumnAtOnceAsTheyWouldACellAtATime) {
    std::vector<Counted> rows;
    for (int index = 0; index < 40; ++index) {
        std::optional<TableValue> value;
        switch (index % 5) {
            case 0: value = TableValue::integer(index - 17); break;
            case 1: value = TableValue::real(0.1 * index - 1.7); break;
            case 2: value = TableValue::text("n/a"); break;
            case 3: break;  // no value
            default: value = TableValue::real(1e16 + index); break;
        }
        rows.emplace_back(index % 4, std::move(value));
    }
    for (const TotalKind kind : {TotalKind::kSum, TotalKind::kMean, TotalKind::kMin, TotalKind::kMax, TotalKind::kCount,
                                 TotalKind::kDistinct}) {
        TreeRows<Counted> at_once = counted_tree(kind);
        at_once.insert_rows(rows);
        at_once.recompute_totals();
        // The same column through a reader without a loop of its own: a cell at a time.
        struct CellAtATime final : ColumnReader<Counted> {
            std::optional<TableValue> value(const Counted& row) const override { return row.value; }
        };
        std::vector<TableColumn<Counted>> columns{{"value", std::make_shared<const CellAtATime>(), kind}};
        TreeRows<Counted> by_cell({{"Group", [](const Counted& row) { return TableValue::integer(row.group); }}},
                                  std::move(columns));
        by_cell.insert_rows(rows);
        by_cell.recompute_totals();
        ASSERT_EQ(at_once.node_count(), by_cell.node_count());
        for (NodeId node = 0; node < at_once.node_count(); ++node) {
            if (!at_once.is_group(node)) continue;
            EXPECT_EQ(at_once.group_cells(node)[0], by_cell.group_cells(node)[0])
                << "kind " << static_cast<int>(kind) << ", node " << node;
        }
    }
}

}  // namespace
}  // namespace velmar::table
