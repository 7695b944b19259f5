#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <tuple>
#include <vector>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/tests/stage_time.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

using fakes::FakeSurface;
using ui_paint::testing_fonts::fonts;

struct Advance : ::testing::Test {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), fonts()};
    const SurfaceRect window{0, 0, 1280, 800};
    FakeSurface* add() {
        FakeSurface* raw = nullptr;
        stage.add_panel(fonts(), fakes::fake_panel("", &raw));
        return raw;
    }
};

TEST_F(Advance, TheRingSpinsOnlyWhileNothingHoldsIt) {
    add();
    stage.viewer().auto_rotate = true;
    stage.advance(0.016f, window);
    const dashboard::Orbit& orbit = stage.viewer().motion.orbit;
    EXPECT_EQ(orbit.steady, 0.25f);
    EXPECT_EQ(orbit.friction, 6.0f);

    // Hovering a panel eases the spin out from its current speed (the spin has run for a second).
    stage.viewer().motion.orbit.start_ms -= 1000.0;
    stage.hovered_panel = 0;
    stage.advance(0.016f, window);
    EXPECT_EQ(orbit.steady, 0.0f);
    EXPECT_EQ(orbit.friction, 6.0f);
    EXPECT_LT(std::fabs(orbit.velocity), 0.25f);

    // Below 1e-4 rad/s the orbit stops exactly. (Its decay starts later, so the wall clock
    // cannot move the speed before the advance reads it.)
    dashboard::Orbit& held = stage.viewer().motion.orbit;
    held = dashboard::Orbit{.start_ms = dashboard::clock_now_ms() + 60'000.0, .velocity = 0.00005f, .steady = 0.1f,
                            .friction = 6.0f, .epsilon = 1e-4f, .angle = 1.0f, .pitch = held.pitch, .distance = held.distance};
    stage.advance(0.016f, window);
    EXPECT_EQ(held.steady, 0.0f);
    EXPECT_EQ(held.velocity, 0.0f);
    EXPECT_EQ(held.friction, 1.0f);
    EXPECT_NEAR(held.angle, 1.0f, 1e-3f);
}

// A window born hidden shows its first frame with the panel unseen: it fades in like any other.
TEST_F(Advance, APanelAddedBeforeTheFirstFrameFadesInFromNothing) {
    add();
    std::ostringstream lines;
    const auto published = [&] {
        const ViewerFrame out = stage.frame(window, 1.0f, lines);
        const dashboard::Scene scene = stage.scene(out, 1, {1280, 800}, 1.0f);
        return scene.panels.empty() ? dashboard::Blend::absent() : scene.panels[0].presence;
    };
    const dashboard::Blend first = published();
    ASSERT_TRUE(first.present());
    EXPECT_EQ(dashboard::scene_blend_value(first, first.start_ms), 0.0f);
    EXPECT_EQ(dashboard::scene_blend_value(first, first.start_ms + 125.0), 0.5f) << "half way, smoothstep";
    EXPECT_EQ(stage.live_channel(stage.viewer().now_ms()), std::optional<std::string_view>("presence"));

    fakes::wait_for_presence_fades(stage);
    const double later = stage.viewer().now_ms();
    EXPECT_GE(later, first.start_ms + 250.0);
    EXPECT_EQ(dashboard::scene_blend_value(published(), later), 1.0f);
    EXPECT_FALSE(stage.live_channel(later)) << "nothing keeps the window drawing";
}

TEST_F(Advance, AClosedPanelIsReportedOnceItsFadeEnds) {
    add();
    add();
    stage.close_panel(stage.panels()[1].id);
    stage.viewer().panel_presence[1].duration_ms = 0.0;  // as 250 ms later
    stage.advance(0.016f, window);
    EXPECT_EQ(stage.take_closed_panel(), stage.panels()[1].id);
    EXPECT_FALSE(stage.take_closed_panel());
    stage.advance(0.016f, window);
    EXPECT_FALSE(stage.take_closed_panel());
}

