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

    // A source sits just above its nearest successor instead of at the top of the drawing.
    for (const NodeId source : sources) {
        if (row_start[source] == row_start[source + 1]) continue;
        std::uint32_t nearest = std::numeric_limits<std::uint32_t>::max();
        for (std::uint32_t at = row_start[source]; at < row_start[source + 1]; ++at)
            nearest = std::min(nearest, layer[successors[at]]);
        layer[source] = nearest - 1;
    }
    return layer;
}

}  // namespace velmar::diagram
