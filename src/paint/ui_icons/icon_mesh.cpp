/*
 * Scales an icon's unit-space points to screen positions, upright through the painter's own
 * placing or turned by a quarter here.
 */
#include "paint/ui_icons/icon_mesh.hpp"

namespace velmar::ui_icons {

std::vector<Point> IconMesh::place(const Rect& rect, float side) const { return ui_paint::place_mesh(view(), rect, side); }

std::vector<Point> IconMesh::place_rotated(float x, float y, float side) const {
    std::vector<Point> placed;
    placed.reserve(vertices.size());
    // With size (1, 1) and side 16, the point (0, 0) lands at (x + 16, y).
    for (const Point& point : vertices) placed.push_back({x + (size.y - point.y) * side, y + point.x * side});
    return placed;
}

}  // namespace velmar::ui_icons
