// The stage renderer and its shaders, fill modes, mip generation, panel textures, the deck
// snapshot and the sheet layer on an offscreen GPU; the golden mip level is in tests/golden/.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "dashboard/dashboard_gfx/cards/deck_snapshot.hpp"
#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/direct/flat_slot.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_gfx/lib/ghost_panel.hpp"
#include "dashboard/dashboard_gfx/lib/mip_gen.hpp"
#include "dashboard/dashboard_gfx/lib/panel_textures.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"
#include "dashboard/dashboard_gfx/tests/fake_atlas.hpp"
#include "dashboard/dashboard_gfx/tests/gl_scene.hpp"
#include "paint/render_core/renderers.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

namespace velmar::dashboard_gfx {
namespace {

namespace rc = render_core;
using namespace testing_gl;
using testing_atlas::FakeAtlas;
using testing_atlas::found;

TEST_F(DirectGl, MipLevelsAverageTheLevelAbove) {
    auto mipgen = MipGen::create();
    ASSERT_TRUE(mipgen) << mipgen.error();
    // A 2 x 2 checkerboard of black and white gives mid grey one level down.
    const std::vector<std::uint8_t> checker = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    // The format is linear, so bytes average as they are: two texels of 0 and two of 255 give
    // 127.5. An sRGB format would average in linear light and read back near 188.
    const GLuint small = level_texture(checker, 2, 2, 2, GL_RGBA8);
    // The answer is the number of levels made below level 0, so a texture with a single level
    // gives 0 and an empty chain.
    EXPECT_EQ((*mipgen)->generate(small, 2, 2, 2), 1u);
    const auto grey = read_level(small, 1, 1, 1);
    EXPECT_NEAR(grey[0], 128, 2);
    EXPECT_NEAR(grey[3], 255, 1);
    EXPECT_EQ((*mipgen)->generate(small, 2, 2, 1), 0u);
    EXPECT_TRUE((*mipgen)->prepare_chain(small, 2, 2, 1).links().empty());
    glDeleteTextures(1, &small);

    // Only the links' sizes and sources are checked and nothing is blitted, so the texture name 0
    // will do. Four levels need three links.
    const MipChain chain = (*mipgen)->prepare_chain(0, 1000, 600, 4);
    ASSERT_EQ(chain.links().size(), 3u);
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{500, 300}, {250, 150}, {125, 75}};
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(chain.links()[index].width, sizes[index].first);
        EXPECT_EQ(chain.links()[index].height, sizes[index].second);
        // Each link reads the level directly above the one it fills: link 0 reads level 0 and
        // fills level 1, and so on. None of them samples level 0 again.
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
            // The disc has its centre at column 190, row 70 and a radius of 50, so it lies wholly
            // in the upper right quarter. That lack of symmetry is what lets the checks below
            // notice a flipped level.
            const float dx = column - 190.0f, dy = row - 70.0f;
            std::array<std::uint8_t, 3> colour = {30, 40, 60};
            // The branches are tried in order: the checkerboard owns the left half, then the disc,
            // then the bars, which are kept to the rows below 140 and so never touch the disc.
            if (column < 128) colour = (row + column) % 2 ? std::array<std::uint8_t, 3>{255, 255, 255}
                                                          : std::array<std::uint8_t, 3>{0, 0, 0};
            else if (dx * dx + dy * dy < 50.0f * 50.0f) colour = {220, 40, 40};
            else if (row > 140 && column % 32 < 4) colour = {250, 210, 0};
            std::copy(colour.begin(), colour.end(), texel);
            texel[3] = 255;
        }
    const GLuint texture = level_texture(pixels, kSide, kSide, 4, GL_SRGB8_ALPHA8);
    const MipChain chain = (*mipgen)->prepare_chain(texture, kSide, kSide, 4);
    // The links have to run in chain order, since each one reads the level that the link before it
    // has just written.
    for (const MipLink& link : chain.links()) (*mipgen)->blit(link);
    const auto level = read_level(texture, 2, kSide / 4, kSide / 4);
    // Every level keeps level 0's orientation: the disc stays in the upper rows at level 1 too.
    const auto half = read_level(texture, 1, kSide / 2, kSide / 2);
    // At half size the disc's centre is at column 95, row 35, where its red of 220 survives
    // averaging.
    EXPECT_GT(half[(35 * (kSide / 2) + 95) * 4], 150) << "the disc at level 1";
    // The mirrored row is 127 - 35 = 92, which is row 184 at level 0. Column 190 has no bar there
    // (190 % 32 = 30), so the background's red of 30 is expected; a flipped level would show the
    // disc instead.
    EXPECT_LT(half[((kSide / 2 - 1 - 35) * (kSide / 2) + 95) * 4], 100) << "not mirrored";
    glDeleteTextures(1, &texture);
    gl_test::expect_matches_golden(level, kSide / 4, kSide / 4, "dashboard_mip_level.png");
}

