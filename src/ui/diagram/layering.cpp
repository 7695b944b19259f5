#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "ui/diagram/euler_tour.hpp"
#include "ui/diagram/layered_graph.hpp"

namespace velmar::diagram {
namespace {

// Network simplex over one connected part of the graph: the layering that makes the edges as
// short as they can be in total (every edge at least one layer long), found by moving from a
// spanning tree of tight edges to a better one while some tree edge has a negative cut value.
// Each exchange updates ranks and cut values only where they change: one side of the cut and the
// tree path the entering edge closes. The tree is rooted at the first node and kept as an Euler
// tour in a balanced tree, so hanging a subtree elsewhere and asking which side of a cut a node
// lies on cost a logarithm, not the size of the side: on long, narrow graphs most exchanges
// swap two tight edges near the middle without moving any rank, and labelling the half below
// them afresh each time would grow with the square of the graph. Ranks grow downwards; parallel
// edges arrive merged into one weighted edge.
class NetworkSimplex {
public:
    struct Edge {
        NodeId from = 0, to = 0;
        std::int64_t weight = 1;
    };
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    // How many negative tree edges a search looks at before it takes the most negative one.
    static constexpr std::size_t kSearchSize = 30;

    NetworkSimplex(std::span<const NodeId> nodes, std::span<const Edge> edges, std::vector<std::uint32_t>& local,
                   std::vector<std::int64_t>& rank)
        : nodes_(nodes), global_rank_(rank) {
        rank_.resize(nodes_.size());
        for (std::uint32_t at = 0; at < nodes_.size(); ++at) {
            local[nodes_[at]] = at;
            rank_[at] = rank[nodes_[at]];
        }
        const std::size_t n = nodes_.size();
        from_.resize(edges.size());
        to_.resize(edges.size());
        weight_.resize(edges.size());
        incident_start_.assign(n + 1, 0);
        for (std::uint32_t e = 0; e < edges.size(); ++e) {
            from_[e] = local[edges[e].from];
            to_[e] = local[edges[e].to];
            weight_[e] = edges[e].weight;
            ++incident_start_[from_[e] + 1];
            ++incident_start_[to_[e] + 1];
        }
        for (std::size_t node = 0; node < n; ++node) incident_start_[node + 1] += incident_start_[node];
        // Each node's edges in edge order, as pushing them one by one would list them.
        incident_edges_.resize(2 * edges.size());
        std::vector<std::uint32_t> fill(incident_start_.begin(), incident_start_.end() - 1);
        for (std::uint32_t e = 0; e < edges.size(); ++e) {
            incident_edges_[fill[from_[e]]++] = e;
            incident_edges_[fill[to_[e]]++] = e;
        }
    }

    // Improves the ranks; at most `max_steps` exchanges (each keeps them feasible).
    std::size_t run(std::size_t max_steps) {
        if (nodes_.size() < 2 || from_.empty()) return 0;
        feasible_tree();
        // Ranks move on whichever side of a cut is smaller; the first node's rank anchors them
        // again at the end.
        const std::int64_t anchor = rank(0);
        std::size_t step = 0;
        for (; step < max_steps; ++step) {
            const std::uint32_t leaving = leaving_edge();
            if (leaving == kNone) break;
            update(leaving, entering_edge(leaving));
        }
        const std::int64_t drift = rank(0) - anchor;
        for (std::uint32_t node = 0; node < nodes_.size(); ++node) global_rank_[nodes_[node]] = rank_[node] - drift;
        return step;
    }

private:
    std::int64_t rank(std::uint32_t node) const { return rank_[node]; }
    std::int64_t slack(std::uint32_t e) const { return rank(to_[e]) - rank(from_[e]) - 1; }
    std::uint32_t other_end(std::uint32_t e, std::uint32_t node) const { return from_[e] == node ? to_[e] : from_[e]; }
    std::span<const std::uint32_t> incident(std::uint32_t node) const {
        return {incident_edges_.data() + incident_start_[node], incident_start_[node + 1] - incident_start_[node]};
    }
    // The tour's arc along edge `e` away from `node`, for the tree edge at `place` in tree_list_:
    // arcs are numbered by place, so the tour needs two slots a tree edge and the entering edge
    // takes over the leaving edge's.
    std::uint32_t arc(std::uint32_t place, std::uint32_t e, std::uint32_t node) const {
        return 2 * place + (from_[e] == node ? 0 : 1);
    }
    std::uint32_t arc(std::uint32_t e, std::uint32_t node) const { return arc(place_[e], e, node); }
    // The end of a tree edge farther from the root.
    std::uint32_t lower_end(std::uint32_t e) const { return parent_edge_[from_[e]] == e ? from_[e] : to_[e]; }
    std::uint32_t parent(std::uint32_t node) const { return other_end(parent_edge_[node], node); }

