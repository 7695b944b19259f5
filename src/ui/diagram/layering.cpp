#include <algorithm>
#include <cassert>
#include <limits>

#include "ui/diagram/layered_graph.hpp"

namespace velmar::diagram {

std::vector<std::uint32_t> assign_layers(std::size_t node_count, std::span<const KeptEdge> flipped) {
    std::vector<std::uint32_t> in_count(node_count, 0);
    std::vector<std::uint32_t> row_start(node_count + 1, 0);
    for (const KeptEdge& edge : flipped) {
        ++in_count[edge.to];
        ++row_start[edge.from + 1];
    }
    for (std::size_t node = 0; node < node_count; ++node) row_start[node + 1] += row_start[node];
    std::vector<NodeId> successors(flipped.size());
    {
        std::vector<std::uint32_t> fill(row_start.begin(), row_start.end() - 1);
        for (const KeptEdge& edge : flipped) successors[fill[edge.from]++] = edge.to;
    }

    std::vector<std::uint32_t> layer(node_count, 0);
    std::vector<NodeId> sources;
    for (NodeId node = 0; node < node_count; ++node)
        if (in_count[node] == 0) sources.push_back(node);
    std::vector<NodeId> stack = sources;  // popped from the back: highest index first
    std::size_t processed = 0;
    while (!stack.empty()) {
        const NodeId node = stack.back();
        stack.pop_back();
        ++processed;
        for (std::uint32_t at = row_start[node]; at < row_start[node + 1]; ++at) {
            const NodeId next = successors[at];
            layer[next] = std::max(layer[next], layer[node] + 1);
            if (--in_count[next] == 0) stack.push_back(next);
        }
    }
    assert(processed == node_count && "layering runs on the acyclic graph left by cycle breaking");

    // Longest path puts every node as high as its predecessors allow, which stretches edges into
    // long chains of dummies. Shorten them: a node with more edges below than above moves down
    // next to its nearest successor, one with more above than below up next to its lowest
    // predecessor. Each move shortens the edges in total, so the passes end.
    std::vector<std::uint32_t> pred_start(node_count + 1, 0);
    for (const KeptEdge& edge : flipped) ++pred_start[edge.to + 1];
    for (std::size_t node = 0; node < node_count; ++node) pred_start[node + 1] += pred_start[node];
    std::vector<NodeId> predecessors(flipped.size());
    {
        std::vector<std::uint32_t> fill(pred_start.begin(), pred_start.end() - 1);
        for (const KeptEdge& edge : flipped) predecessors[fill[edge.to]++] = edge.from;
    }
    constexpr int kMaxBalancePasses = 16;
    for (int pass = 0; pass < kMaxBalancePasses; ++pass) {
        bool moved = false;
        for (NodeId node = 0; node < node_count; ++node) {
            const std::uint32_t below = row_start[node + 1] - row_start[node];
            const std::uint32_t above = pred_start[node + 1] - pred_start[node];
            if (below > above) {
                std::uint32_t nearest = std::numeric_limits<std::uint32_t>::max();
                for (std::uint32_t at = row_start[node]; at < row_start[node + 1]; ++at)
                    nearest = std::min(nearest, layer[successors[at]]);
                if (nearest - 1 > layer[node]) {
                    layer[node] = nearest - 1;
                    moved = true;
                }
            } else if (above > below) {
                std::uint32_t lowest = 0;
                for (std::uint32_t at = pred_start[node]; at < pred_start[node + 1]; ++at)
                    lowest = std::max(lowest, layer[predecessors[at]]);
                if (lowest + 1 < layer[node]) {
                    layer[node] = lowest + 1;
                    moved = true;
                }
            }
        }
        if (!moved) break;
    }

    // Moves can empty a layer or leave none at the top; number the occupied ones from 0.
    std::vector<std::uint32_t> renumbered(*std::max_element(layer.begin(), layer.end()) + 1, 0);
    for (const std::uint32_t at : layer) renumbered[at] = 1;
    std::uint32_t next = 0;
    for (std::uint32_t& slot : renumbered) slot = slot != 0 ? next++ : next;
    for (std::uint32_t& at : layer) at = renumbered[at];
    return layer;
}

}  // namespace velmar::diagram