TEST_F(DirectGl, DeckSnapshotFollowsTheTargetSize) {
    auto quads = rc::Quads::create();
    ASSERT_TRUE(quads) << quads.error().message;
    DeckSnapshot snapshot(std::move(*quads));
    // True means that a texture was made, false that the present one already fits.
    EXPECT_TRUE(snapshot.ensure(1600, 900));
    const std::uint32_t first = snapshot.texture();
    EXPECT_FALSE(snapshot.ensure(1600, 900));
    EXPECT_EQ(snapshot.texture(), first);
    // One row of difference is enough for a new texture: the size has to match exactly, a larger
    // one is not reused.
    EXPECT_TRUE(snapshot.ensure(1600, 901));
    EXPECT_NE(snapshot.texture(), 0u);
    EXPECT_EQ(snapshot.binding(), std::optional<std::uint32_t>{0}) << "the new texture takes the old one's place";
    // The count of adopted textures stays at 1 over the resize. If each new size were added beside
    // the last, a window being dragged would pile up bindings.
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
    // The same id with another side length is a second image and does not replace the first, so id
    // 5 is now held at sides 4 and 2.
    s.apply({kUpdateAddImage, 5, std::make_shared<ImageBlob>(ImageBlob{std::vector<std::uint8_t>(16, 1), 2})});
    EXPECT_EQ(s.images().size(), 2u);
    EXPECT_EQ(s.image_generation(), 2u);
    // Removal goes by id alone and takes both sizes with it.
    s.apply({kUpdateRemoveImage, 5, nullptr});
    EXPECT_TRUE(s.images().empty());
    s.apply({kUpdateRemoveImage, 99, nullptr});  // unknown: still a new generation
    // Two adds and two removals make four. The generation counts updates applied to the images,
    // not images held, so it also moves when a removal finds nothing.
    EXPECT_EQ(s.image_generation(), 4u);
    // Updates that do not concern images must leave the generation alone, since a new generation
    // makes layers that show images encode again.
    s.apply({0, 0, nullptr});
    s.apply({kUpdateReadback, 1, nullptr});
    EXPECT_EQ(s.image_generation(), 4u);
    EXPECT_FALSE(s.snapshot_requested);
    // Applying this update only raises a flag on the stage; the other updates above leave the flag
    // down.
    s.apply({kUpdateDeckSnapshot, 0, nullptr});
    EXPECT_TRUE(s.snapshot_requested);

    const std::size_t plain = s.msaa_target(GL_SRGB8_ALPHA8, 64, 32, 1.0f);
    EXPECT_NE(s.msaa_rasters()[plain].texture, 0u);
    // Any scale above 1 makes a supersampled entry, even 1.0001. It is kept apart from the plain
    // one of the same size, and its single texture name is 0 where the plain entry has a real one.
    const std::size_t super = s.msaa_target(GL_SRGB8_ALPHA8, 64, 32, 1.0001f);
    EXPECT_NE(super, plain);
    EXPECT_EQ(s.msaa_rasters()[super].texture, 0u);
    // Whether the scale is above 1 is part of the match, its exact value is not: 2.0 and 1.5 both
    // find the entry made for 1.0001.
    EXPECT_EQ(s.msaa_target(GL_SRGB8_ALPHA8, 64, 32, 2.0f), super);
    EXPECT_EQ(s.msaa_target(GL_SRGB8_ALPHA8, 64, 32, 1.5f), super);
}