TEST_F(Advance, AClosingFadeKeepsThePresenceChannelLiveUnlessPaused) {
    add();
    stage.viewer().panel_presence[0] = dashboard::Blend::at_rest(1.0f);  // its fade-in is over
    const double now = stage.viewer().now_ms();
    EXPECT_FALSE(stage.live_channel(now));
    stage.close_panel(stage.panels()[0].id);
    EXPECT_EQ(stage.live_channel(stage.viewer().now_ms()), std::optional<std::string_view>("presence"));
    stage.viewer().paused = true;
    EXPECT_FALSE(stage.live_channel(stage.viewer().now_ms()));
}

// The frame loop asks the stage whether it still moves without building a scene for it: the
// answer is the channel the scene it publishes moves on, whatever moves.
TEST_F(Advance, TheStageMovesOnTheChannelItsSceneMovesOn) {
    add();
    add();
    std::ostringstream lines;
    const auto agree = [&](const char* state) {
        SCOPED_TRACE(state);
        const ViewerFrame out = stage.frame(window, 1.0f, lines);
        const dashboard::Scene scene = stage.scene(out, 1, {1280, 800}, 1.0f);
        const double now = stage.viewer().now_ms();
        EXPECT_EQ(stage.live_channel(now), dashboard::scene_live_channel(scene, now));
    };
    stage.advance(0.016f, window);
    agree("fading in");
    for (dashboard::Blend& presence : stage.viewer().panel_presence) presence = dashboard::Blend::at_rest(1.0f);
    agree("at rest");
    stage.hovered_panel = 1;
    stage.advance(0.016f, window);
    agree("the second label lights");
    stage.hovered_panel.reset();
    stage.set_ghost_on_ring(true);
    stage.advance(0.016f, window);
    agree("the ghost pane glides in");
    stage.viewer().auto_rotate = true;
    stage.advance(0.016f, window);
    agree("spinning");
    stage.viewer().paused = true;
    agree("paused");
}

TEST_F(Advance, AHoveredLabelFadesOnThroughItsChannelWithThePointerAtRest) {
    add();
    stage.viewer().panel_presence[0] = dashboard::Blend::at_rest(1.0f);
    stage.advance(0.016f, window);
    stage.hovered_panel = 0;
    // The label's approaches start here; the frame loop keeps drawing through the channel.
    EXPECT_FALSE(stage.advance(0.016f, window));
    EXPECT_EQ(stage.live_channel(stage.viewer().now_ms()), std::optional<std::string_view>("pill"));
    EXPECT_FALSE(stage.advance(0.016f, window)) << "the pointer rests: nothing retargets";
    EXPECT_EQ(stage.live_channel(stage.viewer().now_ms()), std::optional<std::string_view>("pill"));
    PreviewLabel& label = stage.preview_labels()[0];
    label.emphasis.start_ms -= 10'000.0;  // as ten seconds later
    label.selection.start_ms -= 10'000.0;
    EXPECT_FALSE(stage.live_channel(stage.viewer().now_ms()));
}

TEST_F(Advance, APanelClosedWhileItFadesInFadesOutFromWhereItStands) {
    add();
    dashboard::Blend& presence = stage.viewer().panel_presence[0];
    presence = dashboard::Blend{.start_ms = stage.viewer().now_ms() - 100.0, .duration_ms = 200.0, .from = 0.0f,
                                .to = 1.0f, .easing = 1};
    stage.hovered_panel = 0;
    stage.close_panel(stage.panels()[0].id);
    EXPECT_NEAR(presence.from, 0.5f, 0.02f) << "read linearly";
    EXPECT_NEAR(presence.duration_ms, 125.0, 5.0) << "half the way back in half the time";
    EXPECT_EQ(presence.easing, 1) << "its easing kept";
    EXPECT_FALSE(stage.hovered_panel);
}

