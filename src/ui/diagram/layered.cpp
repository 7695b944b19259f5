/*
 * Turns node sizes and edges into node positions and edge polylines. Preparation drops self-loops,
 * flips edges that close cycles, assigns layers and splits long edges into chains of dummies; then
 * ordering, placement and routing run in that order, each on the result of the steps before it.
 * The layers become bands stacked along y, and each chain is walked from top to bottom to draw its
 * path. Swapped axes are handled at the two ends: sizes are exchanged on the way in, coordinates
 * on the way out.
 */
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ui/diagram/layered_graph.hpp"
#include "ui/diagram/layout.hpp"
#include "ui/diagram/ordering.hpp"
#include "ui/diagram/placement.hpp"
#include "ui/diagram/routing.hpp"

namespace velmar::diagram {
namespace {

constexpr double kStraightStep = 0.5;  // centres closer than this count as one vertical line
constexpr float kSamePoint = 1e-4f;

void check_preconditions(const LayoutInput& input) {
    const std::uint64_t count = input.sizes.size();
    for (const LayoutEdge& edge : input.edges) {
        assert(edge.from < count && edge.to < count && "every edge endpoint must be below the node count");
        (void)edge;
    }
    for (const Size& size : input.sizes) {
        assert(std::isfinite(size.width) && std::isfinite(size.height) && "every node size must be finite");
        (void)size;
    }
    (void)count;
}

// Appends with the polyline rule: drop a point on top of the last one, and fold the middle point
// of a straight run so paths carry only their bends.
void append_point(std::vector<Point>& path, Point point) {
    if (path.empty()) {
        path.push_back(point);
        return;
    }
    const Point last = path.back();
    if (std::fabs(last.x - point.x) <= kSamePoint && std::fabs(last.y - point.y) <= kSamePoint) return;
    if (path.size() >= 2) {
        const Point before = path[path.size() - 2];
        const bool vertical = std::fabs(before.x - last.x) <= kSamePoint && std::fabs(last.x - point.x) <= kSamePoint;
        const bool horizontal =
            std::fabs(before.y - last.y) <= kSamePoint && std::fabs(last.y - point.y) <= kSamePoint;
        // With (5, 0) and (5, 10) in the path, adding (5, 20) removes (5, 10) and leaves a single
        // vertical run.
        if (vertical || horizontal) path.pop_back();
    }
    path.push_back(point);
}

struct Bands {
    std::vector<float> start;      // per layer, across coordinate of its band
    std::vector<float> thickness;  // per layer
    std::vector<float> gap;        // per gap, below layer g
};

// Stacks the layers from 0 downwards. Each gap writes the start of the layer after it, so there
// must be fewer gaps than layers.
Bands layer_bands(const PreparedGraph& prepared, const std::vector<GapRouting>& routing, const LayoutSpacing& spacing) {
    const auto& layers = prepared.graph.layers;
    Bands bands;
    bands.start.assign(layers.size(), 0.0f);
    bands.thickness.assign(layers.size(), 0.0f);
    bands.gap.assign(routing.size(), 0.0f);
    for (std::size_t layer = 0; layer < layers.size(); ++layer)
        for (const NodeId node : layers[layer])
            bands.thickness[layer] = std::max(bands.thickness[layer], prepared.depth[node]);
    for (std::size_t gap = 0; gap < routing.size(); ++gap) {
        const std::uint32_t tracks = routing[gap].track_count;
        // Zero tracks are handled apart because tracks - 1 is unsigned and would wrap. With 3
        // tracks, dummy_gap 10, node_dummy_gap 15 and layer_gap 40, the gap is max(40, 2 * 10 +
        // 30) = 50.
        bands.gap[gap] = tracks == 0 ? spacing.layer_gap
                                     : std::max(spacing.layer_gap, static_cast<float>(tracks - 1) * spacing.dummy_gap +
                                                                       2.0f * spacing.node_dummy_gap);
        bands.start[gap + 1] = bands.start[gap] + bands.thickness[gap] + bands.gap[gap];
    }
    return bands;
}

// One side's lists by counting: a node's entries keep the segments' order.
void fill_side(Adjacency& side, std::size_t node_count, std::span<const Segment> segments, bool lower_side) {
    side.start.assign(node_count + 1, 0);
    // Counts go in one slot late, so that the running sum turns them into list starts: counts 2,
    // 0, 1 give 0, 2, 2, 3.
    for (const Segment& segment : segments) ++side.start[(lower_side ? segment.upper : segment.lower) + 1];
    for (std::size_t node = 0; node < node_count; ++node) side.start[node + 1] += side.start[node];
    side.neighbours.resize(segments.size());
    // Write cursors, copied so that start itself stays intact for look-ups.
    std::vector<std::uint32_t> fill(side.start.begin(), side.start.end() - 1);
    for (const Segment& segment : segments) {
        if (lower_side) side.neighbours[fill[segment.upper]++] = segment.lower;
        else side.neighbours[fill[segment.lower]++] = segment.upper;
    }
}

}  // namespace

// node_count() is the size of layer_of, so every dummy must be in layer_of before this runs.
void LayeredGraph::link(std::span<const Segment> segments) {
    fill_side(lower, node_count(), segments, true);
    fill_side(upper, node_count(), segments, false);
}

PreparedGraph prepare_graph(const LayoutInput& input, bool swap_axes) {
    assert(!input.sizes.empty() && "an empty input has no layers; layered_layout returns early for it");
    PreparedGraph prepared;
    const std::size_t n = input.sizes.size();
    prepared.real_count = n;
    prepared.breadth.reserve(n);
    prepared.depth.reserve(n);
    for (const Size& size : input.sizes) {
        // Breadth is a node's size along its layer, depth its size across the layers.
        prepared.breadth.push_back(swap_axes ? size.height : size.width);
        prepared.depth.push_back(swap_axes ? size.width : size.height);
    }
    for (std::size_t index = 0; index < input.edges.size(); ++index) {
        const LayoutEdge& edge = input.edges[index];
        // A self-loop gets no chain, so its output path stays without points.
        if (edge.from == edge.to) continue;
        prepared.kept.push_back(KeptEdge{static_cast<NodeId>(edge.from), static_cast<NodeId>(edge.to), index});
    }

    const std::vector<bool> reversed = break_cycles(n, prepared.kept);
    // The layering needs the flipped directions, while kept holds the edges as given; each chain
    // remembers whether its edge was turned.
    std::vector<KeptEdge> flipped = prepared.kept;
    for (std::size_t k = 0; k < flipped.size(); ++k)
        if (reversed[k]) std::swap(flipped[k].from, flipped[k].to);
    const std::vector<std::uint32_t> layer_of = assign_layers(n, flipped);

    LayeredGraph& graph = prepared.graph;
    const std::uint32_t layer_count = *std::max_element(layer_of.begin(), layer_of.end()) + 1;
    graph.layers.resize(layer_count);
    graph.layer_of = layer_of;
    // Each layer starts with its real nodes in index order; the dummies are appended behind them.
    for (NodeId node = 0; node < n; ++node) graph.layers[layer_of[node]].push_back(node);
    std::vector<Segment> segments;
    segments.reserve(flipped.size());

    prepared.chains.reserve(flipped.size());
    for (std::size_t k = 0; k < flipped.size(); ++k) {
        const NodeId top = flipped[k].from, bottom = flipped[k].to;
        EdgeChain chain{{top}, flipped[k].input_index, reversed[k]};
        // One dummy for each layer strictly between the ends: from layer 1 to layer 4 there are
        // two, in layers 2 and 3, which makes three segments. Ends in neighbouring layers get
        // none.
        for (std::uint32_t layer = layer_of[top] + 1; layer < layer_of[bottom]; ++layer) {
            assert(graph.layer_of.size() < std::numeric_limits<NodeId>::max() &&
                   "node indices, dummies included, must fit in 32 bits");
            // The new id is the current length of layer_of. Breadth and depth must grow along with
            // it, or later ids would no longer match their entries.
            const auto dummy = static_cast<NodeId>(graph.layer_of.size());
            graph.layer_of.push_back(layer);
            graph.layers[layer].push_back(dummy);
            prepared.breadth.push_back(0.0f);
            prepared.depth.push_back(0.0f);
            chain.nodes.push_back(dummy);
        }
        chain.nodes.push_back(bottom);
        for (std::size_t link = 0; link + 1 < chain.nodes.size(); ++link)
            segments.push_back(Segment{chain.nodes[link], chain.nodes[link + 1]});
        prepared.chains.push_back(std::move(chain));
    }
    graph.link(segments);
    // renumber writes by node id, so the list must cover the dummies first.
    graph.index_in_layer.assign(graph.layer_of.size(), 0);
    for (std::size_t layer = 0; layer < graph.layers.size(); ++layer) graph.renumber(layer);
    return prepared;
}

LayoutOutput layered_layout(const LayoutInput& input, const LayoutSpacing& spacing) {
    LayoutOutput output;
    if (input.sizes.empty()) return output;
    check_preconditions(input);

    PreparedGraph prepared = prepare_graph(input, spacing.swap_axes);
    LayeredGraph& graph = prepared.graph;
    order_layers(graph);
    // From here on the order within the layers must stay fixed, since the routing's tracks are
    // looked up by a node's place in its layer.
    const std::vector<float> positions = place_nodes(graph, prepared.breadth, prepared.real_count, spacing);
    const std::vector<GapRouting> routing = route_tracks(graph, positions, prepared.breadth);
    const Bands bands = layer_bands(prepared, routing, spacing);

    const auto centre = [&](NodeId node) {
        return static_cast<double>(positions[node]) + static_cast<double>(prepared.breadth[node]) / 2.0;
    };
    // Centres the node in its band: a depth of 20 in a band that starts at 100 and is 40 thick
    // gives 110.
    const auto top = [&](NodeId node) {
        const std::uint32_t layer = graph.layer_of[node];
        return bands.start[layer] + (bands.thickness[layer] - prepared.depth[node]) / 2.0f;
    };
    // Where the link below this node runs sideways. The node must be the upper end of a link, as
    // the last layer has no gap below it. Track 2 with node_dummy_gap 15 and dummy_gap 10 lies 35
    // below the band.
    const auto bend_across = [&](NodeId node) {
        const std::uint32_t layer = graph.layer_of[node];
        const float below_band = bands.start[layer] + bands.thickness[layer];
        const std::int32_t track = routing[layer].track_of[graph.index_in_layer[node]];
        // A node found straight by the routing can still be asked to bend when the walk drifted by
        // up to half a unit on an earlier straight step; such a bend runs mid-gap.
        if (track == GapRouting::kStraight) return below_band + bands.gap[layer] / 2.0f;
        return below_band + spacing.node_dummy_gap + static_cast<float>(track) * spacing.dummy_gap;
    };

    output.edges.resize(input.edges.size());
    for (std::size_t index = 0; index < input.edges.size(); ++index) output.edges[index].marked = input.edges[index].marked;

    for (const EdgeChain& chain : prepared.chains) {
        std::vector<Point>& path = output.edges[chain.edge].points;
        const NodeId first = chain.nodes.front();
        double along = centre(first);
        append_point(path, Point{static_cast<float>(along), top(first) + prepared.depth[first]});
        for (std::size_t link = 1; link < chain.nodes.size(); ++link) {
            const NodeId node = chain.nodes[link];
            const double target = centre(node);
            // The comparison is with the line drawn so far, not with the previous node, and a
            // skipped step leaves that line where it is. From 10.0, a centre at 10.3 passes as
            // straight, but a following one at 10.6 bends.
            if (std::fabs(target - along) < kStraightStep) continue;
            const float across = bend_across(chain.nodes[link - 1]);
            append_point(path, Point{static_cast<float>(along), across});
            append_point(path, Point{static_cast<float>(target), across});
            along = target;
        }
        // Ends on the current line rather than at the node's exact centre, which keeps the last
        // run vertical; the two differ by less than kStraightStep.
        append_point(path, Point{static_cast<float>(along), top(chain.nodes.back())});
        // The walk went down the layers, but a flipped edge runs upwards in the input, so its
        // points are turned to lead from its given start to its given end.
        if (chain.reversed) std::reverse(path.begin(), path.end());
    }

    // Parallel edges, either direction, fan out around the straight path in input order.
    std::vector<std::size_t> grouped(prepared.kept.size());
    for (std::size_t k = 0; k < grouped.size(); ++k) grouped[k] = k;
    // The smaller id comes first, so edges from a to b and from b to a share one key.
    const auto pair_of = [&](std::size_t k) {
        const KeptEdge& edge = prepared.kept[k];
        return std::pair{std::min(edge.from, edge.to), std::max(edge.from, edge.to)};
    };
    // Stability matters: kept is in input order, and edges with equal keys must hold that order
    // for the fan.
    std::stable_sort(grouped.begin(), grouped.end(), [&](std::size_t a, std::size_t b) { return pair_of(a) < pair_of(b); });
    for (std::size_t begin = 0; begin < grouped.size();) {
        std::size_t end = begin + 1;
        while (end < grouped.size() && pair_of(grouped[end]) == pair_of(grouped[begin])) ++end;
        const std::size_t count = end - begin;
        if (count >= 2) {
            const auto [a, b] = pair_of(grouped[begin]);
            // Dividing by count + 1 keeps the fan narrower than the smaller node. Breadths 100 and
            // 60 with three edges allow 60 / 4 = 15, which a dummy_gap of 10 then limits to 10.
            const float spread = std::min(std::min(prepared.breadth[a], prepared.breadth[b]) / static_cast<float>(count + 1),
                                          spacing.dummy_gap);
            for (std::size_t k = 0; k < count; ++k) {
                // Offsets are symmetric about the middle: three edges at spread 10 move by -10, 0
                // and 10, two edges by -5 and 5.
                const float shift = (static_cast<float>(k) - static_cast<float>(count - 1) / 2.0f) * spread;
                for (Point& point : output.edges[prepared.kept[grouped[begin + k]].input_index].points) point.x += shift;
            }
        }
        begin = end;
    }

    // Dummies count too, with breadth 0, because an edge may pass to the right of every real node.
    float along_extent = 0.0f;
    for (NodeId node = 0; node < positions.size(); ++node)
        along_extent = std::max(along_extent, positions[node] + prepared.breadth[node]);
    const float across_extent = bands.start.back() + bands.thickness.back();

    output.positions.reserve(prepared.real_count);
    // Real nodes hold the first real_count ids, so stopping there leaves the dummies out and keeps
    // the positions in input order.
    for (NodeId node = 0; node < prepared.real_count; ++node)
        output.positions.push_back(Point{positions[node], top(node)});
    output.extent = Size{along_extent, across_extent};
    // This comes last because all the steps above, the sideways shift of parallel edges included,
    // take x as the direction along a layer.
    if (spacing.swap_axes) {
        for (Point& point : output.positions) std::swap(point.x, point.y);
        for (LayoutPath& path : output.edges)
            for (Point& point : path.points) std::swap(point.x, point.y);
        std::swap(output.extent.width, output.extent.height);
    }
    return output;
}

}  // namespace velmar::diagram
