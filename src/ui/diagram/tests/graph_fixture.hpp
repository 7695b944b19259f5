#pragma once
// Small builders shared by the layout tests: hand-made layered graphs and seeded random inputs.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "ui/diagram/layered_graph.hpp"
#include "ui/diagram/layout.hpp"

namespace velmar::diagram::testing {

// Layers as given (node ids must be 0..count-1 overall); segments (upper, lower) in creation order.
inline LayeredGraph make_graph(const std::vector<std::vector<NodeId>>& layers,
                               const std::vector<std::pair<NodeId, NodeId>>& segments) {
    LayeredGraph graph;
    std::size_t count = 0;
    for (const auto& layer : layers) count += layer.size();
    graph.layers = layers;
    graph.layer_of.assign(count, 0);
    graph.index_in_layer.assign(count, 0);
    for (std::uint32_t layer = 0; layer < layers.size(); ++layer) {
        for (const NodeId node : layers[layer]) graph.layer_of[node] = layer;
        graph.renumber(layer);
    }
    std::vector<Segment> links;
    for (const auto& [top, bottom] : segments) links.push_back(Segment{top, bottom});
    graph.link(links);
    return graph;
}

// A mostly forward random graph with a few back edges, parallel edges and self-loops.
inline LayoutInput random_input(std::uint32_t seed, std::size_t nodes, std::size_t edges) {
    std::mt19937 random(seed);
    LayoutInput input;
    std::uniform_int_distribution<int> width(20, 160), height(16, 60);
    for (std::size_t node = 0; node < nodes; ++node)
        input.add_size(static_cast<float>(width(random)), static_cast<float>(height(random)));
    std::uniform_int_distribution<std::size_t> pick(0, nodes - 1);
    for (std::size_t edge = 0; edge < edges; ++edge) {
        std::size_t from = pick(random), to = pick(random);
        if (from > to && random() % 8 != 0) std::swap(from, to);  // about one edge in eight runs backwards
        if (random() % 5 == 0) input.add_marked_edge(from, to);
        else input.add_edge(from, to);
    }
    return input;
}

}  // namespace velmar::diagram::testing
