/*
 * Publishes a painted layer into its slot's record when something differs from what was last
 * published. The painting is first converted into the layer's own working lists, in the record's
 * formats, and compared there with the current record; on a difference the slot supplies a
 * writable record and the lists are copied in. The comparison helpers work field by field, in
 * order, so the same items in another order count as a change.
 */
#include "dashboard/dashboard_view/records/layer_commit.hpp"

#include <algorithm>

namespace velmar::dashboard_view {
namespace {

template <std::size_t N>
bool same_floats(const float (&a)[N], const float (&b)[N]) {
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

bool same_vertex(const dashboard::RectVertex& a, const dashboard::RectVertex& b) {
    return same_floats(a.pos, b.pos) && same_floats(a.local, b.local) && same_floats(a.size, b.size) &&
           same_floats(a.radii, b.radii) && same_floats(a.colour, b.colour);
}

// A field added to GlyphOp has to be compared here as well, or a change in it alone would leave
// the old record showing.
bool same_glyph(const GlyphOp& a, const GlyphOp& b) {
    return a.font_id == b.font_id && a.glyph_id == b.glyph_id && a.flags == b.flags && a.word_a == b.word_a &&
           a.word_b == b.word_b && a.pen_x == b.pen_x && a.pen_y == b.pen_y && a.size == b.size &&
           a.size_factor == b.size_factor && a.x_offset == b.x_offset && a.y_offset == b.y_offset &&
           a.baseline_shift == b.baseline_shift && a.colour == b.colour && a.clip.x == b.clip.x &&
           a.clip.y == b.clip.y && a.clip.w == b.clip.w && a.clip.h == b.clip.h;
}

}  // namespace

// The size test comes first because this form of std::equal reads as many items from b as a holds.
bool rect_items_eq(std::span<const dashboard::RectVertex> a, std::span<const dashboard::RectVertex> b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_vertex);
}

bool glyphs_eq(std::span<const GlyphOp> a, std::span<const GlyphOp> b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_glyph);
}

}  // namespace velmar::dashboard_view

namespace velmar::dashboard {

using dashboard_view::PaintedLayer;

template <>
bool Retained::commit(PaintedLayer& layer, ui_paint::FontSystem& fonts, float width, float height,
                      std::array<float, 3> tint) {
    // Flushed texts come first and pushed glyphs after them. The order is part of the comparison,
    // so it has to stay the same from one commit to the next.
    layer.glyphs.clear();
    layer.texts.flush(fonts, layer.glyphs);
    layer.glyphs.insert(layer.glyphs.end(), layer.pushed.begin(), layer.pushed.end());

    layer.record_vertices.clear();
    dashboard_view::append_vertices(layer.painter.vertices, layer.record_vertices);
    layer.record_glyphs.clear();
    dashboard_view::append_glyphs(layer.glyphs, layer.record_glyphs);
    layer.record_ops.clear();
    dashboard_view::append_ops(layer.ops, layer.record_ops);

    // The slot must already hold a record, as it is dereferenced without a test. This reference
    // serves the comparison alone; the write below goes to whatever record writable returns.
    const Retained& old = *layer.slot.current;
    const bool unchanged = old.content_width == width && old.content_height == height && old.background == tint &&
                           dashboard_view::rect_items_eq(layer.record_vertices, old.over_rects) &&
                           dashboard_view::glyphs_eq(layer.record_glyphs, old.glyphs) && ops_equal(layer.record_ops, old.ops);
    // Nothing published is touched on this path: the handle, the generation and the slot stay as
    // they were. A true result tells the caller to take the handle anew.
    if (unchanged) return false;

    // The handle's reference is the viewer's own: without it the slot sees whether a renderer
    // still draws the record.
    layer.handle.release();
    Retained& record = RetainedPool::writable(layer.slot, *layer.pool, layer.misses);
    // Copied, not moved, so the layer's working lists keep their storage for the next commit.
    record.over_rects.assign(layer.record_vertices.begin(), layer.record_vertices.end());
    record.glyphs.assign(layer.record_glyphs.begin(), layer.record_glyphs.end());
    record.ops.assign(layer.record_ops.begin(), layer.record_ops.end());
    record.content_width = width;
    record.content_height = height;
    record.background = tint;
    // Rebuilt after the lists and sizes are in, and before the generation announces the new
    // content.
    record.rebuild();
    ++record.generation;
    return true;
}

// Commits with the tint already published, so a new tint can't be the cause of a change. The tint
// is passed by value and stays valid if commit puts another record in the slot.
template <>
bool Retained::recommit(PaintedLayer& layer, ui_paint::FontSystem& fonts, float width, float height) {
    return Retained::commit(layer, fonts, width, height, layer.slot.current->background);
}

}  // namespace velmar::dashboard
