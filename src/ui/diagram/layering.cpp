#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "ui/diagram/layered_graph.hpp"

namespace velmar::diagram {
namespace {

// Network simplex over one connected part of the graph: the layering that makes the edges as
// short as they can be in total (every edge at least one layer long), found by moving from a
// spanning tree of tight edges to a better one while some tree edge has a negative cut value.
// Each exchange updates ranks, cut values and the tree's post-order labels only where they
// change: one side of the cut and the tree path the entering edge closes. Labels are spread out
// with room below each one, so the side that moves is numbered afresh in the room under its new
// parent and every other label stays. The tree has no fixed root: each exchange moves the
// smaller side, and when that is the side holding the root, the root passes to the other one.
// Choices never depend on the root (searches start from the side without the first node), so
// the result is the same whichever side moves. Ranks grow downwards; parallel edges arrive
// merged into one weighted edge.
class NetworkSimplex {
public:
    struct Edge {
        NodeId from = 0, to = 0;
        std::int64_t weight = 1;
    };
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    // How many negative tree edges a search looks at before it takes the most negative one.
    static constexpr std::size_t kSearchSize = 30;
    // Labels run up to here: room for about 2^62 / n free labels under each node at first.
    static constexpr std::uint64_t kLabelSpan = std::uint64_t{1} << 62;

    NetworkSimplex(std::span<const NodeId> nodes, std::span<const Edge> edges, std::vector<std::uint32_t>& local,
                   std::vector<std::int64_t>& rank)
        : nodes_(nodes), rank_(rank) {
        for (std::uint32_t at = 0; at < nodes_.size(); ++at) local[nodes_[at]] = at;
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
        if (const std::int64_t drift = rank(0) - anchor; drift != 0)
            for (const NodeId node : nodes_) rank_[node] -= drift;
        return step;
    }

private:
    std::int64_t rank(std::uint32_t node) const { return rank_[nodes_[node]]; }
    std::int64_t slack(std::uint32_t e) const { return rank(to_[e]) - rank(from_[e]) - 1; }
    std::uint32_t other_end(std::uint32_t e, std::uint32_t node) const { return from_[e] == node ? to_[e] : from_[e]; }
    std::span<const std::uint32_t> incident(std::uint32_t node) const {
        return {incident_edges_.data() + incident_start_[node], incident_start_[node + 1] - incident_start_[node]};
    }
    bool within(std::uint32_t node, std::uint64_t low, std::uint64_t lim) const { return low <= lim_[node] && lim_[node] <= lim; }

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
            for (const std::uint32_t member : members) rank_[nodes_[member]] += delta;
            scanned = 0;  // the shifted tree may reach further over edges that became tight
        }
        low_.assign(n, 0);
        lim_.assign(n, 0);
        size_.assign(n, 0);
        parent_edge_.assign(n, kNone);
        root_ = 0;
        number_all();
        cut_.assign(from_.size(), 0);
        compute_cut_values(cut_);
        negative_.assign((tree_list_.size() + 63) / 64, 0);
        for (const std::uint32_t e : tree_list_) mark(e);
    }

    // Labels of the whole tree from its root, evenly spread.
    void number_all() {
        const std::uint64_t stride = kLabelSpan / (nodes_.size() + 1);
        number_subtree(root_, kNone, 0, stride);
    }

    // Post-order labels for the subtree of `root` hanging from `up`, from base + stride on in
    // steps of `stride`: a node's label is lim_, and [low_, lim_] spans its subtree's labels and
    // the stride - 1 free labels below its own, where a subtree that moves under it later goes.
    // The walk also sets every parent edge below the root, so a re-rooted subtree is numbered in
    // its new shape, and every subtree's size. The caller knows the subtree's size beforehand,
    // so one walk gives the final labels.
    void number_subtree(std::uint32_t root, std::uint32_t up, std::uint64_t base, std::uint64_t stride) {
        // The walk counts post-order places (1, 2, ...) and where each subtree's places begin.
        std::uint32_t next = 1;
        parent_edge_[root] = up;
        walk_.assign(1, Visit{root, incident_start_[root], next});
        order_.clear();
        while (!walk_.empty()) {
            Visit& visit = walk_.back();
            const std::uint32_t node = visit.node;
            if (visit.at < incident_start_[node + 1]) {
                const std::uint32_t e = incident_edges_[visit.at++];
                if (!tree_edge_[e] || e == parent_edge_[node]) continue;
                const std::uint32_t child = other_end(e, node);
                parent_edge_[child] = e;
                walk_.push_back(Visit{child, incident_start_[child], next});
                continue;
            }
            low_[node] = base + (visit.first - 1) * stride + 1;
            size_[node] = next - visit.first + 1;
            lim_[node] = base + next * stride;
            ++next;
            order_.push_back(node);
            walk_.pop_back();
        }
    }

