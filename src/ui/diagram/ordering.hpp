#pragma once
// Order within the layers of a layered graph: three rounds of one-sided barycentre sweeps (down,
// then up), then passes of adjacent swaps; a sweep's order of a layer and a swap each stay only
// when they lower the crossings.
#include <cstddef>
#include <cstdint>

#include "ui/diagram/layered_graph.hpp"

namespace velmar::diagram {

inline constexpr int kMaxSwapPasses = 4;

void order_layers(LayeredGraph& graph);
// The sweep phase of order_layers alone: a layer takes its sorted order only when that has
// strictly fewer crossings toward the swept side than the order it had.
void sweep_layers(LayeredGraph& graph);

// Stable sort of one layer by the mean index of its neighbours above (use_upper) or below; a
// node without neighbours on that side keeps its own index as its key.
void sort_layer(LayeredGraph& graph, std::size_t layer, bool use_upper);

// Exact number of crossing segment pairs between `layer` and the layer below it.
std::uint64_t count_crossings(const LayeredGraph& graph, std::size_t layer);

}  // namespace velmar::diagram
