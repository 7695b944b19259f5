/*
 * Checks the layout from two sides: layered_layout on small inputs whose coordinates can be worked
 * out by hand, and prepare_graph for the layers, dummies and reversed edges it builds. Seeded
 * random graphs then cover properties that must hold for any drawing, such as no overlaps and
 * right-angled edges, and the symmetry between the two orientations. The last test expects bad
 * input to stop the program. Tests share only the constant default spacing, so they can run in any
 * order.
 */
#include "ui/diagram/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/diagram/layered_graph.hpp"
#include "ui/diagram/tests/graph_fixture.hpp"

namespace velmar::diagram {
namespace {

// The literal coordinates in these tests depend on the default spacing, so a changed default means
// working them out again.
const LayoutSpacing kSpacing{};

// The edge names nodes that do not exist, yet this must not trip the endpoint check exercised in
// the death test: an input without nodes has to be answered before its edges are looked at. The
// output then has no entry for the edge either.
TEST(LayeredLayout, EmptyInputGivesNothingEvenWithEdges) {
    LayoutInput input;
    input.edges.push_back({0, 1, true});
    const LayoutOutput out = layered_layout(input, kSpacing);
    EXPECT_TRUE(out.positions.empty());
    EXPECT_TRUE(out.edges.empty());
    EXPECT_EQ(out.extent, (Size{0, 0}));
}

// Swapping the axes changes the direction in which layers stack, not the nodes themselves, so the
// extent stays 70 by 25 both times.
TEST(LayeredLayout, SingleNodeSitsAtOriginInEitherOrientation) {
    for (const bool swap : {false, true}) {
        LayoutInput input;
        input.add_size(70, 25);
        LayoutSpacing spacing;
        spacing.swap_axes = swap;
        const LayoutOutput out = layered_layout(input, spacing);
        ASSERT_EQ(out.positions.size(), 1u);
        EXPECT_EQ(out.positions[0], (Point{0, 0}));
        EXPECT_EQ(out.extent, (Size{70, 25})) << "swap=" << swap;
    }
}

// Each x is the previous x plus the previous width plus 30: 0 + 40 + 30 = 70, then 70 + 60 + 30 =
// 160, and the extent ends at 160 + 20 = 180. Across the band a node sits at half the spare
// thickness, so the first gets (30 - 10) / 2 = 10.
TEST(LayeredLayout, UnconnectedNodesPackInIndexOrder) {
    LayoutInput input;
    input.add_size(40, 10);
    input.add_size(60, 30);
    input.add_size(20, 20);
    const LayoutOutput out = layered_layout(input, kSpacing);
    // One band 30 thick; nodes centred across it.
    EXPECT_EQ(out.positions[0], (Point{0, 10}));
    EXPECT_EQ(out.positions[1], (Point{70, 0}));
    EXPECT_EQ(out.positions[2], (Point{160, 5}));
    EXPECT_EQ(out.extent, (Size{180, 30}));
}

// The loop still takes its slot in the output, which keeps output edges aligned with input edges
// by index, and it carries its mark although it has no points.
TEST(LayeredLayout, SelfLoopHasEmptyPathAndChangesNothing) {
    LayoutInput plain = testing::random_input(7, 12, 18);
    LayoutInput looped = plain;
    looped.add_marked_edge(3, 3);
    const LayoutOutput a = layered_layout(plain, kSpacing), b = layered_layout(looped, kSpacing);
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.extent, b.extent);
    ASSERT_EQ(b.edges.size(), plain.edges.size() + 1);
    EXPECT_TRUE(b.edges.back().points.empty());
    EXPECT_TRUE(b.edges.back().marked);
}

// One of the two edges has to be turned round for layering, but its points must still run from its
// own source to its own target. Both join the same pair of nodes, so they are spread as parallel
// edges despite their opposite directions.
TEST(LayeredLayout, TwoNodeCycleSpreadsBothEdgesAndKeepsDirection) {
    LayoutInput input;
    input.add_size(60, 20);
    input.add_size(60, 20);
    input.add_edge(0, 1);
    input.add_marked_edge(1, 0);
    const LayoutOutput out = layered_layout(input, kSpacing);
    EXPECT_EQ(out.positions[0], (Point{0, 0}));
    EXPECT_EQ(out.positions[1], (Point{0, 50}));
    // Spread s = min(60 / 3, 10) = 10: edge 0 moves by -5, edge 1 by +5.
    EXPECT_EQ(out.edges[0].points, (std::vector<Point>{{25, 20}, {25, 50}}));
    EXPECT_EQ(out.edges[1].points, (std::vector<Point>{{35, 50}, {35, 20}}));  // from node 1's top
    EXPECT_FALSE(out.edges[0].marked);
    EXPECT_TRUE(out.edges[1].marked);
}

// The divisor is the number of parallel edges plus one, which leaves room at both sides of the
// narrower node.
TEST(LayeredLayout, IdenticalEdgesFanOutInInputOrder) {
    LayoutInput input;
    input.add_size(40, 20);
    input.add_size(40, 20);
    input.add_edge(0, 1);
    input.add_edge(0, 1);
    input.add_edge(0, 1);
    const LayoutOutput out = layered_layout(input, kSpacing);
    // s = min(40 / 4, 10) = 10; shifts -10, 0, +10 around the centre 20.
    const float xs[] = {10, 20, 30};
    for (int edge = 0; edge < 3; ++edge)
        EXPECT_EQ(out.edges[edge].points, (std::vector<Point>{{xs[edge], 20}, {xs[edge], 50}})) << edge;
}

// The two edges have different targets, so they are not spread and both leave from the middle of
// the source. Each goes down to the track, along it and down again, which gives four points; they
// can share the track because its run belongs to the source node.
TEST(LayeredLayout, FanOutBendsOnTracks) {
    LayoutInput input;
    input.add_size(100, 20);
    input.add_size(40, 20);
    input.add_size(40, 20);
    input.add_edge(0, 1);
    input.add_edge(0, 2);
    const LayoutOutput out = layered_layout(input, kSpacing);
    for (int edge = 0; edge < 2; ++edge) {
        const auto& points = out.edges[edge].points;
        ASSERT_EQ(points.size(), 4u) << edge;
        const Point source = out.positions[0], target = out.positions[edge + 1];
        EXPECT_FLOAT_EQ(points[0].x, source.x + 50);
        EXPECT_FLOAT_EQ(points[0].y, source.y + 20);
        EXPECT_FLOAT_EQ(points[1].y, 20 + 15);  // track 0: node_dummy_gap below the band
        EXPECT_FLOAT_EQ(points[2].y, 20 + 15);
        EXPECT_FLOAT_EQ(points[3].x, target.x + 20);
        EXPECT_FLOAT_EQ(points[3].y, target.y);
    }
}

// Dummies get ids after the real nodes, so the single one here is 3. Chains are indexed like the
// input edges and list every node passed, both ends included.
TEST(PrepareGraph, LongEdgeGetsOneDummyPerCrossedLayer) {
    LayoutInput input;
    for (int node = 0; node < 3; ++node) input.add_size(30, 30);
    input.add_edge(0, 1);
    input.add_edge(1, 2);
    input.add_edge(0, 2);
    const PreparedGraph prepared = prepare_graph(input, false);
    ASSERT_EQ(prepared.graph.node_count(), 4u);
    EXPECT_EQ(prepared.graph.layer_of[3], 1u);
    EXPECT_EQ(prepared.chains[2].nodes, (std::vector<NodeId>{0, 3, 2}));
    EXPECT_EQ(prepared.graph.layers[1], (std::vector<NodeId>{1, 3}));  // real nodes first, then dummies
}

// Left in layer 0, node 4 would need two dummies to reach node 3. In layer 2 its edge has length
// 1, so layer_of has no entries beyond the five real nodes and the chain holds just its two ends.
TEST(PrepareGraph, SourceMovesNextToItsOnlySuccessor) {
    LayoutInput input;
    for (int node = 0; node < 5; ++node) input.add_size(30, 30);
    input.add_edge(0, 1);
    input.add_edge(1, 2);
    input.add_edge(2, 3);
    input.add_edge(4, 3);  // 4 is a source three layers above 3 at first
    const PreparedGraph prepared = prepare_graph(input, false);
    EXPECT_EQ(prepared.graph.layer_of, (std::vector<std::uint32_t>{0, 1, 2, 3, 2}));
    EXPECT_EQ(prepared.chains[3].nodes.size(), 2u);
}

// In layer 1 the edges of node 4 have total length 1 + 2 * 2 = 5, in layer 2 only 2 + 2 * 1 = 4.
// The edge from 0 then crosses layer 1, which explains the sixth entry: dummy 5 in that layer.
TEST(PrepareGraph, NodeMovesTowardsItsHeavierSideAndNoLayerStaysEmpty) {
    LayoutInput input;
    for (int node = 0; node < 5; ++node) input.add_size(30, 30);
    input.add_edge(0, 1);
    input.add_edge(1, 2);
    input.add_edge(2, 3);
    input.add_edge(0, 4);  // 4: one edge above, two below to 3, so it sits just above 3
    input.add_edge(4, 3);
    input.add_edge(4, 3);
    const PreparedGraph prepared = prepare_graph(input, false);
    EXPECT_EQ(prepared.graph.layer_of, (std::vector<std::uint32_t>{0, 1, 2, 3, 2, 1}));
    // Moving nodes between layers could leave a layer with none, so the random graphs check every
    // layer that remains.
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        const PreparedGraph random = prepare_graph(testing::random_input(seed, 5 + seed * 2, 8 + seed * 3), false);
        for (const auto& layer : random.graph.layers) EXPECT_FALSE(layer.empty()) << "seed " << seed;
    }
}

