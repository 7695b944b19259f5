// A panel the viewer records, drawn by the renderer's direct pass on an offscreen GPU: the two
// sides meet only through the record, so a format the renderer reads differently shows here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"
#include "dashboard/dashboard_gfx/direct/panel_direct.hpp"
#include "dashboard/dashboard_gfx/tests/fake_atlas.hpp"
#include "dashboard/dashboard_view/records/panel_record.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr int kDrawWidth = 320, kDrawHeight = 200;

std::array<int, 3> drawn_pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::uint8_t* texel = &rgba[(static_cast<std::size_t>(y) * kDrawWidth + x) * 4];
    return {texel[0], texel[1], texel[2]};
}

TEST(RecordDraw, TheRendererDrawsWhatTheViewerRecorded) {
    auto screen = gl_test::OffscreenGpu::create("record draw", kDrawWidth, kDrawHeight);
    ASSERT_TRUE(screen) << screen.error();
    auto pass = dashboard_gfx::DirectPass::create(4, false);
    ASSERT_TRUE(pass) << pass.error();

    // An opaque page, which the cut turns into lanes, and a highlight drawn after it.
    fakes::FakeSurface surface;
    surface.rects = {{0, 0, 320, 200}};
    surface.lit = {Highlight{{200, 20, 80, 60}, {1.0f, 0.0f, 0.0f, 1.0f}, {0, 0, 0, 0}, 1.0f}};
    LayerSlot slot;
    RetainedPool pool;
    std::uint32_t misses = 0;
    ui_paint::Painter painter;
    record_and_cut(slot, surface, ui_paint::testing_fonts::fonts(), painter, {kDrawWidth, kDrawHeight}, 1.0f, 0,
                   pool, misses);
    const Retained& record = *slot.current;
    ASSERT_FALSE(record.opaque_rects.empty());
    ASSERT_EQ(record.late_ops.size(), 1u);

    dashboard_gfx::UniBuffer uniform("direct uni bg");
    uniform.write(dashboard_gfx::flat_uni(kDrawWidth, kDrawHeight, 1.0f));
    dashboard_gfx::testing_atlas::FakeAtlas atlas;
    const dashboard_gfx::ImageMap images;
    std::vector<dashboard_gfx::ImageMiss> image_misses;
    dashboard_gfx::PanelDirect layer;
    layer.set_uniform(uniform.id());
    layer.prepare(record, atlas, {}, true, images, image_misses);

    ASSERT_TRUE((*screen)->begin_frame(0, 0, 0));
    (*pass)->draw_opaque_lanes(layer, {});
    (*pass)->draw_main(layer, {}, {});
    const std::vector<std::uint8_t> pixels = (*screen)->read_pixels();

    // The page's linear (0.2, 0.3, 0.4) and the highlight's pure red, as sRGB bytes.
    const auto srgb = [](float linear) {
        const float encoded = linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
        return static_cast<int>(std::lround(encoded * 255.0f));
    };
    const std::array<int, 3> page{srgb(0.2f), srgb(0.3f), srgb(0.4f)}, red{255, 0, 0};
    struct Probe {
        const char* what;
        int x, y;
        std::array<int, 3> want;
    };
    const Probe probes[] = {{"page", 60, 150, page}, {"page, far edge", 310, 190, page}, {"highlight", 240, 50, red}};
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        const std::array<int, 3> got = drawn_pixel(pixels, probe.x, probe.y);
        for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(got[channel], probe.want[channel], 3) << channel;
    }
}

}  // namespace
}  // namespace velmar::dashboard_view
