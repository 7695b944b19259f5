// The stage's own layers ahead of the ring (prompt, overlay, browser sheet, the avatar), and what
// the docked dashboard is handed besides the primary button: wheel nudges, secondary presses,
// panes carried in, pop-outs and their return, the layout thumbnail, a new pane dragged in from
// the rail.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr SurfaceRect kLayersWindow{0, 0, 1280, 800};
constexpr float kLayersMidX = 640.0f, kLayersMidY = 424.0f;

// A layer that says what it heard.
struct LayerProbe final : StageLayer {
    bool is_open = false;
    bool painting = false;  // shown while closed: still fading out
    float mark = 0.0f;      // where its fills stand, so each layer's are its own
    std::optional<SurfaceRect> sheet;
    bool takes_press = true;
    bool drag = false;
    std::optional<StageCursor> cursor;
    std::vector<std::string> heard;
    ui_paint::Rect host{};  // what it was last painted over

    bool open() const override { return is_open; }
    bool shown() const override { return is_open || painting; }
    void paint(ui_paint::PainterSink& lower, ui_paint::PainterSink& upper, const ui_paint::Rect& over, float) override {
        host = over;
        lower.fill_rect({mark, 0, 10, 10}, ui_paint::Rgba{255, 0, 0, 255});
        if (&upper != &lower) upper.fill_rect({mark, 20, 10, 10}, ui_paint::Rgba{0, 0, 255, 255});
    }
    std::optional<SurfaceRect> area() const override { return sheet; }
    bool press(float, float) override { return heard.emplace_back("press"), takes_press; }
    void release(float, float) override { heard.emplace_back("release"); }
    bool hover(float, float) override { return heard.emplace_back("hover"), true; }
    bool wheel(float, float, float, bool) override { return heard.emplace_back("wheel"), true; }
    std::optional<StageCursor> cursor_at(float, float) const override { return cursor; }
    void cancel_pointer() override { heard.emplace_back("cancel"); }
    bool dragging() const override { return drag; }
    void end_drags() override { heard.emplace_back("end"); }
    void invalidate_text() override { heard.emplace_back("texts"); }
    bool moving = false;
    bool animating() const override { return moving; }
    int count(std::string_view word) const { return static_cast<int>(std::ranges::count(heard, word)); }
};

// The overlay's probe: what it heard, by the overlay's own operations.
struct OverlayProbe final : Overlay {
    bool open = false;
    bool painting = false;
    bool moving = false;
    float mark = 0.0f;
    std::vector<std::string> heard;

    bool is_open() const override { return open; }
    bool animating() const override { return moving; }
    bool shown() const override { return open || painting; }
    ui_paint::Rect host{};      // what it was last painted over
    SurfaceRect pressed_in{};  // the rectangle its last press was measured in
    void paint(ui_paint::PainterSink& lower, ui_paint::PainterSink& upper, const ui_paint::Rect& over, float) override {
        host = over;
        lower.fill_rect({mark, 0, 10, 10}, ui_paint::Rgba{255, 0, 0, 255});
        upper.fill_rect({mark, 20, 10, 10}, ui_paint::Rgba{0, 0, 255, 255});
    }
    bool pointer_moved(float, float, const SurfaceRect&, ui_paint::FontSystem&) override {
        return heard.emplace_back("hover"), true;
    }
    void press(float, float, const SurfaceRect& content, ui_paint::FontSystem&) override {
        pressed_in = content;
        heard.emplace_back("press");
    }
    void release(float, float, const SurfaceRect&, ui_paint::FontSystem&) override { heard.emplace_back("release"); }
    bool wheel(float, float, float, bool) override { return heard.emplace_back("wheel"), true; }
    void cancel_pointer() override { heard.emplace_back("cancel"); }
    std::uint8_t cursor_at(const SurfaceRect&, float, float) const override { return kNoCursorWish; }
    int count(std::string_view word) const { return static_cast<int>(std::ranges::count(heard, word)); }
};

// The stage owns its overlay; the test keeps a view of it.
OverlayProbe& install_overlay(Stage& stage) {
    auto probe = std::make_unique<OverlayProbe>();
    OverlayProbe& view = *probe;
    stage.set_overlay(std::move(probe));
    return view;
}

struct StageLayersTest : ::testing::Test {
    std::ostringstream lines;
    std::vector<fakes::FakeSurface*> surfaces;
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    LayerProbe prompt, browser;
    OverlayProbe& overlay = install_overlay(stage);