    void add_tree_edge(std::uint32_t e) {
        tree_edge_[e] = 1;
        place_[e] = static_cast<std::uint32_t>(tree_list_.size());
        tree_list_.push_back(e);
    }

    // Grows a tree of tight edges from the first node; while it does not span the part, the
    // tree shifts by the smallest slack of an edge leaving it, which makes that edge tight.
    void feasible_tree() {
        const std::size_t n = nodes_.size();
        std::vector<bool> in_tree(n, false);
        tree_edge_.assign(from_.size(), 0);
        place_.assign(from_.size(), kNone);
        std::vector<std::uint32_t> members{0};
        in_tree[0] = true;
        std::size_t scanned = 0;
        while (true) {
            for (; scanned < members.size(); ++scanned) {
                for (const std::uint32_t e : incident(members[scanned])) {
                    const std::uint32_t other = other_end(e, members[scanned]);
                    if (in_tree[other] || slack(e) != 0) continue;
                    in_tree[other] = true;
                    add_tree_edge(e);
                    members.push_back(other);
                }
            }
            if (members.size() == n) break;
            std::uint32_t best = kNone;
            for (const std::uint32_t member : members)
                for (const std::uint32_t e : incident(member))
                    if (in_tree[other_end(e, member)] != true && (best == kNone || slack(e) < slack(best))) best = e;
            assert(best != kNone && "a connected part always has an edge leaving a partial tree");
            const std::int64_t delta = in_tree[to_[best]] ? -slack(best) : slack(best);
            for (const std::uint32_t member : members) rank_[member] += delta;
            scanned = 0;  // the shifted tree may reach further over edges that became tight
        }
        parent_edge_.assign(n, kNone);
        handle_.assign(n, kNone);
        stamp_.assign(n, 0);
        std::vector<std::uint32_t> order;  // post-order
        walk_tour(order);
        cut_.assign(from_.size(), 0);
        compute_cut_values(order);
        negative_.assign((tree_list_.size() + 63) / 64, 0);
        for (const std::uint32_t e : tree_list_) mark(e);
    }

    // Roots the tree at the first node: parent edges, the nodes in post-order, and the Euler tour.
    void walk_tour(std::vector<std::uint32_t>& order) {
        struct Visit {
            std::uint32_t node;
            std::uint32_t at;  // the next of its incident edges to look at
        };
        std::vector<Visit> walk{{0, incident_start_[0]}};
        std::vector<std::uint32_t> arcs;
        arcs.reserve(2 * (nodes_.size() - 1));
        const auto emit = [&](std::uint32_t e, std::uint32_t node) {
            arcs.push_back(arc(e, node));
            if (handle_[node] == kNone) handle_[node] = arcs.back();
        };
        while (!walk.empty()) {
            Visit& visit = walk.back();
            const std::uint32_t node = visit.node;
            if (visit.at < incident_start_[node + 1]) {
                const std::uint32_t e = incident_edges_[visit.at++];
                if (!tree_edge_[e] || e == parent_edge_[node]) continue;
                const std::uint32_t child = other_end(e, node);
                parent_edge_[child] = e;
                emit(e, node);
                walk.push_back(Visit{child, incident_start_[child]});
                continue;
            }
            order.push_back(node);
            if (parent_edge_[node] != kNone) emit(parent_edge_[node], node);
            walk.pop_back();
        }
        tour_.build(2 * tree_list_.size(), arcs);
    }

