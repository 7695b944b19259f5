// The root viewer over the mock store: which dashboards the ring opens, what their restored
// layouts answer the control host, and that a recorded panel carries the data views' text.
#include <gtest/gtest.h>

#include "dashboard/dashboard_gfx/exec/published_frame.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <tuple>
#include <sstream>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/shared/market_clocks.hpp"
#include "app/velmar_client/tests/deck_page_fake.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/tests/readable_dashboards.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "dashboard/dashboard/records/record_raster.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_core/section_rail.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

// The shared test fonts, borrowed: the viewer keeps a handle but never the ownership.
Fonts borrowed_fonts() { return Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()); }

class RootViewerOverTheSeed : public testing::Test {
protected:
    RootViewerOverTheSeed()
        : viewer_(borrowed_fonts(), dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr,
                  lines_) {
        for (const DashboardBuild& placement : readable_dashboards(dashboard_persist::seed_corpus()))
            viewer_.place_dashboard(placement);
    }
    std::ostringstream lines_;
    RootViewer viewer_;
};

TEST_F(RootViewerOverTheSeed, OpensWhatTheUserMayReadWithTheirLayouts) {
    std::vector<std::string> captions;
    for (const ViewerPanel& panel : viewer_.panels()) captions.push_back(panel.caption);
    // The other user's private draft stays out; shared and own dashboards come in store order.
    EXPECT_EQ(captions, (std::vector<std::string>{"Risk", "FX Desk", "PM Overview", "Flow Monitor"}));

    const std::vector<LeafPath> risk = viewer_.leaf_paths(0);
    ASSERT_EQ(risk.size(), 2u);
    EXPECT_EQ(risk[0].path, "a");
    EXPECT_EQ(risk[1].path, "b");
    const std::optional<PaneTabs> exposure = viewer_.tabs_at(0, risk[0].leaf);
    ASSERT_TRUE(exposure);
    // The pane draws its first data view but reports both stored tabs, so the layout reads back
    // as it was stored.
    ASSERT_EQ(exposure->tabs.size(), 2u);
    EXPECT_EQ(exposure->tabs[0].title, "Exposure");
    EXPECT_EQ(exposure->tabs[0].type_id, "dataview.v1");
    EXPECT_EQ(exposure->tabs[0].instance_id, "i-1");
    EXPECT_EQ(exposure->tabs[1].title, "Limits");
    EXPECT_EQ(exposure->tabs[1].instance_id, "i-2");
    EXPECT_EQ(viewer_.leaf_paths(1).size(), 1u) << "FX Desk is one pane";
    EXPECT_FALSE(viewer_.tabs_at(0, 999'999));

    EXPECT_FALSE(viewer_.selected_index());
    EXPECT_TRUE(viewer_.select_by_id(viewer_.panels()[2].id));
    EXPECT_EQ(viewer_.selected_index(), 2u);
    EXPECT_FALSE(viewer_.select_by_id(0));
}

// A browser that is on everything a cursor asks about, wherever it is hosted.
struct BrowserOnEverything final : BrowserPort {
    bool is_open() const override { return open; }
    void set_open(bool on) override { open = on; }
    bool windowed() const override { return own_window; }
    BrowserCursorFlags cursor_flags(float, float) override { return {true, true, true}; }
    void open_highlighted() override {}
    void type_text(std::string_view) override {}
    void move_highlight(int) override {}
    void move_cursor(MoveDirection, bool) override {}
    void delete_backward() override {}
    void delete_forward() override {}
    void select_all() override {}
    bool escape() override { return false; }
    bool hover(float, float, FrameRect) override { return false; }
    CursorShape cursor(float, float) override { return CursorShape::kDefault; }
    void clear_hover() override {}
    void end_press() override {}
    bool press(float, float) override { return false; }
    void release(float, float) override {}
    bool wheel(float, float, float) override { return false; }
    std::optional<WindowDrag> take_drag() override { return std::nullopt; }
    bool open = false, own_window = false;
};

// Only the browser open as a sheet of this window shapes its cursor: closed or in its own
// window, it is on nothing here.
TEST_F(RootViewerOverTheSeed, TheBrowsersCursorFlagsCountOnlyForItsSheet) {
    EXPECT_FALSE(viewer_.browser_cursor_flags(10, 10).link) << "no browser";
    BrowserOnEverything browser;
    viewer_.attach_browser(&browser);
    constexpr std::array<std::tuple<bool, bool, bool>, 3> kCases{{
        // open  own window  flags
        {false, false, false},
        {true, false, true},
        {true, true, false},
    }};
    for (const auto [open, own_window, on] : kCases) {
        browser.open = open;
        browser.own_window = own_window;
        const BrowserCursorFlags flags = viewer_.browser_cursor_flags(10, 10);
        EXPECT_EQ(flags.resizer && flags.divider && flags.link, on) << open << own_window;
        EXPECT_EQ(flags.resizer || flags.divider || flags.link, on) << open << own_window;
    }
    viewer_.attach_browser(nullptr);
}

// The footer is the view menu: its marks follow the viewer, and the ring's own motions cannot be
// chosen while the grid stands.
TEST_F(RootViewerOverTheSeed, TheViewMenuMarksFollowTheArrangement) {
    const auto marks = [this] {
        std::vector<std::pair<bool, bool>> out;  // checked, enabled
        for (const dashboard_view::FooterItem& item : viewer_.stage().chrome().footer.items)
            out.emplace_back(item.selected, item.enabled);
        return out;
    };
    using Marks = std::vector<std::pair<bool, bool>>;
    std::vector<std::string> labels;
    for (const dashboard_view::FooterItem& item : viewer_.stage().chrome().footer.items) labels.push_back(item.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Cylinder", "Grid", "Auto-rotate", "Curve", "Name labels"}));
    // The curve and the name labels are on by default.
    EXPECT_EQ(marks(), (Marks{{true, true}, {false, true}, {false, true}, {true, true}, {true, true}}));
    viewer_.toggle_auto_rotate();
    RootStage keys(viewer_);  // what G does
    keys.set_grid(true);
    EXPECT_EQ(marks(), (Marks{{false, true}, {true, true}, {true, false}, {true, false}, {true, true}}));
    keys.set_grid(false);
    EXPECT_EQ(marks(), (Marks{{true, true}, {false, true}, {true, true}, {true, true}, {true, true}}));
}

TEST_F(RootViewerOverTheSeed, SpotlightsCycleThroughTheSelectedLayout) {
    ASSERT_TRUE(viewer_.select_by_id(viewer_.panels()[0].id));
    const std::vector<LeafPath> leaves = viewer_.leaf_paths(0);
    EXPECT_TRUE(viewer_.cycle_focus(1));
    EXPECT_EQ(viewer_.first_escape_target(), (Spotlight{viewer_.panels()[0].id, leaves[0].leaf}));
    EXPECT_TRUE(viewer_.cycle_focus(1));
    EXPECT_EQ(viewer_.first_escape_target()->leaf, leaves[1].leaf);
    EXPECT_TRUE(viewer_.cycle_focus(1));
    EXPECT_EQ(viewer_.first_escape_target()->leaf, leaves[0].leaf) << "round again";
    EXPECT_FALSE(viewer_.light_spotlight(viewer_.panels()[1].id, 999'999)) << "a leaf the panel does not have";
    EXPECT_EQ(viewer_.first_escape_target()->leaf, leaves[0].leaf);
    viewer_.dismiss_all();
    EXPECT_FALSE(viewer_.first_escape_target());
}

// Measurement runs' phase loop: the docked dashboard's first pane zooms in, and once the zoom has
// ended, out again; nothing happens on the ring.
TEST_F(RootViewerOverTheSeed, ThePhaseLoopTogglesTheDockedFirstPaneOnceItsZoomEnds) {
    viewer_.advance(0.016f, 1280.0f, 720.0f);
    EXPECT_FALSE(viewer_.phase_loop_step()) << "nothing docked";
    viewer_.focus_panel(0);
    ASSERT_TRUE(viewer_.stage().viewer().docked);
    dashboard_view::DashSurface& surface = *viewer_.stage().panels()[0].surface;
    ASSERT_FALSE(surface.pane_ids().empty());
    EXPECT_TRUE(viewer_.phase_loop_step());
    viewer_.advance(0.016f, 1280.0f, 720.0f);
    EXPECT_TRUE(surface.is_animating());
    EXPECT_FALSE(viewer_.phase_loop_step()) << "the zoom still runs";
    for (int frame = 0; frame < 120 && surface.is_animating(); ++frame) viewer_.advance(0.016f, 1280.0f, 720.0f);
    EXPECT_FALSE(surface.is_animating());
    EXPECT_TRUE(viewer_.phase_loop_step());
    EXPECT_TRUE(surface.is_animating()) << "and back";
}

// A dashboard made or picked while another is docked flat is flipped to, not zoomed into from
// the ring; on the ring it is zoomed into.
TEST_F(RootViewerOverTheSeed, TransferFlipsADockedFlatViewAndSelectsOnTheRing) {
    viewer_.advance(0.016f, 1280.0f, 720.0f);
    viewer_.transfer_or_select(1);
    EXPECT_EQ(viewer_.selected_index(), 1u);
    EXPECT_FALSE(viewer_.stage().viewer().transfer().present()) << "from the ring there is nothing to flip from";

    viewer_.focus_panel(0);
    viewer_.advance(0.016f, 1280.0f, 720.0f);
    ASSERT_TRUE(viewer_.stage().is_flat());
    const std::size_t made = viewer_.new_dashboard("Dashboard 1");
    viewer_.transfer_or_select(made);
    EXPECT_EQ(viewer_.selected_index(), made);
    ASSERT_TRUE(viewer_.stage().viewer().transfer().present());
    EXPECT_EQ(viewer_.stage().viewer().transfer().to_panel, viewer_.panels()[made].id);

    viewer_.transfer_or_select(99);
    EXPECT_EQ(viewer_.selected_index(), made) << "an index past the panels does nothing";
}

// A dashboard closed from its label leaves once its fade has ended, reported to the request
// pump once.
TEST_F(RootViewerOverTheSeed, AClosedPanelIsHandedToThePumpWhenItsFadeEnds) {
    ASSERT_GE(viewer_.panel_count(), 2u);
    const std::uint64_t closing = viewer_.panel_id(1);
    EXPECT_TRUE(viewer_.take_close_requests().empty());
    viewer_.stage().close_panel(closing);
    viewer_.stage().viewer().panel_presence[1].duration_ms = 0.0;  // as 250 ms later
    viewer_.advance(0.016f, 1280.0f, 720.0f);
    EXPECT_EQ(viewer_.take_close_requests(), (std::vector<std::uint64_t>{closing}));
    viewer_.advance(0.016f, 1280.0f, 720.0f);
    EXPECT_TRUE(viewer_.take_close_requests().empty());
}

// A dashboard restored for a window of its own stays off the ring; the App opens the window.
TEST_F(RootViewerOverTheSeed, APlacementWithAWindowFrameIsKeptForItsWindow) {
    const DashboardBuild build = readable_dashboards(dashboard_persist::seed_corpus()).front();
    const std::uint64_t id = viewer_.place_dashboard(build, WindowFrame{40, 60, 900, 560}).panel;
    TextPlacement tile{.caption = "Unavailable", .tab_title = "Unavailable", .body = "could not load\n\nid: d-9"};
    tile.satellite = WindowFrame{5, 5, 400, 300};
    const auto [tile_id, taken] = viewer_.place_text(tile);
    EXPECT_TRUE(taken);
    EXPECT_EQ(viewer_.panel_count(), 4u);
    std::vector<RootViewer::WindowBound> bound = viewer_.take_window_bound();
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0].caption, "Risk");
    EXPECT_EQ(bound[0].frame, (WindowFrame{40, 60, 900, 560}));
    EXPECT_EQ(bound[1].caption, "Unavailable");
    EXPECT_TRUE(viewer_.take_window_bound().empty()) << "each taken once";
    // In its window the panel keeps the id the persistence host knows it by.
    const std::size_t index = viewer_.add_panel(borrowed_fonts(), std::move(bound[0].panel));
    EXPECT_EQ(viewer_.panel_id(index), id);
    EXPECT_NE(tile_id, id);
}

TEST_F(RootViewerOverTheSeed, ATextPanelShowsItsLinesInOneTab) {
    TextPlacement browser{.caption = "Browser (docked)", .tab_title = "Browser"};
    browser.lines = DockedBrowser::show({{"Risk", "desk.head \u2014 v2"}}, 0xFFFFFFFFu).labels;
    const auto [id, taken] = viewer_.place_text(browser);
    EXPECT_TRUE(taken);
    ASSERT_EQ(viewer_.panel_count(), 5u);
    EXPECT_EQ(viewer_.panel_id(4), id);
    EXPECT_EQ(viewer_.panel_caption(4), "Browser (docked)");
    const std::vector<LeafPath> leaves = viewer_.leaf_paths(4);
    ASSERT_EQ(leaves.size(), 1u);
    const std::optional<PaneTabs> tabs = viewer_.tabs_at(4, leaves[0].leaf);
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->tabs.size(), 1u);
    EXPECT_EQ(tabs->tabs[0].title, "Browser");
}

TEST_F(RootViewerOverTheSeed, AFrameRecordsThePanelsWithTheirText) {
    viewer_.advance(0.0f, 1280.0f, 720.0f);
    auto frame = viewer_.build_frame(7, 1280, 720, 1.0f, false);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->scene);
    EXPECT_EQ(frame->scene->panels.size(), 4u);
    EXPECT_EQ(frame->scene->look.render_host, 7u);
    EXPECT_NE(frame->scene->motion.radius_to, 0.0f) << "the ring has its radius";
    const std::vector<std::string> records = viewer_.record_lines();
    ASSERT_EQ(records.size(), 5u) << "one a panel, in panel order, then the flat record";
    EXPECT_TRUE(records[0].starts_with("[golden]   record 'Risk': ")) << records[0];
    EXPECT_EQ(records[4], "[golden]   record '<flat>': none") << "the ring shows no flat record";
    EXPECT_EQ(records[0].find(": 0 glyphs"), std::string::npos) << "the tables' text reaches the record: " << records[0];
    // Once the panes have settled, a still stage sends nothing unless forced.
    int sent = 0;
    for (int frame_number = 0; frame_number < 10; ++frame_number) {
        viewer_.advance(1.0f / 60.0f, 1280.0f, 720.0f);
        if (viewer_.build_frame(7, 1280, 720, 1.0f, false)) ++sent;
    }
    EXPECT_LT(sent, 10);
    viewer_.advance(1.0f / 60.0f, 1280.0f, 720.0f);
    EXPECT_FALSE(viewer_.build_frame(7, 1280, 720, 1.0f, false));
    EXPECT_TRUE(viewer_.build_frame(7, 1280, 720, 1.0f, true));
    // A window that keeps drawing sends the still stage too, counted as a repeat; a forced frame is none.
    const std::uint64_t repeats = viewer_.repeats();
    EXPECT_TRUE(viewer_.build_frame(7, 1280, 720, 1.0f, false, true));
    EXPECT_EQ(viewer_.repeats(), repeats + 1);
    EXPECT_TRUE(viewer_.build_frame(7, 1280, 720, 1.0f, true, true));
    EXPECT_EQ(viewer_.repeats(), repeats + 1);
}

// The first frame fits the ring; from then on the user's zoom stays relative to the fit when a
// dashboard joins the ring or the arrangement changes, frame after frame.
TEST_F(RootViewerOverTheSeed, TheZoomStaysRelativeToTheFitAsDashboardsComeAndTheArrangementChanges) {
    const auto draw = [this] {
        viewer_.advance(1.0f / 60.0f, 1280.0f, 720.0f);
        (void)viewer_.build_frame(7, 1280, 720, 1.0f, true);
    };
    dashboard_view::Stage& stage = viewer_.stage();
    const auto fit = [&stage] {
        return stage.viewer().arrangement->fit_distance(stage.panels().size(), stage.arrangement_metrics(stage.stage_rect()));
    };
    const auto kept = [&stage](float distance, float ratio) {
        const auto [near, far] = stage.distance_limits();
        return std::min(far, std::max(near, distance * ratio));
    };
    draw();
    EXPECT_FLOAT_EQ(stage.viewer().distance, stage.fitted_distance());
    stage.on_wheel(-1.0f, false);  // a line out
    const float zoomed = stage.viewer().distance;
    ASSERT_GT(zoomed, stage.fitted_distance());
    draw();

    float old_fit = fit();
    viewer_.place_dashboard(readable_dashboards(dashboard_persist::seed_corpus()).front());
    ASSERT_EQ(stage.panels().size(), 5u);
    const float added = kept(zoomed, fit() / old_fit);
    EXPECT_FLOAT_EQ(stage.viewer().distance, added);
    draw();
    EXPECT_FLOAT_EQ(stage.viewer().distance, added) << "the next frame keeps it";

    old_fit = fit();
    viewer_.set_layout_mode(false, 2, 3);  // more rows: a nearer fit
    ASSERT_NE(fit(), old_fit);
    const float switched = kept(added, fit() / old_fit);
    EXPECT_FLOAT_EQ(stage.viewer().distance, switched);
    draw();
    EXPECT_FLOAT_EQ(stage.viewer().distance, switched) << "the next frame keeps it";
}

TEST(RootViewerCuts, CutsLeaveTheFrameThreadAndLandWithALaterFrame) {
    std::ostringstream lines;
    std::atomic<int> wakes{0};
    auto pool = ui_shell::WorkerPool::start(2, "cut-test", [&wakes] { ++wakes; });
    RootViewer viewer(borrowed_fonts(), dashboard_view::ViewerSettings{.cuts_inline = false}, nullptr,
                      lines);
    viewer.set_cut_pool(pool);
    for (const DashboardBuild& placement : readable_dashboards(dashboard_persist::seed_corpus()))
        viewer.place_dashboard(placement);
    viewer.advance(0.0f, 1280.0f, 720.0f);
    ASSERT_TRUE(viewer.build_frame(7, 1280, 720, 1.0f, true));
    EXPECT_GT(viewer.stage().cuts_in_flight(), 0u) << "the first frame hands its cuts to the pool";
    // The viewer stays busy while cuts are out, so the loop keeps drawing until they land.
    test_support::wait_until([&] {
        viewer.advance(1.0f / 60.0f, 1280.0f, 720.0f);
        (void)viewer.build_frame(7, 1280, 720, 1.0f, false);
        return !viewer.busy();
    });
    EXPECT_FALSE(viewer.busy());
    EXPECT_EQ(viewer.stage().cuts_in_flight(), 0u);
    EXPECT_GT(wakes.load(), 0) << "each finished cut wakes the frame thread";
    // Every panel has landed its record.
    for (const std::string& line : viewer.record_lines())
        if (!line.starts_with("[golden]   record '<flat>'")) EXPECT_EQ(line.find(": none"), std::string::npos) << line;
}

// Held for the window's first picture, the cuts wait on the stage and keep the loop drawing; the
// first frame after the release hands them out, and every panel's record lands.
TEST(RootViewerCuts, HeldCutsLeaveAfterTheReleaseAndLand) {
    std::ostringstream lines;
    auto pool = ui_shell::WorkerPool::start(2, "cut-hold-test", [] {});
    RootViewer viewer(borrowed_fonts(), dashboard_view::ViewerSettings{.cuts_inline = false}, nullptr,
                      lines);
    viewer.set_cut_pool(pool);
    viewer.hold_cuts_for_first_picture();
    for (const DashboardBuild& placement : readable_dashboards(dashboard_persist::seed_corpus()))
        viewer.place_dashboard(placement);
    viewer.advance(0.0f, 1280.0f, 720.0f);
    ASSERT_TRUE(viewer.build_frame(7, 1280, 720, 1.0f, true));
    EXPECT_GT(viewer.stage().cuts_in_flight(), 0u);
    EXPECT_TRUE(viewer.busy()) << "held cuts keep the loop drawing, so a frame comes to hand them out";
    viewer.release_cuts();
    test_support::wait_until([&] {
        viewer.advance(1.0f / 60.0f, 1280.0f, 720.0f);
        (void)viewer.build_frame(7, 1280, 720, 1.0f, false);
        return !viewer.busy();
    });
    EXPECT_EQ(viewer.stage().cuts_in_flight(), 0u);
    for (const std::string& line : viewer.record_lines())
        if (!line.starts_with("[golden]   record '<flat>'")) EXPECT_EQ(line.find(": none"), std::string::npos) << line;
}

// A golden run's frame waits for the cuts it handed out: the first frame already shows every
// panel's cut, however long the workers took, and a hold for the first picture delays none.
TEST(RootViewerCuts, AwaitedCutsLandInTheFrameThatRecorded) {
    std::ostringstream lines;
    auto pool = ui_shell::WorkerPool::start(2, "cut-await-test", [] {});
    RootViewer viewer(borrowed_fonts(), dashboard_view::ViewerSettings{.cuts_inline = false}, nullptr,
                      lines);
    viewer.set_cut_pool(pool);
    viewer.set_cuts_awaited(true);
    viewer.hold_cuts_for_first_picture();
    viewer.stage().set_texture_cap(4096, true);  // as the application does once its renderer stands
    for (const DashboardBuild& placement : readable_dashboards(dashboard_persist::seed_corpus()))
        viewer.place_dashboard(placement);
    std::uint64_t shown_before = 0;
    for (int frame_number = 0; frame_number < 10; ++frame_number) {
        SCOPED_TRACE(frame_number);
        viewer.advance(1.0f / 60.0f, 1280.0f, 720.0f);
        const std::uint64_t revision = viewer.revision();
        const auto frame = viewer.build_frame(7, 1280, 720, 1.0f, true);
        ASSERT_TRUE(frame);
        EXPECT_EQ(viewer.stage().cuts_in_flight(), 0u);
        const auto shown = static_cast<std::uint64_t>(std::ranges::count_if(
            frame->scene->panels, [](const dashboard::ScenePanel& panel) { return dashboard::record_of(panel.content_raster) != nullptr; }));
        // A frame that recorded shows more of its panels at once.
        if (viewer.revision() != revision && shown_before < frame->scene->panels.size()) EXPECT_GT(shown, shown_before);
        shown_before = shown;
        if (!viewer.busy()) break;
    }
    EXPECT_FALSE(viewer.busy());
    EXPECT_EQ(shown_before, viewer.panel_count());
    EXPECT_GT(viewer.stage().frame_stats().latency_count, 0u) << "the cuts ran on the pool";
}

// The seeded ring with a deck of two fake pages on a clock the test moves.
class RootViewerWithDeck : public RootViewerOverTheSeed {
protected:
    RootViewerWithDeck()
        : deck_([] { return ui_paint::Theme::light_palette(); }, false, std::make_shared<test_support::SquareIcons>(),
                Deck::Options{[this] { return now_; }, [](std::string_view) {}}) {
        auto hub = std::make_unique<testing_deck::FakePage>(hub_log_);
        hub_page_ = hub.get();
        deck_.add_page(std::move(hub));
        deck_.add_page(std::make_unique<testing_deck::FakePage>(studio_log_));
        viewer_.attach_deck(&deck_);
    }
    // One frame after `ms` of the deck's clock.
    std::shared_ptr<const dashboard::Scene> step(double ms = 16.0) {
        now_ += ms;
        viewer_.advance(static_cast<float>(ms / 1000.0), 1280.0f, 720.0f);
        auto frame = viewer_.build_frame(7, 1280, 720, 1.0f, true);
        // The renderer takes the frame the deck asked a snapshot of and reports its size.
        if (viewer_.take_snapshot_ask()) deck_.snapshot_reported(1280, 720);
        return frame ? frame->scene : nullptr;
    }
    bool send(ui_shell_gfx::RunnerKind kind, float x, float y, std::string key = {}) {
        ui_shell_gfx::RunnerEvent event{.kind = kind, .window = 7, .x = x, .y = y, .flag = true};
        event.text = std::move(key);
        return viewer_.handle_input(event);
    }
    void click(float x, float y) {
        send(ui_shell_gfx::RunnerKind::kPointerMoved, x, y);
        send(ui_shell_gfx::RunnerKind::kPressed, x, y);
        send(ui_shell_gfx::RunnerKind::kReleased, x, y);
    }
    void click_rail(std::size_t entry) {
        dashboard_view::Stage& stage = viewer_.stage();
        const dashboard_view::RailLayout rail = stage.chrome().rail_layout(stage.chrome_view(1.0f));
        ASSERT_LT(entry, rail.items.size());
        const dashboard_view::Rect& item = rail.items[entry];
        click(item.x + item.width / 2, item.y + item.height / 2);
        // The App's request pump serves the section picks: the Dashboards (1, 0) and a page (2, k).
        while (const auto pick = viewer_.take_deck_pick())
            if (pick->first == 1 || pick->first == 2) deck_.go_to_section(pick->second);
    }

    double now_ = 1000.0;
    testing_deck::PageLog hub_log_, studio_log_;
    testing_deck::FakePage* hub_page_ = nullptr;  // owned by the deck
    Deck deck_;
};

TEST_F(RootViewerWithDeck, WhatAShownSectionsHeaderActsOnDoesNotMoveTheWindow) {
    ASSERT_TRUE(step());
    click_rail(3);  // Studio, whose fake header takes every point
    for (int frame = 0; frame < 60; ++frame) step(50.0);
    ASSERT_EQ(deck_.current(), 2u);
    viewer_.stage().viewer().paused = true;  // as over a docked dashboard, the top band moves the window
    EXPECT_TRUE(viewer_.stage().window_drag_area_at(640.0f, 20.0f));
    EXPECT_FALSE(viewer_.window_drag_area_at(640.0f, 20.0f)) << "but not where the page's header acts";
    // Nor is a press there the stage's: the page's header hears it (a section tab switches).
    viewer_.stage().viewer().paused = false;
    studio_log_.calls.clear();
    click(640.0f, 20.0f);
    EXPECT_TRUE(std::ranges::any_of(studio_log_.calls, [](const std::string& call) { return call.starts_with("press"); }))
        << testing::PrintToString(studio_log_.calls);
}

TEST_F(RootViewerWithDeck, TheRailSwitchesTheDeckWhosePageRidesTheSceneAndTakesItsPointer) {
    ASSERT_TRUE(step());
    EXPECT_FALSE(step()->deck) << "the Dashboard shows no page";
    // The rail stands as the section list has it; the assistant's entry leads once it is there.
    const auto labels = [this] {
        std::vector<std::string> out;
        for (const dashboard_view::RailEntry& entry : viewer_.stage().chrome().rail_entries) out.push_back(entry.label);
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"", "Dashboard", "Hub", "Studio", "", "Settings"}));
    viewer_.set_rail(true);
    EXPECT_EQ(labels(), (std::vector<std::string>{"AI", "", "Dashboard", "Hub", "Studio", "", "Settings"}));
    viewer_.set_rail(false);
    const std::size_t hub = *ui_core::section_rail_position(1, false), dashboards = *ui_core::section_rail_position(0, false);
    EXPECT_FALSE(viewer_.room()) << "the dashboards show no room";

    click_rail(hub);
    std::shared_ptr<const dashboard::Scene> scene = step();
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->deck) << "the frame the snapshot is taken of still shows the dashboards";
    scene = step();
    ASSERT_TRUE(scene && scene->deck);
    ASSERT_TRUE(scene->deck->flight) << "the page slides in over the Dashboard's snapshot";
    for (int frame = 0; frame < 40; ++frame) scene = step();
    ASSERT_TRUE(scene && scene->deck);
    EXPECT_FALSE(scene->deck->flight) << "the switch has ended";
    ASSERT_EQ(scene->deck->cards.size(), 1u);
    const dashboard::DeckCard& card = scene->deck->cards.front();
    EXPECT_EQ(card.card_id, 1u);
    EXPECT_TRUE(dashboard::record_of(card.raster)) << "the page's painting is the card's record";
    EXPECT_EQ(card.values[0], viewer_.rail_width()) << "the page stands right of the rail";
    EXPECT_EQ(viewer_.stage().chrome().active_rail_entry, hub) << "the rail lights the Hub";
    const std::optional<FrameRect> room = viewer_.room();
    ASSERT_TRUE(room) << "the Hub is a room over the dashboards: the Dashboard entry leaves it";
    EXPECT_EQ(room->x, viewer_.rail_width());

    // Over the page the pointer is the page's; the ring under it never hears the press.
    hub_log_.calls.clear();
    click(640.0f, 400.0f);
    EXPECT_TRUE(std::ranges::any_of(hub_log_.calls, [](const std::string& call) { return call.starts_with("press"); }));
    EXPECT_FALSE(viewer_.stage().pointer_down);
    EXPECT_FALSE(viewer_.stage().viewer().selected) << "no panel was picked through the page";

    click_rail(dashboards);
    for (int frame = 0; frame < 40; ++frame) scene = step();
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->deck);
    EXPECT_EQ(deck_.current(), 0u);
}

