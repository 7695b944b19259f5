// The direct pass, its panel and flat layers, mip generation, the deck snapshot and the stage
// renderer on an offscreen GPU (SDL's offscreen driver over llvmpipe). The two golden images are
// in tests/golden/ (compared with a tolerance); VELMAR_UPDATE_GOLDEN=1 rewrites them.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "base/panic.hpp"
#include "dashboard/dashboard_gfx/cards/deck_snapshot.hpp"
#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/direct/flat_slot.hpp"
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"
#include "dashboard/dashboard_gfx/direct/panel_direct.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_gfx/lib/mip_gen.hpp"
#include "dashboard/dashboard_gfx/lib/panel_textures.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"
#include "dashboard/dashboard_gfx/tests/fake_atlas.hpp"
#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/renderers.hpp"
#include "paint/ui_paint/painter.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/fonts.hpp"
#include "shell/ui_shell_gfx/gpu.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

namespace velmar::dashboard_gfx {
namespace {

namespace rc = render_core;
using testing_atlas::FakeAtlas;
using testing_atlas::found;

constexpr int kSceneWidth = 320, kSceneHeight = 200;

class DirectGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto screen = gl_test::OffscreenGpu::create("direct", kSceneWidth, kSceneHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
    }
    static void TearDownTestSuite() { screen_.reset(); }
    void SetUp() override { ASSERT_TRUE(screen_->begin_frame(0, 0, 0)); }

    static std::unique_ptr<gl_test::OffscreenGpu> screen_;
};
std::unique_ptr<gl_test::OffscreenGpu> DirectGl::screen_;

DirectOp rounded(Box rect, std::uint8_t r, std::uint8_t g, std::uint8_t b, float radius, float alpha = 1.0f) {
    DirectOp op;
    op.tag = OpTag::kRoundedRect;
    op.alpha = alpha;
    op.r = r, op.g = g, op.b = b;
    op.rect = rect;
    op.clip = {0, 0, 10000, 10000};
    for (float& corner : op.radii) corner = radius;
    return op;
}

// Six vertices of a rect as the painter writes them (local from the rect's top-left).
void push_rect(std::vector<RectVertex>& out, Box rect, float radius, std::array<float, 4> colour) {
    const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : corners) {
        RectVertex vertex;
        vertex.local[0] = corner[0] * rect.w, vertex.local[1] = corner[1] * rect.h;
        vertex.pos[0] = rect.x + vertex.local[0], vertex.pos[1] = rect.y + vertex.local[1];
        vertex.size[0] = rect.w, vertex.size[1] = rect.h;
        for (float& r : vertex.radii) r = radius;
        std::copy(colour.begin(), colour.end(), vertex.colour);
        out.push_back(vertex);
    }
}

TEST(DirectPassBuild, RefusesASingleSampledTarget) {
    EXPECT_THROW((void)DirectPass::create(1, false), Panic);
}

