#include "paint/ui_icons/icon_mesh.hpp"

#include <array>

namespace velmar::ui_icons {

std::vector<Point> IconMesh::place(const Rect& rect, float side) const {
    const float origin_x = rect.x + (rect.width - side) * 0.5f;
    const float origin_y = rect.y + (rect.height - side) * 0.5f;
    std::vector<Point> placed;
    placed.reserve(vertices.size());
    for (const Point& point : vertices)
        placed.push_back({origin_x + point.x * side, origin_y + point.y * side});
    return placed;
}

std::vector<Point> IconMesh::place_rotated(float x, float y, float side) const {
    std::vector<Point> placed;
    placed.reserve(vertices.size());
    for (const Point& point : vertices)
        placed.push_back({x + (size.y - point.y) * side, y + point.x * side});
    return placed;
}

namespace {

// A triangle clipped by four half-planes has at most 3 + 4 points.
constexpr std::size_t kMaxClipped = 8;
using Polygon = std::array<Point, kMaxClipped>;

enum class Edge { kLeft, kRight, kTop, kBottom };

bool inside(Point point, Edge edge, float boundary) {
    switch (edge) {
        case Edge::kLeft: return point.x >= boundary;
        case Edge::kRight: return point.x <= boundary;
        case Edge::kTop: return point.y >= boundary;
        case Edge::kBottom: return point.y <= boundary;
    }
    return false;
}

Point crossing(Point from, Point to, Edge edge, float boundary) {
    if (edge == Edge::kLeft || edge == Edge::kRight)
        return {boundary, from.y + (to.y - from.y) * (boundary - from.x) / (to.x - from.x)};
    return {from.x + (to.x - from.x) * (boundary - from.y) / (to.y - from.y), boundary};
}

std::size_t clip_polygon(const Polygon& in, std::size_t count, Edge edge, float boundary, Polygon& out) {
    std::size_t written = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const Point current = in[index];
        const Point next = in[(index + 1) % count];
        const bool current_in = inside(current, edge, boundary);
        const bool next_in = inside(next, edge, boundary);
        if (current_in && written < kMaxClipped) out[written++] = current;
        if (current_in != next_in && written < kMaxClipped) out[written++] = crossing(current, next, edge, boundary);
    }
    return written;
}

}  // namespace

void clip_triangles_to_rect(std::span<const Point> triangles, ClipEdges edges, std::vector<Point>& out) {
    const std::pair<Edge, float> boundaries[] = {
        {Edge::kLeft, edges.left}, {Edge::kRight, edges.right}, {Edge::kTop, edges.top}, {Edge::kBottom, edges.bottom}};
    for (std::size_t first = 0; first + 3 <= triangles.size(); first += 3) {
        Polygon polygon{triangles[first], triangles[first + 1], triangles[first + 2]};
        std::size_t count = 3;
        Polygon scratch;
        for (const auto& [edge, boundary] : boundaries) {
            count = clip_polygon(polygon, count, edge, boundary, scratch);
            polygon = scratch;
            if (count == 0) break;
        }
        for (std::size_t corner = 1; corner + 1 < count; ++corner) {
            out.push_back(polygon[0]);
            out.push_back(polygon[corner]);
            out.push_back(polygon[corner + 1]);
        }
    }
}

std::vector<Point> clip_triangles_to_rect(std::span<const Point> triangles, ClipEdges edges) {
    std::vector<Point> out;
    out.reserve(triangles.size());
    clip_triangles_to_rect(triangles, edges, out);
    return out;
}

}  // namespace velmar::ui_icons
