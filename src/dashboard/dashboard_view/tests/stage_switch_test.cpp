// Docking at once, switching the docked view between dashboards and handing a removed panel
// back, on a framed ring of fake panels.
#include <gtest/gtest.h>

#include <sstream>

#include "dashboard/dashboard_view/chrome/chrome_colours.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace stage_switch_cases {

// The extent given to scene() in make_ring repeats this width and height by hand, so a change here
// has to be made there too.
constexpr SurfaceRect kSwitchWindow{0, 0, 1280, 800};

// The stage owns the panels, and surfaces only points into them, in the order they were added. An
// index therefore names the same panel in both until one is removed; after that the two lists no
// longer line up.
struct StageSwitchTest : ::testing::Test {
    std::ostringstream lines;
    std::vector<fakes::FakeSurface*> surfaces;
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};

    // Builds the ring and runs one frame, because the camera is fitted to the stage rectangle that
    // this frame reports and the scene is made from the same frame. Names are single letters
    // counted up from 'a'.
    void make_ring(int count) {
        for (int index = 0; index < count; ++index) {
            fakes::FakeSurface* surface = nullptr;
            stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel(std::string(1, static_cast<char>('a' + index)), &surface));
            surfaces.push_back(surface);
        }
        const ViewerFrame out = stage.frame(kSwitchWindow, 1.0f, lines);
        stage.fit_camera(out.stage);
        stage.scene(out, 1, {1280, 800}, 1.0f);
    }
    // Building and focusing may leave flags set, so call this just before the step under test; any
    // flag found afterwards then comes from that step.
    void clear_dirty() {
        for (Panel& panel : stage.panels()) panel.dirty = false;
    }
};

TEST_F(StageSwitchTest, FocusDocksAtOnceAndTellsTheOldSelectionThePointerLeft) {
    make_ring(3);
    stage.focus_panel(7);
    EXPECT_EQ(stage.viewer().selected, std::nullopt) << "an index past the ring changes nothing";
    stage.focus_panel(1);
    EXPECT_TRUE(stage.is_docked()) << "no zoom to wait for";
    EXPECT_EQ(stage.viewer().zoom().blend.from, 1.0f);
    EXPECT_EQ(stage.viewer().zoom().blend.duration_ms, 0.0);
    // Counted after the first focus, so the check below sees only what the second one adds.
    const int lefts = surfaces[1]->lefts;
    stage.focus_panel(2);
    EXPECT_EQ(surfaces[1]->lefts, lefts + 1);
    EXPECT_EQ(stage.viewer().selected, 2u);
}

TEST_F(StageSwitchTest, SteppingWrapsAroundTheRingAndRunsATransfer) {
    make_ring(3);
    // In a ring of three, one back from 0 lands on 2 and one on from 2 lands on 0; the last case
    // steps without wrapping.
    constexpr struct {
        std::size_t from;
        int step;
        std::size_t to;
    } kCases[] = {{0, -1, 2}, {2, +1, 0}, {1, +1, 2}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.from << " step " << c.step);
        // The case before leaves its switch running, so an empty transfer lets this one start from
        // rest.
        stage.viewer().transfer() = {};
        stage.focus_panel(c.from);
        ASSERT_TRUE(stage.step_flat(c.step, ui_paint::testing_fonts::fonts()));
        EXPECT_EQ(stage.viewer().selected, c.to);
        // The transfer names panels by id, while the selection is an index into the ring, hence
        // the lookup.
        EXPECT_EQ(stage.viewer().transfer().from_panel, stage.panels()[c.from].id);
        EXPECT_EQ(stage.viewer().transfer().to_panel, stage.panels()[c.to].id);
        EXPECT_TRUE(stage.is_flat());
        EXPECT_FALSE(stage.is_docked()) << "not docked while the switch runs";
    }
}

