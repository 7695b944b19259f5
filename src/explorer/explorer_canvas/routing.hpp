#pragma once
// The canvas's edges between placed cards: edges meeting one side of a card share it, spread in
// the order of their other ends; each edge is a cubic curve whose handles point along the layer
// axis, kept as 25 samples, and a dashed edge is also cut into dash pieces. Runs with the build.
//
//   std::vector<CanvasEdge> edges = route_edges(request.edges, ids, rects, horizontal);
#include <array>
#include <span>
#include <string>
#include <vector>

#include "explorer/explorer/ego_graph.hpp"
#include "paint/ui_paint/colour.hpp"

namespace velmar::explorer_canvas {

using ui_paint::Point;
using ui_paint::Rect;

inline constexpr std::size_t kCurveSamples = 25;

struct CanvasEdge {
    std::vector<Point> points;               // the curve's samples, source first
    std::vector<std::vector<Point>> dashes;  // dash pieces; empty for a solid edge
    std::string from;                        // card ids at the ends
    std::string to;
    bool dashed = false;
    friend bool operator==(const CanvasEdge&, const CanvasEdge&) = default;
};

// One edge a usable request edge (distinct ends, both among the cards), in request order.
std::vector<CanvasEdge> route_edges(std::span<const explorer::RequestEdge> edges, std::span<const std::string> ids,
                                    std::span<const Rect> cards, bool horizontal);
std::vector<Point> sample_cubic(Point start, Point c1, Point c2, Point end);
// Dashes of 5 and gaps of 4 layout units, starting with a dash, running on across the samples.
std::vector<std::vector<Point>> dash_polyline(std::span<const Point> points);

}  // namespace velmar::explorer_canvas