TEST_F(Advance, AnAnimatingSurfaceRepaintsWhenItChangedAndOnceMoreWhenItStops) {
    FakeSurface* surface = add();
    constexpr std::tuple<bool, bool, bool, bool> kFrames[] = {
        // animating  changed  dirty   live
        {true,  true,  true,  true},   // moving
        {true,  false, false, true},   // keeps asking for frames, shows the same
        {false, false, true,  false},  // the frame where it stopped
        {false, true,  false, false},  // still
    };
    for (auto [animating, moved, dirty, live] : kFrames) {
        SCOPED_TRACE(testing::Message() << "animating=" << animating << " changed=" << moved);
        stage.panels()[0].dirty = false;
        surface->animating = animating;
        surface->moved = moved;
        EXPECT_EQ(stage.advance(0.016f, window), live);
        EXPECT_EQ(stage.panels()[0].dirty, dirty);
    }
}

TEST_F(Advance, OnlyTheDashboardDockedFlatStandsInTheForeground) {
    const std::array<FakeSurface*, 3> surfaces{add(), add(), add()};
    const auto backgrounds = [&] {
        std::array<bool, 3> out{};
        for (std::size_t index = 0; index < surfaces.size(); ++index) out[index] = surfaces[index]->background.value_or(false);
        return out;
    };
    stage.advance(0.016f, window);
    EXPECT_EQ(backgrounds(), (std::array<bool, 3>{true, true, true})) << "the ring shows every one in the background";
    stage.focus_panel(1);
    stage.advance(0.016f, window);
    EXPECT_EQ(backgrounds(), (std::array<bool, 3>{true, false, true}));
    stage.panes_all_active = true;
    stage.advance(0.016f, window);
    EXPECT_EQ(backgrounds(), (std::array<bool, 3>{false, false, false}));
}

TEST_F(Advance, PausedOnlyTheChromeTooltipAgesAndTheRingStands) {
    add();
    stage.viewer().auto_rotate = true;
    dashboard::ViewerMetrics metrics = stage.viewer().metrics;
    metrics.rail_width = 64.0f;
    stage.set_metrics(metrics, fonts());
    stage.chrome().set_identity("u7", "Ann Example");
    std::ostringstream lines;
    stage.frame(window, 1.0f, lines);
    stage.viewer().paused = true;
    const dashboard::Orbit orbit = stage.viewer().motion.orbit;
    // The user's avatar at the foot of the rail.
    const float side = metrics.avatar_size;
    EXPECT_TRUE(stage.pointer_moved(32.0f, window.height - 12.0f - side / 2.0f, fonts())) << "the rail still hovers while paused";
    ASSERT_TRUE(stage.chrome().hovered_chrome);
    EXPECT_EQ(stage.chrome().hovered_chrome->kind, 2);
    const float delay = stage.chrome().tooltip_delay_s;
    EXPECT_TRUE(stage.advance(delay * 0.5f, window)) << "the tooltip's delay keeps the window awake";
    EXPECT_FALSE(stage.chrome().hovered_chrome->tooltip_shown);
    EXPECT_FALSE(stage.advance(delay, window));
    EXPECT_TRUE(stage.chrome().hovered_chrome->tooltip_shown);
    EXPECT_EQ(stage.viewer().motion.orbit.steady, orbit.steady) << "the spin is not re-based while paused";
    EXPECT_EQ(stage.viewer().motion.orbit.start_ms, orbit.start_ms);
}

TEST_F(Advance, StillnessCountsOnlyWhileTheCameraRests) {
    add();
    stage.advance(0.1f, window);  // the first take of the ring area counts as its resize
    stage.advance(0.1f, window);
    EXPECT_NEAR(stage.still_seconds(), 0.2f, 1e-6f);
    EXPECT_NEAR(stage.idle_seconds(), 0.1f, 1e-6f);
    stage.viewer().distance += 1.0f;  // a wheel step: the scene's copy follows only when it is built
    stage.advance(0.1f, window);
    EXPECT_EQ(stage.still_seconds(), 0.0f);
    EXPECT_EQ(stage.idle_seconds(), 0.0f);
    stage.pointer_phase = 0;  // held: the camera may rest, the ring is not idle
    stage.advance(0.1f, window);
    EXPECT_NEAR(stage.still_seconds(), 0.1f, 1e-6f);
    EXPECT_EQ(stage.idle_seconds(), 0.0f);
}

