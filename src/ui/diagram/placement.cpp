/*
 * Turns the order within each layer into coordinates along it. place_nodes packs the layers at
 * minimum gaps to get a start, then has place_layer refit one layer at a time against the
 * neighbours on one side. Both work on one vector of leading edges indexed by node id, so a refit
 * sees what the sweep has already moved.
 */
#include "ui/diagram/placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmar::diagram {
namespace {

constexpr double kRealWeight = 1.0;
constexpr double kDummyWeight = 2.0;  // long edges pull harder, so they stay straight
constexpr double kFreeWeight = 0.001;  // nothing on the swept side: barely resist being pushed

// A run of consecutive places packed at minimum gaps. Holding sums instead of the mean makes a
// merge three additions; the weight must stay above zero for value().
struct Block {
    double weight;
    double weighted_target;
    std::size_t count;
    double value() const { return weighted_target / weight; }
};

}  // namespace

// Needs at least one value; place_layer calls it only for nodes with neighbours. For {90, 10, 40,
// 20} the result is 30.
double median(std::vector<double>& values) {
    // One or two values (most nodes, every dummy) need no sort: the mean of two is the same
    // in either order.
    if (values.size() == 1) return values[0];
    if (values.size() == 2) return (values[0] + values[1]) / 2.0;
    std::stable_sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1) return values[middle];
    return (values[middle - 1] + values[middle]) / 2.0;
}

void place_layer(const LayeredGraph& graph, std::span<const float> breadths, std::size_t real_count,
                 const LayoutSpacing& spacing, std::vector<float>& positions, std::size_t layer, bool use_upper) {
    const auto& nodes = graph.layers[layer];
    if (nodes.empty()) return;
    // Working lists of the thread, reused from layer to layer.
    thread_local std::vector<double> offsets, centres;
    thread_local std::vector<Block> blocks;
    // Distance of each place from the first when the layer is packed as tightly as allowed.
    offsets.assign(nodes.size(), 0.0);
    for (std::size_t place = 1; place < nodes.size(); ++place) {
        const NodeId before = nodes[place - 1], node = nodes[place];
        offsets[place] = offsets[place - 1] + breadths[before] +
                         gap_between(before < real_count, node < real_count, spacing);
    }

    blocks.clear();
    for (std::size_t place = 0; place < nodes.size(); ++place) {
        const NodeId node = nodes[place];
        const std::span<const NodeId> neighbours = use_upper ? graph.upper[node] : graph.lower[node];
        // Without neighbours the target is the node's present position, so it moves only when
        // others push it.
        double centre = static_cast<double>(positions[node]) + static_cast<double>(breadths[node]) / 2.0;
        double weight = kFreeWeight;
        if (!neighbours.empty()) {
            centres.clear();
            for (const NodeId other : neighbours)
                centres.push_back(static_cast<double>(positions[other]) + static_cast<double>(breadths[other]) / 2.0);
            centre = median(centres);
            weight = node < real_count ? kRealWeight : kDummyWeight;
        }
        // With the offset taken out, keeping order and gaps just means that values never decrease
        // along the layer. Two real nodes 40 wide with a gap of 10, both drawn to centre 100, get
        // targets 80 and 30; they merge at 55 and land at 55 and 105, centred around 100.
        const double target = centre - static_cast<double>(breadths[node]) / 2.0 - offsets[place];
        blocks.push_back(Block{weight, weight * target, 1});
        // A merge can lower the mean below the block before it, so merging repeats backwards until
        // the values are in order again.
        while (blocks.size() >= 2 && blocks.back().value() < blocks[blocks.size() - 2].value()) {
            const Block last = blocks.back();
            blocks.pop_back();
            blocks.back().weight += last.weight;
            blocks.back().weighted_target += last.weighted_target;
            blocks.back().count += last.count;
        }
    }
    std::size_t place = 0;
    for (const Block& block : blocks) {
        const double value = block.value();
        for (std::size_t member = 0; member < block.count; ++member, ++place)
            positions[nodes[place]] = static_cast<float>(value + offsets[place]);
    }
}

std::vector<float> place_nodes(const LayeredGraph& graph, std::span<const float> breadths, std::size_t real_count,
                               const LayoutSpacing& spacing) {
    std::vector<float> positions(graph.node_count(), 0.0f);
    for (const auto& nodes : graph.layers) {
        float along = 0.0f;
        for (std::size_t place = 0; place < nodes.size(); ++place) {
            if (place > 0) {
                const NodeId before = nodes[place - 1];
                along = along + breadths[before] + gap_between(before < real_count, nodes[place] < real_count, spacing);
            }
            positions[nodes[place]] = along;
        }
    }

    const std::size_t layer_count = graph.layers.size();
    for (int round = 0; round < 2; ++round) {
        for (std::size_t layer = 1; layer < layer_count; ++layer)
            place_layer(graph, breadths, real_count, spacing, positions, layer, true);
        // The decrement in the condition makes the first layer visited layer_count - 2, as the
        // last has nothing below it. Testing layer_count first keeps an empty graph out of the
        // loop.
        for (std::size_t layer = layer_count - 1; layer_count > 0 && layer-- > 0;)
            place_layer(graph, breadths, real_count, spacing, positions, layer, false);
    }

    // Stays infinite when there are no nodes or all positions are NaN, and then nothing is
    // shifted.
    float smallest = std::numeric_limits<float>::infinity();
    for (const float position : positions)
        if (!std::isnan(position)) smallest = std::min(smallest, position);
    if (std::isfinite(smallest))
        for (float& position : positions) position -= smallest;
    return positions;
}

}  // namespace velmar::diagram
