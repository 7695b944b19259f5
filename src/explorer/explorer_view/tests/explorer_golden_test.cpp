// The explorer painted end to end on SDL's offscreen driver: the navigator's folder tree with the
// selected agent, the graph header, the canvas with its ego graph and legend, the Issues header,
// and the inspector with the agent's connections, its versions and a plain-text preview; and the
// inspector alone with a tool's description (details, parameters, notes).
#include <gtest/gtest.h>

#include <functional>

#include "explorer/explorer_view/explorer.hpp"
#include "explorer/explorer_view/inspector_doc.hpp"
#include "explorer/explorer_view/tests/explorer_fixture.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/glyph_scene.hpp"

namespace velmar::explorer_view {
namespace {

using ui_paint::testing_fonts::fonts;

constexpr int kViewWidth = 1200, kViewHeight = 640;

const ui_icons::IconSet& golden_icons() {
    // Built on the first call and kept for the whole run, so the sinks of every test here can
    // share one set by reference.
    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    return icons;
}

// Runs frames until nothing moves, then paints the panes and, through a sink moved by the
// camera and clipped to the canvas, the canvas content; `host` draws what the host adds.
void paint_explorer_golden(gl_test::GlyphScene& scene, Explorer& explorer, const Rect& bounds,
                           const ui_paint::Theme& theme, const char* png,
                           const std::function<void(ui_paint::PaintSink&)>& host = {}) {
    // A golden needs a resting state, since a picture taken mid-slide would depend on the number
    // of steps. Each round prepares a frame, then steps the animations by 0.1 s, with a fresh
    // frame after each step that still moved something. The inner loop ends only when animate()
    // returns false.
    for (int round = 0; round < 4; ++round) {
        explorer.set_bounds(bounds);
        explorer.prepare_frame(fonts(), theme);
        while (explorer.animate(0.1f)) explorer.prepare_frame(fonts(), theme);
    }
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, golden_icons(), {0, 0}, bounds);
    explorer.paint(sink);
    ui_paint::Painter canvas_painter;
    ui_paint::Records canvas_records;
    // Read after the frames have settled, because the canvas changes size while a pane slides.
    const Rect area = explorer.canvas_rect();
    const auto camera = explorer.canvas().camera();
    // The origin is the canvas corner plus the pan, and the scale set below applies to content
    // coordinates. With the corner at 250, a pan of 10 and a zoom of 2, content x 100 lands at 250
    // + 10 + 200 = 460.
    ui_paint::PainterSink canvas_sink(canvas_painter, canvas_records, golden_icons(),
                                      {area.x + camera.pan_x, area.y + camera.pan_y}, area);
    // The floor keeps the scale above zero: a zoom of 0 paints at 0.01, while 0.5 stays 0.5.
    canvas_sink.scale = std::max(camera.zoom, 0.01f);
    explorer.paint_canvas(canvas_sink, theme);
    // Calling an empty std::function throws, hence the test. The host draws through the panes'
    // sink, so its output is in explorer coordinates, clipped to the bounds, and belongs to the
    // first layer.
    if (host) host(sink);
    // The layers hold addresses, so both painters and their records have to live until the
    // comparison returns.
    const gl_test::GlyphScene::Layer layers[] = {{&painter, &records}, {&canvas_painter, &canvas_records}};
    scene.expect_matches_golden(layers, theme.clear, png);
}

TEST(ExplorerGolden, WholeViewMatchesTheGolden) {
    auto scene = gl_test::GlyphScene::create("explorer", kViewWidth, kViewHeight, fonts());
    ASSERT_TRUE(scene) << scene.error();
    const explorer::ExplorerConfig config = testing_explorer::config();
    const ui_paint::Theme theme = ui_paint::Theme::light();
    Explorer explorer(config);
    const Rect bounds{0, 0, kViewWidth, kViewHeight};
    // Bounds and a first frame come before adopt(), as in the fixture of the behaviour tests.
    explorer.set_bounds(bounds);
    explorer.prepare_frame(fonts(), theme);
    ASSERT_TRUE(explorer.adopt(testing_explorer::prepared(config)));
    // Empties the request queue. Adoption asks for the desk's preview as generation 1, which is
    // why the answers below can use a literal 1; an answer with a stale generation would be
    // dropped and leave the preview out of the picture.
    while (explorer.take_request()) {
    }
    explorer.apply_preview("agent/desk", 1,
                           explorer::PlainTextPreview{"The trading desk answers questions about positions, prices and "
                                                      "risk, and hands pricing to the pricer.\n\nIt never books trades."});
    // The two escaped bytes are the UTF-8 middle dot; the space after them also ends the hex
    // escape.
    explorer.apply_versions("agent/desk", 1, {{"v3 \xC2\xB7 today", 3}, {"v2", 2}});
    paint_explorer_golden(**scene, explorer, bounds, theme, "explorer_view.png");
}

TEST(ExplorerGolden, InspectorDescriptionMatchesTheGolden) {
    constexpr int kWidth = 380, kHeight = 560;
    auto scene = gl_test::GlyphScene::create("explorer inspector", kWidth, kHeight, fonts());
    ASSERT_TRUE(scene) << scene.error();
    const explorer::ExplorerConfig config = testing_explorer::config();
    const explorer::PreparedView view = testing_explorer::prepared(config);
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const ExplorerMetrics metrics;

    AssetInspector inspector;
    inspector.set_bounds(Rect{0, 0, kWidth, kHeight});
    // The risk officer has a link each way: the desk composes it, and it composes role/ghost,
    // which has no node.
    inspector.set_connections(explorer::build_connections(view.model, *view.model.find_node("role/risk"), config.edge_kinds));
    // Between them the two parameters fill both list fields: pair has a list of values, window has
    // a nested parameter and an empty description.
    explorer::ParameterSpec pair{"pair", "string", "Currency pair, base first.", {"EURUSD", "USDJPY"}, {}, true};
    explorer::ParameterSpec window{"window", "object", "", {}, {{"days", "integer", "Look-back in days.", {}, {}, false}}, false};
    // The blank lines around the text are deliberate input, so the golden also fixes how they are
    // shown.
    inspector.show_preview(explorer::DescriptionPreview{"\n\nFetches the latest FX fixing for a pair.\n\n",
                                                        {{"Server", "market-data"}, {"Timeout", "30 s"}},
                                                        {pair, window}},
                           InspectorAction::kView);
    inspector.set_versions({{"v1", 1}}, std::nullopt);
    while (inspector.animate(0.1f)) {
    }
    // The hover below is a bare point, so the rows need their positions first. Changing the
    // default metrics or what stands above the first link can move that link away from y 72.
    inspector.layout(fonts(), metrics);
    inspector.hover(30, 72, metrics);  // over the first link

    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, golden_icons(), {0, 0}, Rect{0, 0, kWidth, kHeight});
    const InspectorColours colours{ui_paint::from_word(theme.secondary_text_word), ui_paint::from_word(theme.text_word),
                                   ui_paint::Rgba{220, 38, 38, 1.0f}, ui_paint::from_linear(theme.divider), 1.0f,
                                   ui_paint::from_linear(theme.background)};
    inspector.paint(sink, metrics, colours, theme);
    (*scene)->expect_matches_golden(painter, records, theme.clear, "explorer_inspector.png");
}

