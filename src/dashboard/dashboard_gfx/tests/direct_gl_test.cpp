// The direct pass and its panel and flat layers on an offscreen GPU; the golden image of a
// direct layer is in tests/golden/ (compared with a tolerance); VELMAR_UPDATE_GOLDEN=1 rewrites it.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>

#include "base/panic.hpp"
#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/direct/flat_slot.hpp"
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"
#include "dashboard/dashboard_gfx/direct/panel_direct.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_gfx/tests/fake_atlas.hpp"
#include "dashboard/dashboard_gfx/tests/gl_scene.hpp"
#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/renderers.hpp"
#include "paint/ui_paint/painter.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

namespace velmar::dashboard_gfx {
namespace {

namespace rc = render_core;
using namespace testing_gl;
using testing_atlas::FakeAtlas;
using testing_atlas::found;

// A sample count of 1 breaks a precondition of create, so it panics rather than handing back the
// error value that other tests read from pass.error().
TEST(DirectPassBuild, RefusesASingleSampledTarget) {
    EXPECT_THROW((void)DirectPass::create(1, false), Panic);
}

TEST(DirectPassBuild, DepthBiasesFollowTheFillMode) {
    const auto cut = direct_depth_biases(false), legacy = direct_depth_biases(true);
    EXPECT_EQ(cut, (std::array<std::int32_t, 4>{-8, -80, -104, -128}));
    EXPECT_EQ(legacy, (std::array<std::int32_t, 4>{-8, -8, -24, -48}));
    // In the cut mode the bias moves with the lane: lane 0 takes the first entry, -8, and lane 8
    // is at -72, still short of the second entry, -80. In the legacy mode lane 8 keeps the -8 of
    // lane 0, and the first two entries are equal.
    EXPECT_EQ(lane_bias(cut, 0), -8);
    EXPECT_EQ(lane_bias(cut, 8), -72);
    EXPECT_EQ(lane_bias(legacy, 8), -8);
}

TEST_F(DirectGl, PassBuildsForMultisampledTargets) {
    for (int samples : {2, 4}) {
        auto pass = DirectPass::create(samples, false);
        EXPECT_TRUE(pass) << pass.error();
    }
}

// An image of `side` px at the top-left corner.
DirectOp image_op(std::uint64_t id, float side) {
    // The id and the side together are the key that the tests file the image under at scale 1:
    // image_op(4, 8) is found at image_places[{4, 8}]. The clip is 100 px square, so a side up to
    // 100 is not cut.
    DirectOp image;
    image.tag = OpTag::kImage;
    image.image_id = id;
    image.rect = {0, 0, side, side};
    image.clip = {0, 0, 100, 100};
    return image;
}

Retained panel_record(std::uint64_t generation) {
    Retained record;
    record.generation = generation;
    // With 48 stations across 480 px there is one every 10 px, so the 20 px solid op below is cut
    // into two quads. The glyph adds a third.
    record.content_width = 480.0f;
    push_rect(record.opaque_rects, {0, 0, 100, 50}, 0.0f, {1, 0, 0, 1});
    push_rect(record.over_rects, {10, 10, 30, 30}, 4.0f, {0, 0, 1, 0.5f});
    // Lane ends count vertices, not rects: a rect is two triangles, six vertices, so the single
    // lane ends at 6 and covers the whole opaque list.
    record.lane_ends = {6};
    record.ops.push_back(solid_op({0, 0, 20, 20}, 0, 255, 0, 0.0f));
    GlyphOp glyph;
    glyph.glyph_id = 5;
    glyph.pen_y = 20.0f;
    glyph.size = 10.0f;
    glyph.clip = {0, 0, 480, 100};
    record.glyphs.push_back(glyph);
    record.rung_sizes = {10.0f};
    return record;
}

// One layer goes through all the steps, and each prepare is judged against the state the last one
// left, so the order of the calls matters. The fourth argument is the rebuild allowance.
TEST_F(DirectGl, PanelLayerUploadsAndEncodesOnlyWhatChanged) {
    FakeAtlas atlas;
    // The 10 px glyph is answered with a raster of size 11.313708, which is 8 times the square
    // root of 2, so the rung does not equal the size asked for.
    atlas.rung_hits[{5, 1}] = found(0, {0, 0, 6, 8}, 0, 8, 11.313708f);
    EncodeParams rungs;
    rungs.exact = false;
    rungs.image_scale = 1.0f;
    const ImageMap images;
    std::vector<ImageMiss> misses;
    PanelDirect layer;
    Retained record = panel_record(1);

    // The allowance is false here, yet the first encode goes ahead: a fresh layer has no earlier
    // quads that it could keep showing.
    EXPECT_EQ(layer.prepare(record, atlas, rungs, false, images, misses), PrepareOutcome::kEncoded);
    EXPECT_TRUE(layer.direct());
    EXPECT_EQ(layer.opaque_count(), 6u);
    EXPECT_EQ(layer.over_count(), 6u);
    EXPECT_EQ(layer.quad_count(), 3u) << "the rect splits at the 10 px station";
    EXPECT_EQ(layer.rect_buffer().capacity(), 1024u);
    const std::uint64_t uploads = layer.upload_count();

    // The same record, scale and rungs: nothing to do, even without a rebuild allowance.
    EXPECT_EQ(layer.prepare(record, atlas, rungs, false, images, misses), PrepareOutcome::kUnchanged);
    EXPECT_EQ(layer.upload_count(), uploads);

    // A rung change alone waits for a frame that allows a rebuild, keeping the old quads.
    rungs.image_scale = 2.0f;
    EXPECT_EQ(layer.prepare(record, atlas, rungs, false, images, misses), PrepareOutcome::kDeferred);
    EXPECT_EQ(layer.upload_count(), uploads);
    EXPECT_EQ(layer.quad_count(), 3u);
    EXPECT_EQ(layer.prepare(record, atlas, rungs, true, images, misses), PrepareOutcome::kEncoded);

    // A new record never waits: spent rebuilds defer only a rung change, so a changed panel
    // never shows its previous content.
    record.generation = 2;
    const std::uint64_t before = layer.upload_count();
    EXPECT_EQ(layer.prepare(record, atlas, rungs, false, images, misses), PrepareOutcome::kEncoded);
    // The new generation costs two uploads, one for the rect buffer and one for the quad buffer,
    // though the content itself is the same. The generation alone decides, not a comparison of the
    // lists.
    EXPECT_EQ(layer.upload_count(), before + 2);
    EXPECT_EQ(layer.generation(), 2u);
    // The allowance permits a rebuild but does not force one.
    EXPECT_EQ(layer.prepare(record, atlas, rungs, true, images, misses), PrepareOutcome::kUnchanged);

    // In exact mode a new scale always encodes again.
    EncodeParams exact;
    // Exact is the default mode of EncodeParams, so only the scale is set. The three calls below
    // run without an allowance: 1.0 encodes, 1.5 encodes, and 1.5 again finds nothing to do.
    exact.scale = 1.0f;
    EXPECT_EQ(layer.prepare(record, atlas, exact, false, images, misses), PrepareOutcome::kEncoded);
    exact.scale = 1.5f;
    EXPECT_EQ(layer.prepare(record, atlas, exact, false, images, misses), PrepareOutcome::kEncoded);
    EXPECT_EQ(layer.prepare(record, atlas, exact, false, images, misses), PrepareOutcome::kUnchanged);
}

TEST_F(DirectGl, PendingPanelLayerRetriesOnceRastersLand) {
    FakeAtlas atlas;  // the glyph's rung is missing: pending
    EncodeParams rungs;
    rungs.exact = false;
    const ImageMap images;
    std::vector<ImageMiss> misses;
    PanelDirect layer;
    Retained record = panel_record(1);
    // Without the solid op the glyph is the only source of quads, so the count is 0 while it is
    // missing and 1 once it is there.
    record.ops.clear();
    EXPECT_EQ(layer.prepare(record, atlas, rungs, true, images, misses), PrepareOutcome::kEncoded);
    EXPECT_TRUE(layer.pending());
    // Being pending is not enough to encode again, even with the allowance given: nothing has
    // landed since the last try, so another encode would give the same result.
    EXPECT_EQ(layer.prepare(record, atlas, rungs, true, images, misses), PrepareOutcome::kUnchanged);
    // The record and the parameters stay as they were, so the retry rests on what the atlas
    // reports: a landed count that has moved, and the hit itself.
    atlas.landed_count = 1;
    atlas.rung_hits[{5, 1}] = found(0, {0, 0, 6, 8}, 0, 8, 11.313708f);
    EXPECT_EQ(layer.prepare(record, atlas, rungs, true, images, misses), PrepareOutcome::kEncoded);
    EXPECT_FALSE(layer.pending());
    EXPECT_EQ(layer.quad_count(), 1u);

    // An image missing from the table: the layer is made again once the table has moved on, not before.
    Retained pictured;
    pictured.generation = 3;
    pictured.content_width = 480.0f;
    pictured.ops.push_back(image_op(4, 8));
    PanelDirect photo;
    // The last argument is the version of the image table. The miss is remembered with version 7,
    // so a second call with 7 does nothing and 8 encodes again. After that complete encode, 9 no
    // longer matters.
    EXPECT_EQ(photo.prepare(pictured, atlas, rungs, true, images, misses, 7), PrepareOutcome::kEncoded);
    EXPECT_EQ(photo.quad_count(), 0u);
    EXPECT_EQ(photo.prepare(pictured, atlas, rungs, true, images, misses, 7), PrepareOutcome::kUnchanged);
    // The image map stays empty throughout: a place already in the atlas is enough to make the
    // quad, without the pixels.
    atlas.image_places[{4, 8}] = AtlasRect{0, 0, 8, 8};
    EXPECT_EQ(photo.prepare(pictured, atlas, rungs, true, images, misses, 8), PrepareOutcome::kEncoded);
    EXPECT_EQ(photo.quad_count(), 1u);
    EXPECT_EQ(photo.prepare(pictured, atlas, rungs, true, images, misses, 9), PrepareOutcome::kUnchanged)
        << "nothing missed: later images change nothing";

    // An empty record makes no buffers at all.
    PanelDirect empty;
    Retained nothing;
    EXPECT_EQ(empty.prepare(nothing, atlas, rungs, true, images, misses), PrepareOutcome::kEncoded);
    EXPECT_FALSE(empty.rect_buffer());
    EXPECT_FALSE(empty.quad_buffer());
    EXPECT_EQ(empty.quad_count(), 0u);
}

TEST_F(DirectGl, TextLeftOutWaitsForItsGlyphsWithinTheEncode) {
    const AtlasHit own = found(0, {0, 0, 6, 8}, 0, 8, 11.313708f);
    const AtlasHit larger = found(0, {0, 0, 8, 11}, 0, 11, 16.0f);
    EncodeParams rungs;
    rungs.exact = false;
    const ImageMap images;
    std::vector<ImageMiss> misses;
    Retained record = panel_record(1);
    record.ops.clear();
    struct Case {
        const char* what;
        std::optional<AtlasHit> resident, arriving;
        int awaits;
        std::uint32_t quads;
        bool pending;
    };
    const Case cases[] = {
        {"its rung lands while it waits", std::nullopt, own, 1, 1, false},
        {"nothing lands in time", std::nullopt, std::nullopt, 1, 0, true},
        {"a larger rung stands in", larger, own, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool flat : {false, true}) {
            // A fresh atlas for each run starts the wait count at zero and keeps a glyph that
            // landed in one run from being resident in the next.
            FakeAtlas atlas;
            if (c.resident) atlas.rung_hits[{5, 1}] = *c.resident;
            if (c.arriving) atlas.arriving[{5, 1}] = *c.arriving;
            if (flat) {
                FlatSlot slot;
                EXPECT_EQ(slot.encode_raster(atlas, record, 480.0f, 100.0f, 1.0f, images, misses), c.pending);
                EXPECT_EQ(slot.count(), c.quads);
            } else {
                PanelDirect layer;
                EXPECT_EQ(layer.prepare(record, atlas, rungs, true, images, misses), PrepareOutcome::kEncoded);
                EXPECT_EQ(layer.quad_count(), c.quads);
                EXPECT_EQ(layer.pending(), c.pending);
            }
            EXPECT_EQ(atlas.awaits, c.awaits) << (flat ? "flat slot" : "panel layer");
        }
    }
}

TEST_F(DirectGl, FlatSlotKeysAndMisses) {
    // A width or height of zero is taken as 1, so the scale is 2 / 1 and not a division by zero.
    // The y scale is negative because pixels count downwards and GL clip space upwards.
    EXPECT_FLOAT_EQ(flat_uni(0, 0, 1).mvp[0], 2.0f);
    EXPECT_FLOAT_EQ(flat_uni(0, 0, 1).mvp[5], -2.0f);
    FakeAtlas atlas;
    const ImageMap images;
    std::vector<ImageMiss> misses;
    FlatSlot slot;
    Retained record;
    record.generation = 9;
    EXPECT_FALSE(slot.encode_flat(atlas, record, {}, 100, 50, 2, images, misses, 3));
    EXPECT_EQ(slot.count(), 0u);
    EXPECT_FALSE(slot.instances());
    // The key is valid although nothing was drawn, so an empty layer can also be recognised as up
    // to date. It holds the scale before the size, the reverse of the call, and the owner is kept
    // apart from it.
    EXPECT_EQ(slot.key(), (FlatKey{true, 9, 1, 2.0f, 100.0f, 50.0f}));
    EXPECT_EQ(slot.owner(), 3u);

    record.ops.push_back(image_op(4, 8));
    slot.encode_flat(atlas, record, {record.ops, {}, {}}, 100, 50, 1, images, misses, 3);
    EXPECT_TRUE(slot.misses_grew());
    atlas.image_places[{4, 8}] = AtlasRect{0, 0, 8, 8};
    // Generation, scale and size equal those of the call before, and still the slot encodes. It
    // does not compare keys itself, so skipping an unchanged layer is up to the caller.
    slot.encode_flat(atlas, record, {record.ops, {}, {}}, 100, 50, 1, images, misses, 3);
    // The vector still holds the miss of the earlier call; misses_grew speaks only of the latest
    // encode.
    EXPECT_FALSE(slot.misses_grew());
    EXPECT_EQ(slot.count(), 1u);

    slot.encode_raster(atlas, record, 100, 50, 1, images, misses);
    EXPECT_FALSE(slot.key().valid) << "a raster encodes again whenever it is rastered";
}

TEST_F(DirectGl, DirectLayerMatchesGolden) {
    platform::FontSystem& fonts = ui_paint::testing_fonts::fonts();
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources;
    for (const platform::FontFace& face : fonts.faces()) sources.push_back(face.bytes);
    // The sources are captured by value, so the shared pointers keep the font bytes alive for as
    // long as the ladder holds this function, whenever it calls it.
    rc::GlyphLadder ladder(4096, rc::make_gl_atlas_storage, [sources] { return rc::make_freetype_rasterizer(sources); });
    LadderAtlas atlas(ladder);
    auto pass = DirectPass::create(4, false);
    ASSERT_TRUE(pass) << pass.error();

    // The panel layer: an opaque interior and a translucent rounded rect over it.
    Retained panel;
    panel.generation = 1;
    panel.content_width = kSceneWidth;
    push_rect(panel.opaque_rects, {12, 12, 140, 80}, 0.0f, {0.05f, 0.12f, 0.3f, 1});
    // This rect overlaps the opaque one from x 100 to 152 and y 40 to 92 and reaches past it to
    // 190 and 100, so the image shows it blended over both the panel and the background.
    push_rect(panel.over_rects, {100, 40, 90, 60}, 12.0f, {0.9f, 0.35f, 0.05f, 0.6f});
    panel.lane_ends = {6};
    UniBuffer panel_uni("direct uni bg");
    // The panel layer gets the flat screen transform, and its content is as wide as the scene, so
    // its rects land at their own pixel coordinates.
    panel_uni.write(flat_uni(kSceneWidth, kSceneHeight, 1.0f));

    // The flat layer: rects, a bordered rect, an image and text.
    Retained flat;
    flat.generation = 1;
    flat.ops.push_back(solid_op({20, 110, 120, 70}, 40, 160, 90, 14.0f));
    DirectOp bordered = solid_op({160, 110, 140, 70}, 250, 250, 250, 8.0f);
    bordered.tag = OpTag::kBorderedRect;
    bordered.border_width = 3.0f;
    bordered.border_r = 200, bordered.border_g = 30, bordered.border_b = 60;
    flat.ops.push_back(bordered);
    DirectOp image;
    image.tag = OpTag::kImage;
    image.image_id = 11;
    image.corner_radius = 6.0f;
    image.rect = {220, 16, 64, 64};
    image.clip = {0, 0, kSceneWidth, kSceneHeight};
    flat.ops.push_back(image);
    push_text(flat.glyphs, "Direct layer", 30, 128, 16.0f, 16.0f * 1.3f, 0xffffffffu, {0, 0, 10000, 10000});
    push_text(flat.glyphs, "bordered", 180, 132, 13.0f, 13.0f * 1.3f, 0xff202020u, {0, 0, 10000, 10000});
    flat.late_ops.push_back(solid_op({28, 170, 60, 4}, 255, 255, 255, 2.0f, 0.8f));

    ImageMap images;
    ImageBlob gradient{std::vector<std::uint8_t>(64 * 64 * 4), 64};
    for (std::uint32_t row = 0; row < 64; ++row)
        for (std::uint32_t column = 0; column < 64; ++column) {
            std::uint8_t* texel = &gradient.pixels[(row * 64 + column) * 4];
            // The largest column or row is 63, and 63 * 4 = 252 still fits a byte, so neither ramp
            // wraps.
            texel[0] = static_cast<std::uint8_t>(column * 4), texel[1] = static_cast<std::uint8_t>(row * 4);
            texel[2] = 160, texel[3] = 255;
        }
    // The key must match the op above, id 11 and a side of 64 px at scale 1; otherwise the encode
    // would record a miss.
    images[{11, 64}] = gradient;

    PanelDirect layer;
    layer.set_uniform(panel_uni.id());
    FlatSlot slot;
    std::vector<ImageMiss> misses;
    bool pending = true;
    for (int attempt = 0; attempt < 50 && pending; ++attempt) {
        // Each turn waits for the rasters and drains them before it encodes, so glyphs that one
        // encode asked for and did not get are in the atlas for the next. `pending` starts true so
        // that at least one encode runs.
        ladder.begin_frame(static_cast<std::uint64_t>(attempt) + 1);
        ladder.wait_idle(std::chrono::milliseconds(2000));
        ladder.drain_results();
        layer.prepare(panel, atlas, {}, true, images, misses);
        pending = slot.encode_flat(atlas, flat, {flat.ops, flat.glyphs, flat.late_ops}, kSceneWidth, kSceneHeight, 1.0f, images,
                                   misses, 1);
    }
    // Stopping here keeps a picture without its text from being compared, or from being written as
    // the new golden image in an update run.
    ASSERT_FALSE(pending) << "the glyphs never landed";
    EXPECT_TRUE(misses.empty());

    ASSERT_TRUE(screen_->begin_frame(0.02, 0.02, 0.03));
    // The pages are fetched after the last encode, since encoding can still place glyphs and
    // images in them. The flat layer is drawn last, over the panel.
    const AtlasPages pages = atlas.pages();
    (*pass)->draw_opaque_lanes(layer, pages);
    (*pass)->draw_main(layer, pages, {});
    (*pass)->draw_flat(slot, pages);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    gl_test::expect_matches_golden(screen_->read_pixels(), kSceneWidth, kSceneHeight, "dashboard_direct_layer.png");
}


TEST_F(DirectGl, DirectRectsLieOnTheCurvedPanelsChords) {
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    auto pass = DirectPass::create(4, false);
    ASSERT_TRUE(pass) << pass.error();
    // The panel of the shader test, bent wholly onto a cylinder of radius 100, with its content
    // 200 x 100 px: one px a world unit.
    Uni uni = panel_uni(0);
    uni.params[3] = 1.0f;
    uni.params2[1] = 1.0f;
    uni.content[0] = 200, uni.content[1] = 100, uni.content[2] = 1, uni.content[3] = 0;
    UniBuffer uniform("panel uniform");
    uniform.write(uni);

    // A red rect over the whole content, split at the 48 stations as the viewer records it.
    Retained record;
    record.generation = 1;
    record.content_width = 200;
    const float station = 200.0f / 48.0f;
    for (int column = 0; column < 48; ++column) {
        const float left = column * station, right = left + station;
        // The corners form two triangles that share the diagonal from the top left to the bottom
        // right of the strip.
        const float xs[6] = {left, right, right, left, right, left}, ys[6] = {0, 0, 100, 0, 100, 100};
        for (int corner = 0; corner < 6; ++corner) {
            RectVertex vertex;
            vertex.pos[0] = xs[corner], vertex.pos[1] = ys[corner];
            // The local position and the size are those of the whole 200 x 100 rect, not of the
            // strip, so all 48 strips count as one shape with its edges only at the outer border.
            vertex.local[0] = xs[corner], vertex.local[1] = ys[corner];
            vertex.size[0] = 200, vertex.size[1] = 100;
            vertex.colour[0] = vertex.colour[3] = 1.0f;
            record.over_rects.push_back(vertex);
        }
    }
    FakeAtlas atlas;
    const ImageMap images;
    std::vector<ImageMiss> misses;
    PanelDirect layer;
    layer.set_uniform(uniform.id());
    layer.prepare(record, atlas, {}, true, images, misses);

    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    (*stage)->draw_quad((*stage)->ground_pipeline(), uniform.id(), 0);  // green body
    // Without the depth test the red covers the green by draw order alone, so green can show only
    // where a chord lies beside the body, not where the two surfaces compete in depth.
    glDisable(GL_DEPTH_TEST);
    (*pass)->draw_main(layer, {}, {});
    glDisable(GL_POLYGON_OFFSET_FILL);
    const auto pixels = screen_->read_pixels();
    int green = 0, red = 0;
    for (int x = 0; x < kSceneWidth; ++x) {
        const auto got = pixel_at(pixels, x, 100);
        // An edge pixel may keep a sample of the body (shaded at its centre, just outside the
        // content); a misplaced chord would show whole pixels of it.
        if (got[1] > 128) ++green;
        if (got[0] > 200) ++red;
    }
    EXPECT_EQ(green, 0) << "the body shows beside the records";
    // With w = 200 and r = 100 this is 200 * sin(1), about 168.3 px, hence 2 * 84. A panel left
    // flat would measure 200 and fall far outside the tolerance of 3.
    EXPECT_NEAR(red, 2 * 84, 3) << "the curved width: 2 r sin(w / 2r)";
}

}  // namespace
}  // namespace velmar::dashboard_gfx
