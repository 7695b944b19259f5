// The canvas painted on SDL's offscreen driver, light and dark: cards of three kinds with icons,
// subtitles and an elided title, a selected card with its halo and highlighted edges, a hovered
// card, and a dashed edge, placed by the layered layout left to right.
#include <gtest/gtest.h>

#include "explorer/explorer_canvas/canvas.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/glyph_scene.hpp"
#include "tests/support/paint/dark_theme.hpp"

namespace velmar::explorer_canvas {
namespace {

using ui_paint::testing_fonts::fonts;

constexpr int kGoldenWidth = 720, kGoldenHeight = 400;

// Takes the colour as 0xRRGGBB; the narrowing casts drop the higher bits, so 0xEEEDFE becomes 238,
// 237, 254. Alpha is fixed at 1.
explorer::Rgba golden_ink(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb), 1.0f};
}

explorer::KindSpec golden_kind(const char* display, const char* icon, std::uint32_t fill, std::uint32_t hover,
                               std::uint32_t ink, std::uint32_t dark_fill, std::uint32_t dark_hover,
                               std::uint32_t dark_ink) {
    explorer::KindSpec kind;
    kind.display = display;
    kind.icon = icon;
    kind.ink.light = {golden_ink(fill), golden_ink(hover), golden_ink(ink)};
    kind.ink.dark = {golden_ink(dark_fill), golden_ink(dark_hover), golden_ink(dark_ink)};
    return kind;
}

// The position in this list is the kind number that the request's nodes carry, so reordering the
// entries recolours the cards.
std::vector<explorer::KindSpec> golden_kinds() {
    return {golden_kind("Agent", "robot", 0xEEEDFE, 0xCECBF6, 0x3C3489, 0x2A2545, 0x353052, 0xC9C2F5),
            golden_kind("Role", "git-branch", 0xFAECE7, 0xF5C4B3, 0x712B13, 0x3A241C, 0x473026, 0xF0B49E),
            golden_kind("Skill", "magic-wand", 0xE1F5EE, 0x9FE1CB, 0x085041, 0x15332B, 0x1E4237, 0x9FE1CB)};
}

// Kind 9 lies outside the three kinds, which puts a card without a kind entry into the picture.
// Its edge runs into the desk, so the desk is not the first card of its chain. The Greeks card is
// reached by two dashed edges, one from each role.
explorer::LayoutRequest golden_request() {
    explorer::LayoutRequest request;
    request.nodes = {
        {"agent/desk", "Trading desk", "Answers the desk's questions", 0},
        {"role/pricer", "Pricer", "", 1},
        {"role/risk", "Risk officer with a rather long title", "Limits and exposures", 1},
        {"skill/curves", "Curve building", "", 2},
        {"skill/greeks", "Greeks", "", 2},
        {"skill/limits", "Limit checks", "", 2},
        {"other/unknown", "Unknown kind", "", 9},
    };
    request.edges = {{0, 1, false}, {0, 2, false}, {1, 3, false}, {1, 4, true}, {2, 5, false}, {2, 4, true}, {6, 0, false}};
    return request;
}

void paint_golden(const ui_paint::Theme& theme, bool dark, const char* png) {
    auto scene = gl_test::GlyphScene::create("explorer canvas", kGoldenWidth, kGoldenHeight, fonts());
    ASSERT_TRUE(scene) << scene.error();
    GraphCanvas canvas;
    // The viewport has to be known before prepare(), because the first install fits the camera to
    // it.
    canvas.set_viewport({kGoldenWidth, kGoldenHeight});
    canvas.request_layout(golden_request());
    // No worker pool is set, so the layout is built inside this call and can be animated at once.
    canvas.prepare(fonts(), ExplorerMetrics{});
    // Runs the entry transition to its end; painting earlier would catch cards and edges partly
    // faded.
    while (canvas.animate(0.1f)) {
    }
    // This card has a solid edge in, a solid edge out and a dashed edge out, so one selection
    // covers both line styles.
    canvas.selected = "role/pricer";
    canvas.hovered = "skill/limits";

    // Static, so the icon set is built once and shared by both tests.
    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    ui_paint::Painter painter;
    ui_paint::Records records;
    const Camera camera = canvas.camera();
    ui_paint::PainterSink sink(painter, records, icons, {camera.pan_x, camera.pan_y},
                               {0, 0, kGoldenWidth, kGoldenHeight});
    // The lower bound keeps the scale above zero whatever zoom the camera reports.
    sink.scale = std::max(camera.zoom, 0.01f);
    const auto kinds = golden_kinds();
    // Painting uses the same default metrics as prepare(), so the cards are drawn with the sizes
    // they were measured for. The theme and the dark flag are separate arguments and must be
    // chosen together.
    canvas.paint(sink, kinds, ExplorerMetrics{}, CanvasStyle::from_theme(theme, ExplorerMetrics{}), dark);
    (*scene)->expect_matches_golden(painter, records, theme.clear, png);
}

TEST(CanvasGolden, LightMatchesTheGolden) { paint_golden(ui_paint::Theme::light(), false, "explorer_canvas_light.png"); }

TEST(CanvasGolden, DarkMatchesTheGolden) {
    paint_golden(test_support::dark_pane_theme(), true, "explorer_canvas_dark.png");
}

}  // namespace
}  // namespace velmar::explorer_canvas
