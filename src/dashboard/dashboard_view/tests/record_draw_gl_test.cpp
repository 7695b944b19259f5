// Panels the viewer records, drawn by the renderer on an offscreen GPU: the two sides meet only
// through the record, so a format the renderer reads differently shows here. The stage golden is
// in tests/golden/ (compared with a tolerance); VELMAR_UPDATE_GOLDEN=1 rewrites it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"
#include "dashboard/dashboard_gfx/direct/panel_direct.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_gfx/lib/panel_bodies.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_gfx/tests/fake_atlas.hpp"
#include "dashboard/dashboard_view/records/panel_record.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "paint/render_core/glyph_raster.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr int kDrawWidth = 320, kDrawHeight = 200;

// Reads one RGBA texel and drops its alpha. Rows are kDrawWidth texels long with row 0 at the
// panel's top: (60, 150) starts at byte (150 * 320 + 60) * 4 = 192240. There is no bounds check,
// so x must stay below 320 and y below the image's height.
std::array<int, 3> drawn_pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::uint8_t* texel = &rgba[(static_cast<std::size_t>(y) * kDrawWidth + x) * 4];
    return {texel[0], texel[1], texel[2]};
}

// The tests share one offscreen screen, created once for the suite; each begins its own frame on
// it, so neither depends on pixels the other left.
class RecordDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto screen = gl_test::OffscreenGpu::create("record draw", kDrawWidth, kDrawHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
    }
    // Released here, as the suite ends, rather than left to the destruction of statics at exit.
    static void TearDownTestSuite() { screen_.reset(); }

    inline static std::unique_ptr<gl_test::OffscreenGpu> screen_;
};

TEST_F(RecordDraw, TheRendererDrawsWhatTheViewerRecorded) {
    auto* screen = &screen_;
    auto pass = dashboard_gfx::DirectPass::create(4, false);
    ASSERT_TRUE(pass) << pass.error();

    // An opaque page, which the cut turns into lanes, and a highlight drawn after it.
    fakes::FakeSurface surface;
    // The page covers the whole target, so a probe near the far corner also catches a wrong size
    // or scale.
    surface.rects = {{0, 0, 320, 200}};
    surface.lit = {Highlight{{200, 20, 80, 60}, {1.0f, 0.0f, 0.0f, 1.0f}, {0, 0, 0, 0}, 1.0f}};
    DirectLayer kit_layer;
    RetainedPool pool;
    std::uint32_t misses = 0;
    ui_paint::Painter painter;
    // Records and cuts in one call, so the geometry can be read straight away with no cut job to
    // run or result to install.
    record_and_cut(kit_layer, surface, ui_paint::testing_fonts::fonts(), painter, {kDrawWidth, kDrawHeight}, 1.0f, 0,
                   pool, misses);
    const Retained& record = *kit_layer.cut_geometry;
    // These guard the probes: without an opaque rect and a late op in the record, the draws below
    // would not exercise both kinds of content.
    ASSERT_FALSE(record.opaque_rects.empty());
    ASSERT_EQ(record.late_ops.size(), 1u);

    dashboard_gfx::UniBuffer uniform("direct uni bg");
    // Same size as the target at scale 1, so one content pixel is one target pixel and the probes
    // can use the surface's own coordinates.
    uniform.write(dashboard_gfx::flat_uni(kDrawWidth, kDrawHeight, 1.0f));
    dashboard_gfx::testing_atlas::FakeAtlas atlas;
    const dashboard_gfx::ImageMap images;
    std::vector<dashboard_gfx::ImageMiss> image_misses;
    dashboard_gfx::PanelDirect layer;
    layer.set_uniform(uniform.id());
    layer.prepare(record, atlas, {}, true, images, image_misses);

    // Cleared to black, which matches neither expected colour, so a draw that leaves nothing
    // behind fails the probes.
    ASSERT_TRUE((*screen)->begin_frame(0, 0, 0));
    (*pass)->draw_opaque_lanes(layer, {});
    (*pass)->draw_main(layer, {}, {});
    const std::vector<std::uint8_t> pixels = (*screen)->read_pixels();

    // The page's linear (0.2, 0.3, 0.4) and the highlight's pure red, as sRGB bytes.
    const auto srgb = [](float linear) {
        // The standard sRGB curve: linear near black, a power above it. The page's 0.2, 0.3 and
        // 0.4 come out as bytes 124, 149 and 170.
        const float encoded = linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
        return static_cast<int>(std::lround(encoded * 255.0f));
    };
    const std::array<int, 3> page{srgb(0.2f), srgb(0.3f), srgb(0.4f)}, red{255, 0, 0};
    struct Probe {
        const char* what;
        int x, y;
        std::array<int, 3> want;
    };
    // The highlight spans x 200 to 280 and y 20 to 80, so (240, 50) is its centre, while both page
    // probes lie well outside it, clear of blended edges.
    const Probe probes[] = {{"page", 60, 150, page}, {"page, far edge", 310, 190, page}, {"highlight", 240, 50, red}};
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        const std::array<int, 3> got = drawn_pixel(pixels, probe.x, probe.y);
        for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(got[channel], probe.want[channel], 3) << channel;
    }
}