TEST(DirectPassBuild, DepthBiasesFollowTheFillMode) {
    const auto cut = direct_depth_biases(false), legacy = direct_depth_biases(true);
    EXPECT_EQ(cut, (std::array<std::int32_t, 4>{-8, -80, -104, -128}));
    EXPECT_EQ(legacy, (std::array<std::int32_t, 4>{-8, -8, -24, -48}));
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

Retained panel_record(std::uint64_t generation) {
    Retained record;
    record.generation = generation;
    record.content_width = 480.0f;
    push_rect(record.opaque_rects, {0, 0, 100, 50}, 0.0f, {1, 0, 0, 1});
    push_rect(record.over_rects, {10, 10, 30, 30}, 4.0f, {0, 0, 1, 0.5f});
    record.lane_ends = {6};
    record.ops.push_back(rounded({0, 0, 20, 20}, 0, 255, 0, 0.0f));
    GlyphOp glyph;
    glyph.glyph_id = 5;
    glyph.pen_y = 20.0f;
    glyph.size = 10.0f;
    glyph.clip = {0, 0, 480, 100};
    record.glyphs.push_back(glyph);
    record.rung_sizes = {10.0f};
    return record;
}

TEST_F(DirectGl, PanelLayerUploadsAndEncodesOnlyWhatChanged) {
    FakeAtlas atlas;
    atlas.rung_hits[{5, 1}] = found(0, {0, 0, 6, 8}, 0, 8, 11.313708f);
    EncodeParams rungs;
    rungs.exact = false;
    rungs.image_scale = 1.0f;
    const ImageMap images;
    std::vector<ImageMiss> misses;
    PanelDirect layer;
    Retained record = panel_record(1);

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

    // A new record uploads and encodes whatever the allowance.
    record.generation = 2;
    const std::uint64_t before = layer.upload_count();
    EXPECT_EQ(layer.prepare(record, atlas, rungs, false, images, misses), PrepareOutcome::kEncoded);
    EXPECT_EQ(layer.upload_count(), before + 2);

    // In exact mode a new scale always encodes again.
    EncodeParams exact;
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
    record.ops.clear();
    EXPECT_EQ(layer.prepare(record, atlas, rungs, true, images, misses), PrepareOutcome::kEncoded);
    EXPECT_TRUE(layer.pending());
    EXPECT_EQ(layer.prepare(record, atlas, rungs, true, images, misses), PrepareOutcome::kUnchanged);
    atlas.landed_count = 1;
    atlas.rung_hits[{5, 1}] = found(0, {0, 0, 6, 8}, 0, 8, 11.313708f);
    EXPECT_EQ(layer.prepare(record, atlas, rungs, true, images, misses), PrepareOutcome::kEncoded);
    EXPECT_FALSE(layer.pending());
    EXPECT_EQ(layer.quad_count(), 1u);

    // An empty record makes no buffers at all.
    PanelDirect empty;
    Retained nothing;
    EXPECT_EQ(empty.prepare(nothing, atlas, rungs, true, images, misses), PrepareOutcome::kEncoded);
    EXPECT_FALSE(empty.rect_buffer());
    EXPECT_FALSE(empty.quad_buffer());
    EXPECT_EQ(empty.quad_count(), 0u);
}

TEST_F(DirectGl, FlatSlotKeysAndMisses) {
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
    EXPECT_EQ(slot.key(), (FlatKey{true, 9, 1, 2.0f, 100.0f, 50.0f}));
    EXPECT_EQ(slot.owner(), 3u);

    DirectOp image;
    image.tag = OpTag::kImage;
    image.image_id = 4;
    image.rect = {0, 0, 8, 8};
    image.clip = {0, 0, 100, 100};
    record.ops.push_back(image);
    slot.encode_flat(atlas, record, {record.ops, {}, {}}, 100, 50, 1, images, misses, 3);
    EXPECT_TRUE(slot.misses_grew());
    atlas.image_places[{4, 8}] = AtlasRect{0, 0, 8, 8};
    slot.encode_flat(atlas, record, {record.ops, {}, {}}, 100, 50, 1, images, misses, 3);
    EXPECT_FALSE(slot.misses_grew());
    EXPECT_EQ(slot.count(), 1u);

    slot.encode_raster(atlas, record, 100, 50, 1, images, misses);
    EXPECT_FALSE(slot.key().valid) << "a raster encodes again whenever it is rastered";
}

// Glyph records of shaped text, as the viewer records them.
void push_text(std::vector<GlyphOp>& out, std::string_view text, float x, float y, float size, std::uint32_t colour) {
    const ui_paint::TextBuffer buffer = ui_paint::testing_fonts::shaped(text, size, size * 1.3f);
    std::vector<ui_paint::GlyphRecord> records;
    ui_paint::emit_buffer_glyphs(buffer, x, y, 1.0f, {0, 0, 10000, 10000}, colour, records);
    for (const ui_paint::GlyphRecord& record : records) {
        GlyphOp glyph;
        glyph.font_id = record.font[0];
        glyph.word_a = static_cast<std::uint16_t>(record.font[1]);
        glyph.word_b = static_cast<std::uint16_t>(record.weight);
        glyph.glyph_id = record.glyph;
        glyph.flags = record.flags;
        glyph.pen_x = record.origin_x + record.glyph_x;
        glyph.pen_y = record.origin_y + record.line_y + record.glyph_y;
        glyph.size = record.font_size;
        glyph.colour = record.colour;
        glyph.clip = {0, 0, 10000, 10000};
        out.push_back(glyph);
    }
}

TEST_F(DirectGl, DirectLayerMatchesGolden) {
    platform::FontSystem& fonts = ui_paint::testing_fonts::fonts();
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources;
    for (const platform::FontFace& face : fonts.faces()) sources.push_back(face.bytes);
    rc::GlyphLadder ladder(4096, rc::make_gl_atlas_storage, [sources] { return rc::make_freetype_rasterizer(sources); });
    LadderAtlas atlas(ladder);
    auto pass = DirectPass::create(4, false);
    ASSERT_TRUE(pass) << pass.error();

    // The panel layer: an opaque interior and a translucent rounded rect over it.
    Retained panel;
    panel.generation = 1;
    panel.content_width = kSceneWidth;
    push_rect(panel.opaque_rects, {12, 12, 140, 80}, 0.0f, {0.05f, 0.12f, 0.3f, 1});
    push_rect(panel.over_rects, {100, 40, 90, 60}, 12.0f, {0.9f, 0.35f, 0.05f, 0.6f});
    panel.lane_ends = {6};
    UniBuffer panel_uni("direct uni bg");
    panel_uni.write(flat_uni(kSceneWidth, kSceneHeight, 1.0f));

    // The flat layer: rects, a bordered rect, an image and text.
    Retained flat;
    flat.generation = 1;
    flat.ops.push_back(rounded({20, 110, 120, 70}, 40, 160, 90, 14.0f));
    DirectOp bordered = rounded({160, 110, 140, 70}, 250, 250, 250, 8.0f);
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
    push_text(flat.glyphs, "Direct layer", 30, 128, 16.0f, 0xffffffffu);
    push_text(flat.glyphs, "bordered", 180, 132, 13.0f, 0xff202020u);
    flat.late_ops.push_back(rounded({28, 170, 60, 4}, 255, 255, 255, 2.0f, 0.8f));

    ImageMap images;
    ImageBlob gradient{std::vector<std::uint8_t>(64 * 64 * 4), 64};
    for (std::uint32_t row = 0; row < 64; ++row)
        for (std::uint32_t column = 0; column < 64; ++column) {
            std::uint8_t* texel = &gradient.pixels[(row * 64 + column) * 4];
            texel[0] = static_cast<std::uint8_t>(column * 4), texel[1] = static_cast<std::uint8_t>(row * 4);
            texel[2] = 160, texel[3] = 255;
        }
    images[{11, 64}] = gradient;

    PanelDirect layer;
    layer.set_uniform(panel_uni.id());
    FlatSlot slot;
    std::vector<ImageMiss> misses;
    bool pending = true;
    for (int attempt = 0; attempt < 50 && pending; ++attempt) {
        ladder.begin_frame(static_cast<std::uint64_t>(attempt) + 1);
        ladder.wait_idle(std::chrono::milliseconds(2000));
        ladder.drain_results();
        layer.prepare(panel, atlas, {}, true, images, misses);
        pending = slot.encode_flat(atlas, flat, {flat.ops, flat.glyphs, flat.late_ops}, kSceneWidth, kSceneHeight, 1.0f, images,
                                   misses, 1);
    }
    ASSERT_FALSE(pending) << "the glyphs never landed";
    EXPECT_TRUE(misses.empty());

    ASSERT_TRUE(screen_->begin_frame(0.02, 0.02, 0.03));
    const AtlasPages pages = atlas.pages();
    (*pass)->draw_opaque_lanes(layer, pages);
    (*pass)->draw_main(layer, pages, {});
    (*pass)->draw_flat(slot, pages);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    gl_test::expect_matches_golden(screen_->read_pixels(), kSceneWidth, kSceneHeight, "dashboard_direct_layer.png");
}

// An RGBA8 texture with `levels` levels, level 0 from the pixels.
GLuint level_texture(const std::vector<std::uint8_t>& pixels, int width, int height, int levels, GLenum format) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, levels, format, width, height);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return texture;
}

