#pragma once
// The tab header's shapes as triangle meshes: tab outlines with a flared foot and rounded top
// corners, bars with rounded ends (the track under the tabs) and rounded rectangles built from
// plain rectangles and quarter-disc fans. The ends are cached per (height, flare, corner); only
// a tab that must be clipped or squeezed builds its own.
//   shapes.paint_tab(painter, left, right, top, 26, 12, 10, colour, first, content_height, strip_x);
#include <array>
#include <cstdint>
#include <vector>

#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/painter.hpp"

namespace velmar::tabpane {

using MeshPoint = ui_paint::Point;
using Mesh = std::vector<MeshPoint>;

// 12 triangles of a quarter disc of radius r in quadrant (sx, sy), centred on (0, 0).
Mesh quarter_fan(float radius, float sx, float sy);
// The left end of a tab outline: flare foot (r1 clamped to 0..h) then the top corner.
std::vector<MeshPoint> end_profile(float height, float flare, float corner);
// Triangles filling every rightward segment of a profile down to the baseline y = h.
Mesh fill_profile(const std::vector<MeshPoint>& profile, float height);
// Points left of x dropped; the crossing segment ends on x.
std::vector<MeshPoint> clip_profile(const std::vector<MeshPoint>& profile, float x);
// Every x negated, order reversed: the right end from the left one.
std::vector<MeshPoint> mirror_profile(const std::vector<MeshPoint>& profile);

void paint_rounded_mesh(ui_paint::Painter& painter, const ui_paint::Rect& rect, float radius,
                        const ui_paint::Linear& colour);

class TabShapes {
public:
    void ensure(float height, float flare, float corner);
    void paint_tab(ui_paint::Painter& painter, float left, float right, float top, float height, float flare,
                   float corner, const ui_paint::Linear& colour, bool no_flare, float corner_limit, float clip_x);
    void paint_bar(ui_paint::Painter& painter, const ui_paint::Rect& rect, float flare, float corner,
                   const ui_paint::Linear& colour, float corner_limit);
    std::uint32_t builds() const { return builds_; }

private:
    bool valid_ = false;
    std::array<float, 3> key_{};
    Mesh left_flared_, left_plain_, right_flared_, bar_left_, bar_right_;
    std::array<Mesh, 4> fans_;
    std::uint32_t builds_ = 0;
};

}  // namespace velmar::tabpane