    // Every tree edge's cut value, children before their parents.
    void compute_cut_values(std::span<const std::uint32_t> order) {
        for (const std::uint32_t child : order) {
            const std::uint32_t up = parent_edge_[child];
            if (up == kNone) continue;
            const bool child_is_tail = from_[up] == child;
            std::int64_t value = weight_[up];
            for (const std::uint32_t e : incident(child)) {
                if (e == up) continue;
                const bool out = from_[e] == child;
                const std::uint32_t other = out ? to_[e] : from_[e];
                const bool points_to_head = out == child_is_tail;
                value += points_to_head ? weight_[e] : -weight_[e];
                if (tree_edge_[e] && parent_edge_[other] == e) value += points_to_head ? -cut_[e] : cut_[e];
            }
            cut_[up] = value;
        }
    }

    // Keeps the flag of a tree edge's place in step with the sign of its cut value.
    void mark(std::uint32_t e) {
        const std::uint32_t at = place_[e];
        const std::uint64_t bit = std::uint64_t{1} << (at % 64);
        if (cut_[e] < 0) negative_[at / 64] |= bit;
        else negative_[at / 64] &= ~bit;
    }

    // A tree edge with a negative cut value: the most negative of the next few found in the
    // tree list, resuming where the last search ended; none when the layering is optimal. The
    // flags of negative places let the search skip the others 64 at a time.
    std::uint32_t leaving_edge() {
        std::uint32_t best = kNone;
        std::size_t found = 0;
        const std::size_t size = tree_list_.size();
        const std::size_t start = search_from_ % size;
        // Places [from, to) in order; true once enough are found.
        const auto scan = [&](std::size_t from, std::size_t to) {
            for (std::size_t word = from / 64; word * 64 < to; ++word) {
                std::uint64_t bits = negative_[word];
                if (word == from / 64) bits &= ~std::uint64_t{0} << (from % 64);
                if ((word + 1) * 64 > to) bits &= ~(~std::uint64_t{0} << (to % 64));
                for (; bits != 0; bits &= bits - 1) {
                    const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                    const std::uint32_t e = tree_list_[at];
                    if (best == kNone || cut_[e] < cut_[best]) {
                        best = e;
                        best_at_ = at;
                    }
                    if (++found >= kSearchSize) return true;
                }
            }
            return false;
        };
        if (!scan(start, size)) scan(0, start);
        if (best != kNone) search_from_ = best_at_;
        return best;
    }

    // Whether `node` lies under the cut edge, by the tour places of the edge's arcs taken last.
    bool below_cut(std::uint32_t node) const {
        const std::size_t at = tour_.position(handle_[node]);
        return cut_first_ < at && at <= cut_last_;
    }