std::vector<std::uint8_t> read_level(GLuint texture, int level, int width, int height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

TEST_F(DirectGl, MipLevelsAverageTheLevelAbove) {
    auto mipgen = MipGen::create();
    ASSERT_TRUE(mipgen) << mipgen.error();
    // A 2 x 2 checkerboard of black and white gives mid grey one level down.
    const std::vector<std::uint8_t> checker = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    const GLuint small = level_texture(checker, 2, 2, 2, GL_RGBA8);
    EXPECT_EQ((*mipgen)->generate(small, 2, 2, 2), 1u);
    const auto grey = read_level(small, 1, 1, 1);
    EXPECT_NEAR(grey[0], 128, 2);
    EXPECT_NEAR(grey[3], 255, 1);
    EXPECT_EQ((*mipgen)->generate(small, 2, 2, 1), 0u);
    EXPECT_TRUE((*mipgen)->prepare_chain(small, 2, 2, 1).links().empty());
    glDeleteTextures(1, &small);

    const MipChain chain = (*mipgen)->prepare_chain(0, 1000, 600, 4);
    ASSERT_EQ(chain.links().size(), 3u);
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{500, 300}, {250, 150}, {125, 75}};
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(chain.links()[index].width, sizes[index].first);
        EXPECT_EQ(chain.links()[index].height, sizes[index].second);
        EXPECT_EQ(chain.links()[index].source_level, index);
    }
}