// A page or a switch over the stage holds the stage's time; the assistant and settings buttons
// stay available there, and a deck put away (F12) covers nothing whatever section it holds.
TEST_F(RootViewerWithDeck, ACoveredStageStandsStillAndItsRailButtonsStayAvailable) {
    ASSERT_TRUE(step());
    viewer_.set_rail(true);
    dashboard_view::Stage& stage = viewer_.stage();
    viewer_.set_covered(true);  // as the window's frame does while the Hub shows
    ASSERT_TRUE(stage.viewer().paused);
    const std::vector<dashboard_view::RailEntry>& entries = stage.chrome().rail_entries;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].label == "AI" || entries[index].label == "Settings") {
            EXPECT_TRUE(stage.rail_entry_enabled(index)) << entries[index].label;
        }
    }
    viewer_.attach_deck(nullptr);
    viewer_.set_covered(true);
    EXPECT_FALSE(stage.viewer().paused) << "the stage shows again and its time runs on";
}

// The Hub's column divider shows the column-resize cursor as the pointer comes over it, and the
// arrow again beside it; the window takes each change once.
TEST_F(RootViewerWithDeck, AShownPagesDividerAsksForTheColumnResizeCursor) {
    ASSERT_TRUE(step());
    click_rail(*ui_core::section_rail_position(1, false));
    for (int frame = 0; frame < 40; ++frame) step();
    ASSERT_EQ(deck_.current(), 1u);
    hub_log_.calls.clear();
    send(ui_shell_gfx::RunnerKind::kPointerMoved, 640.0f, 400.0f);
    ASSERT_FALSE(hub_log_.calls.empty());
    int page_x = 0, page_y = 0;
    ASSERT_EQ(std::sscanf(hub_log_.calls.back().c_str(), "move %d,%d", &page_x, &page_y), 2) << hub_log_.calls.back();
    const float on_divider = 640.0f - static_cast<float>(page_x) + 300.0f;
    hub_page_->divider_x = 300.0f;
    (void)viewer_.take_cursor_change();

    send(ui_shell_gfx::RunnerKind::kPointerMoved, on_divider, 400.0f);
    EXPECT_EQ(viewer_.take_cursor_change(), CursorShape::kColResize);
    send(ui_shell_gfx::RunnerKind::kPointerMoved, on_divider + 1.0f, 420.0f);
    EXPECT_EQ(viewer_.take_cursor_change(), std::nullopt) << "still on the divider: nothing to change";
    send(ui_shell_gfx::RunnerKind::kPointerMoved, on_divider + 40.0f, 400.0f);
    EXPECT_EQ(viewer_.take_cursor_change(), CursorShape::kDefault);
}

