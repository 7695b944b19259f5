// The stage's side of the chrome: caption labels kept in step with the panels, persistence
// statuses, new metrics, the stage rectangle, and rail and footer presses reported as clicks.
#include <gtest/gtest.h>

#include <sstream>

#include "dashboard/dashboard_view/chrome/palettes.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

Stage chrome_stage(std::size_t panels) {
    Stage stage({.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts());
    for (std::size_t index = 0; index < panels; ++index) stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel(fmt::format("p{}", index)));
    return stage;
}

TEST(PreviewLabelList, InsertMoveAndAnimate) {
    PreviewLabels labels;
    for (const char* text : {"first", "second", "third"}) labels.insert(labels.size(), text, 16, 22, ui_paint::testing_fonts::fonts());
    EXPECT_GT(labels[0].width, 2.0f);
    labels.move_label(0, 2);
    EXPECT_EQ(labels[0].label.text(), "second");
    EXPECT_EQ(labels[2].label.text(), "first");
    labels.move_label(1, 1);
    labels.move_label(0, 3);  // past the end: nothing
    EXPECT_EQ(labels[1].label.text(), "third");

    // Hovered then not, while selected: the emphasis still aims at 1.
    EXPECT_TRUE(labels.animate(0, true, true, 0.0));
    labels.animate(0, false, true, 10.0);
    EXPECT_EQ(labels[0].emphasis.to, 1.0f);
    EXPECT_EQ(labels[0].selection.to, 1.0f);
    // Long after the settle time the unchanged state snaps once, then reports nothing.
    EXPECT_TRUE(labels.animate(0, false, true, 60'000.0));
    EXPECT_FALSE(labels.animate(0, false, true, 60'001.0));
    EXPECT_FALSE(labels.animate(7, true, true, 0.0));
}

TEST(StageChrome, PanelStatusRewritesTheLabelOnlyWhenItChanges) {
    Stage stage = chrome_stage(2);
    ui_paint::FontSystem& fonts = ui_paint::testing_fonts::fonts();
    EXPECT_FALSE(stage.set_panel_status(5, PanelStatus{}, fonts));
    EXPECT_FALSE(stage.set_panel_status(0, std::nullopt, fonts));  // already none
    EXPECT_TRUE(stage.set_panel_status(0, PanelStatus{.status = StatusKind::kUnsaved}, fonts));
    EXPECT_EQ(stage.preview_labels()[0].label.text(), "\u25cf p0 \u00b7 Yours");
    EXPECT_FALSE(stage.set_panel_status(0, PanelStatus{.status = StatusKind::kUnsaved}, fonts));
    EXPECT_TRUE(stage.set_panel_status(0, PanelStatus{.pinned = 4, .status = StatusKind::kUnsaved}, fonts));
    EXPECT_EQ(stage.preview_labels()[0].label.text(), "\u25cf p0 \u00b7 Yours v4");
    EXPECT_TRUE(stage.set_panel_status(1, PanelStatus{.status = StatusKind::kUnavailable}, fonts));
    EXPECT_EQ(stage.preview_labels()[1].label.text(), "p1");
    stage.remove_panel(0);
    EXPECT_EQ(stage.preview_labels().size(), 1u);
    EXPECT_EQ(stage.preview_labels()[0].label.text(), "p1");
}

// The application's minute update and the directory's photo broadcast, as the chrome sees them.
TEST(StageChrome, ClocksReplacedOnlyWhenAnEntryDiffersAndPhotosGoByHash) {
    Stage stage = chrome_stage(0);
    std::vector<MarketClock> clocks{{"09:00", "Tokyo open", "Tokyo", "TYO", false}};
    EXPECT_TRUE(stage.set_market_clocks(clocks));
    stage.chrome().tooltip_cache = Chrome::TooltipCache{3, 0, "Tokyo open", 50.0f};
    stage.chrome().clock_widths = Chrome::ClockWidths{};
    EXPECT_FALSE(stage.set_market_clocks(clocks));
    EXPECT_TRUE(stage.chrome().tooltip_cache) << "an equal list keeps the tooltip";
    EXPECT_TRUE(stage.chrome().clock_widths);
    clocks[0].detail = "Tokyo closed";
    EXPECT_TRUE(stage.set_market_clocks(clocks));
    EXPECT_FALSE(stage.chrome().tooltip_cache);
    EXPECT_FALSE(stage.chrome().clock_widths) << "measured again at the next chrome pass";

    stage.photo_delivered(7, PhotoDelivery{40});
    stage.photo_delivered(7, PhotoDelivery{80});
    stage.photo_delivered(8, PhotoDelivery{40});
    stage.photo_evicted(7);
    EXPECT_EQ(stage.chrome().avatar_photos, (std::set<std::pair<std::uint64_t, std::uint32_t>>{{8, 40}}));
    EXPECT_EQ(stage.chrome().avatar_marks, (std::set<std::uint64_t>{8}));
}

TEST(StageChrome, ThemeReachesEveryDockedSurface) {
    Stage stage = chrome_stage(2);
    for (Panel& panel : stage.panels()) panel.dirty = false;
    stage.set_theme(4);  // index modulo 3: Dark
    EXPECT_EQ(stage.chrome().theme_index(), 1u);
    const ChromeColours dark = chrome_colours(theme_palette(1));
    for (const Panel& panel : stage.panels()) {
        EXPECT_TRUE(panel.dirty);
        EXPECT_EQ(panel.surface->look().dock.dim_colour, dark.stage);
        EXPECT_EQ(panel.surface->look().dock.packed_colour, dark.text_highlight);
    }
    EXPECT_EQ(stage.clear_colour(), (std::array<float, 4>{dark.stage[0], dark.stage[1], dark.stage[2], dark.stage[3]}));
    // A panel added later stands in the same look.
    stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel("late"));
    EXPECT_EQ(stage.panels().back().surface->look().dock.dim_colour, dark.stage);
}

TEST(StageChrome, NewMetricsRemeasureOnlyWhenTheyDiffer) {
    Stage stage = chrome_stage(1);
    std::ostringstream lines;
    stage.frame({0, 0, 800, 600}, 1.0f, lines);
    stage.chrome().initials_width = 12.0f;
    stage.set_metrics(stage.viewer().metrics, ui_paint::testing_fonts::fonts());  // the same record: nothing is measured again
    EXPECT_EQ(stage.chrome().initials_width, 12.0f);
    dashboard::ViewerMetrics wider = stage.viewer().metrics;
    wider.rail_width = 84.0f;
    stage.set_metrics(wider, ui_paint::testing_fonts::fonts());
    EXPECT_LT(stage.chrome().initials_width, 0.0f);
    EXPECT_EQ(stage.viewer().metrics.rail_width, 84.0f);
    // A NaN on both sides never compares equal: every call counts as a change.
    wider.caption_alpha = std::numeric_limits<float>::quiet_NaN();
    stage.set_metrics(wider, ui_paint::testing_fonts::fonts());
    stage.chrome().initials_width = 12.0f;
    stage.set_metrics(wider, ui_paint::testing_fonts::fonts());
    EXPECT_LT(stage.chrome().initials_width, 0.0f);
}

TEST(StageChrome, NewMetricsReachTheSurfacesAndTheFooterButLeaveTheKitsLookFlags) {
    Stage stage = chrome_stage(2);
    stage.chrome().set_footer(Footer({FooterItem{.label = "Grid"}}));
    std::ostringstream lines;
    stage.frame({0, 0, 800, 600}, 1.0f, lines);
    const float width_at_13 = stage.chrome().footer.items[0].label_width;
    for (Panel& panel : stage.panels()) panel.dirty = false;
    dashboard::ViewerMetrics larger = stage.viewer().metrics;
    larger.small_size = 20.0f;
    larger.small_line = 26.0f;
    stage.set_metrics(larger, ui_paint::testing_fonts::fonts());
    for (const PanelKit& kit : stage.panel_kits()) EXPECT_FALSE(kit.look_dirty) << "only a look change raises it";
    for (const Panel& panel : stage.panels()) EXPECT_TRUE(panel.dirty) << "the new dock look is drawn";
    stage.frame({0, 0, 800, 600}, 1.0f, lines);
    // A text item is as wide as its label at the size it is drawn in.
    EXPECT_FLOAT_EQ(stage.chrome().footer.items[0].label_width,
                    ui_paint::text_width("Grid", 20.0f, 26.0f, ui_paint::testing_fonts::fonts()));
    EXPECT_GT(stage.chrome().footer.items[0].label_width, width_at_13);
}

TEST(StageChrome, StageRectSnapsToDevicePixels) {
    Stage stage = chrome_stage(0);
    dashboard::ViewerMetrics metrics = stage.viewer().metrics;
    metrics.rail_width = 64.0f;
    stage.set_metrics(metrics, ui_paint::testing_fonts::fonts());
    std::ostringstream lines;
    stage.frame({0, 0, 801, 601}, 1.5f, lines);
    const SurfaceRect rect = stage.stage_rect(1.5f);
    EXPECT_FLOAT_EQ(rect.x, 64.0f);
    EXPECT_FLOAT_EQ(rect.y, 48.0f);
    EXPECT_FLOAT_EQ(rect.width, 1106.0f / 1.5f);
    EXPECT_FLOAT_EQ(rect.height, 830.0f / 1.5f);
    stage.frame({0, 0, 801, 40}, 1.0f, lines);
    EXPECT_FLOAT_EQ(stage.stage_rect(1.0f).height, 1.0f);
}

TEST(StageChrome, WindowDragAreaAndTopBarSlot) {
    Stage stage = chrome_stage(0);
    dashboard::ViewerMetrics metrics = stage.viewer().metrics;
    metrics.rail_width = 84.0f;
    stage.set_metrics(metrics, ui_paint::testing_fonts::fonts());
    std::ostringstream lines;
    stage.frame({0, 0, 1000, 700}, 1.0f, lines);
    EXPECT_TRUE(stage.window_drag_area_at(40, 20));    // the rail's top corner, even on the ring
    EXPECT_FALSE(stage.window_drag_area_at(40, 48));   // below the bar's height
    EXPECT_FALSE(stage.window_drag_area_at(500, 20));  // the top bar moves the window only docked or paused
    stage.viewer().paused = true;
    EXPECT_TRUE(stage.window_drag_area_at(500, 20));
    EXPECT_FALSE(stage.window_drag_area_at(500, 60));
    // With no panels the inset is still 28; the room runs from 16 left of the limit to the end.
    const std::array<float, 5> slot = stage.top_bar_slot();
    EXPECT_EQ(slot[0], 48.0f);
    EXPECT_EQ(slot[1], 28.0f);
    EXPECT_EQ(slot[2], metrics.title_size);
    EXPECT_FLOAT_EQ(slot[4], 16.0f + 16.0f);
    EXPECT_FALSE(stage.content_cursor(500, 300));  // nothing docked
}

// The top bar's title stands where the first panel's surface style puts it, in its text colour:
// twice the spacing unit and the gap in from the bar's edge.
TEST(StageChrome, TheTitleFollowsTheFirstSurfacesStyle) {
    Stage stage = chrome_stage(2);
    SurfaceLook look = stage.panels()[0].surface->look();
    look.dock.pad = 4.0f;
    look.dock.metrics[2] = 6.0f;
    look.dock.packed_colour = 0xff102030u;
    stage.panels()[0].surface->apply_look(look);
    EXPECT_EQ(stage.top_bar_slot()[1], 14.0f);
    const ChromeView view = stage.chrome_view(1.0f);
    ASSERT_TRUE(view.surface_style);
    EXPECT_EQ(view.surface_style->text_colour, 0xff102030u);
    EXPECT_EQ(title_x(view, 100.0f), 114.0f);
    EXPECT_EQ(title_x(chrome_stage(0).chrome_view(1.0f), 100.0f), 128.0f);  // no panels: 16 and 12
}

// The slot the application lays its tabs in counts the clocks as the bar will draw them, also
// in the frame a minute's new times arrive (their widths are measured only when the chrome paints).
TEST(StageChrome, TopBarSlotCountsClocksWhoseTimesJustChanged) {
    Stage stage = chrome_stage(0);
    std::ostringstream lines;
    const auto clocks = [](std::string time) {
        return std::vector<MarketClock>{{time, "Tokyo", "Tokyo", "TYO", false}, {time, "London", "London", "LDN", false}};
    };
    stage.set_market_clocks(clocks("09:00"));
    stage.frame({0, 0, 1280, 720}, 1.0f, lines);
    const float settled = stage.top_bar_slot()[4];
    ASSERT_GT(settled, 16.0f + 16.0f) << "the clocks take room in the bar";
    stage.set_market_clocks(clocks("09:01"));
    EXPECT_FLOAT_EQ(stage.top_bar_slot()[4], settled);
}

// A paused stage reads its frozen time: the tests hold the clock there.
void hold_time(Stage& stage, double ms) {
    stage.viewer().paused = true;
    stage.viewer().frozen_at_ms = ms;
}

TEST(StageCamera, DeepZoomTargetAndItsWayOut) {
    Stage stage = chrome_stage(3);
    std::ostringstream lines;
    stage.frame({0, 0, 1600, 900}, 1.0f, lines);
    stage.scene(stage.frame({0, 0, 1600, 900}, 1.0f, lines), 0, {1600, 900}, 1.0f);  // poses the panels
    stage.viewer().distance = 3.5f;
    EXPECT_FALSE(stage.deep_zoom_target());  // deep zoom is off
    stage.set_deep_zoom(true);
    EXPECT_FALSE(stage.deep_zoom_target());  // 3.5 is too far to enter...
    stage.viewer().deep_zoom_near = true;
    EXPECT_TRUE(stage.deep_zoom_target());  // ...but near enough to stay
    stage.viewer().distance = 2.5f;
    stage.set_deep_zoom(false);
    EXPECT_EQ(stage.viewer().distance, 3.0f);
    EXPECT_FALSE(stage.viewer().deep_zoom_near);
    EXPECT_FLOAT_EQ(stage.still_seconds(), 0.25f);
    // The grid keeps its distance.
    stage.viewer().arrangement = std::make_unique<dashboard::Grid>();
    stage.viewer().distance = 2.5f;
    stage.set_deep_zoom(false);
    EXPECT_EQ(stage.viewer().distance, 2.5f);
}

TEST(StageCamera, CurveTogglesFromWhereItStands) {
    Stage stage = chrome_stage(2);
    std::ostringstream lines;
    stage.frame({0, 0, 1600, 900}, 1.0f, lines);
    hold_time(stage, 1000.0);
    stage.toggle_curve();
    const dashboard::Blend first = stage.viewer().curve();
    EXPECT_FALSE(stage.viewer().curve_on);
    EXPECT_EQ(first.from, 1.0f);
    EXPECT_EQ(first.to, 0.0f);
    EXPECT_DOUBLE_EQ(first.duration_ms, 700.0);
    // Toggled back halfway: from the partly flattened value, for 0.7 s times the way back.
    hold_time(stage, 1350.0);
    stage.toggle_curve();
    const dashboard::Blend second = stage.viewer().curve();
    EXPECT_TRUE(stage.viewer().curve_on);
    EXPECT_FLOAT_EQ(second.from, 0.5f);
    EXPECT_NEAR(second.duration_ms, 350.0, 1e-3);
    // The grid has no curve to toggle.
    stage.viewer().arrangement = std::make_unique<dashboard::Grid>();
    stage.toggle_curve();
    EXPECT_TRUE(stage.viewer().curve_on);
}

TEST(StageRing, LabelHoverHoldAndEmptyStage) {
    Stage stage = chrome_stage(1);
    std::ostringstream lines;
    ViewerFrame out = stage.frame({0, 0, 1600, 900}, 1.0f, lines);
    stage.fit_camera(out.stage);
    stage.scene(stage.frame({0, 0, 1600, 900}, 1.0f, lines), 0, {1600, 900}, 1.0f);
    hold_time(stage, 5000.0);
    const dashboard::LabelPlacement at = stage.label_geometry(stage.camera(), 0, 1.0f);
    ASSERT_TRUE(at.visible);
    const float y = at.top + at.height / 2.0f;
    EXPECT_FALSE(stage.label_hover_hold(0, at.left + 2.0f, y));  // the emphasis is at rest at 0
    stage.preview_labels()[0].emphasis.from = stage.preview_labels()[0].emphasis.to = 1.0f;
    EXPECT_TRUE(stage.label_hover_hold(0, at.left - 3.0f, y));
    EXPECT_FALSE(stage.label_hover_hold(0, at.left - 5.0f, y));
    stage.preview_labels()[0].emphasis.from = stage.preview_labels()[0].emphasis.to = 0.05f;
    EXPECT_FALSE(stage.label_hover_hold(0, at.left + 2.0f, y));
    EXPECT_FALSE(stage.label_hover_hold(3, at.left + 2.0f, y));

    // Just beside the label the pick keeps the hovered panel, so a press there takes what the hover
    // shows; without a hover, or with a panel selected, nothing is there.
    stage.preview_labels()[0].emphasis.from = stage.preview_labels()[0].emphasis.to = 1.0f;
    stage.hovered_panel.reset();
    EXPECT_EQ(stage.hit_panel(at.left - 3.0f, y), std::nullopt);
    stage.hovered_panel = 0;
    EXPECT_EQ(stage.hit_panel(at.left - 3.0f, y), std::optional<std::size_t>(0));
    EXPECT_EQ(stage.hit_panel(at.left - 5.0f, y), std::nullopt);
    stage.viewer().selected = 0;
    EXPECT_EQ(stage.hit_panel(at.left - 3.0f, y), std::nullopt);
    stage.viewer().selected.reset();
    stage.hovered_panel.reset();

    stage.viewer().paused = false;
    EXPECT_FALSE(stage.on_empty_stage(800, 20));  // the top bar
    EXPECT_TRUE(stage.on_empty_stage(20, 880));   // a corner of the stage, clear of the ring
    EXPECT_FALSE(stage.on_empty_stage(800, 450)); // the panel in front
    // The hover hold keeps the pick beside the label, but there is no panel there: empty stage.
    stage.hovered_panel = 0;
    EXPECT_TRUE(stage.on_empty_stage(at.left - 3.0f, y));
}

TEST(StageChrome, TooltipReadsInTheCaptionColour) {
    for (const std::size_t panels : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(testing::Message() << "panels=" << panels);
        Stage stage = chrome_stage(panels);
        dashboard::ViewerMetrics metrics = stage.viewer().metrics;
        metrics.rail_width = 64.0f;
        stage.set_metrics(metrics, ui_paint::testing_fonts::fonts());
        stage.chrome().set_identity("u7", "Ann Example");
        const SurfaceRect window{0, 0, 1000, 700};
        std::ostringstream lines;
        stage.frame(window, 1.0f, lines);
        // The user's avatar at the foot of the rail, rested on past the delay.
        ASSERT_TRUE(stage.pointer_moved(32.0f, window.height - 12.0f - metrics.avatar_size / 2.0f, ui_paint::testing_fonts::fonts()));
        stage.advance(stage.chrome().tooltip_delay_s + 0.1f, window);
        stage.frame(window, 1.0f, lines);
        const std::vector<ui_paint::TextItem>& items = stage.layer(5).texts.items;
        ASSERT_FALSE(items.empty());
        const std::uint32_t expected =
            panels == 0 ? stage.chrome().colours().text : stage.panels().front().surface->look().dock.packed_colour;
        EXPECT_EQ(items.front().colour, expected);
    }
}

TEST(StageChrome, RailHitFindsOnlyEnabledEntries) {
    Stage stage = chrome_stage(1);
    dashboard::ViewerMetrics metrics = stage.viewer().metrics;
    metrics.rail_width = 84.0f;
    stage.set_metrics(metrics, ui_paint::testing_fonts::fonts());
    // On the ring with nothing selected the pane tile and the section are disabled; a divider
    // never answers.
    stage.chrome().set_rail_entries({{"Hub", "chats-circle", 1, 0},
                                     {"Add", "plus", 0, 0},
                                     {"Panels", "stack", 2, 0},
                                     {"", "", 4, 0},
                                     {"Help", "question", 1, 2}},
                                    std::nullopt);
    std::ostringstream lines;
    stage.frame({0, 0, 1000, 700}, 1.0f, lines);
    const RailLayout layout = stage.chrome().rail_layout(stage.chrome_view(1.0f));
    const std::optional<std::size_t> expected[] = {0, std::nullopt, std::nullopt, std::nullopt, 4};
    for (std::size_t index = 0; index < layout.items.size(); ++index) {
        const Rect& item = layout.items[index];
        EXPECT_EQ(stage.rail_hit(item.x + item.width / 2, item.y + item.height / 2), expected[index]) << index;
    }
    EXPECT_EQ(stage.rail_hit(500, 300), std::nullopt);
    // A press on a disabled entry holds nothing, so its release is no click.
    const Rect& add = layout.items[1];
    stage.pointer_moved(add.x + 2, add.y + 2, ui_paint::testing_fonts::fonts());
    stage.press(add.x + 2, add.y + 2, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_FALSE(stage.released_chrome);
    // Without a rail nothing is hit where the entries were.
    metrics.rail_width = 0.0f;
    stage.set_metrics(metrics, ui_paint::testing_fonts::fonts());
    const Rect& hub = layout.items[0];
    EXPECT_EQ(stage.rail_hit(hub.x + 2, hub.y + 2), std::nullopt);
}

TEST(StageChrome, RailAndFooterPressesBecomeClicks) {
    Stage stage = chrome_stage(1);
    dashboard::ViewerMetrics metrics = stage.viewer().metrics;
    metrics.rail_width = 84.0f;
    stage.set_metrics(metrics, ui_paint::testing_fonts::fonts());
    stage.chrome().set_rail_entries({{"Hub", "chats-circle", 1, 0}}, std::nullopt);
    stage.chrome().set_footer(Footer({FooterItem{.label = "Grid", .icon = "grid-four"}}));
    std::ostringstream lines;
    stage.frame({0, 0, 1000, 700}, 1.0f, lines);
    const Rect hub = stage.chrome().rail_layout(stage.chrome_view(1.0f)).items[0];
    stage.pointer_moved(hub.x + 4, hub.y + 4, ui_paint::testing_fonts::fonts());
    stage.press(hub.x + 4, hub.y + 4, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_EQ(std::exchange(stage.released_chrome, std::nullopt), std::optional<std::size_t>(0));
    EXPECT_FALSE(stage.chrome_hit || stage.back_clicked || stage.avatar_clicked) << "one request a click";
    // A held rail press follows the pointer: off the entry it loses its look, back on it regains it.
    stage.pointer_moved(hub.x + 4, hub.y + 4, ui_paint::testing_fonts::fonts());
    stage.press(hub.x + 4, hub.y + 4, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(stage.chrome().entry_state(stage.chrome_view(1.0f), 0), 2);
    EXPECT_TRUE(stage.pointer_moved(500, 300, ui_paint::testing_fonts::fonts()));
    EXPECT_EQ(stage.chrome().entry_state(stage.chrome_view(1.0f), 0), 0);
    EXPECT_TRUE(stage.pointer_moved(hub.x + 4, hub.y + 4, ui_paint::testing_fonts::fonts()));
    EXPECT_EQ(stage.chrome().entry_state(stage.chrome_view(1.0f), 0), 2);
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    ASSERT_TRUE(std::exchange(stage.released_chrome, std::nullopt));
    // The footer's button, then a release off it: no click.
    const Rect band = stage.chrome().footer_band(stage.chrome_view(1.0f));
    const Rect grid = stage.chrome().footer.item_rects(band)[0];
    stage.press(grid.x + 2, grid.y + 2, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_EQ(std::exchange(stage.chrome_hit, std::nullopt), std::optional<std::size_t>(0));
    stage.press(grid.x + 2, grid.y + 2, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage.pointer_moved(500, 300, ui_paint::testing_fonts::fonts());
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_FALSE(stage.chrome_hit);

    // While visiting, the top bar's home chip: shown once the chrome is painted, a click on it.
    EXPECT_TRUE(stage.chrome().set_visit(VisitInfo{"pm", "Portfolio Manager", 3}));
    stage.mark_chrome_dirty();
    stage.frame({0, 0, 1000, 700}, 1.0f, lines);
    const auto& chip = stage.chrome().back_button;
    ASSERT_TRUE(chip.shown);
    EXPECT_LT(chip.rect.y + chip.rect.height, kTopBarHeight);
    stage.pointer_moved(chip.rect.x + 3, chip.rect.y + 3, ui_paint::testing_fonts::fonts());
    stage.press(chip.rect.x + 3, chip.rect.y + 3, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_TRUE(std::exchange(stage.back_clicked, false));
    const Rect gone{chip.rect.x, chip.rect.y, chip.rect.width, chip.rect.height};
    // Paused, the banner is not drawn and its button takes no press; resumed, both are back.
    stage.set_paused(true);
    stage.frame({0, 0, 1000, 700}, 1.0f, lines);
    EXPECT_FALSE(stage.chrome().back_button.shown);
    stage.press(gone.x + 3, gone.y + 3, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_FALSE(stage.back_clicked);
    stage.set_paused(false);
    stage.frame({0, 0, 1000, 700}, 1.0f, lines);
    EXPECT_TRUE(stage.chrome().back_button.shown);
    // Without the visit the chip is gone and a press there is no click.
    EXPECT_TRUE(stage.chrome().set_visit(std::nullopt));
    EXPECT_FALSE(stage.chrome().back_button.shown);
    stage.press(gone.x + 3, gone.y + 3, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_FALSE(stage.back_clicked);
}

}  // namespace
}  // namespace velmar::dashboard_view