    StageLayersTest() {
        dashboard::ViewerMetrics metrics = stage.viewer().metrics;
        metrics.rail_width = 84.0f;  // a rail with the avatar at its foot
        stage.set_metrics(metrics, ui_paint::testing_fonts::fonts());
        for (const char* caption : {"a", "b", "c"}) {
            fakes::FakeSurface* surface = nullptr;
            stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel(caption, &surface));
            surfaces.push_back(surface);
        }
        stage.advance(0.0f, kLayersWindow);
        const ViewerFrame out = stage.frame(kLayersWindow, 1.0f, lines);
        stage.fit_camera(out.stage);
        stage.scene(out, 1, {1280, 800}, 1.0f);
        stage.set_layers({&prompt, &browser});
    }
    void click(float x, float y) {
        stage.pointer_moved(x, y, ui_paint::testing_fonts::fonts());
        stage.press(x, y, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
        stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    }
    // Selects the middle panel and lets its zoom settle: the dashboard is docked flat.
    std::size_t dock_middle() {
        click(kLayersMidX, kLayersMidY);
        stage.viewer().zoom().blend.duration_ms = 0.0;
        EXPECT_TRUE(stage.is_flat());
        return stage.viewer().selected.value_or(0);
    }
};

TEST_F(StageLayersTest, APressGoesToThePromptThenTheOverlayThenTheSheetThenTheRing) {
    struct Case {
        bool prompt, overlay, sheet;
        const char* owner;
    };
    constexpr Case kCases[] = {
        {true, true, true, "prompt"},
        {false, true, true, "overlay"},
        {false, false, true, "browser"},
        {false, false, false, "ring"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.owner);
        prompt = {}, overlay = {}, browser = {};
        prompt.is_open = c.prompt;
        overlay.open = c.overlay;
        browser.is_open = c.sheet;
        browser.sheet = SurfaceRect{400, 48, 480, 752};  // over the middle of the stage
        click(kLayersMidX, kLayersMidY);
        const std::string owner = prompt.count("press")    ? "prompt"
                                  : overlay.count("press") ? "overlay"
                                  : browser.count("press") ? "browser"
                                  : stage.viewer().selected ? "ring"
                                                            : "nobody";
        EXPECT_EQ(owner, c.owner);
        // The release follows the press to its owner and nowhere else.
        EXPECT_EQ(prompt.count("release") + overlay.count("release") + browser.count("release"),
                  std::string(c.owner) == "ring" ? 0 : 1);
        EXPECT_EQ(stage.pointer_phase, 3u);
        stage.escape_selected(ui_paint::testing_fonts::fonts());
        stage.viewer().zoom().blend.duration_ms = 0.0;
        stage.advance(0.0f, kLayersWindow);
    }
}

TEST_F(StageLayersTest, TheBackButtonAnswersOnlyWhereNoLayerStandsOverIt) {
    ASSERT_TRUE(stage.chrome().set_visit(VisitInfo{"pm", "Portfolio Manager", 3}));
    stage.mark_chrome_dirty();
    stage.frame(kLayersWindow, 1.0f, lines);
    const Rect chip = stage.chrome().back_button.rect;
    ASSERT_TRUE(stage.chrome().back_button.shown);
    const float x = chip.x + 3, y = chip.y + 3;
    struct Case {
        bool prompt, overlay, sheet, answers;
    };
    constexpr Case kCases[] = {
        {true, false, false, false},  // an open prompt
        {false, true, false, false},  // an open overlay
        {false, false, true, false},  // the browser sheet over the chip
        {false, false, false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.prompt << c.overlay << c.sheet);
        prompt = {}, overlay = {}, browser = {};
        prompt.is_open = c.prompt;
        overlay.open = c.overlay;
        browser.is_open = c.sheet;
        if (c.sheet) browser.sheet = SurfaceRect{0, 0, 1280, 800};
        EXPECT_EQ(stage.press_back(x, y), c.answers);
        EXPECT_EQ(stage.release_back(x, y), c.answers);
        EXPECT_EQ(std::exchange(stage.back_clicked, false), c.answers);
    }
    // Pressed on the chip and let go off it: no click, and the press is gone.
    ASSERT_TRUE(stage.press_back(x, y));
    EXPECT_FALSE(stage.release_back(chip.x + chip.width + 40, y));
    EXPECT_FALSE(stage.release_back(x, y));
    EXPECT_FALSE(stage.back_clicked);
}

