/*
 * Picks the edges to flip so that no cycle is left. A depth-first search starts from each node
 * still unvisited and flags an edge when it leads back to a node on the current path. The edges
 * stay as they are; the caller swaps the ends of the flagged ones.
 */
#include <cassert>
#include <cstdint>
#include <utility>

#include "ui/diagram/layered_graph.hpp"

namespace velmar::diagram {
namespace {
enum class Mark : std::uint8_t { kUnvisited, kOnStack, kDone };
}

std::vector<bool> break_cycles(std::size_t node_count, std::span<const KeptEdge> kept) {
    // Adjacency in compressed rows, each node's entries in kept-edge order.
    std::vector<std::uint32_t> row_start(node_count + 1, 0);
    for (const KeptEdge& edge : kept) ++row_start[edge.from + 1];
    for (std::size_t node = 0; node < node_count; ++node) row_start[node + 1] += row_start[node];
    std::vector<std::uint32_t> entries(kept.size());
    {
        std::vector<std::uint32_t> fill(row_start.begin(), row_start.end() - 1);
        for (std::uint32_t k = 0; k < kept.size(); ++k) entries[fill[kept[k].from]++] = k;
    }

    std::vector<bool> reversed(kept.size(), false);
    std::vector<Mark> mark(node_count, Mark::kUnvisited);
    // Explicit stack: deep chains of user data must not exhaust the thread's stack.
    std::vector<std::pair<NodeId, std::uint32_t>> stack;
    for (NodeId root = 0; root < node_count; ++root) {
        if (mark[root] != Mark::kUnvisited) continue;
        mark[root] = Mark::kOnStack;
        stack.emplace_back(root, row_start[root]);
        while (!stack.empty()) {
            // The stack entry advances in place through next. The emplace_back below may move the
            // storage, so neither reference is used after it.
            auto& [node, next] = stack.back();
            if (next == row_start[node + 1]) {
                mark[node] = Mark::kDone;
                stack.pop_back();
                continue;
            }
            const std::uint32_t k = entries[next++];
            const NodeId target = kept[k].to;
            if (mark[target] == Mark::kUnvisited) {
                mark[target] = Mark::kOnStack;
                stack.emplace_back(target, row_start[target]);
            } else if (mark[target] == Mark::kOnStack) {
                // With edges 0 to 1, 1 to 2 and 2 to 0, the third finds node 0 on the stack. An
                // edge to a finished node closes no cycle and keeps its direction.
                reversed[k] = true;
            }
        }
    }
    return reversed;
}

}  // namespace velmar::diagram