    // The non-tree edge of least slack that crosses back from one side of the leaving edge to the
    // other. The search walks the smaller side outwards from the leaving edge, nearest nodes
    // first, and ends at the first tight edge, which an exchange that moves no rank finds close by.
    std::uint32_t entering_edge(std::uint32_t leaving) {
        const std::uint32_t below = lower_end(leaving), above = other_end(leaving, below);
        cut_first_ = tour_.position(arc(leaving, above));
        cut_last_ = tour_.position(arc(leaving, below));
        cut_inside_ = static_cast<std::uint32_t>((cut_last_ - cut_first_ + 1) / 2);
        // Whether the side searched is the subtree under `below` or the rest of the tree.
        const bool subtree = cut_inside_ <= nodes_.size() - cut_inside_;
        const std::uint32_t start = subtree ? below : above;
        const bool tail_side = start == from_[leaving];
        std::uint32_t best = kNone;
        walk_queue_.assign(1, {start, leaving});
        for (std::size_t next = 0; next < walk_queue_.size() && (best == kNone || slack(best) > 0); ++next) {
            const auto [node, via] = walk_queue_[next];
            for (const std::uint32_t e : incident(node)) {
                if (tree_edge_[e]) {
                    if (e != via) walk_queue_.push_back({other_end(e, node), e});
                    continue;
                }
                // On the tail's side an edge comes in from the other side; on the head's, it goes out.
                const bool wanted = tail_side ? to_[e] == node : from_[e] == node;
                if (!wanted || (best != kNone && slack(e) >= slack(best))) continue;
                if (below_cut(other_end(e, node)) == subtree) continue;
                best = e;
            }
        }
        assert(best != kNone && "a negative cut value has an edge to enter");
        return best;
    }

    // The lowest node above both `a` and `b`: both climb in turn, marking where they have been,
    // so the cost follows the tree path between them and not their depth.
    std::uint32_t meeting_point(std::uint32_t a, std::uint32_t b) {
        const std::uint32_t mark_a = stamp_next_++, mark_b = stamp_next_++;
        stamp_[a] = mark_a;
        stamp_[b] = mark_b;
        while (true) {
            if (parent_edge_[a] != kNone) {
                a = parent(a);
                if (stamp_[a] == mark_b) return a;
                stamp_[a] = mark_a;
            }
            if (parent_edge_[b] != kNone) {
                b = parent(b);
                if (stamp_[b] == mark_a) return b;
                stamp_[b] = mark_b;
            }
        }
    }

    // Cut values along the tree path from `v` up to `top`.
    void update_path(std::uint32_t v, std::uint32_t top, std::int64_t value, bool dir) {
        for (; v != top; v = parent(v)) {
            const std::uint32_t e = parent_edge_[v];
            const bool d = v == from_[e] ? dir : !dir;
            cut_[e] += d ? value : -value;
            mark(e);
        }
    }

    // An arc of the tour leaving `node` other than along `except`; kNone when it has none.
    std::uint32_t some_arc(std::uint32_t node, std::uint32_t except) const {
        for (const std::uint32_t e : incident(node))
            if (tree_edge_[e] && e != except) return arc(e, node);
        return kNone;
    }

    void update(std::uint32_t leaving, std::uint32_t entering) {
        // The leaving edge cuts the subtree under `below` off from `above`'s side; the entering
        // edge joins them again from `inner` (in the subtree) to `outer`. The subtree then hangs
        // from `outer`, re-rooted at `inner`; the root stays where it is.
        const std::uint32_t below = lower_end(leaving), above = other_end(leaving, below);
        const bool from_inside = below_cut(from_[entering]);
        const std::uint32_t inner = from_inside ? from_[entering] : to_[entering];
        const std::uint32_t outer = other_end(entering, inner);
        const bool move_subtree = cut_inside_ <= nodes_.size() - cut_inside_;

        // The tail's side rises by the entering edge's slack, or the head's side sinks by it. The
        // side that moves is the one the search walked, and a search that found no tight edge
        // walked all of it, so its list holds the nodes to move.
        const std::int64_t delta = slack(entering);
        if (delta > 0) {
            const std::int64_t subtree_delta = below == from_[leaving] ? delta : -delta;
            const std::int64_t side_delta = move_subtree ? subtree_delta : -subtree_delta;
            assert(walk_queue_.size() == (move_subtree ? cut_inside_ : nodes_.size() - cut_inside_) &&
                   "a search that finds no tight edge walks its whole side");
            for (const auto& [node, via] : walk_queue_) rank_[node] -= side_delta;
        }
        const std::int64_t value = cut_[leaving];
        const std::uint32_t top = meeting_point(inner, outer);
        update_path(from_[entering], top, value, true);
        update_path(to_[entering], top, value, false);
        cut_[entering] = -value;
        cut_[leaving] = 0;

        const std::uint32_t place = place_[leaving];
        std::uint32_t before = handle_[outer];
        if (before >> 1 == place) before = some_arc(outer, leaving);
        tour_.move(cut_first_, cut_last_, inner == below ? kNone : handle_[inner], before,
                   arc(place, entering, outer), arc(place, entering, inner));
        // The path from `inner` up to `below` turns over.
        for (std::uint32_t v = inner, up = entering;;) {
            const std::uint32_t next = parent_edge_[v];
            parent_edge_[v] = up;
            if (v == below) break;
            up = next;
            v = other_end(next, v);
        }
        tree_edge_[leaving] = 0;
        tree_edge_[entering] = 1;
        tree_list_[best_at_] = entering;
        place_[entering] = static_cast<std::uint32_t>(best_at_);
        place_[leaving] = kNone;
        mark(entering);
        for (const std::uint32_t node : {above, below})
            if (handle_[node] >> 1 == place) handle_[node] = some_arc(node, kNone);
    }