TEST_F(DirectGl, PooledRasterTargetsGoWhenNoRasterNeedsThemForAWhile) {
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    StageRenderer& s = **stage;
    s.msaa_target(GL_SRGB8_ALPHA8, 64, 32, 1.0f);
    s.msaa_target(GL_SRGB8_ALPHA8, 128, 64, 1.0f);
    s.msaa_target(GL_SRGB8_ALPHA8, 64, 32, 2.0f);
    // Four entries now: 64 wide, 128 wide, 64 wide supersampled and 512 wide. Each one meets a
    // different rule when the pool is pruned.
    s.msaa_target(GL_SRGB8_ALPHA8, 512, 32, 1.0f);
    // Stands in for the rasters of the current frame: only the target 128 wide is still needed.
    const auto needs_wide = [](const MsaaRaster& raster) { return raster.width == 128; };
    const PixelSize reserve{256, 256};
    s.prune_msaa_rasters(needs_wide, true, reserve);
    ASSERT_EQ(s.msaa_rasters().size(), 2u) << "used lately and within the reserve: both stay; the supersampled "
                                              "one and the one wider than the reserve go";
    EXPECT_EQ(s.msaa_rasters()[0].width, 64u);
    testing::internal::CaptureStderr();
    // Each of these calls counts as one frame for the stage, so the loop ages the unused target
    // without drawing anything. Stderr is captured because building the slot prints a line.
    for (int frame = 0; frame < 600; ++frame) s.set_fill(no_fonts, false, false);
    testing::internal::GetCapturedStderr();
    s.prune_msaa_rasters(needs_wide, true, reserve);
    ASSERT_EQ(s.msaa_rasters().size(), 1u);
    EXPECT_EQ(s.msaa_rasters()[0].width, 128u) << "the needed one stays whatever its age";

    // This target is brand new and within the reserve, so neither age nor size can be why the next
    // prune drops it; the false argument alone does.
    s.msaa_target(GL_SRGB8_ALPHA8, 64, 32, 1.0f);
    s.prune_msaa_rasters(needs_wide, false, reserve);
    EXPECT_EQ(s.msaa_rasters().size(), 1u) << "with panel rasters off only the needed one stays";
}