// The clip is the full 180 x 280 content area of the golden's panels, so it has to change along
// with their size. Border width and radii are set whatever the tag.
ShapeRecord shape_of(ui_paint::ShapeTag tag, ui_paint::Rect rect, ui_paint::Rgba first, ui_paint::Rgba second) {
    ShapeRecord shape;
    shape.tag = tag;
    shape.rect = rect;
    shape.clip = {0, 0, 180, 280};
    shape.colour = first;
    shape.second_colour = second;
    shape.border_width = 4.0f;
    shape.radii = {12, 12, 12, 12};
    return shape;
}

TEST_F(RecordDraw, AStageOfRecordedPanelsMatchesGolden) {
    auto stage = dashboard_gfx::StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    // The records draw through the stage's direct slot, as the host's first frame sets it up.
    ASSERT_TRUE((*stage)->set_fill([] { return render_core::make_freetype_rasterizer({}); }, false, false).slot_live);
    // One pool and one painter serve all three recordings; what must outlast each turn of the loop
    // is the cut geometry, kept in that panel's own slot.
    RetainedPool pool;
    std::uint32_t misses = 0;
    ui_paint::Painter painter;
    // Shape colours are given with channels up to 255 and alpha up to 1, unlike the highlight
    // below, whose channels run from 0 to 1.
    const ui_paint::Rgba tints[3] = {{230, 120, 40, 1.0f}, {60, 170, 110, 1.0f}, {90, 110, 230, 1.0f}};
    std::vector<DirectLayer> slots(3);
    dashboard_gfx::PublishedFrame frame;
    for (std::size_t index = 0; index < slots.size(); ++index) {
        // A page, a framed card, a tinted bar and a translucent highlight, 180 x 280 content px.
        fakes::FakeSurface surface;
        surface.rects = {{0, 0, 180, 280}};
        // The bar's width grows with the index, 40, 90 then 140, so along with its tint it tells
        // the panels apart and a swapped body changes the picture. The widest ends at x 154,
        // inside the content's 180.
        surface.shapes = {
            shape_of(ui_paint::ShapeTag::FramedRect, {14, 20, 152, 110}, {240, 240, 240, 1.0f}, {30, 34, 44, 1.0f}),
            shape_of(ui_paint::ShapeTag::RoundedRect, {14, 150, 40.0f + 50.0f * index, 24}, tints[index], {}),
        };
        surface.lit = {Highlight{{14, 200, 152, 60}, {1.0f, 1.0f, 1.0f, 1.0f}, {8, 8, 8, 8}, 0.35f}};
        record_and_cut(slots[index], surface, ui_paint::testing_fonts::fonts(), painter, {180, 280}, 1.0f, 0, pool,
                       misses);
        // Content of 180 x 280 is shown at 90 x 140, half its size, so scaling is tested too. The
        // panels start at x 12, 116 and 220; the last ends at 310, within the 320 wide target,
        // with gaps of 14.
        frame.panels.push_back({.id = index + 1,
                                .x = 12.0f + 104.0f * static_cast<float>(index),
                                .y = 30,
                                .width = 90,
                                .height = 140,
                                .body = slots[index].cut_geometry});
    }

    ASSERT_TRUE(screen_->begin_frame(0.02, 0.02, 0.03));
    dashboard_gfx::PanelBodies bodies;
    // The count is checked apart from the image, so a skipped panel is reported as such and not
    // just as a picture that differs.
    EXPECT_EQ(bodies.draw(frame, **stage, kDrawWidth, kDrawHeight, 1.0f), 3u);
    gl_test::expect_matches_golden(screen_->read_pixels(), kDrawWidth, kDrawHeight, "dashboard_stage_records.png");
}

}  // namespace
}  // namespace velmar::dashboard_view
