#include <cmath>

#include <gtest/gtest.h>

#include "base/hash.hpp"
#include "src/ui/table/tests/fixtures.hpp"
#include "ui/table_model/row_drop.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::table {
namespace {

using testing_rows::Row;

const std::string kRowSep(1, kPathSeparator);

TEST(TreeRows, NewTreeIsTheRootAlone) {
    TreeRows<Row> tree;
    EXPECT_EQ(tree.node_count(), 1u);
    EXPECT_EQ(tree.path_of(kRootNode), "");
    EXPECT_EQ(tree.row_by_path(""), kRootNode);
    EXPECT_EQ(tree.size(kRootNode), 1u);
}

TEST(TreeRows, InsertsRowsIntoTheirGroupsAndNamesThemByPath) {
    TreeRows<Row> tree(testing_rows::two_groupings(), testing_rows::name_and_value());
    const NodeId seven = tree.insert_row(Row{"A", "x", "7", {}});
    tree.insert_row(Row{"A", "y", "8", {}});
    tree.insert_row(Row{"B", "x", "9", {}});
    const NodeId again = tree.insert_row(Row{"A", "x", "10", {}});

    // root, A, A/x, A/y, B, B/x and four leaves.
    EXPECT_EQ(tree.node_count(), 10u);
    EXPECT_EQ(tree.size(kRootNode), 10u);
    const NodeId inner = tree.parent(seven);
    EXPECT_EQ(tree.parent(again), inner);
    EXPECT_EQ(tree.depth(seven), 3);
    EXPECT_EQ(tree.path_of(inner), "A" + kRowSep + "x");
    EXPECT_EQ(tree.path_of(seven), "A" + kRowSep + "x" + kRowSep + "7");
    EXPECT_EQ(tree.row_by_path("A" + kRowSep + "x" + kRowSep + "7"), seven);
    EXPECT_EQ(tree.group_by_path("A" + kRowSep + "x"), inner);
    EXPECT_EQ(tree.group_by_path("A" + kRowSep + "x" + kRowSep + "7"), std::nullopt);  // leaves are not in the map

    EXPECT_EQ(tree.row_by_path("A" + kRowSep + "z"), std::nullopt);
    EXPECT_EQ(tree.row_by_path("A" + kRowSep + "x" + kRowSep + "7" + kRowSep + "deeper"), std::nullopt);
}

// Paths are joined with no separator after an empty one, so groups can share a path text; the
// path index then answers with the group it met last, top level first.
TEST(TreeRows, GroupPathsSharedByTwoGroupsNameTheOneMetLast) {
    TreeRows<Row> tree({}, testing_rows::name_and_value());
    const NodeId top_x = tree.insert_group_path(kRootNode, std::vector{TableValue::text("x")});
    const NodeId unnamed = tree.insert_group_path(kRootNode, std::vector{TableValue::text("")});
    const NodeId inner_x = tree.insert_group_path(unnamed, std::vector{TableValue::text("x")});
    const NodeId deeper = tree.insert_group_path(top_x, std::vector{TableValue::text("y")});
    EXPECT_EQ(tree.group_by_path("x"), inner_x);
    EXPECT_EQ(tree.group_by_path(""), unnamed);
    EXPECT_EQ(tree.group_by_path("x" + kRowSep + "y"), deeper);
    EXPECT_EQ(tree.group_by_path("y"), std::nullopt);
}

TEST(TreeRows, GroupsComeBeforeLeavesAndWinOnEqualText) {
    TreeRows<Row> tree({}, testing_rows::name_and_value());
    tree.push_row(kRootNode, Row{"", "", "k", {}});
    const NodeId group = tree.insert_group_path(kRootNode, std::vector{TableValue::text("k")});
    EXPECT_EQ(tree.children(kRootNode)[0], group);
    EXPECT_EQ(tree.group_count(kRootNode), 1u);
    EXPECT_EQ(tree.row_by_path("k"), group);
    EXPECT_FALSE(tree.push_row(tree.children(kRootNode)[1], Row{}));  // a leaf takes no children
}

TEST(TreeRows, EmptyAndNotAvailableValuesShareAGroup) {
    TreeRows<TableValue> tree({{"v", [](const TableValue& value) { return value; }}}, {});
    const NodeId first = tree.insert_row(TableValue::not_available());
    const NodeId second = tree.insert_row(TableValue::empty());
    EXPECT_EQ(tree.parent(first), tree.parent(second));
    EXPECT_EQ(tree.group_key(tree.parent(first)), TableValue::not_available());  // the first value stays
    // Without columns a leaf's segment is its position.
    EXPECT_EQ(tree.path_of(second), "n/a" + kRowSep + "1");
    EXPECT_EQ(tree.row_by_path("n/a" + kRowSep + "1"), second);
}

TEST(TreeRows, OrderedGroupsGoInKeyOrder) {
    TreeRows<TableValue> tree({{"v", [](const TableValue& value) { return value; }}}, {});
    tree.set_ordered_groups(true);
    for (auto value : {TableValue::text("b"), TableValue::integer(10), TableValue::text("a"), TableValue::integer(2)}) {
        tree.insert_row(value);
    }
    std::vector<std::string> order;
    for (NodeId child : tree.children(kRootNode)) order.push_back(tree.segment_of(child));
    EXPECT_EQ(order, (std::vector<std::string>{"2", "10", "a", "b"}));
}

// Root with groups G0, G1 (each with leaves), and leaves L0..L3 directly under the root.
class MoveNode : public ::testing::Test {
protected:
    void SetUp() override {
        g0 = tree.insert_group_path(kRootNode, std::vector{TableValue::text("G0")});
        g1 = tree.insert_group_path(kRootNode, std::vector{TableValue::text("G1")});
        inner = tree.insert_group_path(g1, std::vector{TableValue::text("I"), TableValue::text("J")});
        tree.push_row(inner, Row{"", "", "deep", {}});
        tree.push_row(g0, Row{"", "", "g0 leaf", {}});
        for (int leaf = 0; leaf < 4; ++leaf) tree.push_row(kRootNode, Row{"", "", "L" + std::to_string(leaf), {}});
    }
    std::vector<std::string> top_level() const {
        std::vector<std::string> names;
        for (NodeId child : tree.children(kRootNode)) names.push_back(tree.segment_of(child));
        return names;
    }
    TreeRows<Row> tree{{}, testing_rows::name_and_value()};
    NodeId g0 = 0, g1 = 0, inner = 0;
};

TEST_F(MoveNode, RefusesCycles) {
    EXPECT_FALSE(tree.move_node(kRootNode, g0, 0));
    EXPECT_FALSE(tree.move_node(g1, g1, 0));
    EXPECT_FALSE(tree.move_node(g1, inner, 0));
    EXPECT_FALSE(tree.move_node(g0, tree.children(kRootNode)[2], 0));  // a leaf as parent
    EXPECT_EQ(top_level(), (std::vector<std::string>{"G0", "G1", "L0", "L1", "L2", "L3"}));
}

TEST_F(MoveNode, KeepsGroupsBeforeLeaves) {
    const NodeId l0 = tree.children(kRootNode)[2];
    ASSERT_TRUE(tree.move_node(l0, kRootNode, 0));  // a leaf never goes before a group
    EXPECT_EQ(top_level(), (std::vector<std::string>{"G0", "G1", "L0", "L1", "L2", "L3"}));
    ASSERT_TRUE(tree.move_node(l0, kRootNode, 4));  // one place down: k = old position + 2
    EXPECT_EQ(top_level(), (std::vector<std::string>{"G0", "G1", "L1", "L0", "L2", "L3"}));
    ASSERT_TRUE(tree.move_node(g0, kRootNode, 5));  // a group never goes after a leaf
    EXPECT_EQ(top_level(), (std::vector<std::string>{"G1", "G0", "L1", "L0", "L2", "L3"}));
    EXPECT_EQ(tree.group_count(kRootNode), 2u);
    EXPECT_EQ(tree.position_of(g0), 1u);
    EXPECT_EQ(tree.child_offset(kRootNode, 1), tree.size(g1));
}

TEST_F(MoveNode, UpdatesSizesDepthsAndPaths) {
    const NodeId j = inner;  // G1 / I / J
    const NodeId deep = tree.children(j)[0];
    const std::uint64_t root_size = tree.size(kRootNode);
    EXPECT_EQ(tree.depth(deep), 4);
    ASSERT_TRUE(tree.move_node(j, kRootNode, 0));
    EXPECT_EQ(tree.depth(j), 1);
    EXPECT_EQ(tree.depth(deep), 2);  // the subtree moves up two levels with it
    EXPECT_EQ(tree.size(kRootNode), root_size);
    EXPECT_EQ(tree.size(g1), 2u);  // G1 and I
    EXPECT_EQ(tree.path_of(deep), "J" + kRowSep + "deep");
    EXPECT_EQ(tree.group_by_path("J"), j);
    // The group index is rebuilt after a move: inserting J's path again finds the moved group.
    EXPECT_EQ(tree.insert_group_path(kRootNode, std::vector{TableValue::text("J")}), j);
}

TEST(TreeRows, FingerprintFollowsShapeAndLabels) {
    auto build = [](const char* last) {
        TreeRows<Row> tree(testing_rows::two_groupings(), testing_rows::name_and_value());
        tree.insert_row(Row{"A", "x", "1", {}});
        tree.insert_row(Row{"A", "y", last, {}});
        return tree.fingerprint();
    };
    EXPECT_EQ(build("2"), build("2"));
    EXPECT_NE(build("2"), build("3"));
}

// A run of groups lands as that many appends would: numbered in order, after the parent's groups
// and before its rows, counted in every ancestor's size, and found by path and by insert; under
// ordered groups each still goes to its key's place.
TEST(TreeRows, AppendedGroupRunsStandAsSingleAppends) {
    TreeRows<Row> tree({{"Outer", [](const Row& row) { return TableValue::text(row.outer); }}}, testing_rows::name_and_value());
    const NodeId a = tree.append_group(kRootNode, TableValue::text("A"));  // made the way a build makes them
    for (const char* name : {"A0", "A1"}) tree.insert_row(Row{"A", "", name, {}});
    const NodeId first = static_cast<NodeId>(tree.node_count());
    const std::vector keys{TableValue::text("x"), TableValue::text("y"), TableValue::integer(7)};
    EXPECT_EQ(tree.append_groups(a, keys), first);
    ASSERT_EQ(tree.children(a).size(), 5u);
    EXPECT_EQ(tree.group_count(a), 3u);
    for (NodeId at = 0; at < 3; ++at) {
        EXPECT_EQ(tree.children(a)[at], first + at);
        EXPECT_EQ(tree.parent(first + at), a);
        EXPECT_EQ(tree.depth(first + at), 2);
    }
    EXPECT_FALSE(tree.is_group(tree.children(a)[3]));  // the rows follow the groups
    EXPECT_EQ(tree.size(a), 6u);
    EXPECT_EQ(tree.size(kRootNode), 7u);
    EXPECT_EQ(tree.group_by_path("A" + kRowSep + "7"), first + 2);
    EXPECT_EQ(tree.insert_group_path(kRootNode, std::vector{TableValue::text("A"), TableValue::text("y")}), first + 1);

    tree.set_ordered_groups(true);
    const NodeId next = static_cast<NodeId>(tree.node_count());
    EXPECT_EQ(tree.append_groups(kRootNode, std::vector{TableValue::text("C"), TableValue::text("B")}), next);
    const auto top = tree.children(kRootNode);
    EXPECT_EQ(std::vector<NodeId>(top.begin(), top.end()), (std::vector<NodeId>{a, next + 1, next}));
}

// The fingerprint's stream, spelled piece by piece: the node count, then for each node its
// parent as a 64-bit word, its segment (a number key's text, a leaf's first cell) and 0xFF.
// Enough nodes to fill the tree's buffer more than once, and a segment longer than all of it.
TEST(TreeRows, FingerprintHashesEveryNodesParentAndSegment) {
    TreeRows<Row> tree({{"Outer", [](const Row& row) { return TableValue::text(row.outer); }},
                        {"Inner", [](const Row& row) { return TableValue::integer(std::stoi(row.inner)); }}},
                       testing_rows::name_and_value());
    for (int at = 0; at < 600; ++at)
        tree.insert_row(Row{"group " + std::to_string(at % 7), std::to_string(at % 50), "row " + std::to_string(at), {}});
    tree.insert_row(Row{std::string(5000, 'w'), "1", std::string(9000, 'n'), {}});
    SipHasher13 want(0, 0);
    want.write_u64(tree.node_count());
    for (NodeId node = 1; node < tree.node_count(); ++node) {
        want.write_u64(tree.parent(node));
        want.write(tree.segment_of(node));
        want.write_u8(0xFF);
    }
    EXPECT_EQ(tree.fingerprint(), want.finish());
}

}  // namespace
}  // namespace velmar::table