TEST(StageSources, PanelMeshAndShaderPatches) {
    const PanelMesh mesh = panel_mesh();
    // 49 columns of two vertices make 98, and the 48 quads between them take six indices each, 288
    // in all. The panel is split along its width so that it can bend round the cylinder.
    ASSERT_EQ(mesh.vertices.size(), 98u);
    ASSERT_EQ(mesh.indices.size(), 288u);
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, -0.5f);
    EXPECT_FLOAT_EQ(mesh.vertices[1].y, -0.5f);
    EXPECT_FLOAT_EQ(mesh.vertices[97].u, 1.0f);
    // The second quad joins column 1 (vertices 2 and 3) to column 2 (vertices 4 and 5), as the
    // triangles 2, 4, 5 and 2, 5, 3.
    EXPECT_EQ(std::vector<std::uint16_t>(mesh.indices.begin() + 6, mesh.indices.begin() + 12),
              (std::vector<std::uint16_t>{2, 4, 5, 2, 5, 3}));

    EXPECT_NE(panel_fragment_source(false).find("AA_CAP_FRAC = 0.25;"), std::string::npos);
    const std::string lifted = panel_fragment_source(true);
    // The lifted source is made by replacing text. Checking that the old line is gone and the new
    // one is there catches a shader edit after which the replacement no longer matches.
    EXPECT_EQ(lifted.find("AA_CAP_FRAC = 0.25;"), std::string::npos);
    EXPECT_NE(lifted.find("AA_CAP_FRAC = 1e9;"), std::string::npos);
    const std::string vignette = vignette_fragment_source();
    // No placeholder name may be left in the text, as the shader would not compile with one.
    EXPECT_EQ(vignette.find("VIG_"), std::string::npos);
    EXPECT_NE(vignette.find("/ 0.7"), std::string::npos);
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
    // The panel covers columns 60 to 260 and rows 50 to 150, so the probe at 61, 51 is one pixel
    // inside its corner: cut away at radius 20 and filled at radius 0.
    cases.push_back({"ground body, rounded corners discarded", &s.ground_pipeline(), panel_uni(20),
                     {{160, 100, kGreen}, {61, 51, kBlack}, {255, 100, kGreen}}});
    cases.push_back({"a corner radius of 0 keeps the square corner", &s.ground_pipeline(), panel_uni(0),
                     {{61, 51, kGreen}}});
    Uni dimmed = panel_uni(0);
    // A full dim replaces the green body with the stage colour, set to red here so that the change
    // cannot be missed.
    dimmed.params2[0] = 1.0f, dimmed.bg[0] = 1.0f;
    cases.push_back({"dim mixes toward the stage colour", &s.ground_pipeline(), dimmed, {{160, 100, kRed}}});
    Uni curved = panel_uni(0);
    curved.params[3] = 1.0f;  // 100 units from the centre at radius 100 land at 100 sin(1) = 84
    cases.push_back({"on the cylinder the edges come in", &s.ground_pipeline(), curved,
                     {{160 + 80, 100, kGreen}, {160 + 90, 100, kBlack}}});
    Uni band = panel_uni(10);
    // A band.w of 0 puts the line at the panel's middle, row 100. Row 80 is above it and shows the
    // green bar; row 120 is below it and stays empty away from the edges, while the blue skirt
    // shows beside the left edge.
    band.ground[3] = 1.0f, band.band[2] = 1.0f, band.band[3] = 0.0f;
    cases.push_back({"the band: bar at and above band.w, below it the skirt only outside the body's rounded corners",
                     &s.label_pipeline(), band,
                     {{160, 80, kGreen}, {160, 120, kBlack}, {61, 101, kBlue}, {61, 148, kBlack}, {61, 51, kBlack}}});
    Uni ring = panel_uni(10);
    // A params2.w above 0 selects the outline. It takes the stage colour, red here, and leaves the
    // middle undrawn.
    ring.params2[3] = 3.0f, ring.bg[0] = 1.0f;
    cases.push_back({"ring mode draws only the outline", &s.label_pipeline(), ring,
                     {{160, 100, kBlack}, {160, 50, kRed}, {60, 100, kRed}}});
    UniBuffer uniform("panel uniform");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One uniform buffer serves every case and is rewritten before its draw. Each case also
        // starts from a fresh black frame, or a probe that expects black could see the picture
        // drawn before it.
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
    // Laid out as two groups of four floats, as a uniform block wants them: the strength followed
    // by the tint, then the stage colour and one float of padding.
    const float vig[8] = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};  // strength, red tint; blue stage
    glBufferData(GL_UNIFORM_BUFFER, sizeof(vig), vig, GL_STATIC_DRAW);
    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    (*stage)->draw_vignette(buffer);
    const auto pixels = screen_->read_pixels();
    glDeleteBuffers(1, &buffer);
    const auto centre = pixel_at(pixels, 160, 100), corner = pixel_at(pixels, 0, 0);
    // At the centre almost none of the red tint may be mixed in, so the blue stage colour stays
    // nearly whole.
    EXPECT_LE(centre[0], 30);
    EXPECT_GE(centre[2], 250);
    // A quarter of the way to the tint at the rim (linear light, sRGB-encoded on the way out).
    EXPECT_NEAR(corner[0], 137, 8);
    // Three quarters of the blue are left: 0.75 in linear light encodes to about 225, as 0.25 of
    // red encodes to 137.
    EXPECT_NEAR(corner[2], 225, 8);
}


// The plus sign decodes its bytes with a plain 2.2 power, darker in the mid-tones than sRGB.
TEST(GhostAccent, BytesDecodeWithThePower22) {
    // The packed bytes are alpha, red, green, blue from the top: red 0x80 is 128, green is full
    // and blue is 0.
    const std::array<float, 4> mid = ghost_accent(0xff80ff00u);
    EXPECT_NEAR(mid[0], 0.21953f, 1e-4f) << "(128 / 255)^2.2, where sRGB gives 0.21586";
    EXPECT_FLOAT_EQ(mid[1], 1.0f);
    EXPECT_FLOAT_EQ(mid[2], 0.0f);
    EXPECT_FLOAT_EQ(mid[3], 0.5f) << "half alpha whatever the packed alpha";
    // The look's linear accent goes back to the bytes it was decoded from.
    EXPECT_EQ(pack_srgb({0.21586f, 1.0f, 0.0f}), 0xff80ff00u);
}

