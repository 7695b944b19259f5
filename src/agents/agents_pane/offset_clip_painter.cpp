#include "agents/agents_pane/offset_clip_painter.hpp"

#include <cmath>
#include <vector>

namespace velmar::agents_pane {
namespace {

struct Span {
    float start, size;
};

Span narrow_axis(float origin, float size, float offset, float clip_start, float clip_size) {
    const float moved = origin + offset;
    const float far = moved + size;
    // A NaN on the chart's side fails both comparisons, so the painter's own clip stands.
    float near_edge = moved > clip_start ? moved : clip_start;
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

void OffsetClipPainter::fill_rect(const ui_paint::Rect& rect, ui_paint::Rgba colour) {
    inner_.fill_rect(moved(rect), colour);
}
void OffsetClipPainter::fill_rounded_rect(const ui_paint::Rect& rect, const ui_paint::Radii& radii,
                                          ui_paint::Rgba colour) {
    inner_.fill_rounded_rect(moved(rect), radii, colour);
}
void OffsetClipPainter::stroke_rect(const ui_paint::Rect& rect, float line_width, ui_paint::Rgba colour) {
    inner_.stroke_rect(moved(rect), line_width, colour);
}
void OffsetClipPainter::fill_rounded_rect_uniform(const ui_paint::Rect& rect, float radius, ui_paint::Rgba colour) {
    inner_.fill_rounded_rect_uniform(moved(rect), radius, colour);
}
void OffsetClipPainter::fill_framed_rect(const ui_paint::Rect& rect, float border_width, const ui_paint::Radii& radii,
                                         ui_paint::Rgba border, ui_paint::Rgba fill) {
    inner_.fill_framed_rect(moved(rect), border_width, radii, border, fill);
}
ui_paint::Inset OffsetClipPainter::frame_inner_rect(const ui_paint::Rect& rect, float border_width) {
    ui_paint::Inset inset = inner_.frame_inner_rect(moved(rect), border_width);
    inset.inner.x -= offset_.x;  // the chart measures in its own coordinates
    inset.inner.y -= offset_.y;
    return inset;
}
void OffsetClipPainter::text(const ui_paint::TextBuffer& buffer, float x, float y, const ui_paint::Rect& clip,
                             ui_paint::Rgba colour) {
    inner_.text(buffer, x + offset_.x, y + offset_.y, narrow(clip), colour);
}
void OffsetClipPainter::icon(std::string_view name, const ui_paint::Rect& rect, const ui_paint::Rect& clip,
                             ui_paint::Rgba colour) {
    inner_.icon(name, moved(rect), narrow(clip), colour);
}
void OffsetClipPainter::glyph(std::uint32_t code, const ui_paint::Rect& rect, ui_paint::Rgba colour) {
    inner_.glyph(code, moved(rect), colour);
}
void OffsetClipPainter::outline(float a, float b, const ui_paint::Rect& rect) { inner_.outline(a, b, moved(rect)); }
void OffsetClipPainter::image(std::uint64_t texture, const ui_paint::Rect& rect, const ui_paint::Rect& clip,
                              float radius, float alpha) {
    inner_.image(texture, moved(rect), narrow(clip), radius, alpha);
}
void OffsetClipPainter::rounded_rect_record(const ui_paint::Rect& rect, const ui_paint::Radii& radii,
                                            ui_paint::Rgba colour) {
    inner_.rounded_rect_record(moved(rect), radii, colour);
}
void OffsetClipPainter::framed_rect_record(const ui_paint::Rect& rect, float border_width,
                                           const ui_paint::Radii& radii, ui_paint::Rgba first, ui_paint::Rgba second) {
    inner_.framed_rect_record(moved(rect), border_width, radii, first, second);
}
void OffsetClipPainter::hairline(const ui_paint::Rect& rect, ui_paint::Rgba colour) {
    inner_.hairline(moved(rect), colour);
}
void OffsetClipPainter::polyline(std::span<const ui_paint::Point> points, float line_width,
                                 const ui_paint::Rect& clip, ui_paint::Rgba colour) {
    std::vector<ui_paint::Point> shifted;
    shifted.reserve(points.size());
    for (const ui_paint::Point& point : points) shifted.push_back(moved(point));
    inner_.polyline(shifted, line_width, narrow(clip), colour);
}
void OffsetClipPainter::triangle(const ui_paint::Point (&points)[3], const ui_paint::Rgba (&colours)[3],
                                 const ui_paint::Rect& clip) {
    const ui_paint::Point shifted[3] = {moved(points[0]), moved(points[1]), moved(points[2])};
    inner_.triangle(shifted, colours, narrow(clip));
}

}  // namespace velmar::agents_pane