// A page's first painting needs a fresh retained list: the frame carrying it counts it among its
// pending items, once; a page painted again into its own list counts nothing.
TEST_F(RootViewerWithDeck, AFreshlyAllocatedPageListCountsAmongTheFramesPendingItems) {
    ASSERT_TRUE(step());
    click_rail(*ui_core::section_rail_position(1, false));
    std::uint32_t counted = 0;
    std::shared_ptr<const dashboard::Scene> scene;
    for (int frame = 0; frame < 40; ++frame) {
        scene = step();
        if (scene) counted += scene->stats.allocations;
    }
    EXPECT_GE(counted, 1u);
    scene = step();
    ASSERT_TRUE(scene && scene->deck);
    EXPECT_EQ(scene->stats.allocations, 0u) << "taken by the frame that counted it";
}

// A page painted again every frame while the renderer holds each scene until the next one
// replaces it: the page's records come back through the pool, so no repaint allocates one.
TEST_F(RootViewerWithDeck, APageRepaintedEveryFrameReusesTheRecordsTheRendererGaveBack) {
    dashboard_gfx::CurrentFrames frames;
    frames.pool = viewer_.stage().record_pool();
    ASSERT_TRUE(step());
    click_rail(*ui_core::section_rail_position(1, false));
    std::uint32_t counted = 0;
    for (int frame = 0; frame < 60; ++frame) {
        static_cast<testing_deck::FakePage&>(deck_.page(1)).changed = true;
        std::shared_ptr<const dashboard::Scene> scene = step();
        if (frame >= 40 && scene) counted += scene->stats.allocations;
        dashboard_gfx::PublishedFrame published;
        published.scene = std::move(scene);
        dashboard_gfx::replace_frame(frames, dashboard_gfx::TargetId{7}, std::move(published));
    }
    ASSERT_EQ(deck_.current(), 1u);
    EXPECT_GE(hub_log_.paints, 40);
    EXPECT_EQ(counted, 0u);
}

