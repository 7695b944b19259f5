/*
 * Turns paint calls in local coordinates into geometry for `painter` or entries in `records`.
 * transform() applies offset and scale, `clip` is the sink's outer bound in the transformed space,
 * and where snapping() holds, edges are moved to the device grid given by density. Fills, strokes,
 * hairlines, polylines and triangles go to painter at once; text, images and the record calls are
 * stored with their clip and with opacity multiplied in. This state is read during each call, so
 * it must be set beforehand, and density is read only behind a snapping() check.
 */
#include "paint/ui_paint/paint_sink.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmar::ui_paint {

namespace {

Radii scaled(const Radii& radii, float factor) noexcept {
    return {radii[0] * factor, radii[1] * factor, radii[2] * factor, radii[3] * factor};
}

Rgba times_alpha(Rgba colour, float factor) noexcept {
    colour.a = std::max(colour.a * factor, 0.0f);
    return colour;
}

}  // namespace

// For Inside the rectangle comes back untouched, so a caller can keep rounded corners; for Cut it
// is the visible part only.
ClipOutcome clip_rect(const Rect& rect, const Rect& clip) noexcept {
    if (contains(clip, rect)) return {ClipResult::Inside, rect};
    const Rect cut = intersect(rect, clip);
    if (is_empty(cut)) return {ClipResult::Hidden, cut};
    return {ClipResult::Cut, cut};
}

void PainterSink::set_opacity(float value) noexcept { opacity = std::clamp(value, 0.0f, 1.0f); }

void PainterSink::fill_rect(const Rect& rect, Rgba colour) {
    Rect r = intersect(transform(rect), clip);
    // Snapping follows the clipping, so an edge made by the clip lands on the device grid as well.
    // A rectangle that has become empty by then is not sent.
    if (snapping() && snap_fills) r = snap_rect(r, *density);
    if (!is_empty(r)) painter.rect(r, to_linear(colour));
}

void PainterSink::fill_rounded_rect(const Rect& rect, const Radii& radii, Rgba colour) {
    const Rect s = transform(rect);
    // Rounded corners are drawn only when the whole shape lies within the clip, since the corners
    // of a cut rectangle would otherwise be rounded at the cut.
    if (contains(clip, s)) {
        painter.rounded_rect(s, scaled(radii, scale), to_linear(colour));
        return;
    }
    // Cut by the clip: the visible part with square corners.
    const Rect r = intersect(s, clip);
    if (!is_empty(r)) painter.rect(r, to_linear(colour));
}

void PainterSink::stroke_rect(const Rect& rect, float line_width, Rgba colour) {
    const Rect s = transform(rect);
    float x0 = s.x, y0 = s.y, x1 = s.x + s.width, y1 = s.y + s.height;
    float t = line_width * scale;
    // Both edges are snapped rather than one edge and the size, so two rectangles that share an
    // edge still meet after rounding.
    if (snapping()) {
        x0 = snap(x0, *density);
        y0 = snap(y0, *density);
        x1 = snap(x1, *density);
        y1 = snap(y1, *density);
        t = snap_line_width(t, *density);
    }
    // The line lies inside the rectangle. Top and bottom take the full width and the sides only
    // the height between them, so a translucent colour is not laid twice on the corners. A height
    // of 40 with a line of 2 leaves sides of 36, and the clamp keeps them from turning negative on
    // a very low rectangle.
    const float w = x1 - x0, h = std::max(y1 - y0 - 2 * t, 0.0f);
    const Linear linear = to_linear(colour);
    for (const Rect& edge : {Rect{x0, y0, w, t}, Rect{x0, y1 - t, w, t}, Rect{x0, y0 + t, t, h}, Rect{x1 - t, y0 + t, t, h}}) {
        const Rect r = intersect(edge, clip);
        if (!is_empty(r)) painter.rect(r, linear);
    }
}

void PainterSink::fill_framed_rect(const Rect& rect, float border_width, const Radii& radii, Rgba border, Rgba fill) {
    if (!(snapping() && snap_fills)) {
        // The border is a full rectangle with the fill painted over it, so the order matters, and
        // a translucent fill lets the border colour show through.
        fill_rounded_rect(rect, radii, border);
        const float b = border_width;
        // Radii shrink by the border width to keep the curves concentric: a radius of 8 with a
        // border of 2 gives 6 inside, and a radius below the border width gives a square corner.
        fill_rounded_rect({rect.x + b, rect.y + b, std::max(rect.width - 2 * b, 0.0f), std::max(rect.height - 2 * b, 0.0f)},
                          {std::max(radii[0] - b, 0.0f), std::max(radii[1] - b, 0.0f), std::max(radii[2] - b, 0.0f),
                           std::max(radii[3] - b, 0.0f)},
                          fill);
        return;
    }
    const Rect s = transform(rect);
    // Taken from the unsnapped rectangle, with the border already scaled, because stroke_inset is
    // given the density itself.
    const Inset inset = stroke_inset(s, border_width * scale, *density);
    const Rect outer = snap_rect(s, *density);
    const auto draw = [&](const Rect& r, const Radii& r_radii, Rgba colour) {
        if (contains(clip, r)) {
            painter.rounded_rect(r, r_radii, to_linear(colour));
            return;
        }
        const Rect cut = intersect(r, clip);
        if (!is_empty(cut)) painter.rect(cut, to_linear(colour));
    };
    draw(outer, scaled(radii, scale), border);
    Radii inner;
    // inset.width is in transformed units, so the radius is scaled before the subtraction.
    for (int corner = 0; corner < 4; ++corner) inner[corner] = std::max(radii[corner] * scale - inset.width, 0.0f);
    draw(inset.inner, inner, fill);
}

