/*
 * Checks the cells that groups of a tree get from the rows and groups below them, and how groups
 * are found by path. Rows go in first, recompute_totals then fills the group cells, and the tests
 * read them back by node and column. Separate total functions over rows, nodes and plain values
 * serve as a reference or are tested directly. The path tests use insert_group_path both to make a
 * group and to look one up, so a changed node count reveals a failed lookup.
 */
#include <limits>

#include <gtest/gtest.h>

#include "src/ui/table/tests/fixtures.hpp"
#include "ui/table_model/totals.hpp"
#include "ui/table_model/tree_rows.hpp"
#include "tests/support/numbers.hpp"

namespace velmar::table {
namespace {

using testing_rows::Row;

constexpr auto kMaxInt = std::numeric_limits<std::int64_t>::max();
constexpr auto kMinInt = std::numeric_limits<std::int64_t>::min();
using test_support::kNaN;

// One group "G" holding a leaf a value each (nothing = the row has no value).
TreeRows<Row> one_group(TotalKind kind, const std::vector<std::optional<TableValue>>& values) {
    // The tree has a single grouping level, and every row carries the key "G", so all values end
    // up in one group under the root. The totals are read from column 1.
    TreeRows<Row> tree({{"Outer", [](const Row& row) { return TableValue::text(row.outer); }}},
                       testing_rows::name_and_value(kind));
    for (const auto& value : values) tree.insert_row(Row{"G", "", "r", value});
    // Inserting rows is followed by this call before any total is read; the cells checked by the
    // callers are the ones it fills.
    tree.recompute_totals();
    return tree;
}

TEST(GroupTotals, FollowTheColumnsTotalKind) {
    const auto I = [](std::int64_t v) { return std::optional{TableValue::integer(v)}; };
    const auto F = [](double v) { return std::optional{TableValue::real(v)}; };
    const auto T = [](const char* v) { return std::optional{TableValue::text(v)}; };
    // Two different kinds of nothing: none is a row that has no value at all, empty is a value
    // that is present but empty.
    const std::optional<TableValue> none;
    const std::optional<TableValue> empty = TableValue::empty();
    struct Case {
        const char* name;
        TotalKind kind;
        std::vector<std::optional<TableValue>> values;
        TableValue total;
    };
    // A sum stays an integer until a float joins it, and texts alone give an empty total. Count
    // counts rows, with or without a value, so none and 1 give 2. Min and max pass over texts and
    // NaN. Distinct ignores empty cells and gives the shared text, or an empty text when two
    // differ. In the large sum, 2^53 + 1 would already lose its last unit as a double. The limit
    // applies to the final sum, not to each step: max + 1 - 2 gives max - 1, where clamping on the
    // way would give max - 2.
    const Case kCases[] = {
        {"sum of integers", TotalKind::kSum, {I(1), I(2), I(3)}, TableValue::integer(6)},
        {"sum with a float", TotalKind::kSum, {I(1), F(2.5)}, TableValue::real(3.5)},
        {"sum of texts", TotalKind::kSum, {T("a"), T("b")}, TableValue::empty()},
        {"count of empty cells", TotalKind::kCount, {empty, empty, empty}, TableValue::integer(3)},
        {"count with missing values", TotalKind::kCount, {none, I(1)}, TableValue::integer(2)},
        {"mean of integers", TotalKind::kMean, {I(1), I(2)}, TableValue::real(1.5)},
        {"min of integers", TotalKind::kMin, {I(4), I(-2), T("x")}, TableValue::integer(-2)},
        {"max with floats", TotalKind::kMax, {I(4), F(4.5)}, TableValue::real(4.5)},
        {"max skips NaN", TotalKind::kMax, {F(kNaN), F(1.0)}, TableValue::real(1.0)},
        {"distinct of one text", TotalKind::kDistinct, {T("x"), T("x"), empty}, TableValue::text("x")},
        {"distinct of two texts", TotalKind::kDistinct, {T("x"), T("y")}, TableValue::text("")},
        {"none", TotalKind::kNone, {I(1)}, TableValue::empty()},
        // A row without a value is passed over, not the end of the walk.
        {"sum past a missing value", TotalKind::kSum, {I(1), none, I(5)}, TableValue::integer(6)},
        {"min past a missing value", TotalKind::kMin, {I(3), none, I(1)}, TableValue::integer(1)},
        {"mean past a missing value", TotalKind::kMean, {I(1), none, I(2)}, TableValue::real(1.5)},
        // Integer sums are exact; one that leaves the 64-bit range stops at its limit.
        {"exact large sum", TotalKind::kSum, {I((std::int64_t{1} << 53) + 1), I(1)},
         TableValue::integer((std::int64_t{1} << 53) + 2)},
        {"overflow back in range", TotalKind::kSum, {I(kMaxInt), I(1), I(-2)}, TableValue::integer(kMaxInt - 1)},
        {"overflows high", TotalKind::kSum, {I(kMaxInt), I(kMaxInt)}, TableValue::integer(kMaxInt)},
        {"overflows low", TotalKind::kSum, {I(kMinInt), I(-1)}, TableValue::integer(kMinInt)},
        {"exact extremes", TotalKind::kMax, {I(kMaxInt), I(kMaxInt - 1)}, TableValue::integer(kMaxInt)},
    };
    for (const Case& test : kCases) {
        const auto tree = one_group(test.kind, test.values);
        const NodeId group = tree.children(kRootNode)[0];
        EXPECT_EQ(tree.node_cell_value(group, 1), test.total) << test.name;
        // The root has this one group as its only child, so both must show the same total.
        EXPECT_EQ(tree.node_cell_value(kRootNode, 1), test.total) << test.name << " (root)";
    }
}

// Totals are filled in one walk over all rows that credits each row to every group above it: each
// group, at every level, must end with what a walk over its own rows gives, float rounding and
// rows moved between groups included.
TEST(GroupTotals, EveryLevelMatchesAWalkOverItsOwnRows) {
    for (const TotalKind kind : {TotalKind::kSum, TotalKind::kMean, TotalKind::kMin, TotalKind::kCount,
                                 TotalKind::kDistinct}) {
        TreeRows<Row> tree(testing_rows::two_groupings(), testing_rows::name_and_value(kind));
        // The outer key repeats every 3 rows and the inner one every 4, so 60 rows spread evenly:
        // 12 inner groups of 5 rows each.
        for (int row = 0; row < 60; ++row) {
            const std::string outer(1, static_cast<char>('A' + row % 3));
            const std::string inner(1, static_cast<char>('x' + row % 4));
            // These fractions have no exact binary form, so adding them in another order can
            // change the last bits of a sum.
            std::optional<TableValue> value = TableValue::real(0.1 * row + 1e-9 * (row % 7));
            // Rows 0, 11, 22 and so on have no value, which puts gaps into several groups.
            if (row % 11 == 0) value.reset();
            // This replaces the value even where it was just cleared, so the distinct run has no
            // gaps. Rows 0, 13, 26, 39 and 52 hold the odd text, which leaves some groups uniform
            // and others mixed.
            if (kind == TotalKind::kDistinct) value = TableValue::text(row % 13 == 0 ? "other" : "same");
            tree.insert_row(Row{outer, inner, "r", value});
        }
        const NodeId a = tree.children(kRootNode)[0];
        // The first inner group of A goes under B, which already has an inner group with the same
        // key. Totals must follow where a node now hangs, not the keys stored in its rows.
        tree.move_node(tree.children(a)[0], tree.children(kRootNode)[1], 0);
        // Rows beside groups: a group's own rows come after those of its groups.
        tree.push_row(a, Row{"A", "", "beside", TableValue::real(0.7)});
        // push_row hangs a row straight under the given node, here the root, without sorting it
        // into groups by its keys. This row counts for the root alone.
        tree.push_row(kRootNode, Row{"", "", "top", TableValue::real(0.3)});
        tree.recompute_totals();
        // Node ids run from 0 to the count without gaps, so this loop reaches every group, the
        // root included. Leaves have no total to check.
        for (NodeId node = 0; node < tree.node_count(); ++node) {
            if (!tree.is_group(node)) continue;
            std::vector<NodeId> rows;
            tree.leaf_rows(node, rows);
            // The reference is computed from the leaf rows of this group alone. Equality is exact,
            // not within a tolerance, so the single walk has to add in the same order.
            EXPECT_EQ(tree.node_cell_value(node, 1), total_over_rows(tree, kind, rows, 1))
                << "kind " << static_cast<int>(kind) << " group " << tree.path_of(node);
        }
    }
}

TEST(GroupTotals, OverNodesAndValuesReadGroupCells) {
    TreeRows<Row> tree(testing_rows::two_groupings(), testing_rows::name_and_value(TotalKind::kSum));
    tree.insert_row(Row{"A", "x", "1", TableValue::integer(2)});
    tree.insert_row(Row{"A", "x", "2", TableValue::integer(3)});
    tree.insert_row(Row{"A", "y", "3", TableValue::real(0.5)});
    tree.recompute_totals();
    const NodeId a = tree.children(kRootNode)[0];
    // The cells of the two inner groups are added: x holds 2 + 3 = 5 and y holds 0.5. Count takes
    // the nodes given, 2 groups, and not the 3 rows below them, while the version over rows passes
    // groups over and finds none.
    EXPECT_EQ(total_over_nodes(tree, TotalKind::kSum, tree.children(a), 1), TableValue::real(5.5));
    EXPECT_EQ(total_over_nodes(tree, TotalKind::kCount, tree.children(a), 1), TableValue::integer(2));
    EXPECT_EQ(total_over_rows(tree, TotalKind::kCount, tree.children(a), 1), TableValue::integer(0));  // groups only
    const TableValue values[] = {TableValue::text("p"), TableValue::empty(), TableValue::text("p")};
    // The empty value between the two texts does not make them differ, but count still includes
    // it.
    EXPECT_EQ(total_over_values(TotalKind::kDistinct, values), TableValue::text("p"));
    EXPECT_EQ(total_over_values(TotalKind::kCount, values), TableValue::integer(3));
}

TEST(ChildExtents, FoldDirectChildrenFromZero) {
    struct Case {
        bool minimum;
        std::vector<std::optional<TableValue>> values;
        double extent;
    };
    // The fold starts at 0, so the result never lies on the wrong side of it: the minimum of 5 and
    // 7 is 0, and the maximum of -3 and -1 is 0 as well. NaN is skipped, which leaves -2 in the
    // last case. Results are floats even when all children are integers.
    const Case kCases[] = {
        {true, {TableValue::integer(5), TableValue::integer(7)}, 0.0},
        {false, {TableValue::integer(-3), TableValue::integer(-1)}, 0.0},
        {false, {TableValue::integer(5), std::nullopt, TableValue::real(7.5)}, 7.5},  // passes the missing value
        {true, {TableValue::real(kNaN), TableValue::integer(-2)}, -2.0},
    };
    for (const Case& test : kCases) {
        // The extent column has no reader for rows; the extent is taken from the value column,
        // number 1.
        TreeRows<Row> tree({{"Outer", [](const Row& row) { return TableValue::text(row.outer); }}},
                           {{"name", [](const Row& row) { return std::optional{TableValue::text(row.name)}; }},
                            {"value", [](const Row& row) { return row.value; }, TotalKind::kSum},
                            {"extent", nullptr}});
        // One direction is registered per tree, minimum or maximum. Asking for the other one must
        // give an empty cell instead of a computed answer.
        tree.add_child_extent(ChildExtent{2, test.minimum, 1});
        for (const auto& value : test.values) tree.insert_row(Row{"G", "", "r", value});
        tree.recompute_totals();
        const NodeId group = tree.children(kRootNode)[0];
        EXPECT_EQ(tree.extent_cell(1, test.minimum, group), TableValue::real(test.extent));
        EXPECT_EQ(tree.extent_cell(1, !test.minimum, group), TableValue::empty());  // not registered
        EXPECT_EQ(tree.extent_cell(1, test.minimum, tree.children(group)[0]), TableValue::empty());  // a leaf
    }
}

TEST(GroupCells, WrittenCellsAreReadBack) {
    TreeRows<Row> tree = testing_rows::flat_groups({{"Total", 1}});
    const NodeId total = tree.children(kRootNode)[0];
    // No totals are recomputed in this test, so what is read back is what was written, and the
    // neighbouring column stays empty.
    tree.set_cell(total, 1, TableValue::real(2.5));
    EXPECT_EQ(tree.node_cell_value(total, 1), TableValue::real(2.5));
    EXPECT_EQ(tree.node_cell_value(total, 0), TableValue::empty());
    EXPECT_EQ(tree.node_cell_value(total, 2), TableValue::empty());  // no such column
}

TEST(GroupPath, InsertingTwiceReturnsTheSameGroup) {
    TreeRows<Row> tree;
    const std::vector path{TableValue::text("a"), TableValue::text("b")};
    const NodeId first = tree.insert_group_path(kRootNode, path);
    // The root plus one group for each step of the path make 3 nodes. The returned id is that of
    // the last step.
    EXPECT_EQ(tree.node_count(), 3u);
    EXPECT_EQ(tree.insert_group_path(kRootNode, path), first);
    EXPECT_EQ(tree.node_count(), 3u);
}

// The group index grows as groups come; every group stays findable through growth and after a
// move, which drops the index for a rebuild.
TEST(GroupPath, ManyGroupsStayFindableThroughGrowthAndMoves) {
    TreeRows<Row> tree;
    std::vector<NodeId> made;
    for (int outer = 0; outer < 40; ++outer) {
        for (int inner = 0; inner < 50; ++inner) {
            const std::vector path{TableValue::integer(outer), TableValue::text(std::to_string(inner))};
            // The ids are stored in outer, then inner order, the same order in which check_all
            // counts up its position.
            made.push_back(tree.insert_group_path(kRootNode, path));
        }
    }
    // This is 2041: the root, 40 outer groups and 2000 inner ones.
    std::size_t expected_count = tree.node_count();
    const auto check_all = [&] {
        std::size_t at = 0;
        for (int outer = 0; outer < 40; ++outer) {
            for (int inner = 0; inner < 50; ++inner, ++at) {
                const std::vector path{TableValue::integer(outer), TableValue::text(std::to_string(inner))};
                // A lookup that misses would make a new group and return its id, so the comparison
                // fails at the first lost group. The assertion leaves only this lambda, not the
                // whole test.
                ASSERT_EQ(tree.insert_group_path(kRootNode, path), made[at]) << outer << "/" << inner;
            }
        }
        EXPECT_EQ(tree.node_count(), expected_count);
    };
    check_all();
    // Text "0" under the root, beside the integer groups: asking for it under 0 makes a new one.
    const NodeId moved = made[0];
    ASSERT_TRUE(tree.move_node(moved, kRootNode, 0));
    // The path 0, "0" no longer exists after the move, so one new group is made and the expected
    // count rises by one. made is updated to keep check_all valid.
    made[0] = tree.insert_group_path(kRootNode, std::vector{TableValue::integer(0), TableValue::text("0")});
    EXPECT_NE(made[0], moved);
    ++expected_count;
    check_all();
    // The moved group now answers to the one-step path. The integer 0 and the text "0" print alike
    // but are different keys, otherwise this would return the outer group.
    EXPECT_EQ(tree.insert_group_path(kRootNode, std::vector{TableValue::text("0")}), moved);
}

// A move can leave two equal groups under one parent; the one made first is found, whether the
// parent's few groups are read directly or its many go through the rebuilt index.
TEST(GroupPath, TheFirstMadeOfTwoEqualGroupsIsFound) {
    // With 0 others the parent has few groups to read through; 300 make it large enough for the
    // index.
    for (const int others : {0, 300}) {
        TreeRows<Row> tree;
        const TableValue a = TableValue::text("a");
        const TableValue b = TableValue::text("b");
        const TableValue x = TableValue::text("x");
        for (int other = 0; other < others; ++other) tree.insert_group_path(kRootNode, std::vector{a, TableValue::integer(other)});
        const NodeId first = tree.insert_group_path(kRootNode, std::vector{a, x});
        const NodeId second = tree.insert_group_path(kRootNode, std::vector{b, x});
        // Both groups named x now sit under a. The lookup must return first, even though second
        // arrived later by a move and not by insertion.
        ASSERT_TRUE(tree.move_node(second, tree.parent(first), 0));
        EXPECT_EQ(tree.insert_group_path(kRootNode, std::vector{a, x}), first) << others;
        // A group appended after a lookup has to be found too, so earlier lookups must not leave
        // an outdated index behind.
        const NodeId made = tree.append_group(tree.parent(first), TableValue::text("y"));
        EXPECT_EQ(tree.insert_group_path(kRootNode, std::vector{a, TableValue::text("y")}), made) << others;
    }
}

TEST(LeafRows, DepthFirstInChildOrder) {
    TreeRows<Row> tree(testing_rows::two_groupings(), testing_rows::name_and_value());
    const NodeId r1 = tree.insert_row(Row{"A", "y", "1", {}});
    const NodeId r2 = tree.insert_row(Row{"A", "x", "2", {}});
    const NodeId r3 = tree.insert_row(Row{"A", "y", "3", {}});
    // This row hangs on group A itself, next to the inner groups, and its own keys play no part in
    // the placement.
    tree.push_row(tree.children(kRootNode)[0], Row{"", "", "4", {}});
    std::vector<NodeId> rows;
    tree.leaf_rows(kRootNode, rows);
    ASSERT_EQ(rows.size(), 4u);
    // Group y was made first, so its rows 1 and 3 come before row 2 of x, although row 2 was
    // inserted earlier than row 3. With 4 rows in total, the pushed one can only be last.
    EXPECT_EQ((std::vector<NodeId>(rows.begin(), rows.begin() + 3)), (std::vector<NodeId>{r1, r3, r2}));
}

}  // namespace
}  // namespace velmar::table
