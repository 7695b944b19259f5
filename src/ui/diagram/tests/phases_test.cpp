// Ordering, placement and routing on hand-made layered graphs, and the fast crossing count and swap
// passes checked against the plain pairwise definitions they replace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <functional>
#include <random>
#include <vector>

#include "ui/diagram/layered_graph.hpp"
#include "ui/diagram/ordering.hpp"
#include "ui/diagram/placement.hpp"
#include "ui/diagram/routing.hpp"
#include "ui/diagram/tests/graph_fixture.hpp"
#include "ui/diagram/tests/reference_order.hpp"

namespace velmar::diagram {
namespace {

using testing::make_graph;
using testing::pairwise_crossings;
using testing::reference_order;

// The least total edge length over every layering of a small DAG, by trying them all.
std::int64_t shortest_total_length(std::size_t nodes, const std::vector<KeptEdge>& edges) {
    std::vector<std::int64_t> layer(nodes, 0);
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    const std::function<void(std::size_t)> place = [&](std::size_t node) {
        if (node == nodes) {
            std::int64_t total = 0;
            for (const KeptEdge& edge : edges) {
                const std::int64_t length = layer[edge.to] - layer[edge.from];
                if (length < 1) return;
                total += length;
            }
            best = std::min(best, total);
            return;
        }
        for (std::int64_t at = 0; at < static_cast<std::int64_t>(nodes); ++at) {
            layer[node] = at;
            place(node + 1);
        }
    };
    place(0);
    return best;
}

TEST(Layering, DeepGraphsGetTheShortestEdgesInTotal) {
    // A side branch x -> y -> d hangs below its source; only moving x and y together shortens it.
    const std::vector<KeptEdge> branch{{0, 1}, {1, 2}, {2, 3}, {4, 5}, {5, 3}};
    const std::vector<std::uint32_t> layered = assign_layers(6, branch);
    for (const KeptEdge& edge : branch) EXPECT_EQ(layered[edge.to], layered[edge.from] + 1);
    EXPECT_EQ(shortest_total_length(6, branch), 5);

    std::mt19937 random(17);
    int deep = 0;
    for (int round = 0; round < 60; ++round) {
        const std::size_t nodes = 5 + random() % 3;
        std::vector<KeptEdge> edges;
        for (NodeId to = 1; to < nodes; ++to) {
            const std::size_t parents = 1 + random() % 3;
            for (std::size_t parent = 0; parent < parents; ++parent) edges.push_back({static_cast<NodeId>(random() % to), to});
        }
        const std::vector<std::uint32_t> layer = assign_layers(nodes, edges);
        std::int64_t total = 0;
        for (const KeptEdge& edge : edges) {
            ASSERT_GT(layer[edge.to], layer[edge.from]);  // every edge points down
            total += static_cast<std::int64_t>(layer[edge.to]) - layer[edge.from];
        }
        const std::uint32_t depth = *std::max_element(layer.begin(), layer.end()) + 1;
        if (depth * depth < nodes) continue;  // shallow graphs keep their first layering
        ++deep;
        EXPECT_EQ(total, shortest_total_length(nodes, edges)) << "round " << round;
    }
    EXPECT_GT(deep, 30);
}

// Graphs large enough for many exchanges, among them ones that hang thousands of nodes elsewhere
// in the tree and ones that move the ranks of the side holding the root: the layering must stay
// feasible, and no single node may move one layer and shorten the edges in total.
TEST(Layering, LargeDeepGraphsEndWhereNoNodeMoveShortensTheEdges) {
    for (const std::size_t nodes : {300u, 2000u, 5000u}) {
        SCOPED_TRACE(::testing::Message() << nodes << " nodes");
        std::mt19937 random(static_cast<std::uint32_t>(nodes));
        std::vector<KeptEdge> edges;
        for (NodeId to = 1; to < nodes; ++to) {
            const std::size_t parents = 1 + random() % 2;
            for (std::size_t parent = 0; parent < parents; ++parent)
                edges.push_back({static_cast<NodeId>(to - 1 - random() % std::min<NodeId>(to, 40)), to});
        }
        const std::vector<std::uint32_t> layer = assign_layers(nodes, edges);
        // The change in total length when `node` moves by `step`, or nothing when that breaks an edge.
        const auto move_gain = [&](NodeId node, std::int64_t step) -> std::optional<std::int64_t> {
            std::int64_t change = 0;
            for (const KeptEdge& edge : edges) {
                const std::int64_t from = layer[edge.from] + (edge.from == node ? step : 0);
                const std::int64_t to = layer[edge.to] + (edge.to == node ? step : 0);
                if (to <= from) return std::nullopt;
                if (edge.from == node || edge.to == node) change += (to - from) - (static_cast<std::int64_t>(layer[edge.to]) - layer[edge.from]);
            }
            return change;
        };
        for (const KeptEdge& edge : edges) ASSERT_GT(layer[edge.to], layer[edge.from]);
        for (NodeId node = 0; node < nodes; node += 7) {
            for (const std::int64_t step : {-1, 1}) {
                const auto change = move_gain(node, step);
                if (change) {
                    EXPECT_GE(*change, 0) << "node " << node << " step " << step;
                }
            }
        }
    }
}

TEST(Ordering, MatchesPairwiseDefinitionOnRandomGraphs) {
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        const LayoutInput input = testing::random_input(seed, 10 + seed * 3, 15 + seed * 5);
        LayeredGraph fast = prepare_graph(input, false).graph;
        for (std::size_t layer = 0; layer < fast.layers.size(); ++layer)
            ASSERT_EQ(count_crossings(fast, layer), pairwise_crossings(fast, layer));
        LayeredGraph slow = fast;
        order_layers(fast);
        reference_order(slow);
        EXPECT_EQ(fast.layers, slow.layers);
        EXPECT_EQ(fast.index_in_layer, slow.index_in_layer);
        for (std::size_t layer = 0; layer < fast.layers.size(); ++layer)
            EXPECT_EQ(count_crossings(fast, layer), pairwise_crossings(fast, layer));
    }
}

TEST(Ordering, FirstDownwardSweepRemovesASingleCrossing) {
    // a=0, b=1 above; c=2, d=3 below; a->d, b->c.
    LayeredGraph graph = make_graph({{0, 1}, {2, 3}}, {{0, 3}, {1, 2}});
    EXPECT_EQ(count_crossings(graph, 0), 1u);
    order_layers(graph);
    EXPECT_EQ(graph.layers[1], (std::vector<NodeId>{3, 2}));
    EXPECT_EQ(count_crossings(graph, 0), 0u);
}

std::uint64_t total_crossings(const LayeredGraph& graph) {
    std::uint64_t total = 0;
    for (std::size_t layer = 0; layer + 1 < graph.layers.size(); ++layer) total += count_crossings(graph, layer);
    return total;
}

TEST(Ordering, TreesKeepDocumentOrderAndCrossingsOnlyFall) {
    // Going up, a leaf's key is its own place while a node with children takes theirs, so a
    // plain sort would move children with children ahead of leaves that stand before them:
    // the sweeps keep a sorted layer only when it crosses less toward the swept side.
    const struct {
        const char* name;
        std::vector<std::vector<NodeId>> layers;
        std::vector<std::pair<NodeId, NodeId>> segments;
        bool keeps_order;  // otherwise the crossings must end strictly lower
    } cases[] = {
        {"leaves, then a node with a child",
         {{0}, {1, 2, 3}, {4}}, {{0, 1}, {0, 2}, {0, 3}, {3, 4}}, true},
        {"leaves between nodes with children",
         {{0}, {1, 2, 3, 4, 5}, {6, 7, 8}}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {3, 6}, {4, 7}, {4, 8}}, true},
        {"three levels, inner nodes after leaves",
         {{0}, {1, 2, 3}, {4, 5, 6}, {7}}, {{0, 1}, {0, 2}, {0, 3}, {2, 4}, {3, 5}, {3, 6}, {6, 7}}, true},
        {"two trees sharing the layers",
         {{0, 1}, {2, 3, 4, 5}, {6, 7}}, {{0, 2}, {0, 3}, {1, 4}, {1, 5}, {3, 6}, {5, 7}}, true},
        {"a reversed ladder",
         {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, {{0, 5}, {1, 4}, {2, 3}, {3, 8}, {4, 7}, {5, 6}}, false},
        {"a crossing beside a leaf",
         {{0, 1}, {2, 3, 4}}, {{0, 4}, {1, 2}, {1, 3}}, false},
    };
    for (const auto& [name, layers, segments, keeps_order] : cases) {
        SCOPED_TRACE(name);
        for (const bool sweeps_only : {true, false}) {
            SCOPED_TRACE(sweeps_only ? "sweeps" : "sweeps and swaps");
            LayeredGraph graph = make_graph(layers, segments);
            const std::uint64_t before = total_crossings(graph);
            sweeps_only ? sweep_layers(graph) : order_layers(graph);
            if (keeps_order) {
                EXPECT_EQ(graph.layers, layers);
                EXPECT_EQ(total_crossings(graph), 0u);
            } else {
                EXPECT_LT(total_crossings(graph), before);
            }
            for (const auto& layer : graph.layers)
                for (std::uint32_t place = 0; place < layer.size(); ++place) EXPECT_EQ(graph.index_in_layer[layer[place]], place);
        }
    }
}

TEST(Ordering, SingleLayerKeepsIndexOrder) {
    LayeredGraph graph = make_graph({{0, 1, 2, 3}}, {});
    order_layers(graph);
    EXPECT_EQ(graph.layers[0], (std::vector<NodeId>{0, 1, 2, 3}));
}

TEST(Ordering, SortLayerIsStableAndKeepsLoneNodesNearTheirPlace) {
    // Below: 4 and 5 both hang from 1 (equal keys 1), 6 has no upper neighbour (its own index 2),
    // 7 hangs from 0 once and from 1 twice (key 2/3).
    LayeredGraph graph = make_graph({{0, 1, 2, 3}, {4, 5, 6, 7}}, {{1, 4}, {1, 5}, {0, 7}, {1, 7}, {1, 7}});
    sort_layer(graph, 1, true);
    EXPECT_EQ(graph.layers[1], (std::vector<NodeId>{7, 4, 5, 6}));
    for (std::uint32_t place = 0; place < 4; ++place) EXPECT_EQ(graph.index_in_layer[graph.layers[1][place]], place);
}

TEST(Ordering, SortKeysLookAtTheSweptSide) {
    // Middle layer 6, 7, 5, 4: 4 hangs from 2 and 3 (mean 2.5) and holds 8 (0), 5 hangs from 0
    // and 1 (0.5), 6 holds only 11 (3), 7 has no neighbours (its place, 1).
    const struct {
        bool use_upper;
        std::vector<NodeId> order;
    } cases[] = {
        {true, {6, 5, 7, 4}},   // 6 keeps its place 0
        {false, {4, 7, 5, 6}},  // 5 keeps its place 2
    };
    for (const auto& [use_upper, order] : cases) {
        SCOPED_TRACE(::testing::Message() << "upper " << use_upper);
        LayeredGraph graph = make_graph({{0, 1, 2, 3}, {6, 7, 5, 4}, {8, 9, 10, 11}},
                                        {{2, 4}, {3, 4}, {4, 8}, {0, 5}, {1, 5}, {6, 11}});
        sort_layer(graph, 1, use_upper);
        EXPECT_EQ(graph.layers[1], order);
        for (std::uint32_t place = 0; place < 4; ++place) EXPECT_EQ(graph.index_in_layer[graph.layers[1][place]], place);
    }
}

TEST(Ordering, ParallelSegmentsCountPerCopy) {
    LayeredGraph graph = make_graph({{0, 1}, {2, 3}}, {{0, 3}, {0, 3}, {1, 2}});
    EXPECT_EQ(count_crossings(graph, 0), 2u);
}

TEST(Placement, MedianTakesTheMiddleOrTheMeanOfTheTwo) {
    std::vector<double> odd{5, 1, 3}, even{7, 1, 3, 5};
    EXPECT_EQ(median(odd), 3.0);
    EXPECT_EQ(median(even), 4.0);
}

TEST(Placement, TwoNodesWithOneTargetStandSideBySideAroundIt) {
    LayeredGraph graph = make_graph({{0}, {1, 2}}, {{0, 1}, {0, 2}});
    const std::vector<float> breadths{100, 40, 40};
    std::vector<float> positions{0, 0, 70};
    place_layer(graph, breadths, 3, LayoutSpacing{}, positions, 1, true);
    EXPECT_FLOAT_EQ(positions[1], -5);
    EXPECT_FLOAT_EQ(positions[2], 65);  // node_gap apart; centres 15 and 85 average to 50
}

TEST(Placement, DummyPullsTwiceAsHardAsARealNode) {
    // Node 2 is a dummy (real_count 2): both want centre 50; offsets 0 and 40 + 15.
    LayeredGraph graph = make_graph({{0}, {1, 2}}, {{0, 1}, {0, 2}});
    const std::vector<float> breadths{100, 40, 0};
    std::vector<float> positions{0, 0, 55};
    place_layer(graph, breadths, 2, LayoutSpacing{}, positions, 1, true);
    // Targets 30 (weight 1) and -5 (weight 2) pool to 20 / 3.
    EXPECT_FLOAT_EQ(positions[1], 20.0f / 3.0f);
    EXPECT_FLOAT_EQ(positions[2], 20.0f / 3.0f + 55.0f);
}

TEST(Placement, SmallestPositionEndsAtZero) {
    // The wide child pulls the pair below to the left of the parent's start.
    LayeredGraph graph = make_graph({{0}, {1, 2}}, {{0, 1}, {0, 2}});
    const std::vector<float> positions = place_nodes(graph, std::vector<float>{20, 200, 200}, 3, LayoutSpacing{});
    EXPECT_EQ(*std::min_element(positions.begin(), positions.end()), 0.0f);
    EXPECT_FLOAT_EQ(positions[2] - positions[1], 230.0f);
}

TEST(Placement, SingleLayerKeepsTheInitialPacking) {
    LayeredGraph graph = make_graph({{0, 1, 2}}, {});
    const std::vector<float> positions = place_nodes(graph, std::vector<float>{10, 0, 20}, 1, LayoutSpacing{});
    EXPECT_EQ(positions, (std::vector<float>{0, 25, 35}));  // real to dummy 15, dummy to dummy 10
}

TEST(Routing, SpansBendFromHalfAUnitAndShareTracksWhenTheyOnlyTouch) {
    // Zero breadths, so centres are the positions.
    LayeredGraph graph = make_graph({{0, 1, 2}, {3, 4, 5}, {6}}, {{0, 3}, {1, 4}, {2, 5}, {3, 6}});
    const std::vector<float> breadths(7, 0.0f);
    const std::vector<float> positions{0.0f, 0.5f, 0.6f, 0.5f, 1.0f, 0.1f, 0.9999f};
    const std::vector<GapRouting> gaps = route_tracks(graph, positions, breadths);
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0].track_count, 2u);
    EXPECT_EQ(gaps[0].track_of, (std::vector<std::int32_t>{0, 0, 1}));  // [0,.5] and [.5,1] touch; [.1,.6] overlaps
    EXPECT_EQ(gaps[1].track_count, 0u);  // 0.4999 is straight
}

