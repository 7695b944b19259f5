/*
 * Checks how RowIndex maps visible row numbers to tree nodes and back, with groups collapsed or a
 * subtree lifted out. Small trees with known node ids pin down exact answers; a property test then
 * compares random trees with a plain walk over their nodes. A collapsed state is reached in two
 * ways, by building from a set of paths and by collapsing nodes on an existing index, and both
 * have to agree. The index is handed the tree again for its row lookups, so the two must belong
 * together.
 */
#include <random>

#include <gtest/gtest.h>

#include "src/ui/table/tests/fixtures.hpp"
#include "ui/table_model/row_index.hpp"

namespace velmar::table {
namespace {

using testing_rows::Row;

// Keeps the nodes of a window and drops their depths, so that expected rows can be written as a
// list of ids.
std::vector<NodeId> window_nodes(const RowIndex& index, const TreeArena& tree, std::uint64_t first, std::size_t count) {
    std::vector<RowAt> rows;
    index.window(tree, first, count, rows);
    std::vector<NodeId> nodes;
    for (const RowAt& row : rows) nodes.push_back(row.node);
    return nodes;
}

// Groups A (3 rows) and B (2 rows): nodes A=1, A0..A2 = 2..4, B=5, B0, B1 = 6, 7.
class TwoGroups : public ::testing::Test {
protected:
    // The literal ids in the tests rest on this insertion order, a group's number coming right
    // before those of its rows. A new fixture is made for each test.
    TreeRows<Row> tree = testing_rows::flat_groups({{"A", 3}, {"B", 2}});
    const NodeId a = 1, b = 5;
};

TEST_F(TwoGroups, AllExpanded) {
    const RowIndex index = RowIndex::build(tree, {}, std::nullopt);
    EXPECT_EQ(index.visible(), 7u);
    EXPECT_EQ(index.node_at(tree, 0), (RowAt{a, 1}));
    EXPECT_EQ(index.node_at(tree, 4), (RowAt{b, 1}));
    EXPECT_EQ(index.node_at(tree, 6), (RowAt{7, 2}));
    EXPECT_EQ(index.node_at(tree, 7), std::nullopt);
    EXPECT_EQ(index.row_of(tree, 7), 6u);
    EXPECT_EQ(index.row_of(tree, kRootNode), std::nullopt);
    // Ten rows are asked for, but row 6 is the last of seven, so the window ends early.
    EXPECT_EQ(window_nodes(index, tree, 6, 10), (std::vector<NodeId>{7}));
    EXPECT_EQ(window_nodes(index, tree, 2, 0), (std::vector<NodeId>{3}));  // the first row always comes
}

TEST_F(TwoGroups, CollapsingHidesTheSubtree) {
    // The same state by both routes: built with A closed, or built open and then collapsed.
    // Closing A hides its 3 rows, so 7 become 4 and B moves from row 4 to row 1.
    for (const bool patched : {false, true}) {
        RowIndex index = RowIndex::build(tree, patched ? PathSet{} : PathSet{"A"}, std::nullopt);
        if (patched) index.collapse(tree, a);
        EXPECT_EQ(index.visible(), 4u);
        EXPECT_EQ(index.node_at(tree, 1), (RowAt{b, 1}));
        EXPECT_EQ(index.row_of(tree, 3), std::nullopt);
        EXPECT_EQ(index.row_of(tree, a), 0u);
        EXPECT_EQ(index.row_of(tree, 7), 3u);
        EXPECT_EQ(window_nodes(index, tree, 0, 10), (std::vector<NodeId>{a, b, 6, 7}));
        // Taking the 3 hidden rows off again would leave 1.
        index.collapse(tree, a);  // a second time changes nothing
        EXPECT_EQ(index.visible(), 4u);
    }
}

TEST_F(TwoGroups, VanishedPathsAreIgnored) {
    // The second path spells the leaf A0 under A, which has no subtree to hide. Its literal is
    // split because the A after the escape is itself a hex digit.
    const RowIndex index = RowIndex::build(tree, {"Gone", "A\x1f" "A0", ""}, std::nullopt);
    EXPECT_EQ(index.visible(), 7u);
}

TEST(RowIndex, NestedCollapseCountsOnceAndSurvivesTheOuter) {
    TreeRows<Row> tree(testing_rows::two_groupings(), testing_rows::name_and_value());
    for (const char* inner : {"x", "x", "y"}) tree.insert_row(Row{"A", inner, "r", {}});
    const NodeId a = 1;
    const NodeId x = tree.children(a)[0];
    RowIndex index = RowIndex::build(tree, {"A"}, std::nullopt);
    EXPECT_EQ(index.visible(), 1u);
    // x is already out of sight under the closed A, so its two rows must not be subtracted from
    // the visible count again. The collapse is still recorded, for when A opens.
    index.collapse(tree, x);
    EXPECT_EQ(index.visible(), 1u);
    EXPECT_TRUE(index.is_collapsed(x));
    // Expanding A rebuilds from the paths; x stays collapsed.
    const RowIndex expanded = RowIndex::build(tree, {"A\x1fx"}, std::nullopt);
    EXPECT_EQ(expanded.visible(), 4u);  // A, x, y, y's row
}

TEST(RowIndex, LiftedNodeAndItsSubtreeHaveNoRows) {
    TreeRows<Row> tree = testing_rows::flat_groups({{"A", 3}, {"B", 2}, {"C", 1}});
    const NodeId a = 1, b = 5, c = 8;
    const RowIndex index = RowIndex::build(tree, {"B"}, b);  // B is collapsed and lifted
    // The tree has 9 rows, and lifting B takes away B and its 2 rows, leaving 6. B is collapsed as
    // well; counting its hidden rows a second time would give 4.
    EXPECT_EQ(index.visible(), 6u);
    EXPECT_EQ(index.row_of(tree, b), std::nullopt);
    EXPECT_EQ(index.row_of(tree, 6), std::nullopt);
    EXPECT_EQ(index.row_of(tree, c), 4u);
    EXPECT_EQ(window_nodes(index, tree, 0, 10), (std::vector<NodeId>{a, 2, 3, 4, c, 9}));
}

TEST(PrefixCounts, TotalsGrowWithPosition) {
    TreeRows<Row> tree = testing_rows::flat_groups({{"P", 1}, {"Q", 2}, {"R", 1}, {"S", 4}});
    RowIndex index = RowIndex::build(tree, {}, std::nullopt);
    // The last group is closed first, so the second collapse has to enter its count before an
    // existing one and raise the total already stored there.
    index.collapse(tree, tree.children(kRootNode)[3]);
    index.collapse(tree, tree.children(kRootNode)[1]);
    ASSERT_NE(index.prefix_counts(kRootNode), nullptr);
    // An entry holds a child position and the rows hidden up to and including it: Q at position 1
    // hides 2, and S at position 3 adds 4 to make 6.
    EXPECT_EQ(index.prefix_counts(kRootNode)->entries(),
              (std::vector<PrefixCounts::Entry>{{1, 2}, {3, 6}}));
    EXPECT_EQ(index.prefix_counts(kRootNode)->sum_below(2), 2);
    // The position asked about is left out of the sum, so Q's own 2 rows do not count at position
    // 1.
    EXPECT_EQ(index.prefix_counts(kRootNode)->sum_below(1), 0);
    const RowIndex built = RowIndex::build(tree, {"S", "Q"}, std::nullopt);
    EXPECT_EQ(built.prefix_counts(kRootNode)->entries(), index.prefix_counts(kRootNode)->entries());
}

TEST(RowIndex, ProbesFindRowsAndShiftBelowADropGap) {
    TreeRows<Row> tree = testing_rows::flat_groups({{"A", 3}});
    const RowIndex index = RowIndex::build(tree, {}, std::nullopt);
    const RowProbe probes[] = {{55.0f, 0.0f, 0}, {10.0f, 20.0f, 1}, {500.0f, 0.0f, 0}};
    const auto hits = probe_rows(&index, tree, 20.0f, 1, probes);
    // With rows 20 high, 55 falls in row 2 before the gap is considered. The gap at 1 then moves
    // that row's top from 40 to 60, so the offset within the row comes out as -5.
    EXPECT_EQ(hits[0].node, 3u);  // row 2, slot 3 below the gap at 1
    EXPECT_FLOAT_EQ(hits[0].local_offset, 55.0f - 60.0f);
    EXPECT_EQ(hits[1].row, 1u);  // above the band: its base row
    // 500 lies beyond the four rows, so there is no node and the offset is returned unchanged.
    EXPECT_EQ(hits[2].node, std::nullopt);
    EXPECT_FLOAT_EQ(hits[2].local_offset, 500.0f);
    // Without an index a probe still gets its hit, with no node in it.
    EXPECT_EQ(probe_rows(nullptr, tree, 20.0f, std::nullopt, probes)[0].node, std::nullopt);
}

// --- Property: the index answers like a flattened copy of the visible rows ----------------

struct RandomRow {
    int outer, middle, inner, id;
};

TreeRows<RandomRow> random_tree(std::mt19937_64& random) {
    auto digit = [](int value) { return TableValue::integer(value); };
    TreeRows<RandomRow> tree({{"o", [&](const RandomRow& row) { return digit(row.outer); }},
                              {"m", [&](const RandomRow& row) { return digit(row.middle); }},
                              {"i", [&](const RandomRow& row) { return digit(row.inner); }}},
                             {{"id", [](const RandomRow& row) { return std::optional{TableValue::integer(row.id)}; }}});
    const int rows = std::uniform_int_distribution(0, 120)(random);
    // Keys are drawn from 0 to width, so a level has two to five possible groups; few keys make
    // crowded groups, many make sparse ones. No rows at all is a possible draw too.
    const int width = std::uniform_int_distribution(1, 4)(random);
    std::uniform_int_distribution pick(0, width);
    for (int id = 0; id < rows; ++id) tree.insert_row(RandomRow{pick(random), pick(random), pick(random), id});
    // Empty groups, leaves beside groups and moves give uneven depths and shapes.
    for (int extra = 0; extra < 5; ++extra) {
        tree.insert_group_path(kRootNode, std::vector{TableValue::text("e" + std::to_string(extra))});
        // Made anew on each pass because the node count grows. The range takes in the root and
        // leaves, hence the is_group check before a row is pushed.
        std::uniform_int_distribution<NodeId> any(0, static_cast<NodeId>(tree.node_count() - 1));
        const NodeId parent = any(random);
        if (tree.is_group(parent)) tree.push_row(parent, RandomRow{0, 0, 0, 1000 + extra});
        // The draws are not filtered: they can name the root, a leaf as the new parent, a node's
        // own subtree or a position past the last child. The result is not looked at, as the
        // checks compare with whatever shape the tree has afterwards.
        tree.move_node(any(random), any(random), std::uniform_int_distribution(0, 6)(random));
    }
    return tree;
}

// Walks the tree depth first with a stack, pushing children in reverse so that the first is popped
// first. Order and depth come from the tree; the index supplies just the collapsed flags, so its
// counts and positions are checked against an independent walk.
std::vector<RowAt> flattened(const TreeArena& tree, const RowIndex& index, std::optional<NodeId> lifted) {
    std::vector<RowAt> rows;
    std::vector<NodeId> stack(tree.children(kRootNode).rbegin(), tree.children(kRootNode).rend());
    while (!stack.empty()) {
        const NodeId node = stack.back();
        stack.pop_back();
        // Skipped before its children are pushed, so the whole subtree goes with it. With nothing
        // lifted the comparison is false for every node.
        if (node == lifted) continue;
        rows.push_back(RowAt{node, tree.depth(node)});
        if (!index.is_collapsed(node)) stack.insert(stack.end(), tree.children(node).rbegin(), tree.children(node).rend());
    }
    return rows;
}

// Checks visible count, both lookup directions and random windows. A failed ASSERT leaves this
// function but not its caller, so the property test goes on to its next step.
void expect_matches_reference(const TreeArena& tree, const RowIndex& index, std::optional<NodeId> lifted,
                              std::mt19937_64& random) {
    const std::vector<RowAt> reference = flattened(tree, index, lifted);
    ASSERT_EQ(index.visible(), reference.size());
    // Nodes that the walk did not reach, such as the root, hidden rows and a lifted subtree, stay
    // empty here, and row_of must answer the same for them.
    std::vector<std::optional<std::uint64_t>> row_of(tree.node_count());
    for (std::uint64_t row = 0; row < reference.size(); ++row) {
        ASSERT_EQ(index.node_at(tree, row), reference[row]) << "row " << row;
        row_of[reference[row].node] = row;
    }
    EXPECT_EQ(index.node_at(tree, reference.size()), std::nullopt);
    for (NodeId node = 0; node < tree.node_count(); ++node) {
        ASSERT_EQ(index.row_of(tree, node), row_of[node]) << "node " << node;
    }
    // With no visible rows the loop is skipped, since size() - 1 would wrap around in the
    // distribution's upper bound.
    for (int probe = 0; probe < 5 && !reference.empty(); ++probe) {
        const std::uint64_t first = std::uniform_int_distribution<std::uint64_t>(0, reference.size() - 1)(random);
        const std::size_t count = std::uniform_int_distribution<std::size_t>(1, 30)(random);
        std::vector<RowAt> window;
        index.window(tree, first, count, window);
        // A window may ask for rows past the end; the expected slice is cut there, as the window
        // has to be.
        const auto end = reference.begin() + static_cast<std::ptrdiff_t>(std::min(reference.size(), first + count));
        ASSERT_EQ(window, std::vector<RowAt>(reference.begin() + static_cast<std::ptrdiff_t>(first), end));
    }
}

TEST(RowIndexProperty, AnswersLikeTheFlattenedRows) {
    // The fixed seed repeats the same draws from run to run, and the trace names the round that
    // failed.
    std::mt19937_64 random(20261216);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const auto tree = random_tree(random);
        std::vector<NodeId> groups;
        for (NodeId node = 1; node < tree.node_count(); ++node) {
            if (tree.is_group(node)) groups.push_back(node);
        }
        std::shuffle(groups.begin(), groups.end(), random);
        const std::size_t collapsed = std::uniform_int_distribution<std::size_t>(0, groups.size())(random);
        // One path matches no group, so unknown paths are present in the built index of every
        // round.
        PathSet paths{"no such group"};
        for (std::size_t k = 0; k < collapsed; ++k) paths.insert(tree.path_of(groups[k]));
        std::optional<NodeId> lifted;
        // About one round in three lifts a node, which may be a leaf, a group or something inside
        // a collapsed group, but not the root.
        if (tree.node_count() > 1 && random() % 3 == 0) {
            lifted = std::uniform_int_distribution<NodeId>(1, static_cast<NodeId>(tree.node_count() - 1))(random);
        }

        const RowIndex built = RowIndex::build(tree, paths, lifted);
        expect_matches_reference(tree, built, lifted, random);

        // The same collapses one at a time, on top of half of them built at once.
        PathSet half;
        for (std::size_t k = 0; k < collapsed / 2; ++k) half.insert(tree.path_of(groups[k]));
        RowIndex patched = RowIndex::build(tree, half, lifted);
        // With 5 collapses, 2 are built in and 3 applied here. The shuffled order lets an inner
        // group close before or after the group around it.
        for (std::size_t k = collapsed / 2; k < collapsed; ++k) patched.collapse(tree, groups[k]);
        expect_matches_reference(tree, patched, lifted, random);
    }
}

}  // namespace
}  // namespace velmar::table