TEST_F(DirectGl, MipLevelMatchesGolden) {
    auto mipgen = MipGen::create();
    ASSERT_TRUE(mipgen) << mipgen.error();
    // A one-texel checkerboard (grey once averaged, stripes when a level skips texels), a disc
    // and bars 4 texels wide (one texel at level 2).
    constexpr int kSide = 256;
    std::vector<std::uint8_t> pixels(kSide * kSide * 4);
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column) {
            std::uint8_t* texel = &pixels[(row * kSide + column) * 4];
            const float dx = column - 190.0f, dy = row - 70.0f;
            std::array<std::uint8_t, 3> colour = {30, 40, 60};
            if (column < 128) colour = (row + column) % 2 ? std::array<std::uint8_t, 3>{255, 255, 255}
                                                          : std::array<std::uint8_t, 3>{0, 0, 0};
            else if (dx * dx + dy * dy < 50.0f * 50.0f) colour = {220, 40, 40};
            else if (row > 140 && column % 32 < 4) colour = {250, 210, 0};
            std::copy(colour.begin(), colour.end(), texel);
            texel[3] = 255;
        }
    const GLuint texture = level_texture(pixels, kSide, kSide, 4, GL_SRGB8_ALPHA8);
    const MipChain chain = (*mipgen)->prepare_chain(texture, kSide, kSide, 4);
    for (const MipLink& link : chain.links()) (*mipgen)->blit(link);
    const auto level = read_level(texture, 2, kSide / 4, kSide / 4);
    glDeleteTextures(1, &texture);
    gl_test::expect_matches_golden(level, kSide / 4, kSide / 4, "dashboard_mip_level.png");
}

TEST_F(DirectGl, DeckSnapshotFollowsTheTargetSize) {
    auto quads = rc::Quads::create();
    ASSERT_TRUE(quads) << quads.error().message;
    DeckSnapshot snapshot(std::move(*quads));
    EXPECT_TRUE(snapshot.ensure(1600, 900));
    const std::uint32_t first = snapshot.texture();
    EXPECT_FALSE(snapshot.ensure(1600, 900));
    EXPECT_EQ(snapshot.texture(), first);
    EXPECT_TRUE(snapshot.ensure(1600, 901));
    EXPECT_NE(snapshot.texture(), 0u);
    EXPECT_EQ(snapshot.binding(), std::optional<std::uint32_t>{0}) << "the new texture takes the old one's place";
    EXPECT_EQ(snapshot.quads().adopted_count(), 1u);
    EXPECT_EQ(snapshot.height(), 901u);
}

TEST_F(DirectGl, StageAppliesImagesAndPoolsRasterTargets) {
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    StageRenderer& s = **stage;
    EXPECT_GT(s.max_texture_2d(), 0u);
    EXPECT_EQ(s.rebuild_cap, 3u);

    auto blob = std::make_shared<ImageBlob>(ImageBlob{std::vector<std::uint8_t>(4 * 4 * 4, 9), 4});
    s.apply({kUpdateAddImage, 5, blob});
    s.apply({kUpdateAddImage, 5, std::make_shared<ImageBlob>(ImageBlob{std::vector<std::uint8_t>(16, 1), 2})});
    EXPECT_EQ(s.images().size(), 2u);
    EXPECT_EQ(s.image_generation(), 2u);
    s.apply({kUpdateRemoveImage, 5, nullptr});
    EXPECT_TRUE(s.images().empty());
    s.apply({kUpdateRemoveImage, 99, nullptr});  // unknown: still a new generation
    EXPECT_EQ(s.image_generation(), 4u);
    s.apply({0, 0, nullptr});
    s.apply({kUpdateReadback, 1, nullptr});
    EXPECT_EQ(s.image_generation(), 4u);
    EXPECT_FALSE(s.snapshot_requested);
    s.apply({kUpdateDeckSnapshot, 0, nullptr});
    EXPECT_TRUE(s.snapshot_requested);

    const std::size_t plain = s.msaa_target(GL_SRGB8_ALPHA8, 64, 32, 1.0f);
    EXPECT_NE(s.msaa_rasters()[plain].texture, 0u);
    const std::size_t super = s.msaa_target(GL_SRGB8_ALPHA8, 64, 32, 1.0001f);
    EXPECT_NE(super, plain);
    EXPECT_EQ(s.msaa_rasters()[super].texture, 0u);
    EXPECT_EQ(s.msaa_target(GL_SRGB8_ALPHA8, 64, 32, 2.0f), super);
    EXPECT_EQ(s.msaa_target(GL_SRGB8_ALPHA8, 64, 32, 1.5f), super);
}