// First fit as plainly stated: test the span against every interval of every earlier track.
TEST(Routing, MatchesPlainFirstFitOnRandomLayouts) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        PreparedGraph prepared = prepare_graph(testing::random_input(seed, 40 + seed * 5, 80 + seed * 10), false);
        order_layers(prepared.graph);
        const LayeredGraph& graph = prepared.graph;
        const auto positions = place_nodes(graph, prepared.breadth, prepared.real_count, LayoutSpacing{});
        const auto gaps = route_tracks(graph, positions, prepared.breadth);
        const auto centre = [&](NodeId node) { return double{positions[node]} + double{prepared.breadth[node]} / 2.0; };
        for (std::size_t gap = 0; gap + 1 < graph.layers.size(); ++gap) {
            std::vector<std::vector<std::pair<double, double>>> tracks;
            std::vector<std::int32_t> expected(graph.layers[gap].size(), GapRouting::kStraight);
            for (std::size_t place = 0; place < graph.layers[gap].size(); ++place) {
                const NodeId node = graph.layers[gap][place];
                if (graph.lower[node].empty()) continue;
                double lo = centre(node), hi = lo;
                for (const NodeId below : graph.lower[node]) {
                    lo = std::min(lo, centre(below));
                    hi = std::max(hi, centre(below));
                }
                if (hi - lo < 0.5) continue;
                std::size_t track = 0;
                const auto free = [&](const auto& spans) {
                    return std::none_of(spans.begin(), spans.end(), [&](const auto& span) { return span.second > lo && span.first < hi; });
                };
                while (track < tracks.size() && !free(tracks[track])) ++track;
                if (track == tracks.size()) tracks.emplace_back();
                tracks[track].emplace_back(lo, hi);
                expected[place] = static_cast<std::int32_t>(track);
            }
            EXPECT_EQ(gaps[gap].track_count, tracks.size());
            EXPECT_EQ(gaps[gap].track_of, expected);
        }
    }
}

}  // namespace
}  // namespace velmar::diagram