    std::span<const NodeId> nodes_;
    std::vector<std::int64_t>& global_rank_;  // by node id, written back at the end
    std::vector<std::int64_t> rank_;          // by local index
    std::vector<std::uint32_t> from_, to_;  // local ends of each edge
    std::vector<std::int64_t> weight_;
    std::vector<std::uint32_t> incident_start_, incident_edges_;  // each node's edges, flat
    std::vector<std::uint8_t> tree_edge_;  // bytes, not bits: read in the hottest loops; a node's
                                           // tree edges are its incident edges marked here
    std::vector<std::uint32_t> tree_list_;
    std::vector<std::uint32_t> place_;      // each tree edge's place in tree_list_
    std::vector<std::uint64_t> negative_;  // per place in tree_list_: whether its cut value is negative
    std::vector<std::uint32_t> parent_edge_;  // towards the first node
    std::vector<std::int64_t> cut_;
    EulerTour tour_;
    std::vector<std::uint32_t> handle_;  // per node: an arc of the tour leaving it
    std::size_t cut_first_ = 0, cut_last_ = 0;  // tour places of the leaving edge's arcs
    std::uint32_t cut_inside_ = 0;              // nodes under the leaving edge
    std::vector<std::uint32_t> stamp_;          // the last climb that passed each node
    std::uint32_t stamp_next_ = 1;
    std::size_t search_from_ = 0, best_at_ = 0;
    // The last search's walk, nearest first: a node and the tree edge it was reached by.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> walk_queue_;
};

// A bound on the exchanges in one part; any stop leaves a feasible layering.
constexpr std::size_t kMaxSimplexSteps = 100000;

// Lists of `count` groups by counting: the items of group g lie in [start[g], start[g + 1]) of
// the result, in the order given.
template <typename Item, typename GroupOf>
std::vector<Item> group_by(std::size_t count, std::span<const Item> items, GroupOf group_of, std::vector<std::uint32_t>& start) {
    start.assign(count + 1, 0);
    for (const Item& item : items) ++start[group_of(item) + 1];
    for (std::size_t group = 0; group < count; ++group) start[group + 1] += start[group];
    std::vector<Item> grouped(items.size());
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (const Item& item : items) grouped[fill[group_of(item)]++] = item;
    return grouped;
}

// Shortens the edges of a feasible layering as far as they go, one connected part at a time.
void shorten_edges(std::vector<std::uint32_t>& layer, std::span<const KeptEdge> flipped) {
    const std::size_t n = layer.size();
    std::vector<NodeId> part(n);
    for (NodeId node = 0; node < n; ++node) part[node] = node;
    const auto find = [&](NodeId node) {
        while (part[node] != node) node = part[node] = part[part[node]];
        return node;
    };
    for (const KeptEdge& edge : flipped) part[find(edge.from)] = find(edge.to);
    for (NodeId node = 0; node < n; ++node) part[node] = find(node);

    // Parallel edges merge into one weighted edge, in order of tail, then head.
    std::vector<std::uint32_t> start;
    std::vector<KeptEdge> by_tail = group_by(n, flipped, [](const KeptEdge& edge) { return edge.from; }, start);
    std::vector<NetworkSimplex::Edge> merged;
    merged.reserve(by_tail.size());
    for (NodeId node = 0; node < n; ++node) {
        const auto first = by_tail.begin() + start[node], last = by_tail.begin() + start[node + 1];
        std::sort(first, last, [](const KeptEdge& a, const KeptEdge& b) { return a.to < b.to; });
        for (auto edge = first; edge != last; ++edge) {
            if (!merged.empty() && merged.back().from == node && merged.back().to == edge->to) ++merged.back().weight;
            else merged.push_back({node, edge->to, 1});
        }
    }
    std::vector<NodeId> all_nodes(n);
    for (NodeId node = 0; node < n; ++node) all_nodes[node] = node;
    std::vector<std::int64_t> rank(layer.begin(), layer.end());
    std::vector<std::uint32_t> local(n, 0);
    const auto solve = [&](std::span<const NodeId> nodes, std::span<const NetworkSimplex::Edge> edges) {
        NetworkSimplex simplex(nodes, edges, local, rank);
        simplex.run(kMaxSimplexSteps);
    };
    if (std::all_of(part.begin(), part.end(), [&](NodeId root) { return root == part[0]; })) {
        solve(all_nodes, merged);  // one part, the usual case: the lists at hand are its own
    } else {
        // Each part's nodes and edges, keeping those orders.
        std::vector<std::uint32_t> edge_start, node_start;
        const std::vector<NetworkSimplex::Edge> part_edges =
            group_by(n, std::span<const NetworkSimplex::Edge>(merged),
                     [&](const NetworkSimplex::Edge& edge) { return part[edge.from]; }, edge_start);
        const std::vector<NodeId> part_nodes =
            group_by(n, std::span<const NodeId>(all_nodes), [&](NodeId node) { return part[node]; }, node_start);
        for (NodeId root = 0; root < n; ++root) {
            if (edge_start[root] == edge_start[root + 1]) continue;
            solve({part_nodes.data() + node_start[root], node_start[root + 1] - node_start[root]},
                  {part_edges.data() + edge_start[root], edge_start[root + 1] - edge_start[root]});
        }
    }
    const std::int64_t lowest = *std::min_element(rank.begin(), rank.end());
    for (NodeId node = 0; node < n; ++node) layer[node] = static_cast<std::uint32_t>(rank[node] - lowest);
}

}  // namespace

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

    // On deep graphs the shortest edges in total also cross least once ordered. On shallow, wide
    // ones (fewer layers than the square root of the nodes) shortening packs many short edges
    // between a few wide layers, which crosses more and costs far more exchanges: keep them.
    const std::uint32_t depth = *std::max_element(layer.begin(), layer.end()) + 1;
    if (static_cast<std::uint64_t>(depth) * depth >= node_count) shorten_edges(layer, flipped);

    // Moves can empty a layer or leave none at the top; number the occupied ones from 0.
    std::vector<std::uint32_t> renumbered(*std::max_element(layer.begin(), layer.end()) + 1, 0);
    for (const std::uint32_t at : layer) renumbered[at] = 1;
    std::uint32_t next = 0;
    for (std::uint32_t& slot : renumbered) slot = slot != 0 ? next++ : next;
    for (std::uint32_t& at : layer) at = renumbered[at];
    return layer;
}

}  // namespace velmar::diagram
