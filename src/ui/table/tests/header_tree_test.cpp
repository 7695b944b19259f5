/*
 * Builds header trees, first node by node and then through the flat and pivot builders, and
 * compares depth, joined keys, leaves and column references with values written out by hand. The
 * ids that add_node returns are handed back as parents, so a parent has to exist before its
 * children. The builders take a TableColumns and return a finished tree whose first leaf is the
 * tree column. Node keys are joined with the \x1f character from the outermost group down to the
 * node.
 */
#include <gtest/gtest.h>

#include "src/ui/table/tests/header_fixtures.hpp"
#include "ui/table_model/header_tree.hpp"

namespace velmar::table {
namespace {

using testing_header::columns_of;

TEST(HeaderTree, DepthPathKeysAndLeafSpans) {
    HeaderTree tree;
    EXPECT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.depth(), 0u);
    EXPECT_TRUE(tree.leaves().empty());  // the root is never a leaf

    const HeaderNodeId region = tree.add_node(kHeaderRoot, "EU", ColumnRef::group());
    const HeaderNodeId year = tree.add_node(region, "2024", ColumnRef::group());
    const HeaderNodeId amt = tree.add_node(year, "amt", ColumnRef::pivot(0, 0));
    EXPECT_EQ(tree.depth(), 3u);
    const HeaderNodeId top = tree.add_node(kHeaderRoot, "top", ColumnRef::column(0));
    EXPECT_EQ(tree.depth(), 3u);  // shallower nodes never lower it

    EXPECT_EQ(tree.path_key(top), "top");
    // The literal is split after each separator because a hex escape takes in all the hex digits
    // that follow it: both "\x1f2024" and "\x1famt" would be read as longer escapes.
    EXPECT_EQ(tree.path_key(amt), "EU\x1f" "2024\x1f" "amt");
    // Under a group with an empty key the node's key stands alone.
    const HeaderNodeId unnamed = tree.add_node(kHeaderRoot, "", ColumnRef::group());
    EXPECT_EQ(tree.path_key(tree.add_node(unnamed, "x", ColumnRef::column(1))), "x");

    EXPECT_EQ(tree.leaf_span(region), std::pair(amt, amt));  // reaches down through a group
    EXPECT_EQ(tree.leaf_span(top), std::pair(top, top));
    EXPECT_EQ(tree.child_position(year, amt), 0u);
    // amt is a grandchild of region, and a position is given for direct children alone. The empty
    // result is distinct from 0, which is a real position.
    EXPECT_FALSE(tree.child_position(region, amt));
    EXPECT_EQ(tree.pinnable_prefix(tree.leaves(), kHeaderRoot), 0u);  // the first leaf is under a group
}

TEST(HeaderTree, SortChildrenKeepsTheTreeColumnFirst) {
    HeaderTree tree = build_flat_header(columns_of({"a", "b", "c"}));
    const HeaderNodeId tree_column = tree.node(kHeaderRoot).children[0];
    struct Case {
        std::vector<std::string> order;
        std::vector<std::string> keys;  // the root's children after sorting
    };
    const Case cases[] = {
        {{}, {"desk", "a", "b", "c"}},
        {{"c", "a"}, {"desk", "c", "a", "b"}},  // unnamed keys follow in their current order
        {{"zz", "b", "desk"}, {"desk", "b", "c", "a"}},
    };
    // The cases share one tree, so each starts from the order the one before left. The third finds
    // desk, c, a, b, passes over the unknown zz, brings b forward and keeps c before a; naming
    // desk last does not move it.
    for (const Case& c : cases) {
        tree.sort_children(kHeaderRoot, c.order);
        EXPECT_EQ(tree.keys_of(tree.node(kHeaderRoot).children), c.keys);
    }
    EXPECT_EQ(tree.node(kHeaderRoot).children[0], tree_column);
    // Takes b from position 1 to position 3: desk, b, c, a becomes desk, c, a, b.
    tree.move_child(kHeaderRoot, 1, 3);
    EXPECT_EQ(tree.keys_of(tree.node(kHeaderRoot).children), (std::vector<std::string>{"desk", "c", "a", "b"}));
}

TEST(HeaderBuilders, FlatAndPivot) {
    TableColumns view = columns_of({"a", "hidden", "b"}, {});
    view.columns[1].hidden = true;
    const HeaderTree flat = build_flat_header(view);
    const std::vector<HeaderNodeId> leaves = flat.leaves();
    // The tree column, a and b; the hidden column gets no leaf.
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_TRUE(flat.is_tree_column(leaves[0]));
    EXPECT_EQ(flat.node(leaves[0]).key, "");  // no groupings: still a tree column
    EXPECT_EQ(flat.node(leaves[2]).column, ColumnRef::column(2));  // hidden columns still count
    EXPECT_EQ(flat.depth(), 1u);

    TableColumns pivot = testing_header::pivot_columns();
    pivot.pivot_paths = {{"EU", "2024"}, {"EU", "2025"}, {"US", "2024"}};
    pivot.measures[1].hidden = true;
    const HeaderTree tree = pivot_column_tree(pivot);
    EXPECT_EQ(tree.depth(), 3u);
    std::vector<std::string> keys;
    for (const HeaderNodeId leaf : tree.leaves()) keys.push_back(tree.path_key(leaf));
    // Three paths times the one measure still shown give three leaves, after the tree column and
    // book.
    EXPECT_EQ(keys, (std::vector<std::string>{"desk", "book", "EU\x1f" "2024\x1f" "amt", "EU\x1f" "2025\x1f" "amt",
                                              "US\x1f" "2024\x1f" "amt"}));
    EXPECT_EQ(tree.node(tree.leaves()[4]).column, ColumnRef::pivot(2, 0));
}

TEST(TreeColumnLabel, JoinsTheGroupingsOutermostFirst) {
    const std::vector<std::string> two = {"Outer", "Inner"};
    EXPECT_EQ(tree_column_label(two), "Outer / Inner");
    EXPECT_EQ(tree_column_label({}), "");
}

}  // namespace
}  // namespace velmar::table
