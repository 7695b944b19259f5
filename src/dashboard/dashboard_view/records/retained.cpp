/*
 * Converts what the painter wrote into the formats a retained record keeps. direct_op and glyph_op
 * each turn one element into its op and hold no state, and the append functions run over a span
 * and push the results behind whatever the list already holds, in input order. No list is cleared
 * here, so a caller reusing a record has to empty its lists first.
 */
#include "dashboard/dashboard_view/records/retained.hpp"

#include <algorithm>
#include <bit>

namespace velmar::dashboard_view {
namespace {

dashboard::Box box_of(const ui_paint::Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

void copy_radii(const ui_paint::Radii& from, float (&to)[4]) { std::copy(from.begin(), from.end(), to); }

}  // namespace

DirectOp direct_op(const ShapeRecord& shape) {
    DirectOp op;
    op.rect = box_of(shape.rect);
    op.clip = box_of(shape.clip);
    copy_radii(shape.radii, op.radii);
    // Each case sets only the fields its tag needs and the others keep DirectOp's defaults. A tag
    // without a case would leave op.tag at its default too, so a new ShapeTag needs a case here.
    switch (shape.tag) {
        case ui_paint::ShapeTag::Image:
            op.tag = dashboard::OpTag::kImage;
            op.corner_radius = shape.radius;
            op.opacity = shape.alpha;
            op.image_id = shape.texture;
            break;
        case ui_paint::ShapeTag::RoundedRect:
            op.tag = dashboard::OpTag::kRoundedRect;
            op.alpha = shape.colour.a;
            op.r = shape.colour.r;
            op.g = shape.colour.g;
            op.b = shape.colour.b;
            break;
        case ui_paint::ShapeTag::FramedRect:
            op.tag = dashboard::OpTag::kBorderedRect;
            op.border_width = shape.border_width;
            op.border_alpha = shape.colour.a;
            op.border_r = shape.colour.r;
            op.border_g = shape.colour.g;
            op.border_b = shape.colour.b;
            // The second colour is the fill and goes into the same four fields a plain rounded
            // rect uses.
            op.alpha = shape.second_colour.a;
            op.r = shape.second_colour.r;
            op.g = shape.second_colour.g;
            op.b = shape.second_colour.b;
            break;
    }
    return op;
}

GlyphOp glyph_op(const GlyphRecord& glyph) {
    GlyphOp op;
    op.font_id = glyph.font[0];
    op.glyph_id = glyph.glyph;
    op.flags = glyph.flags;
    op.word_a = static_cast<std::uint16_t>(glyph.font[1]);
    op.word_b = static_cast<std::uint16_t>(glyph.weight);
    // The origin is already in content px and only the offsets are scaled: with origin_x 100,
    // glyph_x 8 and scale 1.5 the pen lands at 112.
    op.pen_x = glyph.origin_x + glyph.glyph_x * glyph.scale;
    op.pen_y = glyph.origin_y + (glyph.line_y + glyph.glyph_y) * glyph.scale;
    op.size = glyph.font_size * glyph.scale;
    op.colour = glyph.colour;
    op.clip = box_of(glyph.clip);
    return op;
}

void append_ops(std::span<const ShapeRecord> shapes, std::vector<DirectOp>& out) {
    for (const ShapeRecord& shape : shapes) out.push_back(direct_op(shape));
}

void append_glyphs(std::span<const GlyphRecord> glyphs, std::vector<GlyphOp>& out) {
    for (const GlyphRecord& glyph : glyphs) out.push_back(glyph_op(glyph));
}

void append_vertices(std::span<const RectVertex> vertices, std::vector<dashboard::RectVertex>& out) {
    // The check covers size alone, while bit_cast copies raw bytes, so both structs must also keep
    // the same members in the same order.
    static_assert(sizeof(RectVertex) == sizeof(dashboard::RectVertex), "one rect vertex layout on both sides");
    for (const RectVertex& vertex : vertices) out.push_back(std::bit_cast<dashboard::RectVertex>(vertex));
}

}  // namespace velmar::dashboard_view
