#pragma once
// One built-in icon as a flat triangle list in unit space (the longer side of the document is 1),
// and the placing and clipping that turn it into screen triangles for the painter.
#include <span>
#include <vector>

#include "paint/render_core/geometry.hpp"

namespace velmar::ui_icons {

using Rect = render_core::RectF;

struct Point {
    float x = 0.0f, y = 0.0f;
    bool operator==(const Point&) const = default;
};

struct IconMesh {
    std::vector<Point> vertices;  // every three points are one triangle
    Point size;                   // the viewBox scaled like the points: (1, 1) for a square icon

    // Scaled by side and centred in the rectangle; a wide mesh runs along the top of that square.
    std::vector<Point> place(const Rect& rect, float side) const;
    // Turned a quarter clockwise (left-to-right runs down the screen), scaled, corner at (x, y).
    std::vector<Point> place_rotated(float x, float y, float side) const;
};

struct ClipEdges {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// Each whole triangle cut to the rectangle on its own and fanned again; a trailing one or two
// points are ignored. The appending form lets a caller reuse its buffer.
std::vector<Point> clip_triangles_to_rect(std::span<const Point> triangles, ClipEdges edges);
void clip_triangles_to_rect(std::span<const Point> triangles, ClipEdges edges, std::vector<Point>& out);

}  // namespace velmar::ui_icons