TEST(StageSources, PanelMeshAndShaderPatches) {
    const PanelMesh mesh = panel_mesh();
    ASSERT_EQ(mesh.vertices.size(), 98u);
    ASSERT_EQ(mesh.indices.size(), 288u);
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, -0.5f);
    EXPECT_FLOAT_EQ(mesh.vertices[1].y, -0.5f);
    EXPECT_FLOAT_EQ(mesh.vertices[97].u, 1.0f);
    EXPECT_EQ(std::vector<std::uint16_t>(mesh.indices.begin() + 6, mesh.indices.begin() + 12),
              (std::vector<std::uint16_t>{2, 4, 5, 2, 5, 3}));

    EXPECT_NE(panel_fragment_source(false).find("AA_CAP_FRAC = 0.25;"), std::string::npos);
    const std::string lifted = panel_fragment_source(true);
    EXPECT_EQ(lifted.find("AA_CAP_FRAC = 0.25;"), std::string::npos);
    EXPECT_NE(lifted.find("AA_CAP_FRAC = 1e9;"), std::string::npos);
    const std::string vignette = vignette_fragment_source();
    EXPECT_EQ(vignette.find("VIG_"), std::string::npos);
    EXPECT_NE(vignette.find("/ 0.7"), std::string::npos);
}

}  // namespace
}  // namespace velmar::dashboard_gfx