// Both copies of 2 -> 0 are laid out as 0 -> 2. Reversing only one would leave the cycle in place.
// Each copy spans two layers and gets its own dummy, hence the two extra entries in layer 1.
TEST(PrepareGraph, CycleBreakingReversesEveryCopyOfABackEdge) {
    LayoutInput input;
    for (int node = 0; node < 3; ++node) input.add_size(10, 10);
    input.add_edge(0, 1);
    input.add_edge(1, 2);
    input.add_edge(2, 0);
    input.add_edge(2, 0);
    const PreparedGraph prepared = prepare_graph(input, false);
    std::vector<bool> reversed;
    for (const EdgeChain& chain : prepared.chains) reversed.push_back(chain.reversed);
    EXPECT_EQ(reversed, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(prepared.graph.layer_of, (std::vector<std::uint32_t>{0, 1, 2, 1, 1}));
}

// Properties every layout must have, on seeded random graphs with cycles and parallel edges.
TEST(LayeredLayout, RandomGraphsGiveSoundDeterministicDrawings) {
    // The graphs grow with the seed, from 7 nodes and 11 edges to 55 nodes and 83 edges.
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        const LayoutInput input = testing::random_input(seed, 5 + seed * 2, 8 + seed * 3);
        const LayoutOutput out = layered_layout(input, kSpacing);
        // The same input is laid out twice and compared exactly, so a result that varies between
        // calls shows up here.
        const LayoutOutput again = layered_layout(input, kSpacing);
        EXPECT_EQ(out.positions, again.positions);
        ASSERT_EQ(out.edges.size(), again.edges.size());
        for (std::size_t edge = 0; edge < out.edges.size(); ++edge)
            EXPECT_EQ(out.edges[edge].points, again.edges[edge].points);

        for (std::size_t node = 0; node < input.sizes.size(); ++node) {
            EXPECT_GE(out.positions[node].x, 0.0f);
            EXPECT_GE(out.positions[node].y, 0.0f);
            EXPECT_LE(out.positions[node].x + input.sizes[node].width, out.extent.width);
            EXPECT_LE(out.positions[node].y + input.sizes[node].height, out.extent.height + 1e-3f);
        }
        for (std::size_t a = 0; a < input.sizes.size(); ++a)
            for (std::size_t b = a + 1; b < input.sizes.size(); ++b) {
                const Point pa = out.positions[a], pb = out.positions[b];
                const Size sa = input.sizes[a], sb = input.sizes[b];
                // Two boxes are disjoint when a gap separates them along at least one axis;
                // touching counts as apart, with a little slack for float rounding.
                const bool apart = pa.x + sa.width <= pb.x + 1e-3f || pb.x + sb.width <= pa.x + 1e-3f ||
                                   pa.y + sa.height <= pb.y + 1e-3f || pb.y + sb.height <= pa.y + 1e-3f;
                EXPECT_TRUE(apart) << "nodes " << a << " and " << b << " overlap";
            }
        for (std::size_t edge = 0; edge < input.edges.size(); ++edge) {
            const auto& points = out.edges[edge].points;
            EXPECT_EQ(out.edges[edge].marked, input.edges[edge].marked);
            // Must come before the path checks, since front() and back() need a point and a
            // self-loop has none.
            if (input.edges[edge].from == input.edges[edge].to) {
                EXPECT_TRUE(points.empty());
                continue;
            }
            ASSERT_GE(points.size(), 2u);
            for (std::size_t at = 1; at < points.size(); ++at) {
                const bool axis_parallel = std::fabs(points[at].x - points[at - 1].x) <= 1e-4f ||
                                           std::fabs(points[at].y - points[at - 1].y) <= 1e-4f;
                EXPECT_TRUE(axis_parallel) << "edge " << edge << " point " << at;
            }
            // Ends touch the facing sides of `from` and `to` (horizontally within the parallel spread).
            const auto touches = [&](Point point, std::size_t node) {
                const Point at = out.positions[node];
                const Size size = input.sizes[node];
                // Either the top or the bottom is accepted, because an edge that runs against the
                // layers leaves its source at the top and enters its target at the bottom.
                const bool side = std::fabs(point.y - at.y) < 1e-3f || std::fabs(point.y - at.y - size.height) < 1e-3f;
                return side && point.x >= at.x - 1e-3f && point.x <= at.x + size.width + 1e-3f;
            };
            EXPECT_TRUE(touches(points.front(), input.edges[edge].from)) << "edge " << edge;
            EXPECT_TRUE(touches(points.back(), input.edges[edge].to)) << "edge " << edge;
        }
    }
}