TEST_F(StageLayersTest, EachLayerPaintsIntoItsOwnKeyAndAHiddenOneLeavesItEmpty) {
    prompt.mark = 100.0f;
    overlay.mark = 200.0f;
    browser.mark = 300.0f;
    const auto fills_at = [&](const dashboard::Scene& scene) {
        std::vector<std::pair<int, float>> out;
        for (const dashboard::LayerRaster& layer : scene.label_rasters)
            if (const auto record = dashboard::record_of(layer.raster); record && !record->over_rects.empty())
                out.emplace_back(layer.key, record->over_rects.front().pos[0]);
        return out;
    };
    const auto frame = [&] {
        stage.advance(0.0f, kLayersWindow);
        const ViewerFrame out = stage.frame(kLayersWindow, 1.0f, lines);
        return stage.scene(out, 1, {1280, 800}, 1.0f);
    };
    const std::vector<std::pair<int, float>> chrome = fills_at(frame());
    const auto with_chrome = [&](std::vector<std::pair<int, float>> layers) {
        std::vector<std::pair<int, float>> out;
        for (const auto& entry : chrome)
            if (entry.first < 6) out.push_back(entry);
        out.insert(out.end(), layers.begin(), layers.end());
        return out;
    };
    EXPECT_EQ(chrome, with_chrome({})) << "nothing shown paints nothing over the chrome";

    // The browser under the overlay's two lists, the prompt over all of them; a browser still
    // fading out paints while it no longer takes the pointer.
    prompt.is_open = overlay.open = true;
    browser.painting = true;
    dashboard::Scene scene = frame();
    EXPECT_EQ(fills_at(scene), with_chrome({{6, 300.0f}, {7, 200.0f}, {8, 200.0f}, {9, 100.0f}}));
    ASSERT_EQ(scene.label_rasters.size(), 10u);
    for (std::size_t key = 0; key < scene.label_rasters.size(); ++key) EXPECT_EQ(scene.label_rasters[key].key, key);

    browser.painting = false;
    overlay.open = false;
    EXPECT_EQ(fills_at(frame()), with_chrome({{9, 100.0f}})) << "a layer that stops showing leaves its lists empty";
}

// A new look leaves nothing of the old one in the stage's lists, and the sheet measures its texts again.
TEST_F(StageLayersTest, ARestyleEmptiesTheLayersListsAndTellsTheSheet) {
    prompt.is_open = true;
    stage.advance(0.0f, kLayersWindow);
    stage.frame(kLayersWindow, 1.0f, lines);
    ASSERT_FALSE(stage.layer(9).painter.vertices.empty());
    const std::uint64_t shown = stage.layer(9).slot.current->generation;
    stage.restyle_text(ui_paint::testing_fonts::fonts());
    for (std::uint8_t key = 0; key < Stage::kLayerCount; ++key) {
        SCOPED_TRACE(static_cast<int>(key));
        EXPECT_TRUE(stage.layer(key).painter.vertices.empty());
        EXPECT_TRUE(stage.layer(key).ops.empty());
        EXPECT_TRUE(stage.layer(key).pushed.empty());
    }
    EXPECT_EQ(stage.layer(9).slot.current->generation, shown) << "what shows stays until the next frame";
    EXPECT_EQ(browser.count("texts"), 1);
    EXPECT_EQ(prompt.count("texts"), 0);
}