TEST_F(Advance, AResizedStageGlidesTheCameraToTheNewFit) {
    for (int count = 0; count < 3; ++count) add();
    std::ostringstream lines;
    const auto show = [&](SurfaceRect area) {
        stage.advance(0.016f, area);
        const ViewerFrame out = stage.frame(area, 1.0f, lines);
        stage.scene(out, 1, {static_cast<std::uint32_t>(area.width), static_cast<std::uint32_t>(area.height)}, 1.0f);
        return out;
    };
    const auto gliding = [&] { return dashboard::blend_running(stage.viewer().motion.pose_blend, stage.viewer().now_ms()); };
    stage.viewer().distance = 20.0f;
    show(window);
    EXPECT_FLOAT_EQ(stage.viewer().distance, stage.fitted_distance()) << "the first take of the area fits the ring";
    EXPECT_FALSE(gliding()) << "the first take of the area has nothing to glide from";
    show(SurfaceRect{0, 0, 1280.4f, 800});
    EXPECT_FALSE(gliding()) << "less than half a pixel is no resize";

    const float before = stage.camera_now().distance;
    show(SurfaceRect{0, 0, 700, 800});
    ASSERT_TRUE(gliding()) << "the ring glides to the new area";
    ASSERT_TRUE(stage.viewer().motion.distance_from);
    EXPECT_NEAR(*stage.viewer().motion.distance_from, before, 1e-4f) << "from where the camera stood";
    EXPECT_FLOAT_EQ(stage.viewer().distance, stage.fitted_distance());
    EXPECT_GT(stage.viewer().distance, before) << "a narrower stage needs the camera farther out";
}

TEST_F(Advance, AZoomOutThatEndsHoversThePanelUnderThePointer) {
    add();
    std::ostringstream lines;
    const ViewerFrame out = stage.frame(window, 1.0f, lines);
    stage.fit_camera(out.stage);
    stage.scene(out, 1, {1280, 800}, 1.0f);
    const float x = out.stage.x + out.stage.width / 2.0f, y = out.stage.y + out.stage.height / 2.0f;
    ASSERT_TRUE(stage.hit_panel(x, y)) << "the only panel stands at the centre";
    stage.select_panel(0);
    stage.escape_selected(fonts());
    stage.viewer().zoom().blend.duration_ms = 0.0;  // as 450 ms later
    stage.pointer_moved(x, y, fonts());
    stage.hovered_panel.reset();
    stage.advance(0.016f, window);
    EXPECT_EQ(stage.viewer().selected, std::nullopt);
    EXPECT_EQ(stage.hovered_panel, std::optional<std::size_t>(0));
}

TEST_F(Advance, ACaptionWidthChangedWhileTheCameraGlidesWaitsForItToSettle) {
    stage.add_panel(fonts(), fakes::fake_panel("A dashboard whose caption is much wider than a ring caption may be"));
    std::ostringstream lines;
    const ViewerFrame out = stage.frame(window, 1.0f, lines);
    stage.fit_camera(out.stage);
    stage.scene(out, 1, {1280, 800}, 1.0f);
    PreviewLabel& label = stage.preview_labels()[0];
    ASSERT_GT(label.width, 220.0f);
    EXPECT_TRUE(stage.advance(0.016f, window)) << "the first take of the ring area holds the width a frame";
    EXPECT_EQ(label.max_width, std::numeric_limits<float>::infinity());
    stage.advance(0.016f, window);
    // The curved ring: the caption width less the margins (8 + 6 + 22 + 6), in whole steps of 8.
    EXPECT_EQ(label.max_width, 176.0f);

    label.max_width = std::numeric_limits<float>::infinity();
    Stage::ReposeSnapshot from = stage.repose_snapshot();
    stage.begin_repose(std::move(from.poses), from.radius, stage.camera_now(), stage.curvature(), from.ghost);
    EXPECT_TRUE(stage.advance(0.016f, window)) << "a held width keeps the window painting";
    EXPECT_EQ(label.max_width, std::numeric_limits<float>::infinity()) << "not while the camera glides";
    stage.viewer().motion.pose_blend.duration_ms = 0.0;  // as 440 ms later
    stage.advance(0.016f, window);
    EXPECT_EQ(label.max_width, 176.0f) << "applied once the camera stands";
    // The next chrome record cuts the caption to the held width, ending in "…".
    stage.frame(window, 1.0f, lines);
    ASSERT_TRUE(label.label.is_cut());
    EXPECT_TRUE(label.label.shown_text().ends_with(ui_paint::kEllipsis));
    EXPECT_LE(label.label.shown_width(), 176.0f - 2.0f);
}