// Every channel still moving when time stopped resumes where it stood; one that had ended before
// keeps its start.
TEST_F(StageSwitchTest, ResumingShiftsWhatWasRunningByTheTimeItStoodStill) {
    make_ring(2);
    dashboard::Viewer& viewer = stage.viewer();
    stage.set_paused(true);
    ASSERT_TRUE(viewer.frozen_at_ms);
    const double first = *viewer.frozen_at_ms;
    stage.set_paused(true);
    EXPECT_EQ(viewer.frozen_at_ms, first) << "pausing twice keeps the first frozen time";
    // Moving the frozen time back makes the resume shift at least 5000 ms without waiting. The
    // real time that passes during the test comes on top, which is why shifted starts are checked
    // with GE and untouched ones with EQ.
    const double frozen = first - 5000.0;  // as if paused five seconds ago
    viewer.frozen_at_ms = frozen;
    // 100 of its 250 ms had run at the pause, so it must resume with 150 left.
    viewer.transfer() = {.from_panel = 1, .to_panel = 2,
                         .blend = {.start_ms = frozen - 100.0, .duration_ms = 250.0, .from = 0.0f, .to = 1.0f}};
    // It ended 750 ms before the pause (1000 - 250), whereas the next one still had 200 of its 250
    // ms to go.
    viewer.panel_presence[0] = {.start_ms = frozen - 1000.0, .duration_ms = 250.0, .from = 0.0f, .to = 1.0f};
    viewer.panel_presence[1] = {.start_ms = frozen - 50.0, .duration_ms = 250.0, .from = 1.0f, .to = 0.0f};
    PreviewLabel& label = stage.preview_labels()[0];
    // Both label channels started equally long ago and have no duration; they differ only in
    // direction, and that alone decides which one is shifted.
    label.emphasis = {.start_ms = frozen - 10000.0, .from = 0.0f, .to = 1.0f, .rate = 12.0f, .epsilon = 0.003f};
    label.selection = {.start_ms = frozen - 10000.0, .from = 1.0f, .to = 0.0f, .rate = 12.0f, .epsilon = 0.003f};
    EXPECT_EQ(viewer.now_ms(), frozen) << "the viewer's time stands while paused";

    stage.set_paused(false);
    EXPECT_FALSE(viewer.paused);
    EXPECT_FALSE(viewer.frozen_at_ms);
    EXPECT_GE(viewer.transfer().blend.start_ms, frozen - 100.0 + 5000.0);
    EXPECT_EQ(viewer.panel_presence[0].start_ms, frozen - 1000.0) << "ended before the pause";
    EXPECT_GE(viewer.panel_presence[1].start_ms, frozen - 50.0 + 5000.0);
    EXPECT_GE(label.emphasis.start_ms, frozen - 10000.0 + 5000.0) << "aimed away from 0: always held";
    EXPECT_EQ(label.selection.start_ms, frozen - 10000.0) << "had come to rest at 0 before the pause";
}

// The debt is put on the last panel, so an answer taken from the first one alone would fail. That
// surface still owes content when the stage is paused: the pause hides the debt and does not
// settle it.
TEST_F(StageSwitchTest, ContentOwedAsksEveryPanelAndNothingWhilePaused) {
    make_ring(3);
    EXPECT_FALSE(stage.content_owed());
    surfaces[2]->owes = true;
    EXPECT_TRUE(stage.content_owed());
    stage.set_paused(true);
    EXPECT_FALSE(stage.content_owed());
}

// With one panel, a step from 0 comes back to 0, so it is refused and no transfer is started.
TEST_F(StageSwitchTest, OnePanelHasNoNeighbourToStepTo) {
    make_ring(1);
    stage.focus_panel(0);
    EXPECT_FALSE(stage.step_flat(1, ui_paint::testing_fonts::fonts()));
    EXPECT_FALSE(stage.viewer().transfer().present());
}

TEST_F(StageSwitchTest, ATransferEndsTheLeftDashboardsGestureAndMarksBothPanels) {
    make_ring(3);
    stage.focus_panel(0);
    surfaces[0]->holds_input = true;  // a pane drag under way
    clear_dirty();
    // Tried before the real transfer, so the single finish counted below also shows that this
    // refused call left the drag alone.
    EXPECT_FALSE(stage.transfer_to_panel(0, ui_paint::testing_fonts::fonts())) << "the selected panel itself";
    EXPECT_FALSE(stage.panels()[0].dirty);
    ASSERT_TRUE(stage.transfer_to_panel(2, ui_paint::testing_fonts::fonts()));
    EXPECT_EQ(surfaces[0]->finished, 1);
    EXPECT_TRUE(stage.panels()[0].dirty);
    EXPECT_TRUE(stage.panels()[2].dirty);
    EXPECT_FALSE(stage.panels()[1].dirty);
    EXPECT_GE(surfaces[0]->lefts, 1);
    // This flag stays set through a switch, although is_docked() answers false until the switch is
    // over.
    EXPECT_TRUE(stage.viewer().docked);
}

