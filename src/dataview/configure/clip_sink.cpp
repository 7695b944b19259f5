/*
 * Intersects each paint call with a fixed rectangle and forwards what remains to an inner sink; a
 * call whose intersection has no area goes no further. Calls that carry only a shape rectangle
 * send on the intersection itself, while calls with a separate clip keep their geometry and have
 * that clip narrowed. A stroke is broken into four fills, which come back through the same
 * cutting. Two calls leave the pattern: a framed record is forwarded whole once part of it is
 * visible, and an outline is dropped. No state changes between calls, so their order matters only
 * to the inner sink.
 */
#include "dataview/configure/clip_sink.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::configure {

namespace {

// max / min that keep the operation's own coordinate when either side is NaN.
float keep_max(float own, float limit) { return std::isnan(own) || std::isnan(limit) ? own : std::max(own, limit); }
float keep_min(float own, float limit) { return std::isnan(own) || std::isnan(limit) ? own : std::min(own, limit); }

// A NaN width or height compares false here, so such a rectangle counts as empty and its drawing
// is dropped.
bool has_area(const ui_paint::Rect& rect) { return rect.width > 0.0f && rect.height > 0.0f; }

// No corner may exceed half the shorter side of the cut rectangle. A cut of 40 by 10 gives a limit
// of 5, so a radius of 8 becomes 5 and one of 3 stays. Callers test has_area first.
ui_paint::Radii clamp_radii(const ui_paint::Radii& radii, const ui_paint::Rect& cut) {
    float half = std::min(cut.width, cut.height) / 2.0f;
    if (std::isnan(half)) half = std::isnan(cut.width) ? cut.height / 2.0f : cut.width / 2.0f;
    ui_paint::Radii clamped = radii;
    for (float& radius : clamped) radius = std::min(radius, half);
    return clamped;
}

}  // namespace

// Works on edges rather than sizes: {10, 10, 50, 20} against a clip of {0, 0, 40, 100} has its
// right edge pulled from 60 to 40 and becomes {10, 10, 30, 20}.
ui_paint::Rect ClipSink::cut(const ui_paint::Rect& rect) const noexcept {
    const float left = keep_max(rect.x, clip_.x), top = keep_max(rect.y, clip_.y);
    const float right = keep_min(rect.x + rect.width, clip_.x + clip_.width);
    const float bottom = keep_min(rect.y + rect.height, clip_.y + clip_.height);
    // Rectangles that do not meet give a negative difference, for example right 40 minus left 50,
    // and the floor of 0 turns that into a size has_area rejects.
    return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

void ClipSink::fill_rect(const ui_paint::Rect& rect, ui_paint::Rgba colour) {
    if (const ui_paint::Rect c = cut(rect); has_area(c)) inner_.fill_rect(c, colour);
}

void ClipSink::fill_rounded_rect(const ui_paint::Rect& rect, const ui_paint::Radii& radii, ui_paint::Rgba colour) {
    if (const ui_paint::Rect c = cut(rect); has_area(c)) inner_.fill_rounded_rect(c, clamp_radii(radii, c), colour);
}

void ClipSink::stroke_rect(const ui_paint::Rect& rect, float line_width, ui_paint::Rgba colour) {
    // Stroking the cut rectangle would draw a border along the clip's edge, so the four sides are
    // filled and cut one by one. The vertical bands start below the top band and are two line
    // widths shorter, which keeps translucent corners from being painted twice: height 40 and
    // width 2 give sides of 36.
    const float t = line_width, side = std::max(rect.height - 2.0f * t, 0.0f);
    const ui_paint::Rect bands[] = {{rect.x, rect.y, rect.width, t},
                                    {rect.x, rect.y + rect.height - t, rect.width, t},
                                    {rect.x, rect.y + t, t, side},
                                    {rect.x + rect.width - t, rect.y + t, t, side}};
    for (const ui_paint::Rect& band : bands) fill_rect(band, colour);
}

void ClipSink::fill_rounded_rect_uniform(const ui_paint::Rect& rect, float radius, ui_paint::Rgba colour) {
    fill_rounded_rect(rect, ui_paint::Radii{radius, radius, radius, radius}, colour);
}

void ClipSink::fill_framed_rect(const ui_paint::Rect& rect, float border_width, const ui_paint::Radii& radii,
                                ui_paint::Rgba border, ui_paint::Rgba fill) {
    if (const ui_paint::Rect c = cut(rect); has_area(c))
        inner_.fill_framed_rect(c, border_width, clamp_radii(radii, c), border, fill);
}

// A measurement, not a drawing, so the full rectangle is passed on without cutting.
ui_paint::Inset ClipSink::frame_inner_rect(const ui_paint::Rect& rect, float border_width) {
    return inner_.frame_inner_rect(rect, border_width);
}

void ClipSink::text(const ui_paint::TextBuffer& buffer, float x, float y, const ui_paint::Rect& clip,
                    ui_paint::Rgba colour) {
    if (const ui_paint::Rect c = cut(clip); has_area(c)) inner_.text(buffer, x, y, c, colour);
}

void ClipSink::icon(std::string_view name, const ui_paint::Rect& rect, const ui_paint::Rect& clip,
                    ui_paint::Rgba colour) {
    if (const ui_paint::Rect c = cut(clip); has_area(c)) inner_.icon(name, rect, c, colour);
}

void ClipSink::glyph(std::uint32_t code, const ui_paint::Rect& rect, ui_paint::Rgba colour) {
    if (const ui_paint::Rect c = cut(rect); has_area(c)) inner_.glyph(code, c, colour);
}

// An outline is a debugging aid of the painter's own; a clipped region never shows one.
void ClipSink::outline(float, float, const ui_paint::Rect&) {}

void ClipSink::image(std::uint64_t texture, const ui_paint::Rect& rect, const ui_paint::Rect& clip, float radius,
                     float alpha) {
    if (const ui_paint::Rect c = cut(clip); has_area(c)) inner_.image(texture, rect, c, radius, alpha);
}

void ClipSink::rounded_rect_record(const ui_paint::Rect& rect, const ui_paint::Radii& radii, ui_paint::Rgba colour) {
    if (const ui_paint::Rect c = cut(rect); has_area(c)) inner_.rounded_rect_record(c, clamp_radii(radii, c), colour);
}

// A soft record is drawn whole or not at all: cutting it would move its blurred edge.
void ClipSink::framed_rect_record(const ui_paint::Rect& rect, float border_width, const ui_paint::Radii& radii,
                                  ui_paint::Rgba first, ui_paint::Rgba second) {
    if (has_area(cut(rect))) inner_.framed_rect_record(rect, border_width, radii, first, second);
}

void ClipSink::hairline(const ui_paint::Rect& rect, ui_paint::Rgba colour) {
    if (const ui_paint::Rect c = cut(rect); has_area(c)) inner_.hairline(c, colour);
}

void ClipSink::polyline(std::span<const ui_paint::Point> points, float line_width, const ui_paint::Rect& clip,
                        ui_paint::Rgba colour) {
    if (const ui_paint::Rect c = cut(clip); has_area(c)) inner_.polyline(points, line_width, c, colour);
}

void ClipSink::triangle(const ui_paint::Point (&points)[3], const ui_paint::Rgba (&colours)[3],
                        const ui_paint::Rect& clip) {
    if (const ui_paint::Rect c = cut(clip); has_area(c)) inner_.triangle(points, colours, c);
}

}  // namespace velmar::configure
