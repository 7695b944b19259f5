// The chrome as the renderer draws it, in each of the three themes: rail with its mark,
// wordmark, tiles and avatar; the docked title with its origin pill; status, clocks; footer; a
// rail tooltip; the visiting bar with its home chip. Compared with tests/golden/chrome_*.png (VELMAR_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <chrono>

#include "dashboard/dashboard_gfx/lib/panel_bodies.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_view/chrome/chrome.hpp"
#include "dashboard/dashboard_view/chrome/palettes.hpp"
#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/glyph_raster.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr int kChromeWidth = 1040, kChromeHeight = 400;

class ChromeGl : public ::testing::TestWithParam<std::uint64_t> {
protected:
    static void SetUpTestSuite() {
        auto screen = gl_test::OffscreenGpu::create("chrome", kChromeWidth, kChromeHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
    }
    static void TearDownTestSuite() { screen_.reset(); }
    inline static std::unique_ptr<gl_test::OffscreenGpu> screen_;
};

Chrome furnished_chrome(std::uint64_t theme) {
    Chrome chrome;
    chrome.set_theme(theme);
    chrome.set_rail_entries({{"Dashboards", "squares-four", 2, 0},
                             {"Hub", "chats-circle", 2, 0},
                             {"", "", 4, 0},
                             {"Assistant", "sparkle", 1, 2},
                             {"Settings", "gear", 3, 2}},
                            0);
    chrome.set_identity("u123", "Blue Team");
    chrome.set_status(StatusLine{"Reconnecting…", "globe", 1});
    chrome.market_clocks = {{"09:00", "Tokyo · JST · TSE open", "Tokyo", "TYO", false},
                            {"00:00", "London · GMT · LSE closed", "London", "LON", true},
                            {"19:00", "New York · EST · NYSE closed", "New York", "NYC", false}};
    chrome.set_footer(Footer({FooterItem{.label = "Cylinder", .icon = "rows", .selected = true, .grouped = true, .group = 1},
                                 FooterItem{.label = "Grid", .icon = "grid-four", .grouped = true, .group = 1},
                                 FooterItem{.label = "Auto-rotate", .icon = "arrows-clockwise"},
                                 FooterItem{.label = "Labels"}}));
    return chrome;
}

// Draws the chrome's layers with the stage renderer, as the frame does, and compares the picture.
void draw_and_compare(gl_test::OffscreenGpu& screen, std::initializer_list<const PaintedLayer*> layers,
                      const ui_paint::Linear& clear, const std::string& golden) {
    platform::FontSystem& fonts = ui_paint::testing_fonts::fonts();
    auto stage = dashboard_gfx::StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources;
    for (const platform::FontFace& face : fonts.faces()) sources.push_back(face.bytes);
    const auto rasterizer = [sources] { return render_core::make_freetype_rasterizer(sources); };
    dashboard_gfx::PanelBodies bodies;
    bool pending = true;
    for (int attempt = 0; attempt < 50 && pending; ++attempt) {
        ASSERT_TRUE(screen.begin_frame(clear[0], clear[1], clear[2]));
        ASSERT_TRUE((*stage)->set_fill(rasterizer, true, false).slot_live);
        pending = false;
        std::uint64_t key = 0;
        for (const PaintedLayer* layer : layers) {
            glClear(GL_DEPTH_BUFFER_BIT);
            pending = bodies.draw_keyed_record(key++, *layer->slot.current, **stage, kChromeWidth, kChromeHeight, 1.0f) || pending;
        }
        if (pending) (*stage)->direct_slot()->ladder->wait_idle(std::chrono::milliseconds(2000));
    }
    ASSERT_FALSE(pending) << "the glyphs never landed";
    gl_test::expect_matches_golden(screen.read_pixels(), kChromeWidth, kChromeHeight, golden);
}

TEST_P(ChromeGl, ChromeOfEachThemeMatchesGolden) {
    const std::uint64_t theme = GetParam();
    platform::FontSystem& fonts = ui_paint::testing_fonts::fonts();
    dashboard::ViewerMetrics metrics;
    metrics.rail_width = 84.0f;
    metrics.icon_button_size = 40.0f;
    Chrome chrome = furnished_chrome(theme);
    ChromeView view;
    view.window = Rect{0, 0, kChromeWidth, kChromeHeight};
    view.metrics = &metrics;
    view.selected = 0;
    view.flat = view.flat_selected = view.settled_flat = true;
    view.ring_share = 0.0f;
    view.surface_style = SurfaceStyle{8.0f, 12.0f, chrome.colours().text_highlight};
    view.caption = "Quarterly risk";
    view.origin = PanelStatus{PanelOwner{"u9", "Ada Quill"}, 3, StatusKind::kUpdated};

    // The pointer rests on the settings button until its tooltip shows.
    const RailLayout rail = chrome.rail_layout(view);
    chrome.chrome_hover(view, rail.items[4].x + 4, rail.items[4].y + 4);
    chrome.tick(1.0f);
    PaintedLayer base, overlay, tips;
    chrome.paint(view, base, overlay, fonts, 1.0f);
    // With panels, the caption colour is the docked look's text (the chrome's highlight, opaque).
    chrome.paint_tooltip(view, tips, fonts, chrome.colours().text_highlight | 0xff000000u);
    Retained::commit(tips, fonts, kChromeWidth, kChromeHeight, {0, 0, 0});

    draw_and_compare(*screen_, {&base, &overlay, &tips}, chrome.colours().stage,
                     "chrome_" + std::string(theme == 0 ? "light" : theme == 1 ? "dark" : "terminal") + ".png");
}

// Visiting another user's dashboards: the tinted top bar with the visitor's banner and the home
// chip ("Back to my dashboards") under the pointer, on the ring.
TEST_F(ChromeGl, VisitingBarWithTheHomeChipMatchesGolden) {
    platform::FontSystem& fonts = ui_paint::testing_fonts::fonts();
    dashboard::ViewerMetrics metrics;
    metrics.rail_width = 84.0f;
    metrics.icon_button_size = 40.0f;
    Chrome chrome = furnished_chrome(0);
    chrome.set_visit(VisitInfo{"pm", "Portfolio Manager", 3});
    ChromeView view;
    view.window = Rect{0, 0, kChromeWidth, kChromeHeight};
    view.metrics = &metrics;
    view.surface_style = SurfaceStyle{8.0f, 12.0f, chrome.colours().text_highlight};
    PaintedLayer base, overlay;
    chrome.paint(view, base, overlay, fonts, 1.0f);
    ASSERT_TRUE(chrome.back_button.shown);
    const Rect chip = chrome.back_button.rect;
    EXPECT_LE(chip.y + chip.height, 48.0f) << "the chip stands in the top bar";
    // Hovered, it is painted in the button's hover look.
    chrome.chrome_hover(view, chip.x + chip.width / 2, chip.y + chip.height / 2);
    chrome.paint(view, base, overlay, fonts, 1.0f);
    draw_and_compare(*screen_, {&base, &overlay}, chrome.colours().stage, "chrome_visiting.png");
}

// The clocks' first picture brings every glyph a clock can show: the frame a minute turns finds
// its new digits rastered and needs no second frame for glyphs that land late.
TEST_F(ChromeGl, AMinuteChangeFindsItsDigitsRastered) {
    platform::FontSystem& fonts = ui_paint::testing_fonts::fonts();
    dashboard::ViewerMetrics metrics;
    metrics.rail_width = 84.0f;
    metrics.icon_button_size = 40.0f;
    Chrome chrome = furnished_chrome(0);
    ChromeView view;
    view.window = Rect{0, 0, kChromeWidth, kChromeHeight};
    view.metrics = &metrics;
    view.flat = view.flat_selected = view.settled_flat = true;
    view.surface_style = SurfaceStyle{8.0f, 12.0f, chrome.colours().text_highlight};

    auto stage = dashboard_gfx::StageRenderer::create(4);
    ASSERT_TRUE(stage) << stage.error();
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources;
    for (const platform::FontFace& face : fonts.faces()) sources.push_back(face.bytes);
    const auto rasterizer = [sources] { return render_core::make_freetype_rasterizer(sources); };
    dashboard_gfx::PanelBodies bodies;
    PaintedLayer base, overlay;
    const auto draw = [&] {
        EXPECT_TRUE(screen_->begin_frame(0, 0, 0));
        EXPECT_TRUE((*stage)->set_fill(rasterizer, true, false).slot_live);
        glClear(GL_DEPTH_BUFFER_BIT);
        return bodies.draw_keyed_record(1, *overlay.slot.current, **stage, kChromeWidth, kChromeHeight, 1.0f);
    };

    chrome.paint(view, base, overlay, fonts, 1.0f);
    bool pending = true;
    for (int attempt = 0; attempt < 50 && pending; ++attempt)
        if ((pending = draw())) (*stage)->direct_slot()->ladder->wait_idle(std::chrono::milliseconds(2000));
    ASSERT_FALSE(pending) << "the first picture's glyphs never landed";

    // Digits none of the first times showed.
    chrome.market_clocks = {{"17:48", "Tokyo", "Tokyo", "TYO", false},
                            {"23:56", "London", "London", "LON", true},
                            {"14:37", "New York", "New York", "NYC", false}};
    chrome.clock_widths.reset();
    chrome.paint(view, base, overlay, fonts, 1.0f);
    EXPECT_FALSE(draw()) << "the new minute's frame waits for glyphs";
}

INSTANTIATE_TEST_SUITE_P(Themes, ChromeGl, ::testing::Values(0u, 1u, 2u), [](const auto& info) {
    return std::string(kThemeNames[info.param]);
});

}  // namespace
}  // namespace velmar::dashboard_view
