// The Euler tour behind network simplex against a plain list, and the layering's total edge length
// on long, narrow graphs against a plain network simplex that recomputes everything each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "ui/diagram/euler_tour.hpp"
#include "ui/diagram/layered_graph.hpp"

namespace velmar::diagram {
namespace {

TEST(EulerTour, MoveMatchesAPlainList) {
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const std::size_t length = 2 + random() % 60;
        std::vector<std::uint32_t> list(length);
        std::iota(list.begin(), list.end(), 0u);
        std::shuffle(list.begin(), list.end(), random);
        EulerTour tour;
        tour.build(length, list);
        for (int step = 0; step < 20; ++step) {
            // A part [first, last] cut out, turned to start at `start`, put back before `before`
            // between its end arcs, which may swap (the new edge runs the other way).
            const std::size_t first = random() % (length - 1);
            const std::size_t last = first + 1 + random() % (length - 1 - first);
            const std::size_t turn = last - first > 1 && random() % 2 ? first + 1 + random() % (last - first - 1) : first + 1;
            std::vector<std::uint32_t> rest(list.begin(), list.begin() + first);
            rest.insert(rest.end(), list.begin() + last + 1, list.end());
            const bool at_start = rest.empty() || random() % 4 == 0;
            const std::size_t at = at_start ? 0 : random() % rest.size();
            const std::uint32_t before = at_start ? EulerTour::kNone : rest[at];
            const std::uint32_t start = turn == first + 1 ? EulerTour::kNone : list[turn];
            const bool swap = random() % 2;
            const std::uint32_t new_down = swap ? list[last] : list[first], new_up = swap ? list[first] : list[last];

            std::vector<std::uint32_t> part{new_down};
            part.insert(part.end(), list.begin() + turn, list.begin() + last);
            part.insert(part.end(), list.begin() + first + 1, list.begin() + turn);
            part.push_back(new_up);
            tour.move(first, last, start, before, new_down, new_up);
            rest.insert(rest.begin() + at, part.begin(), part.end());
            list = rest;

            ASSERT_EQ(tour.size(), length);
            for (std::size_t place = 0; place < length; ++place) ASSERT_EQ(tour.position(list[place]), place);
        }
    }
}

// The least total edge length by network simplex in its plainest form: every step finds the cut
// values of all tree edges by walking the tree without each one, and shifts a whole side.
std::int64_t plain_shortest_total(std::size_t nodes, const std::vector<KeptEdge>& edges) {
    std::vector<std::int64_t> rank(nodes, 0);
    for (bool changed = true; changed;) {  // longest path
        changed = false;
        for (const KeptEdge& edge : edges)
            if (rank[edge.to] < rank[edge.from] + 1) rank[edge.to] = rank[edge.from] + 1, changed = true;
    }
    const auto slack = [&](const KeptEdge& edge) { return rank[edge.to] - rank[edge.from] - 1; };
    std::vector<bool> tree(edges.size(), false);
    std::vector<std::vector<std::size_t>> incident(nodes);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        incident[edges[e].from].push_back(e);
        incident[edges[e].to].push_back(e);
    }
    // The nodes reached from `root` over tree edges other than `skip`.
    const auto side_of = [&](NodeId root, std::size_t skip) {
        std::vector<bool> side(nodes, false);
        std::vector<NodeId> stack{root};
        side[root] = true;
        while (!stack.empty()) {
            const NodeId node = stack.back();
            stack.pop_back();
            for (const std::size_t e : incident[node]) {
                const NodeId other = edges[e].from == node ? edges[e].to : edges[e].from;
                if (tree[e] && e != skip && !side[other]) side[other] = true, stack.push_back(other);
            }
        }
        return side;
    };
    // A tight spanning tree: grow it over tight edges, shift it by the least slack when stuck.
    for (std::size_t size = 1; size < nodes;) {
        const std::vector<bool> in = side_of(0, edges.size());
        std::size_t best = edges.size();
        for (std::size_t e = 0; e < edges.size(); ++e)
            if (in[edges[e].from] != in[edges[e].to] && (best == edges.size() || slack(edges[e]) < slack(edges[best]))) best = e;
        const std::int64_t shift = in[edges[best].from] ? slack(edges[best]) : -slack(edges[best]);
        for (NodeId node = 0; node < nodes; ++node)
            if (in[node]) rank[node] += shift;
        tree[best] = true;
        ++size;
    }
    while (true) {
        std::size_t leaving = edges.size();
        std::vector<bool> tail_side;
        for (std::size_t t = 0; t < edges.size() && leaving == edges.size(); ++t) {
            if (!tree[t]) continue;
            tail_side = side_of(edges[t].from, t);
            std::int64_t cut = 0;
            for (const KeptEdge& edge : edges)
                if (tail_side[edge.from] != tail_side[edge.to]) cut += tail_side[edge.from] ? 1 : -1;
            if (cut < 0) leaving = t;
        }
        if (leaving == edges.size()) break;
        std::size_t entering = edges.size();
        for (std::size_t e = 0; e < edges.size(); ++e)
            if (!tail_side[edges[e].from] && tail_side[edges[e].to] && (entering == edges.size() || slack(edges[e]) < slack(edges[entering])))
                entering = e;
        const std::int64_t shift = slack(edges[entering]);
        for (NodeId node = 0; node < nodes; ++node)
            if (tail_side[node]) rank[node] -= shift;
        tree[leaving] = false;
        tree[entering] = true;
    }
    std::int64_t total = 0;
    for (const KeptEdge& edge : edges) total += rank[edge.to] - rank[edge.from];
    return total;
}

// Parents among the few nodes before, so the tree is long and exchanges move large parts.
std::vector<KeptEdge> long_narrow_graph(std::mt19937& random, std::size_t nodes, std::size_t window) {
    std::vector<KeptEdge> edges;
    for (NodeId to = 1; to < nodes; ++to) {
        const std::size_t parents = 1 + random() % 2;
        for (std::size_t parent = 0; parent < parents; ++parent)
            edges.push_back({static_cast<NodeId>(to - 1 - random() % std::min<std::size_t>(to, window)), to});
    }
    return edges;
}

TEST(Layering, LongNarrowGraphsGetTheLeastTotalLength) {
    std::mt19937 random(11);
    for (int round = 0; round < 12; ++round) {
        const std::size_t nodes = 40 + random() % 160, window = 3 + random() % 8;
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << nodes << " nodes");
        std::vector<KeptEdge> edges = long_narrow_graph(random, nodes, window);
        std::int64_t least = plain_shortest_total(nodes, edges);
        // Every third graph comes with a second, separate one after it: parts are shortened apart.
        std::size_t all_nodes = nodes;
        if (round % 3 == 0) {
            const std::size_t more = 30 + random() % 60;
            const std::vector<KeptEdge> second = long_narrow_graph(random, more, window);
            least += plain_shortest_total(more, second);
            for (const KeptEdge& edge : second)
                edges.push_back({static_cast<NodeId>(edge.from + nodes), static_cast<NodeId>(edge.to + nodes)});
            all_nodes += more;
        }
        const std::vector<std::uint32_t> layer = assign_layers(all_nodes, edges);
        std::int64_t total = 0;
        for (const KeptEdge& edge : edges) {
            ASSERT_GT(layer[edge.to], layer[edge.from]);
            total += static_cast<std::int64_t>(layer[edge.to]) - layer[edge.from];
        }
        EXPECT_EQ(total, least);
    }
}

}  // namespace
}  // namespace velmar::diagram