// A role's Markdown preview, drawn by the host's document where the explorer says, over a graph
// laid out top to bottom.
TEST(ExplorerGolden, MarkdownPreviewMatchesTheGolden) {
    constexpr int kWidth = 1000, kHeight = 560;
    auto scene = gl_test::GlyphScene::create("explorer markdown", kWidth, kHeight, fonts());
    ASSERT_TRUE(scene) << scene.error();
    const explorer::ExplorerConfig config = testing_explorer::config();
    const ui_paint::Theme theme = ui_paint::Theme::light();
    Explorer explorer(config);
    const Rect bounds{0, 0, kWidth, kHeight};
    explorer.set_bounds(bounds);
    explorer.prepare_frame(fonts(), theme);
    ASSERT_TRUE(explorer.adopt(testing_explorer::prepared(config)));
    explorer.canvas().set_horizontal(false);
    // Focusing the pricer asks for its preview, after the request that adoption made for the desk.
    explorer.focus("role/pricer");
    std::uint64_t generation = 0;
    // Keeps the generation of the last preview request, which is the pricer's. A fixed 1 would be
    // the desk's and would not match.
    while (auto request = explorer.take_request())
        if (const auto* load = std::get_if<LoadPreview>(&*request)) generation = load->generation;
    explorer.apply_preview("role/pricer", generation,
                           explorer::MarkdownPreview{"# Pricer\n\nPrices **vanilla** options and swaps.\n\n"
                                                     "- draws on *Curve building*\n- answers to the desk\n"});
    InspectorDoc doc(std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)));
    // The lambda captures doc and explorer by reference, which holds because it runs before this
    // call returns. A failed ASSERT inside it leaves only the lambda, so the golden comparison
    // still runs.
    paint_explorer_golden(**scene, explorer, bounds, theme, "explorer_markdown_preview.png", [&](ui_paint::PaintSink& sink) {
        const auto preview = explorer.preview_markdown();
        ASSERT_TRUE(preview);
        // The source goes in before painting, because set_source() also returns the point at which
        // the body has to be drawn.
        const Point at = doc.set_source(preview->first, preview->second, fonts());
        doc.body().paint(at.x, at.y, preview->second, sink);
    });
}

}  // namespace
}  // namespace velmar::explorer_view