TEST_F(StageSwitchTest, AClickOnTheRailBesideItsEntriesKeepsTheDockedViewAndOneOnTheTopBarLeavesIt) {
    // The rail width is set before the ring's first frame. At 64 wide, the first click's x of 20
    // falls inside the rail column, and the second click's 640 is well clear of it.
    dashboard::ViewerMetrics metrics = stage.viewer().metrics;
    metrics.rail_width = 64.0f;
    stage.set_metrics(metrics, ui_paint::testing_fonts::fonts());
    make_ring(2);
    stage.focus_panel(0);
    // The pointer is moved to the spot before the press, as a real click would arrive.
    const auto click = [this](float x, float y) {
        stage.pointer_moved(x, y, ui_paint::testing_fonts::fonts());
        stage.press(x, y, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
        stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    };
    click(20.0f, 420.0f);
    EXPECT_TRUE(stage.viewer().docked) << "the rail column is not the stage around the page";
    click(640.0f, 20.0f);
    EXPECT_FALSE(stage.viewer().docked);
}

// While the docked view slides to the next dashboard (the arrow keys' step) the top bar is judged
// as docked: the clock labels keep the colour picked against the panel colour from the first frame
// of the switch to the last, and a visit keeps its back button without the visitor's tile and text.
TEST_F(StageSwitchTest, ASwitchBetweenDockedDashboardsKeepsTheTopBarAsDocked) {
    stage.set_market_clocks({{"09:00", "Tokyo open", "Tokyo", "TYO", false}});
    make_ring(2);
    stage.focus_panel(0);
    // Copies the words and colours out of the overlay, since the next frame may record its texts
    // anew.
    const auto texts = [this] {
        std::vector<std::pair<std::string, std::uint32_t>> shown;
        const ui_paint::TextPainter& overlay = stage.layer(3).texts;
        for (const ui_paint::TextItem& item : overlay.items) shown.emplace_back(overlay.slots[item.slot].text, item.colour);
        return shown;
    };
    // An empty result means the word was not drawn, so one lookup serves both the colour check and
    // the checks for presence or absence.
    const auto colour_of = [](const auto& shown, std::string_view text) {
        for (const auto& [word, colour] : shown)
            if (word == text) return std::optional<std::uint32_t>(colour);
        return std::optional<std::uint32_t>();
    };
    // Each frame of a switch from the panel shown now, as the frame loop runs it.
    const auto switch_frames = [&](const auto& check) {
        stage.frame(kSwitchWindow, 1.0f, lines);
        check("docked");
        ASSERT_TRUE(stage.step_flat(1, ui_paint::testing_fonts::fonts()));
        // Time is set by moving the blend's start back from the present, so no frame has to wait.
        // The last value lies past the end of the switch, and the check after the loop relies on
        // that; the second run needs it too, as it must start from a docked page.
        for (const double ms : {0.0, 120.0, 240.0, 260.0}) {
            stage.viewer().transfer().blend.start_ms = stage.viewer().now_ms() - ms;
            stage.advance(0.016f, kSwitchWindow);
            stage.frame(kSwitchWindow, 1.0f, lines);
            check(fmt::format("{} ms into the switch", ms));
        }
        EXPECT_FALSE(stage.viewer().transfer().present());
    };

    const ChromeColours& colours = stage.chrome().colours();
    const std::uint32_t on_panel = clock_label_pick(colours, panel_colour(colours));
    // If both backgrounds gave the same pick, the colour check below would pass even for a bar
    // judged against the bare stage.
    ASSERT_NE(on_panel, clock_label_pick(colours, colours.stage)) << "the bare stage would pick another colour";
    switch_frames([&](const std::string& when) {
        EXPECT_EQ(colour_of(texts(), "Tokyo"), on_panel) << when;
    });

    // Set only after the first run, so the visit affects just the second, which steps from the
    // other panel back to the first.
    stage.set_visit(VisitInfo{"u9", "Ada Quill", 2});
    const std::string banner = visit_banner_text(*stage.chrome().visit);
    switch_frames([&](const std::string& when) {
        const auto shown = texts();
        EXPECT_TRUE(colour_of(shown, "Back to my dashboards")) << when;
        EXPECT_FALSE(colour_of(shown, banner)) << when;
        EXPECT_FALSE(colour_of(shown, "AQ")) << when;
    });
}

TEST_F(StageSwitchTest, RemovingAPanelHandsItBackAndAnIndexPastTheRingChangesNothing) {
    make_ring(3);
    // Read before the removal, because index 1 names the former third panel afterwards.
    const std::uint64_t second = stage.panels()[1].id;
    // Three panels have indices 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(stage.remove_panel(3));
    EXPECT_EQ(stage.panels().size(), 3u);
    const std::optional<Panel> removed = stage.remove_panel(1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->id, second);
    EXPECT_EQ(removed->surface.get(), surfaces[1]) << "its surface goes with it, ready for another viewer";
    EXPECT_EQ(stage.panels().size(), 2u);
}

}  // namespace stage_switch_cases
}  // namespace velmar::dashboard_view