TEST_F(StageLayersTest, APromptSwallowsTheWheelAndAnswersTheCursorOverTheSheet) {
    prompt.is_open = true;
    prompt.cursor = StageCursor::kPointer;
    browser.is_open = true;
    browser.sheet = SurfaceRect{400, 48, 480, 752};
    browser.cursor = StageCursor::kEwResize;
    const float distance = stage.viewer().distance;
    stage.on_wheel(3.0f, false);
    EXPECT_EQ(stage.viewer().distance, distance);
    EXPECT_EQ(browser.count("wheel"), 0);
    EXPECT_EQ(stage.layer_cursor(kLayersMidX, kLayersMidY), static_cast<std::uint8_t>(StageCursor::kPointer));
    EXPECT_FALSE(stage.window_drag_area_at(4.0f, 4.0f)) << "no window move under a prompt";
    stage.chrome().hovered_rail_item = 0;  // hovered before the prompt came up
    stage.chrome().status_hovered = true;
    EXPECT_TRUE(stage.pointer_moved(kLayersMidX, kLayersMidY, ui_paint::testing_fonts::fonts()));
    EXPECT_EQ(prompt.count("hover"), 1);
    EXPECT_EQ(stage.hovered_panel, std::nullopt) << "the ring does not hover under a prompt";
    EXPECT_EQ(stage.chrome().hovered_rail_item, std::nullopt) << "nor does the chrome";
    EXPECT_FALSE(stage.chrome().status_hovered);

    prompt.is_open = false;
    EXPECT_EQ(stage.layer_cursor(kLayersMidX, kLayersMidY), static_cast<std::uint8_t>(StageCursor::kEwResize));
    EXPECT_EQ(stage.layer_cursor(100.0f, kLayersMidY), static_cast<std::uint8_t>(StageCursor::kEwResize))
        << "the sheet's frame answers";
    EXPECT_TRUE(stage.window_drag_area_at(4.0f, 4.0f));
    stage.on_wheel(1.0f, false);
    EXPECT_EQ(browser.count("wheel"), 1);
    browser.is_open = false;
    EXPECT_EQ(stage.layer_cursor(kLayersMidX, kLayersMidY), kNoCursorWish);
}