namespace velmar::dashboard_gfx {
namespace {

// A panel 200 x 100 world units centred in the 320 x 200 window, one unit a pixel.
Uni panel_uni(float radius) {
    Uni uni;
    uni.mvp[0] = 1.0f / 160.0f;
    uni.mvp[5] = 1.0f / 100.0f;
    uni.mvp[15] = 1.0f;  // z is dropped: the curve's depth stays inside the clip volume
    uni.params[0] = 200, uni.params[1] = 100, uni.params[2] = 100, uni.params[3] = 0;
    uni.params2[1] = 1.0f, uni.params2[2] = radius;
    uni.uv_rect[0] = 1, uni.uv_rect[2] = 1;
    uni.ground[0] = 0, uni.ground[1] = 1, uni.ground[2] = 0;
    return uni;
}

std::array<int, 3> pixel_at(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::uint8_t* texel = &rgba[(static_cast<std::size_t>(y) * kSceneWidth + x) * 4];
    return {texel[0], texel[1], texel[2]};
}

TEST_F(DirectGl, PanelShaderEntriesFollowTheirUniforms) {
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    const StageRenderer& s = **stage;
    constexpr std::array<int, 3> kBlack{0, 0, 0}, kGreen{0, 255, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255};
    struct Probe {
        int x, y;
        std::array<int, 3> colour;
    };
    struct Case {
        const char* what;
        const StagePipeline* pipeline;
        Uni uni;
        std::vector<Probe> probes;
    };
    std::vector<Case> cases;
    cases.push_back({"ground body, rounded corners discarded", &s.ground_pipeline(), panel_uni(20),
                     {{160, 100, kGreen}, {61, 51, kBlack}, {255, 100, kGreen}}});
    cases.push_back({"a corner radius of 0 keeps the square corner", &s.ground_pipeline(), panel_uni(0),
                     {{61, 51, kGreen}}});
    Uni dimmed = panel_uni(0);
    dimmed.params2[0] = 1.0f, dimmed.bg[0] = 1.0f;
    cases.push_back({"dim mixes toward the stage colour", &s.ground_pipeline(), dimmed, {{160, 100, kRed}}});
    Uni curved = panel_uni(0);
    curved.params[3] = 1.0f;  // 100 units from the centre at radius 100 land at 100 sin(1) = 84
    cases.push_back({"on the cylinder the edges come in", &s.ground_pipeline(), curved,
                     {{160 + 80, 100, kGreen}, {160 + 90, 100, kBlack}}});
    Uni band = panel_uni(10);
    band.ground[3] = 1.0f, band.band[2] = 1.0f, band.band[3] = 0.0f;
    cases.push_back({"the band: bar at and above band.w, skirt below, square bottom corners", &s.label_pipeline(), band,
                     {{160, 80, kGreen}, {160, 120, kBlue}, {61, 148, kBlue}, {61, 51, kBlack}}});
    Uni ring = panel_uni(10);
    ring.params2[3] = 3.0f, ring.bg[0] = 1.0f;
    cases.push_back({"ring mode draws only the outline", &s.label_pipeline(), ring,
                     {{160, 100, kBlack}, {160, 50, kRed}, {60, 100, kRed}}});
    UniBuffer uniform("panel uniform");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
        uniform.write(c.uni);
        s.draw_quad(*c.pipeline, uniform.id(), 0);
        const auto pixels = screen_->read_pixels();
        for (const Probe& probe : c.probes) {
            const auto got = pixel_at(pixels, probe.x, probe.y);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(got[channel], probe.colour[channel], 8) << "at " << probe.x << "," << probe.y;
        }
    }
}

TEST_F(DirectGl, VignetteDeepensTowardTheEdges) {
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    const float vig[8] = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};  // strength, red tint; blue stage
    glBufferData(GL_UNIFORM_BUFFER, sizeof(vig), vig, GL_STATIC_DRAW);
    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    (*stage)->draw_vignette(buffer);
    const auto pixels = screen_->read_pixels();
    glDeleteBuffers(1, &buffer);
    const auto centre = pixel_at(pixels, 160, 100), corner = pixel_at(pixels, 0, 0);
    EXPECT_LE(centre[0], 30);
    EXPECT_GE(centre[2], 250);
    // A quarter of the way to the tint at the rim (linear light, sRGB-encoded on the way out).
    EXPECT_NEAR(corner[0], 137, 8);
    EXPECT_NEAR(corner[2], 225, 8);
}

}  // namespace
}  // namespace velmar::dashboard_gfx

namespace velmar::dashboard_gfx {
namespace {

TEST(FillMode, AtlasCeilingAndFillLines) {
    constexpr std::pair<std::uint32_t, std::uint32_t> kCeilings[] = {{16384, 8192}, {2048, 2048}, {512, 1024}};
    for (auto [limit, ceiling] : kCeilings) EXPECT_EQ(atlas_ceiling(limit), ceiling) << limit;
    EXPECT_EQ(fill_line(false, direct_depth_biases(false)),
              "[viewer] FILL: cut -- opaque interiors layered and drawn front-to-back under depth, the covered "
              "rejected by early-z (depth ladder: opaque layers -8..-72 / ops -80 / band -104)\n");
    EXPECT_EQ(fill_line(true, direct_depth_biases(true)),
              "[viewer] FILL: legacy -- the pre-cut record and ladder (DASH_FILL=legacy) (depth ladder: opaque "
              "layers -8..-8 / ops -8 / band -24)\n");
}

std::unique_ptr<render_core::GlyphRasterizer> no_fonts() { return render_core::make_freetype_rasterizer({}); }

TEST_F(DirectGl, FillModeBuildsTheSlotOncePerMode) {
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    StageRenderer& s = **stage;
    EXPECT_EQ(s.fill_mode(), FillMode::kUnset);
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.set_fill(no_fonts, false, false), (FillResult{false, true}));
    EXPECT_EQ(s.set_fill(no_fonts, false, false), (FillResult{false, true}));
    std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.direct_generation(), 1u);
    EXPECT_EQ(s.ladder_frame(), 2u);
    EXPECT_EQ(s.fill_mode(), FillMode::kCut);
    EXPECT_NE(lines.find("(9 rungs, atlas ceiling 8192)"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("[viewer] FILL:"), lines.rfind("[viewer] FILL:")) << "built once";

    testing::internal::CaptureStderr();
    EXPECT_EQ(s.set_fill(no_fonts, true, true), (FillResult{true, true}));
    lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.direct_generation(), 2u);
    EXPECT_EQ(s.fill_mode(), FillMode::kLegacy);
    EXPECT_NE(lines.find("[viewer] FILL: legacy"), std::string::npos) << lines;
    ASSERT_NE(s.direct_slot(), nullptr);
    EXPECT_EQ(s.direct_slot()->pass->depth_biases(), direct_depth_biases(true));
}

