/*
 * Checks the two conversions from paint records to the ops the renderer reads, direct_op for
 * shapes and glyph_op for glyphs. Each test fills records by hand, converts them and reads the ops
 * back field by field. The numbers are all exact in binary floating point, so plain equality is
 * enough.
 */
#include <gtest/gtest.h>

#include "dashboard/dashboard_view/records/retained.hpp"

namespace velmar::dashboard_view {
namespace {

TEST(RecordFormats, ShapesBecomeTheOpsTheRendererReads) {
    ShapeRecord framed;
    framed.tag = ui_paint::ShapeTag::FramedRect;
    framed.border_width = 2.0f;
    framed.colour = {10, 20, 30, 0.5f};         // the border
    framed.second_colour = {40, 50, 60, 0.75f};  // the fill
    framed.rect = {1, 2, 3, 4};
    framed.clip = {0, 0, 9, 9};
    framed.radii = {1, 2, 3, 4};
    // A framed rectangle crosses its colours over: colour lands in the border fields and
    // second_colour in the plain r, g, b and alpha, so mixing them up would trade fill for border.
    const DirectOp bordered = direct_op(framed);
    EXPECT_EQ(bordered.tag, dashboard::OpTag::kBorderedRect);
    EXPECT_EQ(bordered.border_width, 2.0f);
    EXPECT_EQ((std::array{bordered.border_r, bordered.border_g, bordered.border_b}),
              (std::array<std::uint8_t, 3>{10, 20, 30}));
    EXPECT_EQ(bordered.border_alpha, 0.5f);
    EXPECT_EQ((std::array{bordered.r, bordered.g, bordered.b}), (std::array<std::uint8_t, 3>{40, 50, 60}));
    EXPECT_EQ(bordered.alpha, 0.75f);
    EXPECT_EQ(bordered.rect.h, 4.0f);
    EXPECT_EQ(bordered.clip.w, 9.0f);
    EXPECT_EQ(bordered.radii[2], 3.0f);

    ShapeRecord image;
    image.tag = ui_paint::ShapeTag::Image;
    image.radius = 6.0f;
    image.alpha = 0.25f;
    image.texture = 77;
    // An image's opacity comes from the record's alpha field, and its single radius becomes
    // corner_radius.
    const DirectOp picture = direct_op(image);
    EXPECT_EQ(picture.tag, dashboard::OpTag::kImage);
    EXPECT_EQ(picture.corner_radius, 6.0f);
    EXPECT_EQ(picture.opacity, 0.25f);
    EXPECT_EQ(picture.image_id, 77u);
}

TEST(RecordFormats, AGlyphKeepsItsLadderKeyAndPenInContentPixels) {
    GlyphRecord glyph;
    glyph.font[0] = 3;
    glyph.font[1] = 1;
    glyph.weight = 700;
    glyph.glyph = 42;
    glyph.flags = 2;
    glyph.origin_x = 100.0f;
    glyph.origin_y = 50.0f;
    glyph.scale = 2.0f;
    glyph.font_size = 12.0f;
    glyph.glyph_x = 5.0f;
    glyph.glyph_y = -1.0f;
    glyph.line_y = 10.0f;
    glyph.colour = 0xff112233;
    const GlyphOp op = glyph_op(glyph);
    EXPECT_EQ(op.font_id, 3u);
    EXPECT_EQ(op.word_a, 1u);
    EXPECT_EQ(op.word_b, 700u);
    EXPECT_EQ(op.glyph_id, 42u);
    EXPECT_EQ(op.flags, 2u);
    // The origin itself is not scaled: 100 + 5 * 2 = 110 across and 50 + (10 - 1) * 2 = 68 down.
    EXPECT_EQ(op.pen_x, 110.0f);  // origin + glyph x, scaled
    EXPECT_EQ(op.pen_y, 68.0f);   // origin + (baseline + offset), scaled
    // Only the product is pinned, 12 * 2 = 24; how it splits between the two fields is left open.
    EXPECT_EQ(op.size * op.size_factor, 24.0f);
    EXPECT_EQ(op.colour, 0xff112233u);
}

}  // namespace
}  // namespace velmar::dashboard_view