TEST(FillMode, AtlasCeilingAndFillLines) {
    // The ceiling is the device's limit held between 1024 and 8192. A limit of 512 still answers
    // 1024, so the floor wins over the device's number.
    constexpr std::pair<std::uint32_t, std::uint32_t> kCeilings[] = {{16384, 8192}, {2048, 2048}, {512, 1024}};
    for (auto [limit, ceiling] : kCeilings) EXPECT_EQ(atlas_ceiling(limit), ceiling) << limit;
    // The whole line is compared, so a change to the ladder shows up here as well. Nine opaque
    // layers in steps of 8 run from -8 to -72, the ops come next at -80 and the band at -104.
    EXPECT_EQ(fill_line(false, direct_depth_biases(false)),
              "[viewer] FILL: cut -- opaque interiors layered and drawn front-to-back under depth, the covered "
              "rejected by early-z (depth ladder: opaque layers -8..-72 / ops -80 / band -104)\n");
    EXPECT_EQ(fill_line(true, direct_depth_biases(true)),
              "[viewer] FILL: legacy -- the pre-cut record and ladder (DASH_FILL=legacy) (depth ladder: opaque "
              "layers -8..-8 / ops -8 / band -24)\n");
}


TEST_F(DirectGl, FillModeBuildsTheSlotOncePerMode) {
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    StageRenderer& s = **stage;
    EXPECT_EQ(s.fill_mode(), FillMode::kUnset);
    testing::internal::CaptureStderr();
    // The first value is false although the slot has just been built: a first build replaces
    // nothing. It turns true further down, when a mode change replaces a live slot.
    EXPECT_EQ(s.set_fill(no_fonts, false, false), (FillResult{false, true}));
    EXPECT_EQ(s.set_fill(no_fonts, false, false), (FillResult{false, true}));
    std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.direct_generation(), 1u);
    // The frame count moves with every call, while the generation moves only when a slot is built.
    // Two calls in the same mode therefore give 2 and 1.
    EXPECT_EQ(s.ladder_frame(), 2u);
    EXPECT_EQ(s.fill_mode(), FillMode::kCut);
    EXPECT_NE(lines.find("(9 rungs, atlas ceiling 8192)"), std::string::npos) << lines;
    // The first and the last match being at the same place means that the line was printed once
    // over the two calls.
    EXPECT_EQ(lines.find("[viewer] FILL:"), lines.rfind("[viewer] FILL:")) << "built once";
    s.begin_raster_slots();
    s.next_raster_slot();
    // Asking twice after the pool's start gives two separate slots, which the rebuild below has to
    // drop.
    s.next_raster_slot();
    EXPECT_EQ(s.raster_slot_count(), 2u);

    testing::internal::CaptureStderr();
    EXPECT_EQ(s.set_fill(no_fonts, true, true), (FillResult{true, true}));
    lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.raster_slot_count(), 0u) << "a rebuilt slot empties the rasters' pool";
    EXPECT_EQ(s.direct_generation(), 2u);
    EXPECT_EQ(s.fill_mode(), FillMode::kLegacy);
    EXPECT_NE(lines.find("[viewer] FILL: legacy"), std::string::npos) << lines;
    ASSERT_NE(s.direct_slot(), nullptr);
    // The live pass must carry the new mode's ladder; had the old pass been kept, its layers would
    // be drawn with the depth steps of the cut mode.
    EXPECT_EQ(s.direct_slot()->pass->depth_biases(), direct_depth_biases(true));
}

TEST_F(DirectGl, ASingleSampledStageNeverGetsASlot) {
    auto stage = StageRenderer::create(1);
    ASSERT_TRUE(stage) << stage.error();
    for (std::uint64_t frame = 1; frame <= 2; ++frame) {
        // With one sample there is no slot in either mode, so the second value stays false. The
        // frame count goes on all the same.
        EXPECT_EQ((*stage)->set_fill(no_fonts, true, false), (FillResult{false, false}));
        EXPECT_EQ((*stage)->ladder_frame(), frame);
    }
    // Legacy was asked for, but a mode is only taken on together with a slot.
    EXPECT_EQ((*stage)->fill_mode(), FillMode::kUnset);
}