TEST_F(StageLayersTest, ASheetKeepsItsPressPastItsEdgeAndPastTheWindowOnlyWhileDragging) {
    browser.is_open = true;
    browser.sheet = SurfaceRect{400, 48, 480, 752};
    stage.pointer_moved(kLayersMidX, kLayersMidY, ui_paint::testing_fonts::fonts());
    stage.press(kLayersMidX, kLayersMidY, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage.pointer_moved(200.0f, kLayersMidY, ui_paint::testing_fonts::fonts());  // off the sheet, still captured
    EXPECT_EQ(browser.count("hover"), 2);
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_EQ(browser.count("release"), 1);
    EXPECT_EQ(stage.viewer().selected, std::nullopt);

    for (const bool drag : {true, false}) {
        SCOPED_TRACE(drag ? "dragging" : "not dragging");
        browser.heard.clear();
        browser.drag = drag;
        stage.press(kLayersMidX, kLayersMidY, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
        stage.pointer_left(ui_paint::testing_fonts::fonts());
        EXPECT_EQ(browser.count("cancel"), 1);
        stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
        EXPECT_EQ(browser.count("release"), drag ? 1 : 0);
    }
    browser.heard.clear();
    browser.drag = true;
    stage.press(kLayersMidX, kLayersMidY, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage.focus_lost(ui_paint::testing_fonts::fonts());
    EXPECT_EQ(browser.count("end"), 1);
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_EQ(browser.count("release"), 0) << "losing the focus ends the sheet's press";
}

TEST_F(StageLayersTest, TheAvatarGoesBeforeTheSheetUnlessTheSheetCoversIt) {
    stage.chrome().set_identity("u1", "River Stone");
    const dashboard::ViewerMetrics& m = stage.viewer().metrics;
    const float avatar_x = m.rail_width / 2.0f, avatar_y = kLayersWindow.height - 12.0f - m.avatar_size / 2.0f;
    browser.is_open = true;
    browser.sheet = SurfaceRect{400, 48, 480, 752};
    EXPECT_TRUE(stage.own_layer_at(avatar_x, avatar_y));
    EXPECT_TRUE(stage.own_layer_at(kLayersMidX, kLayersMidY)) << "under the sheet";
    EXPECT_FALSE(stage.own_layer_at(200.0f, kLayersMidY));
    stage.pointer_moved(avatar_x, avatar_y, ui_paint::testing_fonts::fonts());
    stage.press(avatar_x, avatar_y, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_EQ(browser.count("press"), 0);
    EXPECT_TRUE(std::exchange(stage.avatar_clicked, false));

    browser.sheet = SurfaceRect{0, 48, 480, 752};  // now over the rail's foot
    stage.press(avatar_x, avatar_y, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_EQ(browser.count("press"), 1);
    EXPECT_FALSE(stage.avatar_clicked);
}

TEST_F(StageLayersTest, DockedTheWheelNudgesAnEngagedGestureByWholeSteps) {
    const std::size_t selected = dock_middle();
    fakes::FakeSurface& surface = *surfaces[selected];
    surface.carrying = true;
    EXPECT_TRUE(stage.surface_engaged());
    for (int turn = 0; turn < 3; ++turn) stage.on_wheel(0.4f, false);
    EXPECT_EQ(surface.steps, std::vector<std::int32_t>{1});
    EXPECT_NEAR(stage.wheel_remainder, 0.2f, 1e-5f);
    EXPECT_TRUE(surface.wheels.empty());
    stage.on_wheel(1.0f, true);  // the modifier keeps the wheel the page's
    EXPECT_EQ(surface.wheels, std::vector<float>{1.0f});
    EXPECT_FALSE(stage.nudge_gesture(0));
    EXPECT_NEAR(stage.wheel_remainder, 0.2f, 1e-5f) << "a zero step leaves the fraction";

    surface.carrying = false;
    stage.on_wheel(0.7f, false);
    EXPECT_EQ(surface.wheels.size(), 2u);
    EXPECT_FALSE(stage.nudge_gesture(1));
    EXPECT_EQ(stage.wheel_remainder, 0.0f);
    EXPECT_EQ(surface.steps.size(), 1u);
}

// The browser sheet takes the wheel over itself only: beside it the docked page turns sideways as
// it turns down.
TEST_F(StageLayersTest, DockedBesideTheSheetTheWheelTurnsThePageSideways) {
    const std::size_t selected = dock_middle();
    fakes::FakeSurface& surface = *surfaces[selected];
    browser.is_open = true;
    browser.sheet = SurfaceRect{800, 48, 480, 752};
    stage.pointer_moved(kLayersMidX, kLayersMidY, ui_paint::testing_fonts::fonts());
    stage.wheel_sideways(1.5f);
    EXPECT_EQ(surface.sideways, std::vector<float>{1.5f});
    stage.pointer_moved(1000.0f, kLayersMidY, ui_paint::testing_fonts::fonts());
    stage.wheel_sideways(2.0f);
    EXPECT_EQ(surface.sideways, std::vector<float>{1.5f}) << "over the sheet";
    browser.is_open = false;
    overlay.open = true;
    stage.pointer_moved(kLayersMidX, kLayersMidY, ui_paint::testing_fonts::fonts());
    stage.wheel_sideways(2.0f);
    EXPECT_EQ(surface.sideways, std::vector<float>{1.5f}) << "under an open overlay";
}

TEST_F(StageLayersTest, SecondaryPressesAndCarriedPanesReachOnlyTheDockedPage) {
    EXPECT_FALSE(stage.secondary_press(kLayersMidX, kLayersMidY, 1.0f, ui_paint::testing_fonts::fonts())) << "the ring";
    auto given_back = stage.accept_carry(kLayersMidX, kLayersMidY, std::make_unique<docking::DockPanel>());
    EXPECT_TRUE(given_back) << "the ring takes no pane";

    const std::size_t selected = dock_middle();
    fakes::FakeSurface& surface = *surfaces[selected];
    EXPECT_FALSE(stage.secondary_press(kLayersMidX, 47.0f, 1.0f, ui_paint::testing_fonts::fonts())) << "one pixel inside the top bar";
    EXPECT_TRUE(stage.secondary_press(kLayersMidX, kLayersMidY, 1.0f, ui_paint::testing_fonts::fonts()));
    ASSERT_EQ(surface.secondary_presses.size(), 1u);

    overlay.open = true;
    given_back = stage.accept_carry(kLayersMidX, kLayersMidY, std::move(given_back));
    EXPECT_TRUE(given_back) << "not under an open overlay";
    overlay.open = false;
    surface.refuse_panes = true;
    given_back = stage.accept_carry(kLayersMidX, kLayersMidY, std::move(given_back));
    EXPECT_TRUE(given_back);
    surface.refuse_panes = false;
    EXPECT_FALSE(stage.accept_carry(kLayersMidX, kLayersMidY, std::move(given_back)));
    EXPECT_TRUE(stage.pointer_down);
    EXPECT_EQ(stage.pointer_phase, 2u) << "the drag goes on in the page";
    const auto out = stage.take_drag_out(ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->first, stage.panels()[selected].id);
    EXPECT_FALSE(stage.take_drag_out(ui_paint::testing_fonts::fonts()));
}

TEST_F(StageLayersTest, ThePaneOverlayLabelsEachTitledPaneThatHoldsItsLabel) {
    const std::size_t selected = dock_middle();
    stage.frame(kLayersWindow, 1.0f, lines);
    const std::size_t bare = stage.layer(5).record_vertices.size();
    fakes::FakeSurface& surface = *surfaces[selected];
    surface.pane_rects = {{{100, 100, 400, 300}, 1}, {{500, 100, 400, 300}, 2}, {{100, 400, 40, 20}, 3}};
    surface.titles = {{1, "Revenue"}, {3, "Too long for its pane"}};  // pane 2 has no title
    stage.set_pane_overlay_on(true);
    EXPECT_TRUE(stage.advance(0.1f, kLayersWindow)) << "the labels fade in";
    stage.advance(0.3f, kLayersWindow);
    stage.frame(kLayersWindow, 1.0f, lines);
    EXPECT_EQ(stage.layer(5).record_vertices.size(), bare + 6) << "one plate";
    EXPECT_FALSE(stage.layer(5).record_glyphs.empty());
    stage.set_pane_overlay_on(false);
    stage.advance(0.3f, kLayersWindow);
    stage.frame(kLayersWindow, 1.0f, lines);
    EXPECT_EQ(stage.layer(5).record_vertices.size(), bare);
}

TEST_F(StageLayersTest, TheTopBarIsFreeBesideItsButtons) {
    EXPECT_TRUE(stage.top_bar_free_at(kLayersMidX, 20.0f));
    EXPECT_FALSE(stage.top_bar_free_at(kLayersMidX, 60.0f)) << "below the bar";
    EXPECT_FALSE(stage.top_bar_free_at(4.0f, 20.0f)) << "the rail";
}

// The prompt and the sheet stand over the stage, leaving the rail and the top bar uncovered; the
// overlay, whose menus hang from the top bar, is painted and pressed in the window.
TEST_F(StageLayersTest, TheSheetAndThePromptStandOverTheStageRectangle) {
    prompt.is_open = overlay.open = browser.is_open = true;
    stage.advance(0.0f, kLayersWindow);
    const ViewerFrame out = stage.frame(kLayersWindow, 1.25f, lines);
    const SurfaceRect expected{84.0f, 48.0f, 1196.0f, 752.0f};
    EXPECT_EQ(out.stage, expected);
    EXPECT_EQ(stage.stage_rect(), expected);
    for (const ui_paint::Rect& host : {prompt.host, browser.host}) {
        EXPECT_EQ(host.x, expected.x);
        EXPECT_EQ(host.y, expected.y);
        EXPECT_EQ(host.width, expected.width);
        EXPECT_EQ(host.height, expected.height);
    }
    EXPECT_EQ(overlay.host.width, kLayersWindow.width);
    prompt.is_open = false;
    stage.press(640.0f, 400.0f, 1.25f, 0, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(overlay.pressed_in, kLayersWindow);
}

TEST_F(StageLayersTest, TheThumbnailFadesInWhileAPaneIsDraggedInTheDockedPage) {
    const std::size_t selected = dock_middle();
    stage.frame(kLayersWindow, 1.0f, lines);
    const std::size_t bare = stage.layer(4).record_vertices.size();
    surfaces[selected]->thumbnail = MinimapView{{100, 100, 800, 600}, {{{100, 100, 400, 600}, 1}, {{500, 100, 400, 600}, 2}}, {}};
    EXPECT_TRUE(stage.advance(0.09f, kLayersWindow)) << "still fading in";
    EXPECT_NEAR(stage.minimap_fade(), 0.5f, 1e-5f);
    EXPECT_FALSE(stage.advance(0.2f, kLayersWindow));
    EXPECT_EQ(stage.minimap_fade(), 1.0f);
    stage.frame(kLayersWindow, 1.0f, lines);
    EXPECT_EQ(stage.layer(4).record_vertices.size(), bare + 3 * 6) << "the thumbnail and its two panes";
    // A switch to a neighbour shows no thumbnail: the page under it is changing.
    stage.viewer().transfer() = {.from_panel = stage.panels()[selected].id, .to_panel = stage.panels()[0].id,
                                 .blend = {.start_ms = stage.viewer().now_ms(), .duration_ms = 1.0e6, .from = 0.0f, .to = 1.0f}};
    stage.frame(kLayersWindow, 1.0f, lines);
    EXPECT_EQ(stage.layer(4).record_vertices.size(), bare) << "no thumbnail during a switch";
    stage.viewer().transfer() = {};
    surfaces[selected]->thumbnail.reset();
    stage.advance(0.2f, kLayersWindow);
    EXPECT_EQ(stage.minimap_fade(), 0.0f);
}

// A pane whose every press picks it up.
class DraggedPaneContent : public docking::DockPanel {
public:
    docking::PressResult press(docking::Point, std::uint32_t, const docking::DockStyle&, docking::FontSystem&) override {
        return docking::PressResult::kDragPanel;
    }
};

TEST(StageEscape, APaneDragInTheDockedDashboardEndsFirstAndTheNextEscapeStepsOut) {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    const auto factory = [](std::uint64_t, const docking::DockStyle&) { return std::make_unique<DraggedPaneContent>(); };
    stage.add_panel(ui_paint::testing_fonts::fonts(), Panel::docked("orders", factory));
    auto& surface = dynamic_cast<DockSurface&>(*stage.panels()[0].surface);
    surface.set_rect({0, 0, 800, 600});
    const auto left = surface.insert(std::make_unique<DraggedPaneContent>(), std::nullopt, docking::Side::kLeft);
    const auto right = surface.insert(std::make_unique<DraggedPaneContent>(), left, docking::Side::kRight);
    ASSERT_TRUE(right);
    const auto before = surface.layout_tree();
    EXPECT_FALSE(stage.finish_input(ui_paint::testing_fonts::fonts())) << "nothing selected and no drag";

    stage.select_panel(0);
    stage.viewer().zoom().blend.duration_ms = 0.0;
    ASSERT_TRUE(stage.is_flat());
    EXPECT_FALSE(stage.finish_input(ui_paint::testing_fonts::fonts())) << "docked, nothing in progress";

    // The right pane is picked up and held over the left pane's left edge: out of the tree.
    std::array<SurfaceRect, 2> rects{};
    for (const docking::PaneRect& pane : surface.panel_rects()) rects[pane.id == *left ? 0 : 1] = pane.rect;
    surface.pointer_pressed(rects[1].x + rects[1].width / 2, rects[1].y + rects[1].height / 2, ui_paint::testing_fonts::fonts());
    surface.pointer_moved(rects[0].x + 20, rects[0].y + rects[0].height / 2, ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(surface.is_carrying());
    ASSERT_EQ(surface.pane_ids(), std::vector<PanelId>{*left});
    stage.panels()[0].dirty = false;

    EXPECT_TRUE(stage.finish_input(ui_paint::testing_fonts::fonts()));
    EXPECT_FALSE(surface.wants_events());
    EXPECT_NE(surface.layout_tree(), before);
    EXPECT_EQ(surface.pane_ids(), (std::vector<PanelId>{*right, *left})) << "the pane lands where it was held";
    EXPECT_TRUE(stage.panels()[0].dirty);
    EXPECT_TRUE(stage.viewer().docked);
    EXPECT_TRUE(stage.is_flat());

    EXPECT_FALSE(stage.finish_input(ui_paint::testing_fonts::fonts()));
    EXPECT_TRUE(stage.escape_selected(ui_paint::testing_fonts::fonts()));
    EXPECT_FALSE(stage.viewer().docked);
}

class PoppedPaneContent : public docking::DockPanel {
public:
    std::optional<std::string> selected_title() const override { return "Orders"; }
};

TEST(StagePopOuts, APoppedPaneLeavesItsDashboardAndComesBackWhereItSat) {
    std::ostringstream lines;
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    const auto factory = [](std::uint64_t, const docking::DockStyle&) { return std::make_unique<PoppedPaneContent>(); };
    stage.add_panel(ui_paint::testing_fonts::fonts(), Panel::docked("first", factory));
    stage.add_panel(ui_paint::testing_fonts::fonts(), Panel::docked("second", factory));
    auto& surface = dynamic_cast<DockSurface&>(*stage.panels()[1].surface);
    surface.set_rect({0, 0, 800, 600});
    const auto left = surface.insert(std::make_unique<PoppedPaneContent>(), std::nullopt, docking::Side::kLeft);
    const auto right = surface.insert(std::make_unique<PoppedPaneContent>(), left, docking::Side::kRight);
    ASSERT_TRUE(right);
    EXPECT_FALSE(stage.take_popped_pane());

    // The pane's pop-out button parks it; once faded out it is the surface's pop-out.
    surface.dock().hide(*right, docking::HideReason::kPark);
    for (int frame = 0; frame < 10; ++frame) surface.update(0.1f);
    stage.panels()[1].dirty = false;
    std::optional<PoppedPane> popped = stage.take_popped_pane();
    ASSERT_TRUE(popped);
    EXPECT_EQ(popped->panel_id, stage.panels()[1].id);
    EXPECT_EQ(popped->title, "Orders");
    EXPECT_EQ(popped->home.kind, PaneHome::Kind::kBeside);
    EXPECT_EQ(surface.pane_ids(), std::vector<PanelId>{*left});
    EXPECT_TRUE(stage.panels()[1].dirty);
    EXPECT_FALSE(stage.take_popped_pane()) << "taken once";

    // A panel that is gone gives the pane back; its own panel takes it where it sat.
    popped->pane = stage.return_pane(99999, std::move(popped->pane), popped->home, ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(popped->pane);
    EXPECT_FALSE(stage.return_pane(popped->panel_id, std::move(popped->pane), popped->home, ui_paint::testing_fonts::fonts()));
    ASSERT_EQ(surface.pane_ids().size(), 2u);
    EXPECT_EQ(surface.pane_ids().front(), *left) << "back on the right of its sibling";
}

TEST(StageRail, ATileDraggedIntoTheDockedDashboardAddsAPaneWhereItIsDropped) {
    std::ostringstream lines;
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    int made = 0;
    stage.add_panel(ui_paint::testing_fonts::fonts(), Panel::docked("orders", [&made](std::uint64_t, const docking::DockStyle&) {
        ++made;
        return std::make_unique<DraggedPaneContent>();
    }));
    auto& surface = dynamic_cast<DockSurface&>(*stage.panels()[0].surface);
    const auto first = surface.insert(std::make_unique<DraggedPaneContent>(), std::nullopt, docking::Side::kLeft);
    ASSERT_TRUE(first);
    stage.chrome().set_rail_entries({RailEntry{"Pane", "plus", 0, 0}, RailEntry{"Hub", "graph", 2, 1}}, std::nullopt);
    stage.viewer().metrics.rail_width = 84.0f;
    stage.select_panel(0);
    stage.viewer().zoom().blend.duration_ms = 0.0;
    stage.frame(kLayersWindow, 1.0f, lines);
    ASSERT_TRUE(stage.is_flat());
    const RailLayout rail = stage.chrome().rail_layout(stage.chrome_view(1.0f));
    ASSERT_GE(rail.items.size(), 1u);
    const auto tile = rail.items[0];

    stage.pointer_moved(tile.x + tile.width / 2, tile.y + tile.height / 2, ui_paint::testing_fonts::fonts());
    stage.press(tile.x + tile.width / 2, tile.y + tile.height / 2, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(stage.pointer_phase, 2u) << "the docked dashboard holds the press";
    const docking::Rect page = surface.panel_rects().at(0).rect;
    stage.pointer_moved(page.x + page.width - 20.0f, page.y + page.height / 2, ui_paint::testing_fonts::fonts());  // the pane's right edge
    ASSERT_TRUE(surface.is_carrying());
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_EQ(made, 1);
    const std::vector<PanelId> panes = surface.pane_ids();
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_EQ(panes[0], *first) << "the new pane lands right of the one there";
    EXPECT_FALSE(surface.wants_events());
}

TEST_F(StageLayersTest, LayersAnimateWhileTheSheetShowsThePromptIsOpenOrTheOverlayMoves) {
    constexpr std::tuple<bool, bool, bool, bool, bool> kCases[] = {
        // sheet shown  prompt open  overlay open  overlay moving  animating
        {false, false, false, false, false},
        {true,  false, false, false, true},   // fading out counts: the sheet is still painted
        {false, true,  false, false, true},
        {false, false, true,  false, false},  // an overlay at rest needs no frames
        {false, false, false, true,  true},   // closing, still fading
    };
    for (auto [sheet, prompt_is_open, overlay_is_open, overlay_moving, animating] : kCases) {
        SCOPED_TRACE(testing::Message() << "sheet=" << sheet << " prompt=" << prompt_is_open
                                        << " overlay=" << overlay_is_open << " moving=" << overlay_moving);
        browser.painting = sheet;
        prompt.is_open = prompt_is_open;
        overlay.open = overlay_is_open;
        overlay.moving = overlay_moving;
        EXPECT_EQ(stage.layers_animating(), animating);
    }
    stage.set_layers({});
    stage.set_overlay(nullptr);
    EXPECT_FALSE(stage.layers_animating());  // no layers at all
}

}  // namespace
}  // namespace velmar::dashboard_view
