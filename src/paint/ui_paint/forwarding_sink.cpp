/*
 * Hands paint calls to the wrapped sink after running their arguments through the virtual hooks.
 * Calls without a clip of their own (fills, strokes, glyphs, hairlines and records) ask shape()
 * where to go and are dropped when it answers nullopt. Calls with a clip (text, icons, images,
 * polylines, triangles) are dropped on cut() instead and placed by move(). Colours pass through
 * paint() on the way. The hooks change nothing by default, so a subclass that overrides none of
 * them is a plain pass-through; the wrapped sink is held by reference and must outlive this one.
 */
#include "paint/ui_paint/forwarding_sink.hpp"

#include <vector>

namespace velmar::ui_paint {

void ForwardingSink::fill_rect(const Rect& rect, Rgba colour) {
    if (const std::optional<Rect> at = shape(rect)) inner_.fill_rect(*at, paint(colour));
}

void ForwardingSink::fill_rounded_rect(const Rect& rect, const Radii& radii, Rgba colour) {
    // corners() is given the placed rectangle, not the caller's, so a subclass that shrinks or
    // cuts a shape can fit the radii to the size that is really drawn.
    if (const std::optional<Rect> at = shape(rect)) inner_.fill_rounded_rect(*at, corners(radii, *at), paint(colour));
}

void ForwardingSink::stroke_rect(const Rect& rect, float line_width, Rgba colour) {
    if (const std::optional<Rect> at = shape(rect)) inner_.stroke_rect(*at, line_width, paint(colour));
}

void ForwardingSink::fill_rounded_rect_uniform(const Rect& rect, float radius, Rgba colour) {
    if (const std::optional<Rect> at = shape(rect)) inner_.fill_rounded_rect_uniform(*at, radius, paint(colour));
}

void ForwardingSink::fill_framed_rect(const Rect& rect, float border_width, const Radii& radii, Rgba border,
                                      Rgba fill) {
    if (const std::optional<Rect> at = shape(rect))
        inner_.fill_framed_rect(*at, border_width, corners(radii, *at), paint(border), paint(fill));
}

// No hook runs here: the rectangle goes in as the caller gave it, and since an Inset has to be
// returned there is no dropped case.
Inset ForwardingSink::frame_inner_rect(const Rect& rect, float border_width) {
    return inner_.frame_inner_rect(rect, border_width);
}

void ForwardingSink::text(const TextBuffer& buffer, float x, float y, const Rect& clip, Rgba colour) {
    // Only the clip decides whether the run is dropped; the origin is moved afterwards and can lie
    // outside the clip, as with text that is scrolled partly out of view.
    const std::optional<Rect> cut_clip = cut(clip);
    if (!cut_clip) return;
    const Point at = move(Point{x, y});
    inner_.text(buffer, at.x, at.y, *cut_clip, paint(colour));
}

void ForwardingSink::icon(std::string_view name, const Rect& rect, const Rect& clip, Rgba colour) {
    if (const std::optional<Rect> cut_clip = cut(clip)) inner_.icon(name, move(rect), *cut_clip, paint(colour));
}

void ForwardingSink::glyph(std::uint32_t code, const Rect& rect, Rgba colour) {
    if (const std::optional<Rect> at = shape(rect)) inner_.glyph(code, *at, paint(colour));
}

// Carries neither clip nor colour, so move() is the one hook that applies and the call is never
// dropped.
void ForwardingSink::outline(float a, float b, const Rect& rect) { inner_.outline(a, b, move(rect)); }

void ForwardingSink::image(std::uint64_t texture, const Rect& rect, const Rect& clip, float radius, float alpha) {
    if (const std::optional<Rect> cut_clip = cut(clip)) inner_.image(texture, move(rect), *cut_clip, radius, fade(alpha));
}

void ForwardingSink::draw_image(std::string_view address, const Rect& rect, const Rect& clip) {
    if (const std::optional<Rect> cut_clip = cut(clip)) inner_.draw_image(address, move(rect), *cut_clip);
}

void ForwardingSink::rounded_rect_record(const Rect& rect, const Radii& radii, Rgba colour) {
    if (const std::optional<Rect> at = shape(rect)) inner_.rounded_rect_record(*at, corners(radii, *at), paint(colour));
}

void ForwardingSink::framed_rect_record(const Rect& rect, float border_width, const Radii& radii, Rgba first,
                                        Rgba second) {
    if (const std::optional<Rect> at = shape(rect))
        inner_.framed_rect_record(*at, border_width, corners(radii, *at), paint(first), paint(second));
}

void ForwardingSink::hairline(const Rect& rect, Rgba colour) {
    if (const std::optional<Rect> at = shape(rect)) inner_.hairline(*at, paint(colour));
}

void ForwardingSink::polyline(std::span<const Point> points, float line_width, const Rect& clip, Rgba colour) {
    const std::optional<Rect> cut_clip = cut(clip);
    if (!cut_clip) return;
    // Points are passed on as they came unless moves_points() says otherwise. A subclass that
    // overrides move(Point) must therefore override moves_points() as well, or its polylines stay
    // where they were while its text and triangles move.
    if (!moves_points()) {
        inner_.polyline(points, line_width, *cut_clip, paint(colour));
        return;
    }
    std::vector<Point> moved;
    moved.reserve(points.size());
    for (const Point& point : points) moved.push_back(move(point));
    inner_.polyline(moved, line_width, *cut_clip, paint(colour));
}

void ForwardingSink::triangle(const Point (&points)[3], const Rgba (&colours)[3], const Rect& clip) {
    const std::optional<Rect> cut_clip = cut(clip);
    if (!cut_clip) return;
    const Point moved[3] = {move(points[0]), move(points[1]), move(points[2])};
    const Rgba painted[3] = {paint(colours[0]), paint(colours[1]), paint(colours[2])};
    inner_.triangle(moved, painted, *cut_clip);
}

}  // namespace velmar::ui_paint