namespace velmar::table {
namespace {

TEST(RowDropDepth, OneLevelPerSixteenPixelsAndAtLeastOne) {
    TreeRows<Row> tree = testing_rows::flat_groups({{"A", 1}});
    const NodeId leaf = 2;  // depth 2
    const std::tuple<double, double, std::uint16_t> kCases[] = {
        // press  now      wanted
        {100.0, 107.9, 2}, {100.0, 108.0, 3}, {100.0, 124.0, 4}, {100.0, 92.0, 1},
        {100.0, -1e12, 1}, {100.0, 1e300, 0xFFFF}, {100.0, std::nan(""), 2},
    };
    for (const auto& [press, now, wanted] : kCases) {
        EXPECT_EQ(row_drop_depth(tree, leaf, press, now, 0).wanted_depth, wanted) << now;
    }
    EXPECT_TRUE(row_drop_depth(tree, leaf, 0, 0, 0).keep_parent);
    EXPECT_FALSE(row_drop_depth(tree, leaf, 0, 0, 1).keep_parent);
    EXPECT_FALSE(row_drop_depth(tree, leaf, 0, 0, 2).keep_parent);
    EXPECT_FALSE(row_drop_depth(tree, kRootNode, 0, 0, 0).keep_parent);
}

}  // namespace
}  // namespace velmar::table

namespace velmar::table {
namespace {

TEST(TreeRowsDeathTest, ForeignNodeNumbersStopTheProgram) {
    const TreeRows<Row> tree = testing_rows::flat_groups({{"A", 1}});
    EXPECT_DEATH(tree.parent(99), "node numbers passed to a tree come from that tree");
    EXPECT_DEATH(tree.row(kRootNode), "only leaves hold rows");
}

}  // namespace
}  // namespace velmar::table