TEST_F(Advance, ThePointerReadsTheScaleOfTheLastAdvance) {
    std::ostringstream lines;
    stage.frame(window, 1.0f, lines);
    const std::pair<float, float> kCases[] = {
        {2.0f, 2.0f},  // not the scale the last frame was drawn at
        {1.5f, 1.5f},
        {0.0f, 1.0f},  // a window without a usable scale reads as one
    };
    for (const auto& [scale, read] : kCases) {
        SCOPED_TRACE(scale);
        stage.advance(0.016f, scale, window);
        EXPECT_EQ(stage.advance_scale(), read);
    }
}

TEST(AdvanceCaptions, TheMarginsFollowTheHeaderBand) {
    // On the curved ring a caption may take the caption width less its margins, in steps of 8.
    const std::pair<bool, float> kCases[] = {
        {true, 176.0f},   // padding, gaps and the close cell: 8 + 6 + 22 + 6
        {false, 200.0f},  // no close cell: the padding on both sides, 2 x 8
    };
    for (const auto& [headers, width] : kCases) {
        SCOPED_TRACE(headers);
        Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), fonts()};
        const SurfaceRect window{0, 0, 1280, 800};
        stage.panel_headers = headers;
        stage.add_panel(fonts(), fakes::fake_panel("A dashboard whose caption is much wider than a ring caption may be"));
        std::ostringstream lines;
        const ViewerFrame out = stage.frame(window, 1.0f, lines);
        stage.fit_camera(out.stage);
        stage.scene(out, 1, {1280, 800}, 1.0f);
        for (int step = 0; step < 2; ++step) stage.advance(0.016f, window);  // past the first take
        EXPECT_EQ(stage.preview_labels()[0].max_width, width);
    }
}

// A ring of more panels than one advance's sweep: the panels whose surfaces are seen standing
// still rest, the advance ticks those something woke and sweeps the others in turns, and a panel
// left alone makes up the time it missed at its next tick.
struct RestingPanels : Advance {
    static constexpr std::size_t kPanels = 200;  // three sweeps and a bit: 64 panels an advance
    std::vector<FakeSurface*> surfaces;
    float elapsed = 0.0f;
    RestingPanels() {
        for (std::size_t index = 0; index < kPanels; ++index) surfaces.push_back(add());
    }
    // One advance of `dt`: the panels it ticked, in order.
    std::vector<std::size_t> step(float dt = 0.01f) {
        std::vector<float> before;
        for (const FakeSurface* surface : surfaces) before.push_back(surface->stepped);
        stage.advance(dt, window);
        elapsed += dt;
        std::vector<std::size_t> ticked;
        for (std::size_t index = 0; index < kPanels; ++index)
            if (surfaces[index]->stepped != before[index]) ticked.push_back(index);
        return ticked;
    }
};

