#include "ui/diagram/ordering.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace velmar::diagram {
namespace {

constexpr int kMinSweepRounds = 3;
constexpr int kMaxSweepRounds = 12;
constexpr int kStaleRoundsToStop = 2;

// Pairs (a from `first`, b from `second`) with b < a, and with a < b; equal values are neither.
// Both spans are sorted, so one merge walk counts both in linear time.
std::pair<std::uint64_t, std::uint64_t> count_ordered_pairs(const std::vector<std::uint32_t>& first,
                                                            const std::vector<std::uint32_t>& second) {
    std::uint64_t second_below = 0, second_above = 0;
    std::size_t below = 0, not_above = 0;  // elements of `second` < a, and <= a
    for (const std::uint32_t a : first) {
        while (below < second.size() && second[below] < a) ++below;
        while (not_above < second.size() && second[not_above] <= a) ++not_above;
        second_below += below;
        second_above += second.size() - not_above;
    }
    return {second_below, second_above};
}

struct SwapScratch {
    std::vector<std::uint32_t> left, right;

    void load(const LayeredGraph& graph, const std::vector<NodeId>& neighbours, std::vector<std::uint32_t>& into) {
        into.clear();
        for (const NodeId node : neighbours) into.push_back(graph.index_in_layer[node]);
        std::sort(into.begin(), into.end());
    }

    // Crossings among the segments of `first` and `second` (first standing left of second) on one
    // side, before and after exchanging the two. Every other pair of segments keeps its order
    // under an adjacent exchange, so this difference is the whole change of both gaps' counts.
    std::pair<std::uint64_t, std::uint64_t> side(const LayeredGraph& graph, const std::vector<NodeId>& first,
                                                 const std::vector<NodeId>& second) {
        if (first.empty() || second.empty()) return {0, 0};
        load(graph, first, left);
        load(graph, second, right);
        return count_ordered_pairs(left, right);
    }
};

void exchange(LayeredGraph& graph, std::size_t layer, std::size_t place) {
    auto& nodes = graph.layers[layer];
    std::swap(nodes[place], nodes[place + 1]);
    graph.index_in_layer[nodes[place]] = static_cast<std::uint32_t>(place);
    graph.index_in_layer[nodes[place + 1]] = static_cast<std::uint32_t>(place + 1);
}

// One pass over every adjacent pair; true when an exchange was kept.
bool swap_pass(LayeredGraph& graph, SwapScratch& scratch) {
    bool improved = false;
    for (std::size_t layer = 0; layer < graph.layers.size(); ++layer) {
        const std::size_t length = graph.layers[layer].size();
        for (std::size_t place = 0; place + 1 < length; ++place) {
            const NodeId left = graph.layers[layer][place], right = graph.layers[layer][place + 1];
            const auto [below_now, below_swapped] = scratch.side(graph, graph.lower[left], graph.lower[right]);
            const auto [above_now, above_swapped] = scratch.side(graph, graph.upper[left], graph.upper[right]);
            if (below_swapped + above_swapped < below_now + above_now) {
                exchange(graph, layer, place);
                improved = true;
            }
        }
    }
    return improved;
}

}  // namespace

void sort_layer(LayeredGraph& graph, std::size_t layer, bool use_upper) {
    auto& nodes = graph.layers[layer];
    std::vector<std::pair<double, NodeId>> keyed;
    keyed.reserve(nodes.size());
    for (const NodeId node : nodes) {
        const auto& neighbours = use_upper ? graph.upper[node] : graph.lower[node];
        double key = graph.index_in_layer[node];
        if (!neighbours.empty()) {
            double sum = 0.0;
            for (const NodeId other : neighbours) sum += graph.index_in_layer[other];
            key = sum / static_cast<double>(neighbours.size());
        }
        keyed.emplace_back(key, node);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t place = 0; place < nodes.size(); ++place) nodes[place] = keyed[place].second;
    graph.renumber(layer);
}

std::uint64_t count_crossings(const LayeredGraph& graph, std::size_t layer) {
    // Segments taken in upper order are already sorted by their first value; within one upper node
    // sort by the second. Crossings are then the strict inversions of the second values, counted
    // with a Fenwick tree instead of comparing every pair: the same number in n log n.
    if (layer + 1 >= graph.layers.size()) return 0;
    const std::size_t width = graph.layers[layer + 1].size();
    std::vector<std::uint32_t> tree(width + 1, 0);
    std::vector<std::uint32_t> ends;
    std::uint64_t crossings = 0, seen = 0;
    for (const NodeId node : graph.layers[layer]) {
        ends.clear();
        for (const NodeId below : graph.lower[node]) ends.push_back(graph.index_in_layer[below]);
        std::sort(ends.begin(), ends.end());
        // Earlier segments only: one upper node's own segments never cross each other.
        for (const std::uint32_t end : ends) {
            std::uint64_t not_greater = 0;
            for (std::size_t at = end + 1; at > 0; at -= at & (~at + 1)) not_greater += tree[at];
            crossings += seen - not_greater;
        }
        for (const std::uint32_t end : ends) {
            for (std::size_t at = end + 1; at <= width; at += at & (~at + 1)) ++tree[at];
            ++seen;
        }
    }
    return crossings;
}

std::uint64_t total_crossings(const LayeredGraph& graph) {
    std::uint64_t total = 0;
    for (std::size_t layer = 0; layer + 1 < graph.layers.size(); ++layer) total += count_crossings(graph, layer);
    return total;
}

void sweep_layers(LayeredGraph& graph) {
    const std::size_t layer_count = graph.layers.size();
    if (layer_count < 2) return;
    const auto sweep = [&] {
        for (std::size_t layer = 1; layer < layer_count; ++layer) sort_layer(graph, layer, true);
        for (std::size_t layer = layer_count - 1; layer-- > 0;) sort_layer(graph, layer, false);
    };
    for (int round = 0; round < kMinSweepRounds; ++round) sweep();
    // Further rounds can undo what the ones before gained, so an order replaces the one kept only
    // with strictly fewer crossings, and they stop once a few rounds in a row found nothing
    // better. A drawing that the first rounds already settle keeps their order.
    std::vector<std::vector<NodeId>> best = graph.layers;
    std::uint64_t best_count = total_crossings(graph);
    int stale = 0;
    for (int round = kMinSweepRounds; round < kMaxSweepRounds && best_count > 0; ++round) {
        sweep();
        const std::uint64_t count = total_crossings(graph);
        if (count < best_count) {
            best_count = count;
            best = graph.layers;
            stale = 0;
        } else if (++stale >= kStaleRoundsToStop) {
            break;
        }
    }
    graph.layers = std::move(best);
    for (std::size_t layer = 0; layer < layer_count; ++layer) graph.renumber(layer);
}

void order_layers(LayeredGraph& graph) {
    sweep_layers(graph);
    SwapScratch scratch;
    for (int pass = 0; pass < kMaxSwapPasses; ++pass)
        if (!swap_pass(graph, scratch)) break;
}

}  // namespace velmar::diagram
