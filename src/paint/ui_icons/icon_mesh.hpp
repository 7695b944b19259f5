#pragma once
// One built-in icon as a flat triangle list in unit space (the longer side of the document is 1),
// and the placing that turns it into screen triangles for the painter. Cutting placed triangles
// to a rectangle is the painter's `ui_paint::clip_triangles_to_rect`.
#include <vector>

#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/painter.hpp"

namespace velmar::ui_icons {

using Point = ui_paint::Point;
using Rect = ui_paint::Rect;

struct IconMesh {
    std::vector<Point> vertices;  // every three points are one triangle
    Point size;                   // the viewBox scaled like the points: (1, 1) for a square icon

    // Scaled by side and centred in the rectangle; a wide mesh runs along the top of that square.
    std::vector<Point> place(const Rect& rect, float side) const;
    // Turned a quarter clockwise (left-to-right runs down the screen), scaled, corner at (x, y).
    std::vector<Point> place_rotated(float x, float y, float side) const;
    ui_paint::IconMeshView view() const noexcept { return {vertices, size}; }
};

}  // namespace velmar::ui_icons