TEST_F(RestingPanels, OnlyWokenPanelsAndTheSweepAreTicked) {
    EXPECT_EQ(step().size(), kPanels) << "a panel new to the stage is ticked";
    const std::vector<std::size_t> swept = step();
    ASSERT_EQ(swept.size(), 64u);
    EXPECT_EQ(swept.front(), 64u) << "the sweep goes on where the last one ended";

    // Panel 100 was swept last; the next two sweeps pass it by (128..191, then 192..55).
    stage.panels()[100].dirty = false;  // as its record leaves it
    EXPECT_EQ(step().size(), 64u);
    stage.panels()[100].dirty = true;
    surfaces[100]->animating = true;  // whoever marked it set it moving
    EXPECT_TRUE(stage.wants_frame());
    const std::vector<std::size_t> woken = step();
    EXPECT_EQ(woken.size(), 65u);
    EXPECT_TRUE(std::ranges::find(woken, 100u) != woken.end());
    EXPECT_FLOAT_EQ(surfaces[100]->stepped, elapsed) << "its tick made up the advances it missed";
    EXPECT_TRUE(stage.panels()[100].animating);

    // Moving, it is ticked every advance; once it stops it rests again after one more tick.
    const std::vector<std::size_t> moving = step();
    EXPECT_TRUE(std::ranges::find(moving, 100u) != moving.end());
    surfaces[100]->animating = false;
    std::vector<std::size_t> last = step();
    EXPECT_TRUE(std::ranges::find(last, 100u) != last.end()) << "the tick that sees it stop";
    EXPECT_TRUE(stage.panels()[100].dirty) << "a surface that stopped repaints once more";
}

TEST_F(RestingPanels, ATimedFrameWakesItsPanelAndAMoveFromOutsideWaitsForTheSweep) {
    surfaces[20]->next_in = 0.03f;  // asked at its first tick; the sweeps pass it by until the fourth
    step();
    EXPECT_EQ(step(0.02f).size(), 64u);
    ASSERT_TRUE(stage.next_panel_frame_in());
    EXPECT_NEAR(*stage.next_panel_frame_in(), 0.01f, 1e-5f) << "the time it asked for, less the time since";
    const std::vector<std::size_t> due = step(0.02f);
    EXPECT_TRUE(std::ranges::find(due, 20u) != due.end());
    EXPECT_FLOAT_EQ(surfaces[20]->stepped, elapsed);

    // A resting panel's surface set moving without a mark is not asked for frames, and the sweep
    // reaches it within a round.
    fakes::wait_for_presence_fades(stage);
    surfaces[20]->next_in.reset();
    step();
    ASSERT_FALSE(stage.wants_frame());
    surfaces[100]->animating = true;
    EXPECT_FALSE(stage.wants_frame());
    std::size_t advances = 0;
    for (float before = surfaces[100]->stepped; surfaces[100]->stepped == before && advances < 8; ++advances) step();
    EXPECT_LE(advances, 4u);
    EXPECT_FLOAT_EQ(surfaces[100]->stepped, elapsed);
    EXPECT_TRUE(stage.wants_frame());
}

TEST_F(RestingPanels, ANewLookReachesTheSceneOfPanelsThatRest) {
    std::ostringstream lines;
    const auto published_looks = [&] {
        const dashboard::Scene scene = stage.scene(stage.frame(window, 1.0f, lines), 1, {1280, 800}, 1.0f);
        std::vector<std::array<std::uint8_t, 12>> looks;
        for (const dashboard::ScenePanel& panel : scene.panels) looks.push_back(panel.look);
        return looks;
    };
    step();
    step();  // most panels rest now, dirty still: none has been recorded
    const std::vector<std::array<std::uint8_t, 12>> before = published_looks();
    stage.set_theme(1);
    for (const std::vector<std::array<std::uint8_t, 12>>& looks : {published_looks(), (step(), published_looks())}) {
        ASSERT_EQ(looks.size(), kPanels);
        EXPECT_NE(looks[150], before[150]) << "the new theme's dock look differs";
        for (std::size_t index = 0; index < kPanels; ++index)
            EXPECT_EQ(looks[index], scene_look(surfaces[index]->style())) << "panel " << index;
    }
}

}  // namespace
}  // namespace velmar::dashboard_view