TEST(PanelTextureRules, LevelsMegatexelsAndRasterScale) {
    EXPECT_EQ(mip_levels(256, 256), 9u);
    EXPECT_EQ(mip_levels(1024, 1024), 11u);
    // The full chain runs down to one texel and follows the longer side: 1000 halves nine times
    // before it reaches 1, which makes ten levels.
    EXPECT_EQ(mip_levels(1000, 600), 10u);
    EXPECT_EQ(created_megatexels(1000, 1000), 1u);
    // Whole megatexels, rounded down: 999,000 texels count as none.
    EXPECT_EQ(created_megatexels(999, 1000), 0u);
    struct Case {
        std::uint32_t tw, th;
        float lw, lh, wanted, scale;
    };
    // The scale is the smaller of what fits and what is wanted, rounded down to a step. In the
    // third case 300 / 1000 = 0.3 becomes 9/32 = 0.28125, so the steps below 1 are finer than the
    // eighths used above it.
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
    // A new set already has a texture of 256 x 256 with its nine levels, before any size is asked
    // for.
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
    // The last request was for scale 2, so the size has to be asked for again at scale 1 to match
    // the raster that follows.
    textures.ensure_texture(64, 32, 1.0f);
    // Without a multisampled texture the picture is drawn straight into level 0. The lower levels
    // are not touched here; they are filled by the separate step below.
    textures.record_raster(picture, std::nullopt, {}, 64, 32, 1.0f);
    EXPECT_TRUE(textures.holds_picture());
    EXPECT_EQ(textures.raster_generation(), 1u);
    auto mipgen = MipGen::create();
    ASSERT_TRUE(mipgen) << mipgen.error();
    textures.fill_mips(**mipgen);
    const auto level0 = read_level(textures.texture(), 0, 64, 32);
    EXPECT_EQ(level0[0], 255);                    // left: red
    EXPECT_EQ(level0[(10 * 64 + 50) * 4 + 2], 255);  // right: blue
    // Level 5 of 64 x 32 is 2 x 1 texels. The colours meet at column 32, which is a texel edge at
    // each level, so both texels stay pure.
    const auto level5 = read_level(textures.texture(), 5, 2, 1);
    EXPECT_EQ(level5[0], 255) << "the levels below come from level 0";
    EXPECT_EQ(level5[4 + 2], 255);

    // Now a resize waits as a pending texture; asking twice makes one; the old size drops it.
    const std::uint32_t shown = textures.texture();
    EXPECT_TRUE(textures.ensure_texture(128, 64, 1.0f));
    EXPECT_TRUE(textures.has_pending());
    // False because the waiting texture already has this size. What is shown does not change until
    // a raster has been made for the new one.
    EXPECT_FALSE(textures.ensure_texture(128, 64, 1.0f));
    EXPECT_EQ(textures.texture(), shown);
    // Going back to the shown size is reported as a change too, but it only drops the waiting
    // texture and needs no new one.
    EXPECT_TRUE(textures.ensure_texture(64, 32, 1.0f));
    EXPECT_FALSE(textures.has_pending());
    // The new size is asked for once more, so that the raster below has a waiting texture to
    // adopt.
    EXPECT_TRUE(textures.ensure_texture(128, 64, 1.0f));

    // The next raster adopts it, through a multisampled target this time.
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    // The target has the size of the waiting texture, 128 x 64, which is the logical 64 x 32 at
    // scale 2.
    const std::size_t msaa = (*stage)->msaa_target(GL_SRGB8_ALPHA8, 128, 64, 1.0f);
    textures.record_raster(picture, (*stage)->msaa_rasters()[msaa].texture, {}, 64, 32, 2.0f);
    EXPECT_FALSE(textures.has_pending());
    EXPECT_EQ(textures.width(), 128u);
    const auto scaled = read_level(textures.texture(), 0, 128, 64);
    // Column 50 was blue at scale 1 and is red now: the rect's 32 units cover 64 texels. Column
    // 100 is still past its edge.
    EXPECT_EQ(scaled[(10 * 128 + 50) * 4], 255) << "rastered at scale 2: the rect covers the left half";
    EXPECT_EQ(scaled[(10 * 128 + 100) * 4 + 2], 255);
}

