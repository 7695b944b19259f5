/*
 * Narrows drawings to the rectangle in clip_ before they reach the wrapped sink. clipped()
 * intersects a rectangle with the clip, shape() turns an intersection without area into nullopt,
 * and corners() fits the radii to a rectangle that has already been cut. Frames and uniformly
 * rounded fills are first rewritten as other fill calls, so that they take the same path.
 */
#include "dataview/field_lists/clip_sink.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::configure {

namespace {

// max / min that keep the operation's own coordinate when either side is NaN.
float keep_max(float own, float limit) { return std::isnan(own) || std::isnan(limit) ? own : std::max(own, limit); }
float keep_min(float own, float limit) { return std::isnan(own) || std::isnan(limit) ? own : std::min(own, limit); }

bool has_area(const ui_paint::Rect& rect) { return rect.width > 0.0f && rect.height > 0.0f; }

ui_paint::Radii clamp_radii(const ui_paint::Radii& radii, const ui_paint::Rect& cut) {
    float half = std::min(cut.width, cut.height) / 2.0f;
    // A NaN width makes std::min return NaN, and the height alone then sets the limit.
    if (std::isnan(half)) half = std::isnan(cut.width) ? cut.height / 2.0f : cut.width / 2.0f;
    ui_paint::Radii clamped = radii;
    for (float& radius : clamped) radius = std::min(radius, half);
    return clamped;
}

}  // namespace

ui_paint::Rect ClipSink::clipped(const ui_paint::Rect& rect) const noexcept {
    const float left = keep_max(rect.x, clip_.x), top = keep_max(rect.y, clip_.y);
    const float right = keep_min(rect.x + rect.width, clip_.x + clip_.width);
    const float bottom = keep_min(rect.y + rect.height, clip_.y + clip_.height);
    // A NaN edge of the rectangle itself passes through std::max as a NaN size, which has_area()
    // rejects because NaN > 0 is false.
    return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

std::optional<ui_paint::Rect> ClipSink::shape(const ui_paint::Rect& rect) const {
    const ui_paint::Rect c = clipped(rect);
    if (!has_area(c)) return std::nullopt;
    return c;
}

ui_paint::Radii ClipSink::corners(const ui_paint::Radii& radii, const ui_paint::Rect& placed) const {
    return clamp_radii(radii, placed);
}

void ClipSink::stroke_rect(const ui_paint::Rect& rect, float line_width, ui_paint::Rgba colour) {
    const float t = line_width, side = std::max(rect.height - 2.0f * t, 0.0f);
    // The side bands start below the top one and end above the bottom one, so a translucent colour
    // is not laid twice on the corners: 100 x 40 with t = 2 gives sides of 2 x 36. An edge outside
    // the clip disappears instead of being redrawn along it.
    const ui_paint::Rect bands[] = {{rect.x, rect.y, rect.width, t},
                                    {rect.x, rect.y + rect.height - t, rect.width, t},
                                    {rect.x, rect.y + t, t, side},
                                    {rect.x + rect.width - t, rect.y + t, t, side}};
    for (const ui_paint::Rect& band : bands) fill_rect(band, colour);
}

void ClipSink::fill_rounded_rect_uniform(const ui_paint::Rect& rect, float radius, ui_paint::Rgba colour) {
    fill_rounded_rect(rect, ui_paint::Radii{radius, radius, radius, radius}, colour);
}

// An outline is a debugging aid of the painter's own; a clipped region never shows one.
void ClipSink::outline(float, float, const ui_paint::Rect&) {}

// A soft record is drawn whole or not at all: cutting it would move its blurred edge.
void ClipSink::framed_rect_record(const ui_paint::Rect& rect, float border_width, const ui_paint::Radii& radii,
                                  ui_paint::Rgba first, ui_paint::Rgba second) {
    if (has_area(clipped(rect))) inner().framed_rect_record(rect, border_width, radii, first, second);
}

}  // namespace velmar::configure
