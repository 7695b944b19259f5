#include "ui/diagram/ordering.hpp"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

namespace velmar::diagram {
namespace {

constexpr int kSweepRounds = 3;

// Pairs (a from `first`, b from `second`) with b < a, and with a < b; equal values are neither.
// Both spans are sorted, so one merge walk counts both in linear time.
std::pair<std::uint64_t, std::uint64_t> count_ordered_pairs(std::span<const std::uint32_t> first,
                                                            std::span<const std::uint32_t> second) {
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

// The sorted places of each node's neighbours below and above, for the layer a pass is at.
// They hold for the whole layer: its exchanges move only its own nodes, never their neighbours.
class SwapScratch {
public:
    void load(const LayeredGraph& graph, std::size_t layer) {
        slot_.resize(graph.node_count());
        const auto& nodes = graph.layers[layer];
        for (std::uint32_t place = 0; place < nodes.size(); ++place) slot_[nodes[place]] = place;
        fill(graph, nodes, graph.lower, lower_);
        fill(graph, nodes, graph.upper, upper_);
    }

    // Crossings among the segments of `first` and `second` (first standing left of second) on
    // both sides, before and after exchanging the two. Every other pair of segments keeps its
    // order under an adjacent exchange, so this difference is the whole change of both gaps'
    // counts.
    std::pair<std::uint64_t, std::uint64_t> change(NodeId first, NodeId second) const {
        const auto [below_now, below_swapped] = side(lower_.of(slot_[first]), lower_.of(slot_[second]));
        const auto [above_now, above_swapped] = side(upper_.of(slot_[first]), upper_.of(slot_[second]));
        return {below_now + above_now, below_swapped + above_swapped};
    }

private:
    struct Places {
        std::vector<std::uint32_t> places, start;
        std::span<const std::uint32_t> of(std::uint32_t slot) const {
            return {places.data() + start[slot], start[slot + 1] - start[slot]};
        }
    };

    static void fill(const LayeredGraph& graph, const std::vector<NodeId>& nodes,
                     const Adjacency& adjacency, Places& out) {
        out.places.clear();
        out.start.assign(1, 0);
        for (const NodeId node : nodes) {
            const std::size_t from = out.places.size();
            for (const NodeId other : adjacency[node]) out.places.push_back(graph.index_in_layer[other]);
            if (out.places.size() - from > 1) std::sort(out.places.begin() + static_cast<std::ptrdiff_t>(from), out.places.end());
            out.start.push_back(static_cast<std::uint32_t>(out.places.size()));
        }
    }

    static std::pair<std::uint64_t, std::uint64_t> side(std::span<const std::uint32_t> first,
                                                        std::span<const std::uint32_t> second) {
        if (first.empty() || second.empty()) return {0, 0};
        return count_ordered_pairs(first, second);
    }

    std::vector<std::uint32_t> slot_;  // per node of the loaded layer: its place when loaded
    Places lower_, upper_;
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
        if (length < 2) continue;
        scratch.load(graph, layer);
        for (std::size_t place = 0; place + 1 < length; ++place) {
            const auto [now, swapped] = scratch.change(graph.layers[layer][place], graph.layers[layer][place + 1]);
            if (swapped < now) {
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
    if (nodes.size() < 2) return;
    // Keys are mean places, at least 0: nodes go into one bucket a whole place by counting (in
    // their order, so equal keys keep it), then each bucket is sorted by key and place. This
    // is the stable sort by key, in linear time when, as usual, few keys share a bucket. The
    // lists are the thread's, reused from layer to layer.
    struct Keyed {
        double key;
        std::uint32_t place;
        bool operator<(const Keyed& other) const {
            return key < other.key || (key == other.key && place < other.place);
        }
    };
    thread_local std::vector<Keyed> keyed, bucketed;
    thread_local std::vector<std::uint32_t> bucket_start;
    thread_local std::vector<NodeId> before;
    keyed.resize(nodes.size());
    double largest = 0.0;
    bool in_order = true;  // keys never fall: the stable sort leaves the layer as it is
    const auto place_sum = [&](std::span<const NodeId> neighbours) {
        std::uint64_t sum = 0;
        for (const NodeId other : neighbours) sum += graph.index_in_layer[other];
        return static_cast<double>(sum);
    };
    for (std::uint32_t place = 0; place < nodes.size(); ++place) {
        const NodeId node = nodes[place];
        const std::span<const NodeId> near = use_upper ? graph.upper[node] : graph.lower[node];
        double key = place;
        if (!near.empty()) key = place_sum(near) / static_cast<double>(near.size());
        in_order = in_order && key >= largest;
        largest = std::max(largest, key);
        keyed[place] = {key, place};
    }
    if (in_order) return;
    const auto buckets = static_cast<std::size_t>(largest) + 1;
    bucket_start.assign(buckets + 1, 0);
    for (const Keyed& entry : keyed) ++bucket_start[static_cast<std::size_t>(entry.key) + 1];
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) bucket_start[bucket + 1] += bucket_start[bucket];
    bucketed.resize(keyed.size());
    for (const Keyed& entry : keyed) bucketed[bucket_start[static_cast<std::size_t>(entry.key)]++] = entry;
    // bucket_start now holds each bucket's end.
    std::size_t begin = 0;
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        const std::size_t end = bucket_start[bucket];
        if (end - begin > 1) {
            const auto first = bucketed.begin() + static_cast<std::ptrdiff_t>(begin);
            const auto last = bucketed.begin() + static_cast<std::ptrdiff_t>(end);
            if (!std::is_sorted(first, last)) std::sort(first, last);
        }
        begin = end;
    }
    before.assign(nodes.begin(), nodes.end());
    for (std::uint32_t place = 0; place < nodes.size(); ++place) {
        nodes[place] = before[bucketed[place].place];
        graph.index_in_layer[nodes[place]] = place;
    }
}

std::uint64_t count_crossings(const LayeredGraph& graph, std::size_t layer) {
    // Segments taken in upper order are already sorted by their first value; within one upper node
    // sort by the second. Crossings are then the strict inversions of the second values, counted
    // with a Fenwick tree instead of comparing every pair: the same number in n log n.
    if (layer + 1 >= graph.layers.size()) return 0;
    const std::size_t width = graph.layers[layer + 1].size();
    thread_local std::vector<std::uint32_t> tree, ends;  // reused from call to call
    tree.assign(width + 1, 0);
    std::uint64_t crossings = 0, seen = 0;
    const auto later_than = [&](std::uint32_t end) {  // earlier segments ending right of `end`
        std::uint64_t not_greater = 0;
        for (std::size_t at = end + 1; at > 0; at -= at & (~at + 1)) not_greater += tree[at];
        return seen - not_greater;
    };
    const auto add = [&](std::uint32_t end) {
        for (std::size_t at = end + 1; at <= width; at += at & (~at + 1)) ++tree[at];
    };
    for (const NodeId node : graph.layers[layer]) {
        const std::span<const NodeId> lower = graph.lower[node];
        if (lower.size() == 1) {  // most nodes of a graph with long edges are dummies
            const std::uint32_t end = graph.index_in_layer[lower[0]];
            crossings += later_than(end);
            add(end);
            ++seen;
            continue;
        }
        ends.clear();
        for (const NodeId below : lower) ends.push_back(graph.index_in_layer[below]);
        std::sort(ends.begin(), ends.end());
        // Earlier segments only: one upper node's own segments never cross each other.
        for (const std::uint32_t end : ends) crossings += later_than(end);
        for (const std::uint32_t end : ends) add(end);
        seen += ends.size();
    }
    return crossings;
}

void sweep_layers(LayeredGraph& graph) {
    const std::size_t layer_count = graph.layers.size();
    if (layer_count < 2) return;
    // A sort mixes mean places with the own places of nodes that have nothing on the swept side,
    // so it can reorder a layer without removing a crossing; a tree given in document order (none
    // at all) would lose its child order, which is its execution order. A new order therefore
    // replaces the layer's previous one only with strictly fewer crossings toward the swept side.
    // Each gap's count is kept until a kept order of one of its two layers changes it: a layer
    // that stays as it was leaves its neighbours' next "before" already counted.
    constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
    thread_local std::vector<NodeId> previous;  // reused from layer to layer
    thread_local std::vector<std::uint64_t> gap_crossings;  // by the gap's upper layer
    gap_crossings.assign(layer_count - 1, kUnknown);
    const auto sort_if_fewer = [&](std::size_t layer, bool use_upper) {
        const std::size_t gap = use_upper ? layer - 1 : layer;  // count_crossings names the upper layer
        if (gap_crossings[gap] == kUnknown) gap_crossings[gap] = count_crossings(graph, gap);
        const std::uint64_t before = gap_crossings[gap];
        if (before == 0) return;  // nothing left to lower
        auto& nodes = graph.layers[layer];
        previous.assign(nodes.begin(), nodes.end());
        sort_layer(graph, layer, use_upper);
        if (nodes == previous) return;
        const std::uint64_t after = count_crossings(graph, gap);
        if (after < before) {
            gap_crossings[gap] = after;
            const std::size_t other = use_upper ? layer : layer - 1;  // the layer's gap on its far side
            if (use_upper ? layer + 1 < layer_count : layer > 0) gap_crossings[other] = kUnknown;
            return;
        }
        nodes.assign(previous.begin(), previous.end());
        graph.renumber(layer);
    };
    // Each call sees the order the one before left in the neighbouring layer; the first layer is
    // never sorted going down and the last never going up, having no neighbours on that side.
    for (int round = 0; round < kSweepRounds; ++round) {
        for (std::size_t layer = 1; layer < layer_count; ++layer) sort_if_fewer(layer, true);
        for (std::size_t layer = layer_count - 1; layer-- > 0;) sort_if_fewer(layer, false);
    }
}

void order_layers(LayeredGraph& graph) {
    sweep_layers(graph);
    SwapScratch scratch;
    for (int pass = 0; pass < kMaxSwapPasses; ++pass)
        if (!swap_pass(graph, scratch)) break;
}

}  // namespace velmar::diagram