    // Labels for the part of `count` nodes hanging from `w` over the entering edge `e`, rooted at
    // `s`, in the free labels just below w's own; the whole tree again when they are used up.
    void number_moved(std::uint32_t s, std::uint32_t w, std::uint32_t e, std::size_t count) {
        std::uint64_t floor = low_[w] - 1;  // labels above it and below lim_[w] hold no node
        for (const std::uint32_t child_edge : incident(w)) {
            if (!tree_edge_[child_edge] || child_edge == parent_edge_[w] || child_edge == e) continue;
            floor = std::max(floor, lim_[other_end(child_edge, w)]);
        }
        const std::uint64_t stride = (lim_[w] - 1 - floor) / (count + 1);
        if (stride == 0) number_all();
        else number_subtree(s, e, floor, stride);
    }

    // Every tree edge's cut value, children before their parents.
    void compute_cut_values(std::vector<std::int64_t>& cut) const {
        for (const std::uint32_t child : order_) {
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
                if (tree_edge_[e] && parent_edge_[other] == e) value += points_to_head ? -cut[e] : cut[e];
            }
            cut[up] = value;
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

    // The end of a tree edge farther from the root, by the labels.
    std::uint32_t lower_end(std::uint32_t e) const { return lim_[from_[e]] < lim_[to_[e]] ? from_[e] : to_[e]; }
    std::uint32_t parent(std::uint32_t node) const { return other_end(parent_edge_[node], node); }

    // The non-tree edge of least slack that crosses back from the side of the leaving edge
    // without the first node to the other side. The search walks that side away from the
    // leaving edge, in the order of each node's edges, and ends at the first tight edge.
    std::uint32_t entering_edge(std::uint32_t leaving) {
        const std::uint32_t below = lower_end(leaving);
        const std::uint64_t low = low_[below], lim = lim_[below];
        // Whether the side searched is the subtree under `below` or the rest of the tree.
        const bool subtree = !within(0, low, lim);
        const std::uint32_t start = subtree ? below : other_end(leaving, below);
        const bool tail_below = start == from_[leaving];
        std::uint32_t best = kNone;
        walk_stack_.assign(1, {start, leaving});
        while (!walk_stack_.empty() && (best == kNone || slack(best) > 0)) {
            const auto [node, via] = walk_stack_.back();
            walk_stack_.pop_back();
            for (const std::uint32_t e : incident(node)) {
                if (tree_edge_[e]) {
                    if (e != via) walk_stack_.push_back({other_end(e, node), e});
                    continue;
                }
                // Below the tail, an edge comes in from above; below the head, it goes out.
                const bool wanted = tail_below ? to_[e] == node : from_[e] == node;
                if (!wanted || within(other_end(e, node), low, lim) == subtree) continue;
                if (best == kNone || slack(e) < slack(best)) best = e;
            }
        }
        assert(best != kNone && "a negative cut value has an edge to enter");
        return best;
    }

    // Lowers the ranks of the side of tree edge `cut` that holds `start` by `delta`.
    void rerank(std::uint32_t start, std::uint32_t cut, std::int64_t delta) {
        walk_stack_.assign(1, {start, cut});
        while (!walk_stack_.empty()) {
            const auto [node, via] = walk_stack_.back();
            walk_stack_.pop_back();
            rank_[nodes_[node]] -= delta;
            for (const std::uint32_t e : incident(node))
                if (tree_edge_[e] && e != via) walk_stack_.push_back({other_end(e, node), e});
        }
    }

    // Cut values along the tree path from `v` up to the first node whose subtree holds `w`.
    std::uint32_t update_path(std::uint32_t v, std::uint32_t w, std::int64_t value, bool dir) {
        while (!within(w, low_[v], lim_[v])) {
            const std::uint32_t e = parent_edge_[v];
            const bool d = v == from_[e] ? dir : !dir;
            cut_[e] += d ? value : -value;
            mark(e);
            v = lim_[from_[e]] > lim_[to_[e]] ? from_[e] : to_[e];
        }
        return v;
    }

    void update(std::uint32_t leaving, std::uint32_t entering) {
        // The leaving edge cuts the subtree under `below` off from `above`'s side; the entering
        // edge joins them again from `inner` (in the subtree) to `outer`. By the labels before
        // the exchange.
        const std::uint32_t below = lower_end(leaving), above = other_end(leaving, below);
        const bool from_inside = within(from_[entering], low_[below], lim_[below]);
        const std::uint32_t inner = from_inside ? from_[entering] : to_[entering];
        const std::uint32_t outer = other_end(entering, inner);
        const std::uint32_t inside = size_[below], outside = static_cast<std::uint32_t>(nodes_.size()) - inside;
        const bool move_subtree = inside <= outside;

        // The tail's side rises by the entering edge's slack, or the head's side sinks by it.
        const std::int64_t delta = slack(entering);
        if (delta > 0) {
            const std::int64_t subtree_delta = below == from_[leaving] ? delta : -delta;
            if (move_subtree) rerank(below, leaving, subtree_delta);
            else rerank(above, leaving, -subtree_delta);
        }
        const std::int64_t value = cut_[leaving];
        [[maybe_unused]] const std::uint32_t top = update_path(from_[entering], to_[entering], value, true);
        [[maybe_unused]] const std::uint32_t same = update_path(to_[entering], from_[entering], value, false);
        assert(same == top && "both paths meet at the same node");
        cut_[entering] = -value;
        cut_[leaving] = 0;

        if (move_subtree) {
            // The subtree leaves the path from `above` up to the top and joins the one from
            // `outer`.
            for (std::uint32_t v = above; !within(outer, low_[v], lim_[v]); v = parent(v)) size_[v] -= inside;
            for (std::uint32_t v = outer; !within(above, low_[v], lim_[v]); v = parent(v)) size_[v] += inside;
        } else {
            // The rest of the tree hangs from `inner` now, and `below` becomes the root.
            for (std::uint32_t v = inner; ; v = parent(v)) {
                size_[v] += outside;
                if (v == below) break;
            }
            parent_edge_[below] = kNone;
            root_ = below;
        }
        tree_edge_[leaving] = 0;
        tree_edge_[entering] = 1;
        tree_list_[best_at_] = entering;
        place_[entering] = static_cast<std::uint32_t>(best_at_);
        place_[leaving] = kNone;
        mark(entering);
        if (move_subtree) number_moved(inner, outer, entering, inside);
        else number_moved(outer, inner, entering, outside);
    }

    std::span<const NodeId> nodes_;
    std::vector<std::int64_t>& rank_;
    std::vector<std::uint32_t> from_, to_;  // local ends of each edge
    std::vector<std::int64_t> weight_;
    std::vector<std::uint32_t> incident_start_, incident_edges_;  // each node's edges, flat
    std::vector<std::uint8_t> tree_edge_;  // bytes, not bits: read in the hottest loops; a node's
                                           // tree edges are its incident edges marked here
    std::vector<std::uint32_t> tree_list_;
    std::vector<std::uint32_t> place_;      // each tree edge's place in tree_list_
    std::vector<std::uint64_t> negative_;  // per place in tree_list_: whether its cut value is negative
    std::vector<std::uint64_t> low_, lim_;
    std::vector<std::uint32_t> size_;  // nodes in each node's subtree
    std::vector<std::uint32_t> parent_edge_;
    std::uint32_t root_ = 0;
    std::vector<std::int64_t> cut_;
    std::size_t search_from_ = 0, best_at_ = 0;
    // Walks' working lists, kept between exchanges.
    struct Visit {
        std::uint32_t node;
        std::uint32_t at;     // the next of its incident edges to look at
        std::uint32_t first;  // the first post-order place of its subtree
    };
    std::vector<Visit> walk_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> walk_stack_;  // a node and the edge it was reached by
    std::vector<std::uint32_t> order_;  // the nodes the last numbering labelled, in post-order
};

// A bound on the exchanges in one part; any stop leaves a feasible layering.
constexpr std::size_t kMaxSimplexSteps = 100000;

// Shortens the edges of a feasible layering as far as they go, one connected part at a time.
void shorten_edges(std::vector<std::uint32_t>& layer, std::span<const KeptEdge> flipped) {
    const std::size_t n = layer.size();
    // Parts by union-find; parallel edges merge into one weighted edge.
    std::vector<NodeId> part(n);
    for (NodeId node = 0; node < n; ++node) part[node] = node;
    const auto find = [&](NodeId node) {
        while (part[node] != node) node = part[node] = part[part[node]];
        return node;
    };
    for (const KeptEdge& edge : flipped) part[find(edge.from)] = find(edge.to);
    std::unordered_map<std::uint64_t, std::int64_t> weights;
    for (const KeptEdge& edge : flipped) ++weights[(static_cast<std::uint64_t>(edge.from) << 32) | edge.to];
    std::unordered_map<NodeId, std::vector<NetworkSimplex::Edge>> part_edges;
    for (const auto& [key, weight] : weights) {
        const NodeId from = static_cast<NodeId>(key >> 32), to = static_cast<NodeId>(key & 0xFFFFFFFFu);
        part_edges[find(from)].push_back({from, to, weight});
    }
    std::unordered_map<NodeId, std::vector<NodeId>> part_nodes;
    for (NodeId node = 0; node < n; ++node) part_nodes[find(node)].push_back(node);
    std::vector<std::int64_t> rank(layer.begin(), layer.end());
    std::vector<std::uint32_t> local(n, 0);
    for (auto& [root, edges] : part_edges) {
        std::sort(edges.begin(), edges.end(), [](const auto& a, const auto& b) { return std::pair(a.from, a.to) < std::pair(b.from, b.to); });
        const std::vector<NodeId>& nodes = part_nodes[root];
        NetworkSimplex simplex(nodes, edges, local, rank);
        simplex.run(kMaxSimplexSteps);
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
