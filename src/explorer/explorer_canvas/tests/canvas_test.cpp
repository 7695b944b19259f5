/*
 * Checks card measuring, the camera fit and the canvas's behaviour from request to settled layout.
 * Most tests give a canvas a viewport and a star-shaped request, let prepare() build it inline,
 * and step the animation by hand, so no real time passes. Click times are passed in for the same
 * reason. The last test alone uses a worker pool and has to wait for its result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "explorer/explorer_canvas/canvas.hpp"
#include "explorer/explorer_canvas/tests/canvas_fixture.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::explorer_canvas {
namespace {

using explorer::ExplorerMetrics;
using test_support::PaintOp;
using testing_canvas::settle;
using testing_canvas::star;
using ui_paint::testing_fonts::fonts;

TEST(CardMeasure, WidthClampsAndTheTitleElidesBesideTheIconColumn) {
    const ExplorerMetrics metrics;
    const CardLabel short_card = CardLabel::measure(fonts(), metrics, {"a", "Role", "", 0});
    ui_paint::Label probe("Role", 13, 17, fonts());
    // The 22 is the icon column, icon size plus 6, and the 16 is the padding on both sides; 96 is
    // the narrowest card. The probe uses the title size 13 and line height 17 that measure()
    // passes, or the widths would not agree.
    EXPECT_EQ(short_card.width, std::ceil(std::max(96.0f, probe.natural_width(fonts()) + 22 + 16)));
    EXPECT_EQ(short_card.height, 33.0f);
    EXPECT_FALSE(short_card.subtitle);

    // Eighty wide letters pass the 240 limit by far, so the card is clamped and the title must be
    // cut to 240 - 16 - 22 = 202.
    const std::string long_title(80, 'W');
    const CardLabel wide = CardLabel::measure(fonts(), metrics, {"b", long_title, "a line", 0});
    EXPECT_EQ(wide.width, 240.0f);
    EXPECT_EQ(wide.height, 50.0f);
    EXPECT_EQ(wide.title.max_width, 240.0f - 16 - 22);
    EXPECT_TRUE(wide.title.is_cut());

    // A subtitle wider than title and icon column decides the width alone.
    const CardLabel by_subtitle = CardLabel::measure(fonts(), metrics, {"c", "T", std::string(20, 'm'), 0});
    ui_paint::Label sub(std::string(20, 'm'), 11, 14, fonts());
    // There is no 22 here: the icon column stands beside the title only, so the subtitle's width
    // grows by nothing but the padding.
    EXPECT_EQ(by_subtitle.width, std::ceil(std::min(240.0f, sub.natural_width(fonts()) + 16)));
}

TEST(CanvasCamera, FitCentresSmallContentAndAnchorsLargeContent) {
    // In the first row the zoomed content fills 95% of the tighter axis: 2000 x 0.475 = 950, which
    // leaves pans of (1000 - 950) / 2 = 25 and (800 - 475) / 2 = 162.5. Content that already fits
    // keeps zoom 1, so 100 in 1000 is centred with a pan of 450.
    const std::tuple<Size, Size, Camera> kCases[] = {
        {{2000, 1000}, {1000, 800}, {0.475f, 25, 162.5f}},
        {{100, 100}, {1000, 800}, {1, 450, 350}},
        {{400, 200}, {800, 600}, {1, 200, 200}},
        {{2000, 100}, {800, 600}, {0.38f, 20, 281}},
        {{0, 100}, {800, 600}, {2, 3, 4}},  // nothing to fit: the current camera
    };
    for (const auto& [content, viewport, expected] : kCases) {
        const Camera got = fit_camera(content, viewport, Camera{2, 3, 4});
        EXPECT_NEAR(got.zoom, expected.zoom, 1e-4);
        EXPECT_NEAR(got.pan_x, expected.pan_x, 1e-3);
        EXPECT_NEAR(got.pan_y, expected.pan_y, 1e-3);
    }
}

TEST(GraphCanvas, FirstInstallPlacesTheCameraAndAnUnchangedRebuildMovesNothing) {
    GraphCanvas empty_view;
    empty_view.request_layout(star({"f", "a"}));
    empty_view.prepare(fonts(), ExplorerMetrics{});
    EXPECT_TRUE(empty_view.view_placed());  // a 0 x 0 viewport places nothing, yet counts
    EXPECT_EQ(empty_view.camera(), (Camera{1, 0, 0}));

    GraphCanvas canvas;
    canvas.set_viewport({800, 600});
    canvas.request_layout(star({"f", "a", "b"}));
    canvas.prepare(fonts(), ExplorerMetrics{});
    ASSERT_EQ(canvas.layout().cards.size(), 3u);
    EXPECT_TRUE(canvas.transition_running());
    EXPECT_FALSE(canvas.tween_active());
    // The first install puts the camera straight at the fit, which is why no tween is active
    // although the cards are still entering.
    EXPECT_EQ(canvas.camera(), canvas.fit());
    for (const CanvasCard& card : canvas.layout().cards) EXPECT_EQ(card.state, CardState::kEnters);
    EXPECT_EQ(canvas.layout().edges.size(), 2u);
    EXPECT_TRUE(canvas.layout().edges[1].dashed);
    settle(canvas);
    EXPECT_FALSE(canvas.request_pending());

    const Camera before = canvas.camera();
    // The request is a new object with equal content. Labels are reused and the old order is kept,
    // so the build reports itself unchanged and no transition starts.
    canvas.request_layout(star({"f", "a", "b"}));
    canvas.prepare(fonts(), ExplorerMetrics{});
    EXPECT_FALSE(canvas.transition_running());  // every card where it was, the same edges
    EXPECT_EQ(canvas.camera(), before);
}

TEST(GraphCanvas, ARemovedNodeLeavesOnceAndIsGoneFromTheSettledLayout) {
    GraphCanvas canvas;
    canvas.set_viewport({800, 600});
    canvas.request_layout(star({"f", "a", "b"}));
    settle(canvas);
    // Node c takes the place of b in the request, so a single build has staying, entering and
    // leaving cards at once.
    canvas.request_layout(star({"f", "a", "c"}));
    canvas.prepare(fonts(), ExplorerMetrics{});
    // This refers into the layout shown during the transition. The checks after the end call
    // layout() again, because another layout has taken its place by then.
    const auto& cards = canvas.layout().cards;
    // Requested cards come first in request order and the leaving one is appended, so b is at
    // index 3.
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[2].id, "c");
    EXPECT_EQ(cards[2].state, CardState::kEnters);
    EXPECT_EQ(cards[3].id, "b");
    EXPECT_EQ(cards[3].state, CardState::kLeaves);
    EXPECT_EQ(cards[3].from, cards[3].to);
    // The label of b has to outlive its node for as long as the card is still painted.
    EXPECT_TRUE(canvas.layout().labels.contains("b"));
    EXPECT_FALSE(canvas.layout().old_edges.empty());

    // t = 0: old edges at full alpha, no current edge, the entering card invisible, the leaving one opaque.
    CanvasStyle style;
    style.edge = {10, 20, 30, 0.56f};
    test_support::RecordingSink sink;
    canvas.paint(sink, {}, ExplorerMetrics{}, style, false);
    const auto lines = sink.of(PaintOp::Kind::kPolyline);
    ASSERT_FALSE(lines.empty());
    for (const PaintOp* line : lines) EXPECT_FLOAT_EQ(line->colour.a, 0.56f);
    EXPECT_EQ(sink.count(PaintOp::Kind::kFillFramedRect), 3u);  // f and a stay, b leaves, c not yet
    EXPECT_EQ(canvas.hit(-1e6, -1e6), std::nullopt);

    // Each step adds 0.3, so the paints below see the transition at 0.3 and 0.6, and the last step
    // carries it past its end.
    canvas.animate(0.3f);
    sink.clear();
    canvas.paint(sink, {}, ExplorerMetrics{}, style, false);
    EXPECT_EQ(sink.count(PaintOp::Kind::kFillFramedRect), 3u);  // b is gone, c shows
    EXPECT_EQ(sink.count(PaintOp::Kind::kPolyline), 0u);         // old edges faded, new not yet
    canvas.animate(0.3f);
    sink.clear();
    canvas.paint(sink, {}, ExplorerMetrics{}, style, false);
    ASSERT_GT(sink.count(PaintOp::Kind::kPolyline), 0u);
    // At 0.6 the new edges are 0.08 into a fade that starts at 0.52 and lasts 0.36, which gives
    // 0.56 x 0.08 / 0.36, about 0.124.
    EXPECT_NEAR(sink.of(PaintOp::Kind::kPolyline)[0]->colour.a, 0.56f * (0.6f - 0.52f) / 0.36f, 1e-3);

    canvas.animate(0.3f);
    EXPECT_FALSE(canvas.transition_running());
    EXPECT_EQ(canvas.layout().cards.size(), 3u);
    EXPECT_FALSE(canvas.layout().labels.contains("b"));
    EXPECT_TRUE(canvas.layout().old_edges.empty());
}

TEST(GraphCanvas, OrientationRelaysTheSameGraphWithCardsStaying) {
    GraphCanvas canvas;
    canvas.set_viewport({800, 600});
    canvas.request_layout(star({"f", "a", "b"}));
    settle(canvas);
    // Copied by value, since the edges it comes from are replaced by the next build.
    const Point left_to_right = canvas.layout().edges[0].points.front();
    // No new request is made: changing the orientation is enough for prepare() to build again from
    // the request it has. The ids are the same, so no card enters or leaves.
    canvas.set_horizontal(false);
    canvas.prepare(fonts(), ExplorerMetrics{});
    for (const CanvasCard& card : canvas.layout().cards) EXPECT_EQ(card.state, CardState::kStays);
    settle(canvas);
    const CanvasCard& focus = canvas.layout().cards[0];
    const CardLabel& label = *canvas.layout().labels.at("f");
    const Point top_to_bottom = canvas.layout().edges[0].points.front();
    EXPECT_NE(left_to_right, top_to_bottom);
    // A forward edge in the vertical layout starts on the source's bottom side, at the card's top
    // plus its height.
    EXPECT_FLOAT_EQ(top_to_bottom.y, focus.to.y + label.height);  // leaves the bottom side
}

TEST(GraphCanvas, ClicksDoubleClicksAndPans) {
    GraphCanvas canvas;
    canvas.set_viewport({800, 600});
    canvas.request_layout(star({"f", "a"}));
    settle(canvas);
    const Camera camera = canvas.camera();
    const CanvasCard& card = canvas.layout().cards[0];
    // Layout coordinates become pointer coordinates by zoom and then pan; the 5 units put the
    // point inside the card, off its corner.
    const double x = camera.pan_x + (card.to.x + 5) * camera.zoom, y = camera.pan_y + (card.to.y + 5) * camera.zoom;
    // A made-up start time lets the test choose the gap between clicks without sleeping.
    const auto t0 = GraphCanvas::Clock::time_point{} + std::chrono::hours(1);
    using std::chrono::milliseconds;

    // The gaps are 300, 700 and 400 milliseconds. The first makes a double click, and the last is
    // already too long for one, so the limit is pinned between 300 and 400.
    const std::tuple<int, ClickKind> kClicks[] = {{0, ClickKind::kClick}, {300, ClickKind::kDoubleClick},
                                                  {1000, ClickKind::kClick}, {1400, ClickKind::kClick}};
    for (const auto& [at, kind] : kClicks) {
        canvas.press(x, y);
        // The release is 2 to the right of the press, so a small slip of the pointer must still
        // count as a click.
        EXPECT_EQ(canvas.release(x + 2, y, t0 + milliseconds(at)), (CanvasClick{kind, card.id})) << at;
    }

    // A press on a card released over empty canvas is nothing.
    canvas.press(x, y);
    EXPECT_EQ(canvas.release(-500, -500, t0 + milliseconds(5000)).kind, ClickKind::kNothing);

    // Empty canvas: 3 right and 1 down does not pan; one more does, and the pan then follows exactly.
    canvas.press(1, 1);
    // Only a moved camera fails this check; the return value alone may be either.
    EXPECT_FALSE(canvas.pointer_move(4, 2) && canvas.camera() != camera);
    EXPECT_EQ(canvas.camera(), camera);
    EXPECT_TRUE(canvas.pointer_move(5, 2));
    // The pan is measured from the press at x = 1, not from where panning began: 5 - 1 = 4. Moving
    // back to 2 then gives 1, so the threshold does not apply again once a pan has started.
    EXPECT_FLOAT_EQ(canvas.camera().pan_x, camera.pan_x + 4);
    canvas.pointer_move(2, 1);
    EXPECT_FLOAT_EQ(canvas.camera().pan_x, camera.pan_x + 1);
    EXPECT_EQ(canvas.release(2, 1).kind, ClickKind::kNothing);

    // Two releases on empty canvas within the window start the fit tween.
    canvas.set_camera(Camera{0.5f, 0, 0});
    // The two releases are 200 milliseconds apart, inside the double-click window, and each still
    // reports nothing because no card is under the pointer.
    for (int at : {6000, 6200}) {
        canvas.press(790, 590);
        EXPECT_EQ(canvas.release(790, 590, t0 + milliseconds(at)).kind, ClickKind::kNothing);
    }
    EXPECT_TRUE(canvas.tween_active());
    while (canvas.animate(0.1f)) {
    }
    EXPECT_EQ(canvas.camera(), canvas.fit());
}

TEST(GraphCanvas, HitAnswersNothingBetweenAnAdoptionAndTheNextInstall) {
    GraphCanvas canvas;
    canvas.set_viewport({800, 600});
    canvas.request_layout(star({"f"}));
    settle(canvas);
    const Camera camera = canvas.camera();
    const CanvasCard& card = canvas.layout().cards[0];
    // The pointer position is kept as plain numbers, so it stays usable after the layout is
    // replaced, and the same point can be tried before and after.
    const double x = camera.pan_x + (card.to.x + 1) * camera.zoom, y = camera.pan_y + (card.to.y + 1) * camera.zoom;
    EXPECT_EQ(canvas.hit(x, y), "f");
    canvas.model_adopted();
    EXPECT_EQ(canvas.hit(x, y), std::nullopt);
    // The same graph again gives an unchanged layout, and installing that must be enough to make
    // hits work again.
    canvas.request_layout(star({"f"}));
    settle(canvas);
    EXPECT_EQ(canvas.hit(x, y), "f");
}

TEST(GraphCanvas, PoolJobsInstallOnlyTheCurrentGeneration) {
    // Atomic because the wake callback may run on the worker's thread while the test reads the
    // count.
    std::atomic<int> wakes{0};
    auto pool = ui_shell::WorkerPool::start(1, "canvas-test", [&] { ++wakes; });
    GraphCanvas canvas;
    canvas.set_jobs(pool);
    canvas.set_viewport({800, 600});
    canvas.request_layout(star({"f", "a"}));
    canvas.prepare(fonts(), ExplorerMetrics{});
    EXPECT_TRUE(canvas.job_running());
    // A newer request makes the running job stale: its result, if it arrives, is not installed.
    canvas.request_layout(star({"f", "b", "c"}));
    // Each poll calls prepare(), which is what takes up a finished job and starts the one for the
    // newer request.
    test_support::wait_until([&] {
        canvas.prepare(fonts(), ExplorerMetrics{});
        return canvas.layout().cards.size() == 3;
    });
    // animate() is never called here, so had the stale f and a been installed first, a would still
    // be present as a leaving card and the count would be 4.
    ASSERT_EQ(canvas.layout().cards.size(), 3u);
    EXPECT_EQ(canvas.layout().cards[1].id, "b");
    EXPECT_FALSE(canvas.request_pending());
    EXPECT_GE(wakes.load(), 1);
}

}  // namespace
}  // namespace velmar::explorer_canvas
