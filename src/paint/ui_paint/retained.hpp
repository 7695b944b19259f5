#pragma once
// Preparing a recorded panel's triangles for the cylinder: split into vertical strips so that a
// flat panel can be bent strip by strip, no triangle spanning two strips. The record itself is
// the viewer's (dashboard::Retained).
#include <cstdint>
#include <span>
#include <vector>

#include "paint/ui_paint/painter.hpp"

namespace velmar::ui_paint {

// Whether six vertices are one axis-aligned rectangle as Painter::rounded_rect writes it.
bool is_axis_rect(std::span<const RectVertex> six) noexcept;
// The part of a convex polygon left (or right) of the vertical line at x.
std::vector<RectVertex> cut_polygon_at_x(std::span<const RectVertex> polygon, float x, bool keep_left);
// Appends the vertices cut at k x max(width, 1) / strips; a strip count of 0 counts as 1.
void split_into_strips(std::span<const RectVertex> vertices, float width, std::uint32_t strips,
                       std::vector<RectVertex>& out);

}  // namespace velmar::ui_paint
