#pragma once
// Positions along the layers: each layer is pulled towards the medians of its neighbours' centres
// by a weighted least-squares fit that keeps the order and the minimum gaps (pool-adjacent-
// violators, exact). Four sweeps: down, up, down, up; the smallest position ends at 0.
#include <cstddef>
#include <span>
#include <vector>

#include "ui/diagram/layered_graph.hpp"

namespace velmar::diagram {

std::vector<float> place_nodes(const LayeredGraph& graph, std::span<const float> breadths, std::size_t real_count,
                               const LayoutSpacing& spacing);

void place_layer(const LayeredGraph& graph, std::span<const float> breadths, std::size_t real_count,
                 const LayoutSpacing& spacing, std::vector<float>& positions, std::size_t layer, bool use_upper);

// Middle value, or the mean of the two middle values; reorders `values`.
double median(std::vector<double>& values);

// Gap between two neighbours in a layer, by whether each is a real node.
inline float gap_between(bool first_real, bool second_real, const LayoutSpacing& spacing) {
    if (first_real && second_real) return spacing.node_gap;
    if (!first_real && !second_real) return spacing.dummy_gap;
    return spacing.node_dummy_gap;
}

}  // namespace velmar::diagram