TEST_F(DirectGl, ASingleSampledStageNeverGetsASlot) {
    auto stage = StageRenderer::create(1);
    ASSERT_TRUE(stage) << stage.error();
    for (std::uint64_t frame = 1; frame <= 2; ++frame) {
        EXPECT_EQ((*stage)->set_fill(no_fonts, true, false), (FillResult{false, false}));
        EXPECT_EQ((*stage)->ladder_frame(), frame);
    }
    EXPECT_EQ((*stage)->fill_mode(), FillMode::kUnset);
}

}  // namespace
}  // namespace velmar::dashboard_gfx

namespace velmar::dashboard_gfx {
namespace {

TEST(PanelTextureRules, LevelsMegatexelsAndRasterScale) {
    EXPECT_EQ(mip_levels(256, 256), 9u);
    EXPECT_EQ(mip_levels(1024, 1024), 11u);
    EXPECT_EQ(mip_levels(1000, 600), 10u);
    EXPECT_EQ(created_megatexels(1000, 1000), 1u);
    EXPECT_EQ(created_megatexels(999, 1000), 0u);
    struct Case {
        std::uint32_t tw, th;
        float lw, lh, wanted, scale;
    };
    const Case cases[] = {
        {200, 100, 100, 50, 2.0f, 2.0f},    // fits
        {100, 100, 200, 200, 1.0f, 0.5f},   // half as large as wanted
        {300, 300, 1000, 1000, 1.0f, 0.28125f},
        {250, 250, 100, 100, 3.0f, 2.5f},   // 2.5 in eighths
        {10, 10, 0, 0, 20.0f, 10.0f},       // a logical size below 1 counts as 1
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(raster_scale(c.tw, c.th, c.lw, c.lh, c.wanted), c.scale) << c.tw;
}

TEST_F(DirectGl, APanelWithAPictureKeepsItUntilTheNextRaster) {
    auto set = PanelTextures::create(4);
    ASSERT_TRUE(set) << set.error();
    PanelTextures& textures = **set;
    EXPECT_EQ(textures.width(), 256u);
    EXPECT_EQ(textures.mip_count(), 9u);
    // No picture yet: a new size is taken at once.
    EXPECT_TRUE(textures.ensure_texture(64, 32, 1.0f));
    EXPECT_FALSE(textures.has_pending());
    EXPECT_EQ(textures.width(), 64u);
    EXPECT_FALSE(textures.ensure_texture(64, 32, 1.0f));
    EXPECT_TRUE(textures.ensure_texture(64, 32, 2.0f)) << "a new content scale is a change";

    // A picture: the red rect on blue, rastered at scale 1 into 64 x 32.
    std::vector<RectVertex> under;
    push_rect(under, {0, 0, 32, 32}, 0.0f, {1, 0, 0, 1});
    PanelPicture picture{under, {}, nullptr, 7, {0, 0, 1}};
    textures.ensure_texture(64, 32, 1.0f);
    textures.record_raster(picture, std::nullopt, {}, 64, 32, 1.0f);
    EXPECT_TRUE(textures.holds_picture());
    EXPECT_EQ(textures.raster_generation(), 1u);
    auto mipgen = MipGen::create();
    ASSERT_TRUE(mipgen) << mipgen.error();
    textures.fill_mips(**mipgen);
    const auto level0 = read_level(textures.texture(), 0, 64, 32);
    EXPECT_EQ(level0[0], 255);                    // left: red
    EXPECT_EQ(level0[(10 * 64 + 50) * 4 + 2], 255);  // right: blue
    const auto level5 = read_level(textures.texture(), 5, 2, 1);
    EXPECT_EQ(level5[0], 255) << "the levels below come from level 0";
    EXPECT_EQ(level5[4 + 2], 255);

    // Now a resize waits as a pending texture; asking twice makes one; the old size drops it.
    const std::uint32_t shown = textures.texture();
    EXPECT_TRUE(textures.ensure_texture(128, 64, 1.0f));
    EXPECT_TRUE(textures.has_pending());
    EXPECT_FALSE(textures.ensure_texture(128, 64, 1.0f));
    EXPECT_EQ(textures.texture(), shown);
    EXPECT_TRUE(textures.ensure_texture(64, 32, 1.0f));
    EXPECT_FALSE(textures.has_pending());
    EXPECT_TRUE(textures.ensure_texture(128, 64, 1.0f));

    // The next raster adopts it, through a multisampled target this time.
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    const std::size_t msaa = (*stage)->msaa_target(GL_SRGB8_ALPHA8, 128, 64, 1.0f);
    textures.record_raster(picture, (*stage)->msaa_rasters()[msaa].texture, {}, 64, 32, 2.0f);
    EXPECT_FALSE(textures.has_pending());
    EXPECT_EQ(textures.width(), 128u);
    const auto scaled = read_level(textures.texture(), 0, 128, 64);
    EXPECT_EQ(scaled[(10 * 128 + 50) * 4], 255) << "rastered at scale 2: the rect covers the left half";
    EXPECT_EQ(scaled[(10 * 128 + 100) * 4 + 2], 255);
}

}  // namespace
}  // namespace velmar::dashboard_gfx

namespace velmar::dashboard_gfx {
namespace {

TEST_F(DirectGl, SheetDrawsItsLayersInOrderAndUploadsOnlyOnChange) {
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    StageRenderer& s = **stage;
    ASSERT_TRUE(s.set_fill(no_fonts, false, false).slot_live);
    auto layer = SheetLayer::create(4);
    ASSERT_TRUE(layer) << layer.error();

    // Below: a blue left half; the flat layer below: a green square over it; above: a red bar
    // across both, under the flat layer above: a white square.
    SheetContent content;
    content.generation = 1;
    content.clear = {0, 0, 0};
    push_rect(content.rects_below, {0, 0, 160, 200}, 0.0f, {0, 0, 1, 1});
    content.ops_below.ops.push_back(rounded({40, 40, 40, 40}, 0, 255, 0, 0.0f));
    push_rect(content.rects_above, {0, 90, 320, 20}, 0.0f, {1, 0, 0, 1});
    content.ops_above.ops.push_back(rounded({200, 80, 40, 40}, 255, 255, 255, 0.0f));

    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    SheetReport report = (*layer)->draw(content, s, {kSceneWidth, kSceneHeight}, 1.0f);
    EXPECT_EQ(report.flat_builds, 1u);
    EXPECT_FALSE(report.wants_frame);
    const auto pixels = screen_->read_pixels();
    const std::array<int, 3> blue{0, 0, 255}, green{0, 255, 0}, red{255, 0, 0}, white{255, 255, 255}, black{0, 0, 0};
    const std::pair<std::array<int, 2>, std::array<int, 3>> probes[] = {
        {{10, 10}, blue}, {{60, 50}, green}, {{60, 100}, red}, {{220, 100}, white}, {{300, 10}, black}};
    for (const auto& [at, colour] : probes) EXPECT_EQ(pixel_at(pixels, at[0], at[1]), colour) << at[0] << "," << at[1];

    // The same content again: no uploads, no encode.
    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    report = (*layer)->draw(content, s, {kSceneWidth, kSceneHeight}, 1.0f);
    EXPECT_EQ((*layer)->rect_uploads(), 1u);
    EXPECT_EQ(report.flat_builds, 0u);
    // A rebuilt direct slot makes the flat layers anew.
    s.set_fill(no_fonts, false, true);
    report = (*layer)->draw(content, s, {kSceneWidth, kSceneHeight}, 1.0f);
    EXPECT_EQ(report.flat_builds, 1u);
    content.generation = 2;
    (*layer)->draw(content, s, {kSceneWidth, kSceneHeight}, 1.0f);
    EXPECT_EQ((*layer)->rect_uploads(), 2u);
}

}  // namespace
}  // namespace velmar::dashboard_gfx

namespace velmar::dashboard_gfx {
namespace {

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
        const float xs[6] = {left, right, right, left, right, left}, ys[6] = {0, 0, 100, 0, 100, 100};
        for (int corner = 0; corner < 6; ++corner) {
            RectVertex vertex;
            vertex.pos[0] = xs[corner], vertex.pos[1] = ys[corner];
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
    EXPECT_NEAR(red, 2 * 84, 3) << "the curved width: 2 r sin(w / 2r)";
}

}  // namespace
}  // namespace velmar::dashboard_gfx
