/*
 * Moves rectangles from the chart's coordinates into the pane's and cuts clips to the painter's
 * own, one axis at a time. What the inner sink measures is moved back the other way.
 */
#include "agents/agents_pane/offset_clip_painter.hpp"

#include <cmath>

namespace velmar::agents_pane {
namespace {

struct Span {
    float start, size;
};

// Origin 10, size 50 and offset 100 span 110 to 160; a clip from 120 to 150 leaves start 120, size
// 30.
Span narrow_axis(float origin, float size, float offset, float clip_start, float clip_size) {
    const float moved = origin + offset;
    const float far = moved + size;
    // A NaN on the chart's side fails both comparisons, so the painter's own clip stands.
    float near_edge = moved > clip_start ? moved : clip_start;
    // Still NaN here means the painter's clip start is NaN, so the moved edge is used instead.
    if (std::isnan(near_edge)) near_edge = moved;
    float far_edge = far < clip_start + clip_size ? far : clip_start + clip_size;
    if (std::isnan(far_edge)) far_edge = far;
    const float extent = far_edge - near_edge;
    return {near_edge, extent > 0.0f ? extent : 0.0f};
}

}  // namespace

ui_paint::Rect OffsetClipPainter::narrow(const ui_paint::Rect& clip) const noexcept {
    const Span x = narrow_axis(clip.x, clip.width, offset_.x, clip_.x, clip_.width);
    const Span y = narrow_axis(clip.y, clip.height, offset_.y, clip_.y, clip_.height);
    return {x.start, y.start, x.size, y.size};
}

ui_paint::Inset OffsetClipPainter::frame_inner_rect(const ui_paint::Rect& rect, float border_width) {
    ui_paint::Inset inset = inner().frame_inner_rect(move(rect), border_width);
    inset.inner.x -= offset_.x;  // the chart measures in its own coordinates
    inset.inner.y -= offset_.y;
    return inset;
}

}  // namespace velmar::agents_pane
