#pragma once
// Our stroker: the area a pen of the given width sweeps along flattened subpaths, with caps at
// open ends and joins at corners, as triangles that may overlap (the caller merges them).
#include <span>
#include <vector>

#include "paint/ui_icons/svg.hpp"

namespace velmar::ui_icons {

struct StrokeStyle {
    float width = 1.0f;
    LineCap cap = LineCap::kButt;
    LineJoin join = LineJoin::kMiter;
    float miter_limit = 4.0f;  // miter length over stroke width
    float tolerance = 0.25f;   // of round caps and joins
};

// Appends the stroke of every subpath to `triangles`, three points a triangle.
void stroke_subpaths(std::span<const Subpath> subpaths, const StrokeStyle& style, std::vector<Point>& triangles);

}  // namespace velmar::ui_icons
