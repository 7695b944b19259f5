#pragma once
// Order within the layers of a layered graph: rounds of barycentre sweeps (down, then up), first
// by the side a sweep comes from and then by both sides, keeping the order with the fewest
// crossings; then passes of adjacent swaps that stay only when they lower the crossings.
#include <cstddef>
#include <cstdint>

#include "ui/diagram/layered_graph.hpp"

namespace velmar::diagram {

inline constexpr int kMaxSwapPasses = 4;

void order_layers(LayeredGraph& graph);
// The sweep phase of order_layers alone.
void sweep_layers(LayeredGraph& graph);
std::uint64_t total_crossings(const LayeredGraph& graph);

// What sort_layer keys a node by: the mean place of its neighbours above, or below, or (kBoth)
// the mean of those two means, or of the one side that has neighbours.
enum class SortKey : std::uint8_t { kUpper, kLower, kBoth };

// Stable sort of one layer by each node's key; a node without neighbours on the sides its key
// looks at keeps its own index as its key.
void sort_layer(LayeredGraph& graph, std::size_t layer, SortKey by);

// Exact number of crossing segment pairs between `layer` and the layer below it.
std::uint64_t count_crossings(const LayeredGraph& graph, std::size_t layer);

}  // namespace velmar::diagram
