// The direct op encoder against a fake atlas: clipping, bordered rects, images, exact and rung
// glyphs, station splits and the buffer growth rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_gfx/tests/fake_atlas.hpp"

namespace velmar::dashboard_gfx {
namespace {

using testing_atlas::FakeAtlas;
using testing_atlas::found;

// Colour 10, 20, 30 at half alpha packs to 0x800a141e, which the clipping test expects. All
// corners get the same radius.
DirectOp rounded(Box rect, Box clip, float radius = 0.0f) {
    DirectOp op;
    op.tag = OpTag::kRoundedRect;
    op.alpha = 0.5f;
    op.r = 10, op.g = 20, op.b = 30;
    op.rect = rect;
    op.clip = clip;
    for (float& r : op.radii) r = radius;
    return op;
}

// Made anew for each encode call, so misses and waits from one round cannot be mistaken for those
// of the next.
struct Encoded {
    std::vector<QuadInstance> quads;
    std::vector<ImageMiss> misses;
    GlyphWaits waits;
};

// The default station width of 0 is the value for which push_split leaves a quad whole, so most
// tests see one quad per shape.
Encoded encode(const OpLists& lists, FakeAtlas& atlas, const EncodeParams& params = {}, float station_width = 0.0f,
               const ImageMap& images = {}) {
    Encoded out;
    encode_direct_ops(lists, params, atlas, images, out.misses, out.waits, out.quads, station_width);
    return out;
}

// The checks are non-fatal and report lines in this helper, so callers that loop over cases add a
// SCOPED_TRACE to say which one failed.
void expect_box(const Box& got, const Box& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.w, want.w);
    EXPECT_FLOAT_EQ(got.h, want.h);
}

TEST(DirectEncode, RoundedRectsAreClippedAndEmptyOnesDropped) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Box rect, clip;
        bool kept;
        Box vis;
    };
    // In the cut case the rect spans 10 to 30 on both axes and the clip ends at y 25, so x 15 to
    // 30 and y 10 to 25 stay visible, 15 by 15. Touching along an edge leaves no width and counts
    // as outside.
    const Case cases[] = {
        {"inside", {10, 10, 20, 20}, {0, 0, 100, 100}, true, {10, 10, 20, 20}},
        {"cut by the clip", {10, 10, 20, 20}, {15, 0, 100, 25}, true, {15, 10, 15, 15}},
        {"outside", {10, 10, 20, 20}, {50, 50, 10, 10}, false, {}},
        {"touching along an edge", {10, 10, 20, 20}, {30, 0, 10, 100}, false, {}},
        {"a NaN clip keeps the box", {10, 10, 20, 20}, {kNan, kNan, kNan, kNan}, true, {10, 10, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAtlas atlas;
        const DirectOp op = rounded(c.rect, c.clip, 3.0f);
        // The three lists are ops, glyphs and late ops. They only view the caller's objects, so op
        // has to outlive the call.
        const Encoded out = encode({{&op, 1}, {}, {}}, atlas);
        ASSERT_EQ(out.quads.size(), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        const QuadInstance& quad = out.quads[0];
        // Clipping changes vis and not bx: the box keeps the full shape, so its corners stay where
        // they were when part of it is hidden.
        expect_box(quad.bx, c.rect);
        expect_box(quad.vis, c.vis);
        EXPECT_EQ(quad.colour, 0x800a141eu);  // alpha 0.5 rounds to 128
        EXPECT_EQ(quad.kind, kQuadSolid);
        EXPECT_FLOAT_EQ(quad.radii[2], 3.0f);
    }
}

TEST(DirectEncode, BorderedRectGivesBorderThenSnappedInnerFill) {
    DirectOp op;
    op.tag = OpTag::kBorderedRect;
    op.border_width = 1.0f, op.border_alpha = 1.0f, op.border_r = 255;
    op.alpha = 1.0f, op.b = 255;
    op.rect = {10.2f, 10, 40, 20};
    op.clip = {0, 0, 100, 100};
    for (float& r : op.radii) r = 4.0f;
    FakeAtlas atlas;
    EncodeParams params;
    // Only the inner fill is snapped. Its left edge 10.2 * 2 = 20.4 rounds to 20, which is 10.0,
    // and its right edge 50.2 * 2 = 100.4 rounds to 100, which is 50.0.
    params.image_scale = 2.0f;
    Encoded out = encode({{&op, 1}, {}, {}}, atlas, params);
    ASSERT_EQ(out.quads.size(), 2u);
    expect_box(out.quads[0].bx, op.rect);  // the border keeps the unsnapped rect
    EXPECT_EQ(out.quads[0].colour, 0xffff0000u);
    // Snapped at scale 2: left edge 10.0, right 50.0; border 1 px each side.
    expect_box(out.quads[1].bx, {11.0f, 11.0f, 38.0f, 18.0f});
    EXPECT_EQ(out.quads[1].colour, 0xff0000ffu);
    // The inner radius is the outer one less the border: 4 - 1 = 3.
    EXPECT_FLOAT_EQ(out.quads[1].radii[0], 3.0f);

    // A border wider than half the rect leaves no inner fill.
    op.border_width = 12.0f;
    // The short side decides: 12 on each side takes 24 from a height of 20, although the width of
    // 40 would still leave 16.
    out = encode({{&op, 1}, {}, {}}, atlas, params);
    ASSERT_EQ(out.quads.size(), 1u);
    EXPECT_EQ(out.quads[0].colour, 0xffff0000u);
}

// A miss is reported when the atlas gives no usable place, even if the decoded pixels are at hand.
// Drawing needs a place with a width.
TEST(DirectEncode, ImagesDrawFromTheAtlasOrReportAMissEveryEncode) {
    DirectOp op;
    op.tag = OpTag::kImage;
    op.image_id = 77;
    op.corner_radius = 2.0f;
    op.opacity = 1.0f;
    op.rect = {0, 0, 20, 20};
    op.clip = {0, 0, 100, 100};
    FakeAtlas atlas;
    EncodeParams params;
    params.image_scale = 1.0f;  // 20 px rounds up to the 22.63 rung: 23 px
    ImageMap images;
    // Keyed by image id and edge length in pixels, with four bytes a pixel for a square of 23.
    images[{77, 23}] = ImageBlob{std::vector<std::uint8_t>(23 * 23 * 4, 255), 23};

    atlas.image_places[{77, 23}] = AtlasRect{5, 6, 0, 23};  // placed with no width
    // Two rounds, because a miss must be reported again while it lasts and not just the first
    // time.
    for (int encode_round = 0; encode_round < 2; ++encode_round) {
        const Encoded out = encode({{&op, 1}, {}, {}}, atlas, params, 0.0f, images);
        EXPECT_TRUE(out.quads.empty());
        EXPECT_EQ(out.misses, (std::vector<ImageMiss>{{77, 23}}));
    }
    EXPECT_EQ(std::get<2>(atlas.images_asked.back()), true) << "the decoded image goes to the atlas";

    atlas.image_places[{77, 23}] = AtlasRect{5, 6, 23, 23};
    const Encoded out = encode({{&op, 1}, {}, {}}, atlas, params, 0.0f, images);
    ASSERT_EQ(out.quads.size(), 1u);
    EXPECT_TRUE(out.misses.empty());
    EXPECT_EQ(out.quads[0].kind, kQuadColour);
    // An image is drawn with white at its opacity, so the colour field adds no tint.
    EXPECT_EQ(out.quads[0].colour, 0xffffffffu);
    EXPECT_EQ(out.quads[0].uv[0], 5);
    // The third value is the width, 23, and not the right edge, which would be 28.
    EXPECT_EQ(out.quads[0].uv[2], 23);
    EXPECT_FLOAT_EQ(out.quads[0].radii[3], 2.0f);
}

// The size is 10 before scaling, so a scale of 2 asks for a 20 px raster. The clip is wide enough
// not to cut the glyphs placed here.
GlyphOp glyph_at(float pen_x, float pen_y, std::uint32_t id = 42) {
    GlyphOp glyph;
    glyph.glyph_id = id;
    glyph.pen_x = pen_x;
    glyph.pen_y = pen_y;
    glyph.size = 10.0f;
    glyph.colour = 0xff112233u;
    glyph.clip = {0, 0, 200, 200};
    return glyph;
}

TEST(DirectEncode, ExactGlyphFoundAtItsKeyIsPlacedInDevicePixelsAndNeverPending) {
    const GlyphOp glyph = glyph_at(10.3f, 20.0f);
    FakeAtlas atlas;
    EncodeParams params;
    params.scale = 2.0f;
    // Pen at 20.6 device px: quarter bins round it to 20.5, integer 20 and bin 2.
    atlas.exact[{42, 20.0f, 20, 40, 2, 0}] = found(0, {100, 50, 8, 12}, 1, 10, 20.0f);
    const Encoded out = encode({{}, {&glyph, 1}, {}}, atlas, params);
    ASSERT_EQ(out.quads.size(), 1u);
    EXPECT_FALSE(out.waits.pending);
    const QuadInstance& quad = out.quads[0];
    // The box starts from the whole pen pixel 20, not 20.5, since the bin in the key already
    // stands for the fraction. Offsets and size are in device pixels and are halved: x 10.5, y 15,
    // 4 by 6.
    expect_box(quad.bx, {(20 + 1) / 2.0f, (40 - 10) / 2.0f, 4.0f, 6.0f});
    EXPECT_EQ(quad.kind, kQuadMask | kQuadExact);
    EXPECT_EQ(quad.colour, 0xff112233u);
    EXPECT_TRUE(atlas.submitted.empty());
}

// A key that is not ready has three outcomes: a rung stands in, the glyph is left out for now, or
// a failed key is given up. The waits tell them apart.
TEST(DirectEncode, ExactGlyphStillRasteringWarmsSiblingBinsAndDrawsARung) {
    const GlyphOp glyph = glyph_at(10.0f, 20.0f);
    FakeAtlas atlas;
    EncodeParams params;
    params.scale = 2.0f;
    atlas.rung_hits[{42, 3}] = found(1, {0, 0, 16, 16}, 2, 14, 22.627417f);  // 20 px asks rung 3
    const Encoded out = encode({{}, {&glyph, 1}, {}}, atlas, params);
    EXPECT_TRUE(out.waits.pending);
    EXPECT_FALSE(out.waits.left_out) << "a rung stands in";
    // The pen lies on a whole device pixel, so its own key has bin 0. The submissions are the
    // other three horizontal bins, 1 to 3.
    ASSERT_EQ(atlas.submitted.size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) EXPECT_EQ(atlas.submitted[index].x_bin, index + 1);
    ASSERT_EQ(out.quads.size(), 1u);
    // Shrinks the rung's raster to the glyph's size, about 0.442, so the 16 px raster covers about
    // 7.07. The pen is used as it is, without rounding to a quarter pixel.
    const float k = 10.0f / 22.627417f;
    expect_box(out.quads[0].bx, {10 + 2 * k, 20 - 14 * k, 16 * k, 16 * k});
    EXPECT_EQ(out.quads[0].kind, kQuadColour);  // a rung's raster: not exact

    // Neither its key nor a rung resident: the glyph is left out until they land.
    FakeAtlas empty;
    const Encoded bare = encode({{}, {&glyph, 1}, {}}, empty, params);
    EXPECT_TRUE(bare.quads.empty());
    EXPECT_TRUE(bare.waits.pending);
    EXPECT_TRUE(bare.waits.left_out);

    // A failed key draws nothing and asks nothing more.
    FakeAtlas failing;
    failing.exact_default = AtlasHit::Kind::kFailed;
    const Encoded none = encode({{}, {&glyph, 1}, {}}, failing, params);
    EXPECT_TRUE(none.quads.empty());
    // Not pending, because nothing is on its way for a failed key; a true here would ask for a
    // wait that has no end.
    EXPECT_FALSE(none.waits.pending);
    EXPECT_TRUE(failing.rungs_asked.empty());
}

TEST(DirectEncode, RungModeIsPendingWhileAnotherRungStandsIn) {
    const GlyphOp glyph = glyph_at(5.0f, 15.0f);
    EncodeParams params;
    params.exact = false;
    params.image_scale = 1.6f;  // 16 px: rung 2
    struct Case {
        const char* what;
        std::optional<float> raster_size;
        bool drawn, pending, left_out;
    };
    // The size wanted is 10 * 1.6 = 16. A raster of exactly that size settles the glyph, while one
    // of 22.63 is drawn but leaves it pending.
    const Case cases[] = {
        {"its own rung", 16.0f, true, false, false},
        {"a larger rung standing in", 22.627417f, true, true, false},
        {"nothing yet", std::nullopt, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAtlas atlas;
        if (c.raster_size) atlas.rung_hits[{42, 2}] = found(0, {0, 0, 8, 8}, 0, 8, *c.raster_size);
        const Encoded out = encode({{}, {&glyph, 1}, {}}, atlas, params);
        EXPECT_EQ(out.quads.size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(out.waits.pending, c.pending);
        EXPECT_EQ(out.waits.left_out, c.left_out);
        // The wanted rung is asked for once, whichever raster size comes back.
        EXPECT_EQ(atlas.rungs_asked, std::vector<int>{2});
    }
}

TEST(DirectEncode, OrderIsOpsGlyphsThenLateRoundedRectsOnly) {
    const Box all{0, 0, 100, 100};
    const DirectOp first = rounded({0, 0, 5, 5}, all);
    DirectOp late_image;
    late_image.tag = OpTag::kImage;
    late_image.rect = {0, 0, 10, 10};
    late_image.clip = all;
    const DirectOp late = rounded({50, 50, 5, 5}, all);
    // The image comes first on purpose: skipping it must not stop the rounded rect behind it from
    // being drawn.
    const DirectOp lates[] = {late_image, late};
    const GlyphOp glyph = glyph_at(20, 20);
    FakeAtlas atlas;
    atlas.rung_hits[{42, 1}] = found(0, {0, 0, 4, 4}, 0, 4, 11.313708f);  // the exact key is missing
    const Encoded out = encode({{&first, 1}, {&glyph, 1}, lates}, atlas);
    ASSERT_EQ(out.quads.size(), 3u);
    EXPECT_FLOAT_EQ(out.quads[0].bx.x, 0.0f);
    // Mask without the exact flag, as the glyph came from a rung. Its place between the two rects
    // shows the drawing order.
    EXPECT_EQ(out.quads[1].kind, kQuadMask);
    EXPECT_FLOAT_EQ(out.quads[2].bx.x, 50.0f);
    EXPECT_TRUE(atlas.images_asked.empty()) << "a late image is skipped";
}

TEST(PushSplit, CutsAtStationBoundariesAndMergesSlivers) {
    struct Case {
        const char* what;
        float x, w, station;
        std::vector<std::pair<float, float>> pieces;  // vis x and width
    };
    // In the first case the quad runs from 5 to 27 and is cut at 10 and 20, giving widths 5, 10
    // and 7. In the second it ends at 10.005, and the 0.005 left over stays with the piece before
    // it instead of becoming a quad.
    const Case cases[] = {
        {"three stations", 5, 22, 10, {{5, 5}, {10, 10}, {20, 7}}},
        {"ends 0.005 past a boundary", 5, 5.005f, 10, {{5, 5.005f}}},
        {"inside one station", 11, 8, 10, {{11, 8}}},
        {"splitting off", 5, 22, 0, {{5, 22}}},
        {"a sliver at the start joins the next piece", 9.995f, 5, 10, {{9.995f, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuadInstance quad;
        quad.bx = {0, 0, 40, 10};
        quad.vis = {c.x, 2, c.w, 6};
        quad.colour = 7;
        std::vector<QuadInstance> out;
        push_split(out, quad, c.station);
        ASSERT_EQ(out.size(), c.pieces.size());
        for (std::size_t index = 0; index < out.size(); ++index) {
            EXPECT_NEAR(out[index].vis.x, c.pieces[index].first, 1e-4);
            EXPECT_NEAR(out[index].vis.w, c.pieces[index].second, 1e-4);
            EXPECT_EQ(out[index].colour, 7u);
            // The pieces share the whole box and differ just in vis, so a split does not change
            // the shape being drawn.
            expect_box(out[index].bx, quad.bx);
        }
    }
}

TEST(ExactKey, RoundsToTheNearestQuarterPixel) {
    struct Case {
        float value;
        std::int32_t whole;
        int bin;
    };
    // The value is rounded in quarters, halves upward: 0.125 is 0.5 quarters and goes to 1, -0.125
    // goes to 0. A carry moves the whole pixel, so 0.9 becomes 1 with bin 0. Bins stay in 0 to 3
    // below zero too: -0.3 rounds to -0.25, which is -1 plus bin 3.
    const Case cases[] = {{0.1f, 0, 0}, {0.125f, 0, 1}, {0.6f, 0, 2}, {0.9f, 1, 0}, {-0.125f, 0, 0}, {-0.3f, -1, 3},
                          {7.5f, 7, 2}};
    const GlyphOp glyph;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const ExactKey key = exact_key(glyph, 10.0f, c.value, c.value);
        EXPECT_EQ(key.x, c.whole);
        EXPECT_EQ(key.x_bin, c.bin);
        EXPECT_EQ(key.y, c.whole);
        EXPECT_EQ(key.y_bin, c.bin);
    }
}

TEST(GrownBufferBytes, GrowsByPowersOfTwoFrom1024) {
    // Zero bytes still get 1024, and an exact fit does not grow. For 70000 the power below, 65536,
    // is too small, so it takes 131072.
    constexpr std::pair<std::size_t, std::size_t> kCases[] = {{0, 1024}, {1, 1024}, {64, 1024}, {1024, 1024},
                                                             {1025, 2048}, {1500, 2048}, {70000, 131072}};
    for (auto [bytes, capacity] : kCases) EXPECT_EQ(grown_buffer_bytes(bytes), capacity) << bytes;
}

TEST(PackArgb, ClampsAlphaAndKeepsChannels) {
    // Alpha is clamped to 0 to 1 before scaling, so 2.0 gives 0xff and -1.0 gives 0. Colour is not
    // multiplied by alpha: red stays 255 at alpha 0. Half alpha is 127.5 and rounds up to 0x80.
    EXPECT_EQ(pack_argb(1, 2, 3, 2.0f), 0xff010203u);
    EXPECT_EQ(pack_argb(255, 0, 0, -1.0f), 0x00ff0000u);
    EXPECT_EQ(pack_argb(0, 0, 0, 0.5f), 0x80000000u);
}

}  // namespace
}  // namespace velmar::dashboard_gfx
