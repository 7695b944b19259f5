#pragma once
// Layered drawing of a directed graph of rectangles: cycles are broken by reversing edges, nodes go
// into layers (longest path, then shortened), long edges pass through zero-size dummy nodes, layers are ordered to
// cut crossings, placed by a weighted least-squares fit and edges are routed as axis-parallel
// polylines on tracks between the layers. A pure function: call it on any thread.
//
//   LayoutInput input;
//   const auto a = input.add_size(120, 40), b = input.add_size(80, 40);
//   input.add_edge(a, b);
//   LayoutOutput out = layered_layout(input, LayoutSpacing{});
#include <cstdint>
#include <vector>

namespace velmar::diagram {

struct Size {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Point&, const Point&) = default;
};

struct LayoutEdge {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    bool marked = false;  // the caller's flag, copied to the edge's path untouched
};

struct LayoutInput {
    std::vector<Size> sizes;  // a node's index is its place here
    std::vector<LayoutEdge> edges;

    std::uint64_t add_size(float width, float height) {
        sizes.push_back(Size{width, height});
        return sizes.size() - 1;
    }
    void add_edge(std::uint64_t from, std::uint64_t to) { edges.push_back({from, to, false}); }
    void add_marked_edge(std::uint64_t from, std::uint64_t to) { edges.push_back({from, to, true}); }
};

// The defaults are the spacing both the explorer canvas and the tree chart use.
struct LayoutSpacing {
    float node_gap = 30.0f;        // real node to real node within a layer
    float node_dummy_gap = 15.0f;  // real to dummy; also the margin from a layer band to its first track
    float dummy_gap = 10.0f;       // dummy to dummy; also the track pitch and the parallel-edge cap
    float layer_gap = 30.0f;       // smallest gap between two layer bands
    bool swap_axes = false;        // false: layers are rows going down; true: columns going right
};

struct LayoutPath {
    std::vector<Point> points;  // from the edge's `from` to its `to`; empty for a self-loop
    bool marked = false;
};

struct LayoutOutput {
    std::vector<Point> positions;  // top-left corner of each input node, in input order
    std::vector<LayoutPath> edges;  // one per input edge, in input order
    Size extent;                    // every node lies inside (0, 0)..extent
};

// Preconditions (asserted): every edge endpoint is below sizes.size(), every size is finite.
LayoutOutput layered_layout(const LayoutInput& input, const LayoutSpacing& spacing);

}  // namespace velmar::diagram
