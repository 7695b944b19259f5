#pragma once
// Working data of one layered layout, shared by its phases (cycle breaking, layering, ordering,
// placement, routing). Real nodes keep their input indices 0..n-1; dummy nodes follow in order of
// creation. Everything here lives only for the duration of one `layered_layout` call.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ui/diagram/layout.hpp"

namespace velmar::diagram {

using NodeId = std::uint32_t;

// One segment of an edge chain: an edge between neighbouring layers.
struct Segment {
    NodeId upper = 0;
    NodeId lower = 0;
};

// Every node's neighbours on one side, in one list: node after node, each node's in order of
// creation. Indexed like a list of lists (graph.lower[node]) without a block per node.
struct Adjacency {
    std::vector<std::uint32_t> start;  // a node's neighbours lie in [start[node], start[node + 1])
    std::vector<NodeId> neighbours;

    std::span<const NodeId> operator[](NodeId node) const {
        return {neighbours.data() + start[node], start[node + 1] - start[node]};
    }
};

struct LayeredGraph {
    std::vector<std::vector<NodeId>> layers;  // first to last, each in its current order
    std::vector<std::uint32_t> index_in_layer;  // per node: its place in its layer's list
    std::vector<std::uint32_t> layer_of;
    // One entry a segment, in order of creation: parallel edges appear more than once.
    Adjacency upper;
    Adjacency lower;

    std::size_t node_count() const { return layer_of.size(); }
    // Sets both sides from the segments, in order of creation, for node_count() nodes.
    void link(std::span<const Segment> segments);
    void renumber(std::size_t layer) {
        const auto& nodes = layers[layer];
        for (std::uint32_t place = 0; place < nodes.size(); ++place) index_in_layer[nodes[place]] = place;
    }
};

// An input edge that is not a self-loop; `from`/`to` as given, before any reversal.
struct KeptEdge {
    NodeId from = 0;
    NodeId to = 0;
    std::size_t input_index = 0;
};

// One kept edge drawn as a chain from its upper end through its dummies to its lower end.
struct EdgeChain {
    std::vector<NodeId> nodes;
    std::size_t edge = 0;  // input index
    bool reversed = false;
};

// The graph after layering and dummy creation, before ordering (steps shared with the benchmark).
struct PreparedGraph {
    LayeredGraph graph;
    std::vector<KeptEdge> kept;
    std::vector<EdgeChain> chains;  // one per kept edge, kept order
    std::vector<float> breadth;     // per node, dummies 0
    std::vector<float> depth;
    std::size_t real_count = 0;
};

// Kept-edge flags: true where the depth-first search found a back edge that must be flipped.
std::vector<bool> break_cycles(std::size_t node_count, std::span<const KeptEdge> kept);

// Layers over acyclic (upper, lower) pairs: longest path first, then nodes move towards the side
// with more edges (a source next to its nearest successor) while that shortens the edges; on deep
// graphs network simplex then makes the edges as short as they go in total.
std::vector<std::uint32_t> assign_layers(std::size_t node_count, std::span<const KeptEdge> flipped);

// Steps up to the dummy nodes: kept edges, cycle breaking, layering, layers and edge chains.
// Expects a non-empty input that meets `layered_layout`'s preconditions.
PreparedGraph prepare_graph(const LayoutInput& input, bool swap_axes);

}  // namespace velmar::diagram