Inset PainterSink::frame_inner_rect(const Rect& rect, float border_width) {
    // Tests the same condition as fill_framed_rect, so content placed by this result lines up with
    // the inner edge that gets painted.
    if (snapping() && snap_fills) {
        const Inset inset = stroke_inset(transform(rect), border_width * scale, *density);
        // Undoes offset and scale, because the caller will pass the result through transform()
        // again. With offset 10 and scale 2, an inner x of 14 comes back as 2.
        return {{(inset.inner.x - offset.x) / scale, (inset.inner.y - offset.y) / scale, inset.inner.width / scale,
                 inset.inner.height / scale},
                inset.width / scale};
    }
    const float b = border_width;
    return {{rect.x + b, rect.y + b, std::max(rect.width - 2 * b, 0.0f), std::max(rect.height - 2 * b, 0.0f)}, b};
}

void PainterSink::text(const TextBuffer& buffer, float x, float y, const Rect& clip_rect, Rgba colour) {
    const Rect c = intersect(transform(clip_rect), clip);
    if (is_empty(c)) return;
    // The run keeps the buffer's address and not its glyphs. The buffer must stay alive and in
    // place while the records are in use, and reshaping it in the meantime changes what the run
    // refers to.
    records.text_runs.push_back(
        {&buffer, offset.x + x * scale, offset.y + y * scale, c, to_word(times_alpha(colour, opacity)), scale});
}

void PainterSink::icon(std::string_view name, const Rect& rect, const Rect& clip_rect, Rgba colour) {
    painter.icon(icons, name, transform(rect), intersect(transform(clip_rect), clip), to_linear(colour));
}

void PainterSink::glyph(std::uint32_t code, const Rect& rect, Rgba colour) {
    // The delegate gets the rectangle in local coordinates together with this sink, so it can
    // paint through the ordinary calls. Without one, a box one local unit thick in outline_colour
    // stands in for the glyph, and its own colour is not used.
    if (glyph_delegate) {
        glyph_delegate->paint_glyph(*this, code, rect, colour);
        return;
    }
    const Rect r = transform(rect);
    const float s = scale;
    const Linear linear = to_linear(outline_colour);
    painter.rect({r.x, r.y, r.width, s}, linear);
    painter.rect({r.x, r.y + r.height - s, r.width, s}, linear);
    painter.rect({r.x, r.y + s, s, r.height - 2 * s}, linear);
    painter.rect({r.x + r.width - s, r.y + s, s, r.height - 2 * s}, linear);
}

// The two numbers have no effect on this sink; the rectangle is framed with a line one unit wide.
void PainterSink::outline(float, float, const Rect& rect) { stroke_rect(rect, 1.0f, outline_colour); }

void PainterSink::image(std::uint64_t texture, const Rect& rect, const Rect& clip_rect, float radius, float alpha) {
    const Rect d = transform(rect);
    const Rect c = intersect(intersect(d, transform(clip_rect)), clip);
    if (is_empty(c)) return;
    ShapeRecord record;
    record.tag = ShapeTag::Image;
    record.radius = radius * scale;
    record.alpha = alpha * opacity;
    record.texture = texture;
    // The full rectangle is kept beside the clip instead of being cut, so the picture is not
    // squeezed into the visible part and its corners stay where they belong.
    record.rect = d;
    record.clip = c;
    records.shapes.push_back(record);
}

void PainterSink::rounded_rect_record(const Rect& rect, const Radii& radii, Rgba colour) {
    const Rect d = transform(rect);
    const Rect c = intersect(d, clip);
    if (is_empty(c)) return;
    ShapeRecord record;
    record.tag = ShapeTag::RoundedRect;
    record.colour = times_alpha(colour, opacity);
    // Unlike fill_rounded_rect, a partly hidden shape keeps its radii, because rectangle and clip
    // are stored separately.
    record.rect = d;
    record.radii = scaled(radii, scale);
    record.clip = c;
    records.shapes.push_back(record);
}

void PainterSink::framed_rect_record(const Rect& rect, float border_width, const Radii& radii, Rgba first,
                                     Rgba second) {
    const Rect d = transform(rect);
    const Rect c = intersect(d, clip);
    if (is_empty(c)) return;
    ShapeRecord record;
    record.tag = ShapeTag::FramedRect;
    // Lengths are scaled here along with the radii, so the record is wholly in transformed units.
    record.border_width = border_width * scale;
    record.colour = times_alpha(first, opacity);
    record.second_colour = times_alpha(second, opacity);
    record.rect = d;
    record.radii = scaled(radii, scale);
    record.clip = c;
    records.shapes.push_back(record);
}

