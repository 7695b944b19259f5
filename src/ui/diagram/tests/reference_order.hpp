#pragma once
// The edge ordering as first written down, with whole-gap recounts around every candidate
// exchange: the tests check the fast crossing count and swap passes against it, and the layout
// benchmark runs it to show the gain. Same result as order_layers, much slower.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "ui/diagram/layered_graph.hpp"
#include "ui/diagram/ordering.hpp"

namespace velmar::diagram::testing {

// Crossings between `layer` and the next by comparing every pair of segments, as the plain
// definition reads.
inline std::uint64_t pairwise_crossings(const LayeredGraph& graph, std::size_t layer) {
    if (layer + 1 >= graph.layers.size()) return 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (const NodeId node : graph.layers[layer])
        for (const NodeId below : graph.lower[node]) pairs.emplace_back(graph.index_in_layer[node], graph.index_in_layer[below]);
    std::sort(pairs.begin(), pairs.end());
    std::uint64_t count = 0;
    for (std::size_t a = 0; a < pairs.size(); ++a)
        for (std::size_t b = a + 1; b < pairs.size(); ++b)
            if (pairs[a].first < pairs[b].first && pairs[b].second < pairs[a].second) ++count;
    return count;
}

// The sweeps of order_layers, then adjacent exchanges judged by pairwise recounts.
inline void reference_order(LayeredGraph& graph) {
    const std::size_t layers = graph.layers.size();
    sweep_layers(graph);
    const auto around = [&](std::size_t layer) {
        return (layer > 0 ? pairwise_crossings(graph, layer - 1) : 0) +
               (layer + 1 < layers ? pairwise_crossings(graph, layer) : 0);
    };
    for (int pass = 0; pass < kMaxSwapPasses; ++pass) {
        bool improved = false;
        for (std::size_t layer = 0; layer < layers; ++layer)
            for (std::size_t place = 0; place + 1 < graph.layers[layer].size(); ++place) {
                const auto before = around(layer);
                std::swap(graph.layers[layer][place], graph.layers[layer][place + 1]);
                graph.renumber(layer);
                if (around(layer) < before) {
                    improved = true;
                } else {
                    std::swap(graph.layers[layer][place], graph.layers[layer][place + 1]);
                    graph.renumber(layer);
                }
            }
        if (!improved) break;
    }
}

}  // namespace velmar::diagram::testing