// A page whose header tabs are centred in the part of the bar the bar's own items leave, as the
// Studio's are: where the clocks begin moves the tabs, and where the tabs end moves the clocks.
class CentredTabsPage final : public DeckPage {
public:
    bool layout(float width, float, const HeaderMetrics& header, FontSystem&) override {
        left = std::round((std::max(width - header.values[4], 0.0f) - kTabsWidth) * 0.5f);
        return true;
    }
    float header_extent() const override { return left + kTabsWidth; }
    bool header_hit(ui_paint::Point at) const override { return at.x >= left && at.x <= left + kTabsWidth; }
    void paint(ui_paint::PaintSink&, const ui_paint::Rect&, float, FontSystem&) override {}
    bool needs_paint() const override { return false; }
    void restyle(FontSystem&) override {}

    static constexpr float kTabsWidth = 380.0f;
    float left = 0.0f;
};

class RootViewerWithCentredTabs : public RootViewerOverTheSeed {
protected:
    RootViewerWithCentredTabs()
        : deck_([] { return ui_paint::Theme::light_palette(); }, false, std::make_shared<test_support::SquareIcons>(),
                Deck::Options{[this] { return now_; }, [](std::string_view) {}}) {
        deck_.add_page(std::make_unique<testing_deck::FakePage>(hub_log_));
        auto studio = std::make_unique<CentredTabsPage>();
        studio_ = studio.get();
        deck_.add_page(std::move(studio));
        viewer_.attach_deck(&deck_);
    }
    void step() {
        now_ += 50.0;
        viewer_.advance(0.05f, 1280.0f, 720.0f);
        (void)viewer_.build_frame(7, 1280, 720, 1.0f, true);
        if (viewer_.take_snapshot_ask()) deck_.snapshot_reported(1280, 720);
    }