// A set handed to another panel must show nothing of the panel it served.
TEST_F(DirectGl, ARecycledSetStartsAsAFreshOne) {
    auto set = PanelTextures::create(4);
    ASSERT_TRUE(set) << set.error();
    PanelTextures& textures = **set;
    std::vector<RectVertex> red;
    push_rect(red, {0, 0, 64, 32}, 0.0f, {1, 0, 0, 1});
    textures.ensure_texture(64, 32, 1.0f);
    textures.record_raster({red, {}, nullptr, 7, {0, 0, 1}}, std::nullopt, {}, 64, 32, 1.0f);
    // A key left behind could make the next panel look as if it had been rastered already, so
    // recycling has to put it back to the value for no raster.
    textures.raster_key = 7;
    textures.ensure_texture(128, 64, 1.0f);  // a pending size too
    ASSERT_TRUE(textures.holds_picture() && textures.has_pending());

    textures.recycle();
    EXPECT_FALSE(textures.holds_picture());
    EXPECT_FALSE(textures.has_pending());
    EXPECT_FALSE(textures.stepping());
    EXPECT_EQ(textures.raster_key, PanelTextures::kNoRaster);
    // The size goes back to that of a new set, and neither the 64 x 32 texture nor the waiting 128
    // x 64 one is kept.
    EXPECT_EQ(textures.width(), 256u);
    EXPECT_EQ(textures.mip_count(), 9u);

    // Its programs still raster: the next panel's picture, green, fills the new texture.
    std::vector<RectVertex> green;
    push_rect(green, {0, 0, 64, 32}, 0.0f, {0, 1, 0, 1});
    EXPECT_TRUE(textures.ensure_texture(64, 32, 1.0f));
    textures.record_raster({green, {}, nullptr, 8, {0, 0, 1}}, std::nullopt, {}, 64, 32, 1.0f);
    const auto level0 = read_level(textures.texture(), 0, 64, 32);
    // No red may be left at all: the green rect covers the whole texture, so any red would come
    // from the panel served before.
    EXPECT_EQ(level0[0], 0);
    EXPECT_EQ(level0[1], 255);
}


TEST_F(DirectGl, SheetDrawsItsLayersInOrderAndUploadsOnlyOnChange) {
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    StageRenderer& s = **stage;
    // The flat layers are drawn through the direct slot, so it has to be live before the sheet is
    // drawn.
    ASSERT_TRUE(s.set_fill(no_fonts, false, false).slot_live);
    auto layer = SheetLayer::create(4);
    ASSERT_TRUE(layer) << layer.error();

    // Below: a blue left half; the flat layer below: a green square over it; above: a red bar
    // across both, under the flat layer above: a white square.
    SheetContent content;
    content.generation = 1;
    content.clear = {0, 0, 0};
    push_rect(content.rects_below, {0, 0, 160, 200}, 0.0f, {0, 0, 1, 1});
    // The square covers 40 to 80 both ways, inside the blue half and clear of the red bar, which
    // starts at row 90.
    content.ops_below.ops.push_back(solid_op({40, 40, 40, 40}, 0, 255, 0, 0.0f));
    push_rect(content.rects_above, {0, 90, 320, 20}, 0.0f, {1, 0, 0, 1});
    // The white square covers rows 80 to 120 and so crosses the bar's rows 90 to 110; the probe at
    // 220, 100 lies in both and shows which one is on top.
    content.ops_above.ops.push_back(solid_op({200, 80, 40, 40}, 255, 255, 255, 0.0f));

    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    StageReport report = (*layer)->draw(content, s, {kSceneWidth, kSceneHeight}, 1.0f);
    // Both flat layers were encoded for this draw, and together they count as one build.
    EXPECT_EQ(report.flat_builds, 1u);
    EXPECT_FALSE(report.pending);
    const auto pixels = screen_->read_pixels();
    const std::array<int, 3> blue{0, 0, 255}, green{0, 255, 0}, red{255, 0, 0}, white{255, 255, 255}, black{0, 0, 0};
    // Each probe sits where the order decides the colour: 60, 100 lies on blue and red and must be
    // red. The last one is outside everything and shows the clear colour.
    const std::pair<std::array<int, 2>, std::array<int, 3>> probes[] = {
        {{10, 10}, blue}, {{60, 50}, green}, {{60, 100}, red}, {{220, 100}, white}, {{300, 10}, black}};
    for (const auto& [at, colour] : probes) EXPECT_EQ(pixel_at(pixels, at[0], at[1]), colour) << at[0] << "," << at[1];

    // The same content again: no uploads, no encode.
    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    report = (*layer)->draw(content, s, {kSceneWidth, kSceneHeight}, 1.0f);
    // This count runs over the layer's whole life, so it is still 1 from the first draw, while the
    // report's builds are for one draw only.
    EXPECT_EQ((*layer)->rect_uploads(), 1u);
    EXPECT_EQ(report.flat_builds, 0u);
    // A rebuilt direct slot makes the flat layers anew.
    s.set_fill(no_fonts, false, true);
    // Only the counts are checked from here on, so no new frame is begun.
    report = (*layer)->draw(content, s, {kSceneWidth, kSceneHeight}, 1.0f);
    EXPECT_EQ(report.flat_builds, 1u);
    // The rects are the same as before. The new generation number alone brings the upload, so
    // whoever changes the content must raise it or the old picture stays.
    content.generation = 2;
    (*layer)->draw(content, s, {kSceneWidth, kSceneHeight}, 1.0f);
    EXPECT_EQ((*layer)->rect_uploads(), 2u);
}

