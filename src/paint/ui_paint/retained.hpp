#pragma once
// What a recorded panel keeps so that it can be drawn again without painting again: its
// triangles split into vertical strips (so a flat panel can be bent onto a cylinder strip by
// strip, no triangle spanning two strips), its glyphs and shapes, and the glyph sizes it needs.
#include <cstdint>
#include <span>
#include <vector>

#include "paint/ui_paint/painter.hpp"

namespace velmar::ui_paint {

struct Retained {
    std::vector<RectVertex> vertices;      // outside the fill-cut groups, split into strips
    std::vector<RectVertex> cut_vertices;  // the fill-cut groups, split, group after group
    std::vector<std::uint32_t> cut_ends;   // length of cut_vertices after each group
    std::vector<GlyphRecord> glyphs;
    std::vector<ShapeRecord> shapes;
    std::vector<ShapeRecord> extra_shapes;  // the viewer's own
    std::vector<float> glyph_sizes;         // distinct scale x font size, ascending
    float width = 0.0f, height = 0.0f;

    void update_glyph_sizes();
};

// Whether six vertices are one axis-aligned rectangle as Painter::rounded_rect writes it.
bool is_axis_rect(std::span<const RectVertex> six) noexcept;
// The part of a convex polygon left (or right) of the vertical line at x.
std::vector<RectVertex> cut_polygon_at_x(std::span<const RectVertex> polygon, float x, bool keep_left);
// Appends the vertices cut at k x max(width, 1) / strips; a strip count of 0 counts as 1.
void append_station_split(std::span<const RectVertex> vertices, float width, std::uint32_t strips,
                          std::vector<RectVertex>& out);

}  // namespace velmar::ui_paint