    double now_ = 1000.0;
    testing_deck::PageLog hub_log_;
    Deck deck_;
    CentredTabsPage* studio_ = nullptr;
};

// The tabs a frame shows are where a press finds them: the bar and the tabs agree by the end of
// the frame, so the next pointer move does not slide the strip from under the click.
TEST_F(RootViewerWithCentredTabs, TheHeaderTabsSettleWithTheClocksInTheFrameThatMovedThem) {
    const auto clocks = [](std::string_view suffix) {
        std::vector<ClockRow> rows;
        for (const char* city : {"Tokyo", "London", "New York"})
            rows.push_back({"09:00", std::string(city) + " " + std::string(suffix), city, city, false});
        return rows;
    };
    viewer_.set_clocks(clocks("open"));
    step();
    deck_.go_to_section(2);
    for (int frame = 0; frame < 40; ++frame) step();
    ASSERT_EQ(deck_.current(), 2u);
    const auto settled = [this] {
        return std::abs(deck_.header_extent() - viewer_.stage().chrome().page_header_end) < 0.5f;
    };
    ASSERT_TRUE(settled());
    // A minute's rebuild gives the clocks longer captions: the strip moves once, in that frame.
    viewer_.set_clocks(clocks("open \u00b7 closes in 3 h 59 min"));
    step();
    EXPECT_TRUE(settled()) << "tabs end at " << deck_.header_extent() << ", the bar keeps room from "
                           << viewer_.stage().chrome().page_header_end;
    const float shown = studio_->left;
    step();
    EXPECT_EQ(studio_->left, shown) << "the next frame moves the tabs no more";
}

}  // namespace
}  // namespace velmar::velmar_client