void PainterSink::hairline(const Rect& rect, Rgba colour) {
    Rect r = transform(rect);
    if (snapping()) {
        const float d = *density;
        const float x0 = snap(r.x, d), y0 = snap(r.y, d);
        // The shorter side is the thickness, and a square counts as horizontal. Thickness is
        // rounded to whole device pixels but never below one: at density 2, a width of 0.2 is 0.4
        // pixels, becomes 1 and gives 0.5. The long side has both ends snapped instead.
        if (r.width < r.height) {
            const float thickness = std::max(std::round(r.width * d), 1.0f) / d;
            r = {x0, y0, thickness, std::max(snap(r.y + r.height, d) - y0, 0.0f)};
        } else {
            const float thickness = std::max(std::round(r.height * d), 1.0f) / d;
            r = {x0, y0, std::max(snap(r.x + r.width, d) - x0, 0.0f), thickness};
        }
    }
    r = intersect(r, clip);
    if (!is_empty(r)) painter.rect(r, to_linear(colour));
}

void PainterSink::polyline(std::span<const Point> points, float line_width, const Rect& clip_rect, Rgba colour) {
    const float t = line_width * scale;
    // Written as a negation so that a NaN width is rejected too.
    if (points.size() < 2 || !(t > 0.0f)) return;
    std::vector<Point> triangles;
    float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (std::size_t index = 0; index + 1 < points.size(); ++index) {
        const Point a = transform(points[index]), b = transform(points[index + 1]);
        const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        // Skips points that practically coincide, as the division by length below would give no
        // usable direction.
        if (length < 1e-4f) continue;
        // Normal to the segment with half the line width as its length. From (0, 0) to (10, 0)
        // with t = 2 it is (0, -1), so the quad spans y from -1 to 1 and is sent as two triangles.
        const Point n{dy / length * t / 2, -dx / length * t / 2};
        const Point an{a.x + n.x, a.y + n.y}, bn{b.x + n.x, b.y + n.y}, bm{b.x - n.x, b.y - n.y}, am{a.x - n.x, a.y - n.y};
        triangles.insert(triangles.end(), {an, bn, bm, an, bm, am});
        // Padding by half the width on both axes can overstate the extent of a slanted segment but
        // not understate it, so the test below cannot mistake a line that sticks out for one that
        // lies inside.
        min_x = std::min({min_x, a.x - t / 2, b.x - t / 2});
        min_y = std::min({min_y, a.y - t / 2, b.y - t / 2});
        max_x = std::max({max_x, a.x + t / 2, b.x + t / 2});
        max_y = std::max({max_y, a.y + t / 2, b.y + t / 2});
    }
    if (triangles.empty()) return;
    const Rect c = intersect(transform(clip_rect), clip);
    const bool inside = c.x <= min_x && c.y <= min_y && max_x <= c.x + c.width && max_y <= c.y + c.height;
    if (inside) {
        painter.mesh(triangles, 0, 0, to_linear(colour));
        return;
    }
    painter.mesh(clip_triangles_to_rect(triangles, c.x, c.y, c.x + c.width, c.y + c.height), 0, 0, to_linear(colour));
}

void PainterSink::triangle(const Point (&points)[3], const Rgba (&colours)[3], const Rect& clip_rect) {
    const Point p[3] = {transform(points[0]), transform(points[1]), transform(points[2])};
    const Rect c = intersect(transform(clip_rect), clip);
    const float l = c.x, t = c.y, r = c.x + c.width, b = c.y + c.height;
    const float min_x = std::min({p[0].x, p[1].x, p[2].x}), max_x = std::max({p[0].x, p[1].x, p[2].x});
    const float min_y = std::min({p[0].y, p[1].y, p[2].y}), max_y = std::max({p[0].y, p[1].y, p[2].y});
    // A bounding box that merely touches the clip's edge counts as outside, since nothing of it
    // would be visible.
    if (l >= max_x || t >= max_y || min_x >= r || min_y >= b) return;
    // A mesh call takes a single colour, so a triangle of one colour can go through the clipper,
    // while differing corners are sent as three calls of one vertex each. Those calls must stay
    // together and in order to form one triangle.
    const bool one_colour = colours[0] == colours[1] && colours[1] == colours[2];
    const bool reaches_out = min_x < l || min_y < t || max_x > r || max_y > b;
    if (one_colour && reaches_out) {
        painter.mesh(clip_triangles_to_rect(p, l, t, r, b), 0, 0, to_linear(colours[0]));
        return;
    }
    // Differing corner colours are never cut: interpolating them at cut points is not worth it.
    for (int corner = 0; corner < 3; ++corner) painter.mesh(std::span<const Point>(&p[corner], 1), 0, 0, to_linear(colours[corner]));
}

}  // namespace velmar::ui_paint