// An image the sheet's layer names but the stage lacks is reported once and asks for no frames:
// a photo nobody delivers must not keep the window drawing. Its arrival re-encodes and shows it.
TEST_F(DirectGl, SheetReportsAMissingImageOnceAndWaitsForItsArrival) {
    auto stage = StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    StageRenderer& s = **stage;
    ASSERT_TRUE(s.set_fill(no_fonts, false, false).slot_live);
    auto layer = SheetLayer::create(4);
    ASSERT_TRUE(layer) << layer.error();
    SheetContent content;
    content.generation = 1;
    DirectOp photo;
    photo.tag = OpTag::kImage;
    photo.image_id = 31;
    photo.rect = {100, 60, 32, 32};
    // The clip is far larger than the scene, so only the rect limits the picture.
    photo.clip = {0, 0, 10000, 10000};
    content.ops_below.ops.push_back(photo);

    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    StageReport report = (*layer)->draw(content, s, {kSceneWidth, kSceneHeight}, 1.0f);
    ASSERT_EQ(report.image_misses.size(), 1u);
    EXPECT_EQ(report.image_misses[0].key, 31u);
    EXPECT_FALSE(report.pending) << "a missed image wants no frame of its own";
    // Kept as a copy, because the report is overwritten in the loop and the side length is needed
    // for the image built below.
    const ImageMiss miss = report.image_misses[0];
    for (int frame = 0; frame < 2; ++frame) {
        report = (*layer)->draw(content, s, {kSceneWidth, kSceneHeight}, 1.0f);
        EXPECT_TRUE(report.image_misses.empty()) << "told once, not every frame";
        EXPECT_FALSE(report.pending);
        EXPECT_EQ(report.flat_builds, 0u);
    }

    // The miss names the side length wanted, and the blob is made to that size, four bytes a
    // texel. Starting from zeros, only green and alpha have to be set.
    std::vector<std::uint8_t> green(std::size_t{miss.side} * miss.side * 4, 0);
    for (std::size_t texel = 0; texel < std::size_t{miss.side} * miss.side; ++texel) green[texel * 4 + 1] = green[texel * 4 + 3] = 255;
    // The content's generation stays at 1. It is the stage's image generation, raised by this
    // update, that makes the layer encode again.
    s.apply({kUpdateAddImage, 31, std::make_shared<ImageBlob>(ImageBlob{green, miss.side})});
    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    report = (*layer)->draw(content, s, {kSceneWidth, kSceneHeight}, 1.0f);
    EXPECT_EQ(report.flat_builds, 1u) << "the image's arrival re-encodes";
    EXPECT_TRUE(report.image_misses.empty());
    // The middle of the photo's rect: 100 + 16 across and 60 + 16 down.
    EXPECT_EQ(pixel_at(screen_->read_pixels(), 116, 76), (std::array<int, 3>{0, 255, 0}));
}

}  // namespace
}  // namespace velmar::dashboard_gfx