// Laying out the input in columns must equal laying out the transposed sizes in rows and then
// exchanging x and y. The comparison is exact, so both orientations have to go through the same
// arithmetic.
TEST(LayeredLayout, SwappedAxesMirrorTheSwappedInput) {
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        const LayoutInput input = testing::random_input(seed, 20, 30);
        LayoutInput swapped = input;
        for (Size& size : swapped.sizes) std::swap(size.width, size.height);
        LayoutSpacing columns;
        columns.swap_axes = true;
        const LayoutOutput rows = layered_layout(swapped, kSpacing), turned = layered_layout(input, columns);
        const auto mirror = [](Point point) { return Point{point.y, point.x}; };
        for (std::size_t node = 0; node < input.sizes.size(); ++node)
            EXPECT_EQ(turned.positions[node], mirror(rows.positions[node]));
        for (std::size_t edge = 0; edge < input.edges.size(); ++edge) {
            // Stops on a different number of points, as the loop below indexes both paths with one
            // counter.
            ASSERT_EQ(turned.edges[edge].points.size(), rows.edges[edge].points.size());
            for (std::size_t at = 0; at < rows.edges[edge].points.size(); ++at)
                EXPECT_EQ(turned.edges[edge].points[at], mirror(rows.edges[edge].points[at]));
        }
        EXPECT_EQ(turned.extent, (Size{rows.extent.height, rows.extent.width}));
    }
}

#ifndef NDEBUG
// Built only without NDEBUG, since assert does nothing otherwise. EXPECT_DEATH runs each call in a
// child process and matches the text against its error output, so the wording of the assertion
// messages is part of the test. Endpoint 1 with one node is the smallest index out of range.
TEST(LayeredLayoutDeathTest, PreconditionsAreAsserted) {
    LayoutInput bad_edge;
    bad_edge.add_size(10, 10);
    bad_edge.add_edge(0, 1);
    EXPECT_DEATH(layered_layout(bad_edge, kSpacing), "every edge endpoint must be below the node count");
    LayoutInput bad_size;
    bad_size.add_size(std::numeric_limits<float>::quiet_NaN(), 10);
    EXPECT_DEATH(layered_layout(bad_size, kSpacing), "every node size must be finite");
}
#endif

}  // namespace
}  // namespace velmar::diagram
