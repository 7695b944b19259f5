#include "dashboard/dashboard_view/records/layer_commit.hpp"

#include <algorithm>

namespace velmar::dashboard_view {
namespace {

template <std::size_t N>
bool same_floats(const float (&a)[N], const float (&b)[N]) {
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

bool same_vertex(const RectVertex& a, const RectVertex& b) {
    return same_floats(a.position, b.position) && same_floats(a.local, b.local) && same_floats(a.size, b.size) &&
           same_floats(a.radii, b.radii) && same_floats(a.colour, b.colour);
}

bool same_glyph(const GlyphRecord& a, const GlyphRecord& b) {
    return a.font[0] == b.font[0] && a.font[1] == b.font[1] && a.weight == b.weight && a.glyph == b.glyph &&
           a.flags == b.flags && a.origin_x == b.origin_x && a.origin_y == b.origin_y && a.scale == b.scale &&
           a.font_size == b.font_size && a.glyph_x == b.glyph_x && a.glyph_y == b.glyph_y && a.line_y == b.line_y &&
           a.colour == b.colour && a.clip.x == b.clip.x && a.clip.y == b.clip.y && a.clip.width == b.clip.width &&
           a.clip.height == b.clip.height;
}

}  // namespace

bool rect_items_eq(std::span<const RectVertex> a, std::span<const RectVertex> b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_vertex);
}

bool glyphs_eq(std::span<const GlyphRecord> a, std::span<const GlyphRecord> b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_glyph);
}

bool commit(PaintedLayer& layer, ui_paint::FontSystem& fonts, float width, float height, std::array<float, 3> tint) {
    layer.glyphs.clear();
    layer.texts.flush(fonts, layer.glyphs);
    layer.glyphs.insert(layer.glyphs.end(), layer.pushed.begin(), layer.pushed.end());

    const Retained& old = *layer.published;
    const bool unchanged = old.lists.width == width && old.lists.height == height && old.background == tint &&
                           rect_items_eq(layer.painter.vertices, old.lists.vertices) &&
                           glyphs_eq(layer.glyphs, old.lists.glyphs) && ops_equal(layer.ops, old.lists.shapes);
    if (unchanged) return false;

    auto fresh = std::make_shared<Retained>();
    fresh->lists.vertices = layer.painter.vertices;
    fresh->lists.glyphs = layer.glyphs;
    fresh->lists.shapes = layer.ops;
    fresh->lists.width = width;
    fresh->lists.height = height;
    fresh->background = tint;
    fresh->generation = old.generation + 1;
    fresh->rebuild();
    layer.published = std::move(fresh);
    return true;
}

bool recommit(PaintedLayer& layer, ui_paint::FontSystem& fonts, float width, float height) {
    return commit(layer, fonts, width, height, layer.published->background);
}

}  // namespace velmar::dashboard_view
