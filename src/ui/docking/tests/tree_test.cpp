/*
 * Checks the edits and queries of the dock tree against whole expected trees. Insertions and
 * removals are compared through the node equality, which takes in shape, axes, fractions and panel
 * ids together. The generation is watched alongside: it must rise with a successful edit and stay
 * put after a refused one. The last tests cover the deep copy, the signature and the refusal of a
 * second root.
 */
#include "ui/docking/tree.hpp"

#include <gtest/gtest.h>

#include <map>

#include "base/panic.hpp"
#include "ui/docking/tests/nodes.hpp"

namespace velmar::docking {
namespace {

using testing_nodes::leaf;
using testing_nodes::split;

// Split(axis 0, A, Split(axis 1, B, C)) with A = 1, B = 2, C = 3.
DockTree three_panes() {
    // Three edits leave the generation at 3. The checks are EXPECT and not ASSERT, because a fatal
    // assertion returns without a value and so does not compile in a function that returns one.
    DockTree tree;
    tree.insert_root(1);
    EXPECT_TRUE(tree.insert_beside(1, 0, 2, Side::kRight, 0.5f));
    EXPECT_TRUE(tree.insert_beside(2, 0, 3, Side::kBottom, 0.5f));
    return tree;
}

TEST(DockTree, InsertBesideTheOnlyLeafWrapsItOnTheChosenSide) {
    struct Case {
        Side side;
        float share;
        DockNode expected;
    };
    const Case cases[] = {
        {Side::kRight, 0.5f, split(Axis::kHorizontal, 0.5f, leaf(1), leaf(2))},
        {Side::kTop, 0.5f, split(Axis::kVertical, 0.5f, leaf(2), leaf(1))},
        {Side::kRight, 0.3f, split(Axis::kHorizontal, 0.7f, leaf(1), leaf(2))},  // the fraction is child a's
        {Side::kLeft, 0.3f, split(Axis::kHorizontal, 0.3f, leaf(2), leaf(1))},
        {Side::kBottom, 0.25f, split(Axis::kVertical, 0.75f, leaf(1), leaf(2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.side));
        DockTree tree;
        tree.insert_root(1);
        EXPECT_TRUE(tree.insert_beside(1, 0, 2, c.side, c.share));
        // Fractions are compared exactly, so the shares in the table must be ones for which 1.0f -
        // share gives the same float as the literal, as 0.3f and 0.7f do.
        EXPECT_EQ(*tree.root(), c.expected);
        // One step for insert_root and one for insert_beside.
        EXPECT_EQ(tree.generation(), 2u);
    }
}

TEST(DockTree, LevelsWrapTheSplitsAboveTheTarget) {
    {
        DockTree tree = three_panes();
        // Level 1 above leaf 3 is the vertical split, so that split as a whole becomes child a of
        // the new one.
        EXPECT_TRUE(tree.insert_beside(3, 1, 4, Side::kRight, 0.5f));  // spans the height of B and C
        EXPECT_EQ(*tree.root(), split(Axis::kHorizontal, 0.5f, leaf(1),
                                      split(Axis::kHorizontal, 0.5f, split(Axis::kVertical, 0.5f, leaf(2), leaf(3)), leaf(4))));
    }
    {
        DockTree tree = three_panes();
        EXPECT_TRUE(tree.insert_beside(3, 2, 4, Side::kTop, 0.5f));  // wraps the root
        EXPECT_EQ(*tree.root(), split(Axis::kVertical, 0.5f, leaf(4),
                                      split(Axis::kHorizontal, 0.5f, leaf(1), split(Axis::kVertical, 0.5f, leaf(2), leaf(3)))));
    }
    {
        DockTree tree = three_panes();
        const std::uint64_t before = tree.generation();
        const DockNode shape = tree.root()->clone();
        // Two splits lie above leaf 3, which makes 2 the highest level that can be wrapped.
        EXPECT_FALSE(tree.insert_beside(3, 3, 4, Side::kTop, 0.5f));  // above the root
        EXPECT_FALSE(tree.insert_beside(9, 0, 4, Side::kTop, 0.5f));  // not a leaf
        EXPECT_EQ(tree.generation(), before);
        EXPECT_EQ(*tree.root(), shape);
    }
}

TEST(DockTree, RemoveCollapsesTheParentAndKeepsTheSplitsAbove) {
    DockTree tree;
    tree.insert_root(1);
    tree.insert_beside(1, 0, 2, Side::kRight, 0.3f);  // outer fraction 0.7
    tree.insert_beside(2, 0, 3, Side::kBottom, 0.5f);
    EXPECT_TRUE(tree.remove(2));
    // Leaf 3 moves up into the place of the inner split, while the outer 0.7 is left as it was.
    EXPECT_EQ(*tree.root(), split(Axis::kHorizontal, 0.7f, leaf(1), leaf(3)));
    EXPECT_TRUE(tree.remove(1));
    EXPECT_EQ(*tree.root(), leaf(3));

    const std::uint64_t before = tree.generation();
    EXPECT_FALSE(tree.remove(7));
    EXPECT_EQ(tree.generation(), before);
    // Removing the last leaf is allowed and leaves an empty tree, on which a further removal
    // reports false.
    EXPECT_TRUE(tree.remove(3));
    EXPECT_TRUE(tree.empty());
    EXPECT_FALSE(tree.remove(3));
}

TEST(DockTree, QueriesWalkFirstChildFirst) {
    DockTree tree;
    tree.replace_root(split(Axis::kHorizontal, 0.4f, split(Axis::kVertical, 0.5f, leaf(1), leaf(2)), leaf(3)));
    EXPECT_EQ(tree.leaf_ids(), (std::vector<PanelId>{1, 2, 3}));
    EXPECT_TRUE(tree.contains(2));
    EXPECT_FALSE(tree.contains(4));

    // The result points into the tree, so it has to be read before the next edit.
    auto parent = tree.parent_of(3);
    ASSERT_TRUE(parent);
    EXPECT_FALSE(parent->first);
    EXPECT_FLOAT_EQ(parent->split->fraction, 0.4f);
    parent = tree.parent_of(1);
    ASSERT_TRUE(parent);
    EXPECT_TRUE(parent->first);
    EXPECT_EQ(parent->split->axis, Axis::kVertical);
    EXPECT_FALSE(tree.parent_of(9));

    // Two splits are passed on the way down to leaf 1.
    EXPECT_EQ(tree.root()->first_leaf(), (std::pair<PanelId, std::uint64_t>{1, 2}));

    const MinSizeRow table[] = {{1, 100, 50}, {2, 80, 70}, {3, 64, 200}};
    EXPECT_EQ(tree.root()->min_size(table), (Size{164, 200}));  // max(100, 80) + 64, max(50 + 70, 200)
    // Stacked panes share a width and add their heights: max(100, 80) and 50 + 70.
    EXPECT_EQ(tree.root()->a->min_size(table), (Size{100, 120}));
    EXPECT_EQ(leaf(9).min_size(table), (Size{0, 0}));

    DockTree single;
    // A leaf at the root has no split above it, so it is found by contains but has no parent.
    single.insert_root(5);
    EXPECT_FALSE(single.parent_of(5));
    EXPECT_TRUE(DockTree{}.leaf_ids().empty());
}

TEST(DockTree, SnapshotIsADeepCopy) {
    DockTree tree = three_panes();
    std::optional<DockNode> copy = tree.snapshot();
    tree.remove(3);
    ASSERT_TRUE(copy);
    // The removal turned the live tree's child b into a plain leaf; the copy must still hold the
    // split.
    EXPECT_EQ(copy->b->kind, DockNode::Kind::kSplit);
    EXPECT_FALSE(DockTree{}.snapshot());
}

TEST(DockTree, SignatureFollowsGenerationOrderAndPanels) {
    std::map<PanelId, std::optional<std::uint64_t>> signatures{{1, 10}, {2, 20}, {3, 30}};
    // An unknown panel and a known one without a signature both come out as nullopt, and the end
    // of this test tries the two in turn.
    auto lookup = [&signatures](PanelId id) -> std::optional<std::uint64_t> {
        auto it = signatures.find(id);
        return it == signatures.end() ? std::nullopt : it->second;
    };

    DockTree empty_a, empty_b;
    EXPECT_EQ(empty_a.signature(lookup), empty_b.signature(lookup));
    empty_b.bump_generation();
    EXPECT_NE(empty_a.signature(lookup), empty_b.signature(lookup));
    // At generation 0 with no leaves, the seed is the entire signature.
    EXPECT_EQ(empty_a.signature(lookup), splitmix_mix(kSignatureIncrement));

    DockTree tree = three_panes();
    const auto base = tree.signature(lookup);
    ASSERT_TRUE(base);
    signatures[2] = 21;
    // No edit took place, so the difference comes from the panel's own value alone.
    EXPECT_NE(tree.signature(lookup), base);
    signatures[2] = std::nullopt;
    EXPECT_FALSE(tree.signature(lookup));
    signatures.erase(2);
    EXPECT_FALSE(tree.signature(lookup));
}

TEST(DockTree, InsertRootOnANonEmptyTreeIsABrokenInvariant) {
    DockTree tree;
    tree.insert_root(1);
    // The failed assertion surfaces as a Panic exception, which lets the test catch it.
    EXPECT_THROW(tree.insert_root(2), Panic);
}

}  // namespace
}  // namespace velmar::docking
