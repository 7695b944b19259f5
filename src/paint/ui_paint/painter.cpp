/*
 * Writes rectangles and icon triangles into one vertex list and turns text into glyph records.
 * `Painter` multiplies its opacity into the colour as vertices are written, so a later opacity
 * leaves earlier vertices as they are. `TextPainter` works in two stages: a text call only notes
 * wording, style and place, and `flush` shapes what changed and emits the glyphs. Its slots are
 * matched by call order, so `begin_frame` must come before a frame's first text. Queued texts,
 * labels and text runs all end in `emit_buffer_glyphs`, which skips lines above or below the clip.
 */
#include "paint/ui_paint/painter.hpp"

#include <algorithm>
#include <cmath>

#include "base/panic.hpp"
#include "paint/ui_paint/keep_nan.hpp"
#include "paint/ui_paint/label.hpp"

namespace velmar::ui_paint {

namespace {

RectVertex vertex(float x, float y, float local_x, float local_y, float width, float height, const Radii& radii,
                  const Linear& colour) {
    return RectVertex{{x, y}, {local_x, local_y}, {width, height}, {radii[0], radii[1], radii[2], radii[3]},
                      {colour[0], colour[1], colour[2], colour[3]}};
}

// Room for `more` vertices that keeps the vector's geometric growth: reserving exactly the
// new size on every call would copy the whole list each time, quadratic over a frame.
void make_room(std::vector<RectVertex>& vertices, std::size_t more) {
    // With 98 of 100 places taken and 6 more wanted, the larger of 104 and 200 is reserved; a
    // request beyond the doubled capacity gets the size it needs.
    if (vertices.capacity() - vertices.size() < more)
        vertices.reserve(std::max(vertices.size() + more, vertices.capacity() * 2));
}

// One edge step of polygon clipping; `inside` and `cross` describe the boundary.
template <typename Inside, typename Cross>
void clip_edge(std::vector<Point>& polygon, std::vector<Point>& out, Inside inside, Cross cross) {
    out.clear();
    // The walk includes the edge from the last corner back to the first. Cutting (0,0), (10,0),
    // (0,10) at x <= 5 gives (0,0), (5,0), (5,5), (0,10). `cross` runs only for an edge whose ends
    // lie on opposite sides, so the difference it divides by is not zero.
    for (std::size_t index = 0; index < polygon.size(); ++index) {
        const Point current = polygon[index], next = polygon[(index + 1) % polygon.size()];
        const bool in_current = inside(current), in_next = inside(next);
        if (in_current) out.push_back(current);
        if (in_current != in_next) out.push_back(cross(current, next));
    }
    polygon.swap(out);
}

}  // namespace

void Painter::set_opacity(float value) noexcept { opacity = std::clamp(value, 0.0f, 1.0f); }

// Two triangles share the diagonal from top left to bottom right. `is_axis_rect` relies on this
// vertex order; with another one, strip splitting would cut such rectangles triangle by triangle.
void Painter::rounded_rect(const Rect& r, const Radii& radii, const Linear& colour) {
    const Linear c = with_alpha(colour, colour[3] * opacity);
    const float w = r.width, h = r.height;
    make_room(vertices, 6);
    vertices.push_back(vertex(r.x, r.y, 0, 0, w, h, radii, c));
    vertices.push_back(vertex(r.x + w, r.y, w, 0, w, h, radii, c));
    vertices.push_back(vertex(r.x + w, r.y + h, w, h, w, h, radii, c));
    vertices.push_back(vertex(r.x, r.y, 0, 0, w, h, radii, c));
    vertices.push_back(vertex(r.x + w, r.y + h, w, h, w, h, radii, c));
    vertices.push_back(vertex(r.x, r.y + h, 0, h, w, h, radii, c));
}

void Painter::rounded_rect_clipped(const Rect& r, const Radii& radii, const Linear& colour, const Rect& clip) {
    const float lo_x = max_keep(r.x, clip.x), lo_y = max_keep(r.y, clip.y);
    const float hi_x = min_keep(r.x + r.width, clip.x + clip.width), hi_y = min_keep(r.y + r.height, clip.y + clip.height);
    if (hi_x <= lo_x || hi_y <= lo_y || r.width <= 0.0f || r.height <= 0.0f) return;
    // An uncut rectangle goes on with its original colour, because `rounded_rect` applies the
    // opacity itself; passing the faded colour would apply it twice.
    if (lo_x == r.x && lo_y == r.y && hi_x == r.x + r.width && hi_y == r.y + r.height) {
        rounded_rect(r, radii, colour);
        return;
    }
    const Linear c = with_alpha(colour, colour[3] * opacity);
    // Local coordinates and size still refer to the whole rectangle, so the cut does not move the
    // rounded corners. For x = 10 and width 100 cut at 30, the left vertices get local x 20 and
    // keep size 100.
    const auto at = [&](float x, float y) { return vertex(x, y, x - r.x, y - r.y, r.width, r.height, radii, c); };
    make_room(vertices, 6);
    vertices.push_back(at(lo_x, lo_y));
    vertices.push_back(at(hi_x, lo_y));
    vertices.push_back(at(hi_x, hi_y));
    vertices.push_back(at(lo_x, lo_y));
    vertices.push_back(at(hi_x, hi_y));
    vertices.push_back(at(lo_x, hi_y));
}

void Painter::mesh(std::span<const Point> points, float x, float y, const Linear& colour) {
    const Linear c = with_alpha(colour, colour[3] * opacity);
    make_room(vertices, points.size());
    for (const Point& point : points) vertices.push_back(vertex(point.x + x, point.y + y, 0, 0, 0, 0, {0, 0, 0, 0}, c));
}

void Painter::adopt_buffer(std::vector<RectVertex>& spare) {
    vertices = std::move(spare);
    // Clearing drops the old elements but keeps the capacity just taken over, so new vertices need
    // no allocation until it is full.
    vertices.clear();
    spare = {};
}

void Painter::icon(const IconSource& icons, std::string_view name, const Rect& rect, const Rect& clip,
                   const Linear& colour) {
    const IconMeshView mesh_view = icons.icon_mesh(name);
    // The shorter side sets the scale, so the icon is not stretched: in a 40 x 20 rectangle it is
    // 20 wide and starts 10 from the left.
    const std::vector<Point> placed = place_mesh(mesh_view, rect, std::min(rect.width, rect.height));
    if (contains(clip, rect)) {
        mesh(placed, 0, 0, colour);
        return;
    }
    mesh(clip_triangles_to_rect(placed, clip.x, clip.y, clip.x + clip.width, clip.y + clip.height), 0, 0, colour);
}

std::vector<Point> place_mesh(const IconMeshView& mesh, const Rect& rect, float side) {
    const float origin_x = rect.x + (rect.width - side) * 0.5f, origin_y = rect.y + (rect.height - side) * 0.5f;
    std::vector<Point> out;
    out.reserve(mesh.vertices.size());
    for (const Point& point : mesh.vertices) out.push_back({origin_x + point.x * side, origin_y + point.y * side});
    return out;
}

std::vector<Point> clip_triangles_to_rect(std::span<const Point> triangles, float left, float top, float right,
                                          float bottom) {
    std::vector<Point> out, polygon, scratch;
    const auto cross_x = [](float boundary) {
        return [boundary](Point a, Point b) { return Point{boundary, a.y + (b.y - a.y) * (boundary - a.x) / (b.x - a.x)}; };
    };
    const auto cross_y = [](float boundary) {
        return [boundary](Point a, Point b) { return Point{a.x + (b.x - a.x) * (boundary - a.y) / (b.y - a.y), boundary}; };
    };
    for (std::size_t first = 0; first + 3 <= triangles.size(); first += 3) {
        polygon.assign(triangles.begin() + static_cast<std::ptrdiff_t>(first),
                       triangles.begin() + static_cast<std::ptrdiff_t>(first + 3));
        clip_edge(polygon, scratch, [left](Point p) { return p.x >= left; }, cross_x(left));
        if (!polygon.empty()) clip_edge(polygon, scratch, [right](Point p) { return p.x <= right; }, cross_x(right));
        if (!polygon.empty()) clip_edge(polygon, scratch, [top](Point p) { return p.y >= top; }, cross_y(top));
        if (!polygon.empty()) clip_edge(polygon, scratch, [bottom](Point p) { return p.y <= bottom; }, cross_y(bottom));
        // A triangle cut by four straight edges stays convex, so a fan from corner 0 covers it:
        // five corners give three triangles, and fewer than three corners give none.
        for (std::size_t corner = 1; corner + 1 < polygon.size(); ++corner) {
            out.push_back(polygon[0]);
            out.push_back(polygon[corner]);
            out.push_back(polygon[corner + 1]);
        }
    }
    return out;
}

void TextPainter::set_opacity(float value) noexcept { opacity = std::clamp(value, 0.0f, 1.0f); }

// The n-th call of a frame uses slot n, whatever its text. If a frame draws A, B, C and the next
// only B, C, both texts land in slots that held something else and are shaped again, while the
// third slot stays for later frames.
void TextPainter::text_styled(std::string_view text, float font_size, float line_height, bool monospace,
                              std::uint16_t weight, float x, float y, std::uint32_t colour, const Rect& clip) {
    if (used >= slots.size()) {
        TextSlot slot;
        slot.font_size = font_size;
        slot.line_height = line_height;
        slot.weight = weight;
        slot.monospace = monospace;
        slots.push_back(std::move(slot));
    }
    // The reference is taken after the possible `push_back`, which may move the slots in memory.
    TextSlot& slot = slots[used];
    // `shape_texts` compares only the wording, so a change of style has to drop the buffer;
    // otherwise the same text would keep its old size, weight or family.
    if (slot.font_size != font_size || slot.line_height != line_height || slot.monospace != monospace ||
        slot.weight != weight) {
        slot.font_size = font_size;
        slot.line_height = line_height;
        slot.monospace = monospace;
        slot.weight = weight;
        slot.buffer.reset();
    }
    if (slot.text != text) slot.text.assign(text);
    // The item holds a slot index, which stays valid while `slots` grows, and a colour with the
    // current opacity already in it.
    items.push_back({clip, used, x, y, scale_word_alpha(colour, opacity)});
    ++used;
}

void TextPainter::shape_texts(FontSystem& fonts) {
    for (std::uint32_t index = 0; index < used && index < slots.size(); ++index) {
        TextSlot& slot = slots[index];
        if (!slot.buffer) {
            slot.buffer = std::make_unique<TextBuffer>(slot.font_size, slot.line_height);
            // A new buffer needs shaping even for an empty text, so `shaped` gets a marker that
            // differs from it. The length is passed because the literal starts with a zero
            // character, where a plain assignment would stop.
            slot.shaped.assign("\0unshaped", 9);
        }
        if (slot.shaped != slot.text) {
            TextAttrs attrs;
            attrs.family.assign(slot.monospace ? kMonospace : kSansSerif);
            attrs.weight = slot.weight;
            slot.buffer->set_text(slot.text, attrs);
            slot.buffer->shape(fonts);
            slot.shaped = slot.text;
        }
    }
}

// Appends to `glyphs` without emptying it. Shaping comes first, since new or restyled slots have
// no buffer until then.
void TextPainter::flush(FontSystem& fonts, std::vector<GlyphRecord>& glyphs) {
    shape_texts(fonts);
    for (const TextItem& item : items) {
        if (item.slot >= slots.size()) panic("a text item names a slot of this painter");
        if (is_empty(item.clip) || !slots[item.slot].buffer) continue;
        emit_buffer_glyphs(*slots[item.slot].buffer, item.x, item.y, 1.0f, item.clip, item.colour, glyphs);
    }
}

// Queued items name slots by index and `flush` panics on an index past the end, so clear between
// one frame's `flush` and the next `begin_frame`.
void TextPainter::clear_cache() noexcept { slots.clear(); }

void emit_buffer_glyphs(const TextBuffer& buffer, float x, float y, float scale, const Rect& clip,
                        std::uint32_t colour, std::vector<GlyphRecord>& glyphs) {
    for (const LayoutLine& line : buffer.lines()) {
        const float top = y + line.top * scale, bottom = top + line.height * scale;
        // Whole lines are skipped by height only; a partly visible line is emitted in full with
        // the clip in each record. With y = 100, scale 2, line top 10 and height 20, the line
        // spans 120 to 160 and is skipped for a clip ending at 110.
        if (clip.y > bottom || top > clip.y + clip.height || line.glyphs.empty()) continue;
        for (const LayoutGlyph& glyph : line.glyphs) {
            GlyphRecord record;
            record.font[0] = glyph.font[0];
            record.font[1] = glyph.font[1];
            record.weight = glyph.weight;
            record.glyph = glyph.glyph;
            record.flags = glyph.flags;
            // Origin and scale are stored beside the unscaled glyph and line positions, so whoever
            // reads the record has to combine them.
            record.origin_x = x;
            record.origin_y = y;
            record.scale = scale;
            record.font_size = glyph.font_size;
            record.glyph_x = glyph.x;
            record.glyph_y = glyph.y;
            record.line_y = line.baseline;
            record.colour = glyph.colour.value_or(colour);
            record.clip = clip;
            glyphs.push_back(record);
        }
    }
}

void Records::emit_glyphs(const Records& records, FontSystem& fonts, std::vector<GlyphRecord>& glyphs) {
    glyphs.clear();
    for (const LabelRef& ref : records.labels) {
        Label& label = *ref.label;
        // Fitting comes before the buffer's height and lines are read. The label pointer must not
        // be null, and the label itself is changed although `records` is const.
        label.fit(fonts);
        const Rect clip = intersect(Rect{label.x, label.y, label.max_width, label.height}, ref.clip);
        if (is_empty(clip)) continue;
        // Half the spare height goes above the text: in a box 40 high, a text 18 high starts 11
        // down.
        emit_buffer_glyphs(label.buffer(), label.x, label.y + (label.height - label.buffer().text_height()) * 0.5f,
                           1.0f, clip, label.colour, glyphs);
    }
    for (const TextRun& run : records.text_runs) {
        if (is_empty(run.clip) || !run.buffer) continue;
        emit_buffer_glyphs(*run.buffer, run.x, run.y, run.scale, run.clip, run.colour, glyphs);
    }
}

}  // namespace velmar::ui_paint
