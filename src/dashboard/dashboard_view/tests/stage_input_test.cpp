// The stage's pointer and wheel on a framed ring of three fake panels in a 1280 × 800 window.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr SurfaceRect kInputWindow{0, 0, 1280, 800};
constexpr float kMidX = 640.0f, kMidY = 424.0f;  // the middle of the stage below the top bar
constexpr float kCornerX = 4.0f, kCornerY = 60.0f;  // stage, but off the ring

// Where a world point shows in the viewport, through the camera as it stands now.
std::array<float, 2> on_screen(const dashboard::Camera& camera, const dashboard::StageRect& viewport,
                               dashboard::Vec3 point) {
    const dashboard::Mat4 clip = camera.projection * camera.view;
    const auto row = [&](int at) {
        return clip.at(at, 0) * point.x + clip.at(at, 1) * point.y + clip.at(at, 2) * point.z + clip.at(at, 3);
    };
    const float w = row(3);
    return {viewport.x + (row(0) / w + 1.0f) / 2.0f * viewport.width,
            viewport.y + (1.0f - row(1) / w) / 2.0f * viewport.height};
}

struct StageInputTest : ::testing::Test {
    std::ostringstream lines;
    std::vector<fakes::FakeSurface*> surfaces;
    SurfaceRect ring{};
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};

    StageInputTest() {
        stage.flat_records = true;  // the renderer shows flat records, as the application reports
        for (const char* caption : {"a", "b", "c"}) {
            fakes::FakeSurface* surface = nullptr;
            stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel(caption, &surface));
            surfaces.push_back(surface);
        }
        stage.advance(0.0f, kInputWindow);  // the first sight of the stage fits the camera
        const ViewerFrame out = stage.frame(kInputWindow, 1.0f, lines);
        ring = out.stage;
        stage.scene(out, 1, {1280, 800}, 1.0f);  // lays the panels on the ring
    }
    void click(float x, float y, float drift = 0.0f) {
        stage.pointer_moved(x, y, ui_paint::testing_fonts::fonts());
        stage.press(x, y, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
        stage.pointer_moved(x + drift, y, ui_paint::testing_fonts::fonts());
        stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    }
    void settle_zoom() { stage.viewer().zoom().blend.duration_ms = 0.0; }
    // Moves a running blend `ms` further along, as if that much time had passed.
    static void age(dashboard::Blend& blend, double ms) { blend.start_ms -= ms; }
    dashboard::Blend& glide() { return stage.viewer().motion.pose_blend; }
    bool gliding() { return dashboard::blend_running(glide(), stage.viewer().now_ms()); }
};

TEST_F(StageInputTest, AClickSelectsThePanelUnderThePointerAndADragDoesNot) {
    const std::optional<std::size_t> front = stage.hit_panel(kMidX, kMidY);
    ASSERT_TRUE(front) << "a panel faces the middle of the stage";
    EXPECT_EQ(stage.hit_panel(kCornerX, kCornerY), std::nullopt);
    stage.pointer_moved(kMidX, kMidY, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(stage.hovered_panel, front);

    click(kMidX, kMidY, 6.0f);  // six pixels: a drag
    EXPECT_EQ(stage.viewer().selected, std::nullopt);
    click(kCornerX, kCornerY);  // empty stage
    EXPECT_EQ(stage.viewer().selected, std::nullopt);
    click(kMidX, kMidY, 4.0f);  // four pixels still click
    EXPECT_EQ(stage.viewer().selected, front);
    EXPECT_TRUE(stage.viewer().docked);
    EXPECT_EQ(stage.pointer_phase, 3u);
    EXPECT_FALSE(stage.pointer_down);
}

// The footer fades out while a page is docked: a press on its band goes to the page, not to the
// button that was there on the ring.
TEST_F(StageInputTest, DockedTheFadedFooterLetsPressesThroughToThePage) {
    stage.chrome().set_footer(Footer({FooterItem{.label = "Grid", .icon = "grid-four"}}));
    const Rect band = stage.chrome().footer_band(stage.chrome_view(1.0f));
    const Rect grid = stage.chrome().footer.item_rects(band)[0];
    const float x = grid.x + grid.width / 2.0f, y = grid.y + grid.height / 2.0f;
    click(kMidX, kMidY);
    ASSERT_TRUE(stage.viewer().selected);
    const std::size_t selected = *stage.viewer().selected;
    settle_zoom();
    ASSERT_TRUE(stage.is_flat());

    stage.pointer_moved(x, y, ui_paint::testing_fonts::fonts());
    stage.press(x, y, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(stage.pointer_phase, 2u);
    EXPECT_FALSE(stage.chrome().footer.items[0].pressed);
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_EQ(surfaces[selected]->presses, 1);
    EXPECT_EQ(surfaces[selected]->releases, 1);
    EXPECT_FALSE(stage.chrome_hit) << "the hidden button fires nothing";
    EXPECT_TRUE(stage.viewer().docked);
}

TEST_F(StageInputTest, AShownLabelTakesThePointerBeforeTheRing) {
    const std::optional<std::size_t> front = stage.hit_panel(kMidX, kMidY);
    ASSERT_TRUE(front);
    const dashboard::LabelPlacement at = stage.label_geometry(stage.camera(), *front, 1.0f);
    ASSERT_TRUE(at.visible);
    // On the label, above the panel's body: the ring alone finds nothing there.
    const float x = at.left + 4.0f, y = at.top + at.height / 2.0f;
    EXPECT_EQ(stage.hit_panel(x, y), std::nullopt) << "a label not shown is no target";
    dashboard::Approach& shown = stage.preview_labels()[*front].emphasis;
    shown.from = shown.to = 1.0f;
    EXPECT_EQ(stage.hit_panel(x, y), front);
    EXPECT_EQ(stage.hit_panel(at.left - 2.0f, y), std::nullopt) << "beside the label";
}

TEST_F(StageInputTest, DockedThePagesTakesPressesAndAClickBesideItStepsBack) {
    click(kMidX, kMidY);
    ASSERT_TRUE(stage.viewer().selected);
    const std::size_t selected = *stage.viewer().selected;
    settle_zoom();
    ASSERT_TRUE(stage.is_flat());

    stage.press(kMidX, kMidY, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(stage.pointer_phase, 2u);
    // A drag inside the page records the page again at every step, though the page answers no change.
    stage.panels()[selected].dirty = false;
    EXPECT_FALSE(stage.pointer_moved(kMidX + 10.0f, kMidY, ui_paint::testing_fonts::fonts()));
    EXPECT_TRUE(stage.panels()[selected].dirty);
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_EQ(surfaces[selected]->presses, 1);
    EXPECT_EQ(surfaces[selected]->releases, 1);
    EXPECT_TRUE(stage.viewer().docked) << "a click on the page stays in the page";
    stage.pointer_moved(kMidX, kMidY, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(stage.hovered_panel, std::nullopt) << "no ring panel hovers while docked";

    stage.on_wheel(2.0f, false);
    EXPECT_EQ(surfaces[selected]->wheels, std::vector<float>{2.0f});

    click(kMidX, 20.0f);  // the top bar, beside the page
    EXPECT_FALSE(stage.viewer().docked);
    EXPECT_EQ(surfaces[selected]->presses, 1);
}

TEST_F(StageInputTest, SteppingOutRemembersThePanelToGoBackInto) {
    EXPECT_EQ(stage.escape_target_index(), std::nullopt) << "nothing was left yet";
    stage.select_panel(2);
    ASSERT_TRUE(stage.escape_selected(ui_paint::testing_fonts::fonts()));
    EXPECT_EQ(surfaces[2]->cancels, 1) << "a press held in the content ends as the dashboard leaves";
    EXPECT_EQ(stage.escape_target_index(), 2u);
    settle_zoom();
    stage.advance(0.016f, kInputWindow);  // the ended zoom drops the selection
    ASSERT_EQ(stage.viewer().selected, std::nullopt);

    stage.remove_panel(0);  // the panel moves down a place; its id goes with it
    EXPECT_EQ(stage.escape_target_index(), 1u);
    stage.remove_panel(1);
    EXPECT_EQ(stage.escape_target_index(), std::nullopt) << "the panel left is gone";
}

TEST_F(StageInputTest, DraggingEmptyStageTurnsAndTiltsTheRing) {
    const double now = stage.viewer().now_ms();
    const float yaw = dashboard::orbit_angle(stage.viewer().yaw(), now);
    stage.press(kCornerX, kCornerY, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(stage.pointer_phase, 0u);
    EXPECT_TRUE(stage.pointer_moved(kCornerX + 100.0f, kCornerY, ui_paint::testing_fonts::fonts()))
        << "the window draws the turn in answer to the movement";
    EXPECT_FALSE(stage.wants_frame()) << "a ring turned from rest asks for no frame of its own";
    EXPECT_NEAR(dashboard::orbit_angle(stage.viewer().yaw(), stage.viewer().now_ms()), yaw + 0.5f, 1e-4f);
    stage.pointer_moved(kCornerX + 100.0f, kCornerY + 400.0f, ui_paint::testing_fonts::fonts());
    EXPECT_FLOAT_EQ(stage.viewer().pitch, 0.9f);
    stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    EXPECT_EQ(stage.viewer().selected, std::nullopt) << "a drag selects nothing";
}

TEST_F(StageInputTest, ADoubleClickOnEmptyStageFramesTheRingAgain) {
    const float fitted = stage.viewer().distance;
    const auto zoomed_in = [&] {
        stage.on_wheel(100.0f, false);
        stage.pointer_moved(kCornerX, kCornerY, ui_paint::testing_fonts::fonts());
        stage.press(kCornerX, kCornerY, stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
        stage.pointer_moved(kCornerX, kCornerY + 100.0f, ui_paint::testing_fonts::fonts());  // tilts the ring
        stage.release(ui_paint::testing_fonts::fonts(), stage.advance_scale());
    };
    zoomed_in();
    click(kCornerX, kCornerY);
    EXPECT_NE(stage.viewer().distance, fitted) << "one click leaves the camera";
    click(kCornerX, kCornerY);
    EXPECT_FLOAT_EQ(stage.viewer().distance, fitted);
    EXPECT_FLOAT_EQ(stage.viewer().pitch, -0.12f);

    // The pair was spent: the third click starts a new one.
    zoomed_in();
    click(kCornerX, kCornerY);
    EXPECT_NE(stage.viewer().distance, fitted);
    // Half a second of the stage's time later, the next click starts a pair of its own.
    stage.advance(0.5f, kInputWindow);
    click(kCornerX, kCornerY);
    EXPECT_NE(stage.viewer().distance, fitted);
}

TEST_F(StageInputTest, TheWheelMovesTheCameraWithinItsLimits) {
    const auto [near, far] = stage.distance_limits();
    ASSERT_LT(near, far);
    const float start = stage.viewer().distance;
    stage.on_wheel(1.0f, false);
    EXPECT_NEAR(stage.viewer().distance, std::max(near, start - 0.4f), 1e-5f);
    stage.on_wheel(100.0f, false);
    EXPECT_FLOAT_EQ(stage.viewer().distance, near);
    stage.on_wheel(-100.0f, false);
    EXPECT_FLOAT_EQ(stage.viewer().distance, far);

    stage.viewer().arrangement = std::make_unique<dashboard::Grid>();
    stage.on_wheel(1.0f, false);
    EXPECT_FLOAT_EQ(stage.viewer().distance, far) << "the grid does not zoom";
}

TEST(StageWheelTest, AnEmptyRingZoomsWithinTheLimitsOfNoPanels) {
    Stage empty{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    std::ostringstream lines;
    const ViewerFrame out = empty.frame(kInputWindow, 1.0f, lines);
    empty.fit_camera(out.stage);
    const auto [near, far] = empty.distance_limits();
    ASSERT_TRUE(std::isfinite(near) && std::isfinite(far));
    ASSERT_LT(near, far);
    empty.on_wheel(100.0f, false);
    EXPECT_FLOAT_EQ(empty.viewer().distance, near);
    empty.on_wheel(-100.0f, false);
    EXPECT_FLOAT_EQ(empty.viewer().distance, far);
}

TEST(StageWheelTest, HomeFramesAnEmptyRingAgain) {
    Stage empty{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    std::ostringstream lines;
    empty.fit_camera(empty.frame(kInputWindow, 1.0f, lines).stage);
    empty.on_wheel(100.0f, false);
    ASSERT_NE(empty.viewer().distance, empty.fitted_distance());
    empty.fit_all();
    EXPECT_FLOAT_EQ(empty.viewer().distance, empty.fitted_distance());
}

// A panel moved along the ring shows its label where the panel stands now, before any frame has
// published the move.
TEST_F(StageInputTest, ALabelIsPlacedAtThePanelsPoseNotTheLastFramesOne) {
    const std::optional<std::size_t> front = stage.hit_panel(kMidX, kMidY);
    ASSERT_TRUE(front);
    const dashboard::LabelPlacement before = stage.label_rect(*front);
    ASSERT_TRUE(before.visible);
    const std::size_t to = (*front + 1) % 3;
    stage.move_panel(*front, to);
    const dashboard::LabelPlacement after = stage.label_rect(to);
    ASSERT_TRUE(after.visible);
    EXPECT_NEAR(after.left + after.width / 2.0f, before.left + before.width / 2.0f, 0.5f);
    EXPECT_NEAR(after.top, before.top, 0.5f);
}

// Right after a removal, before any frame has published it, a click on the next panel picks that
// panel where it stands now, not the one the last frame drew at its new index.
TEST_F(StageInputTest, AClickRightAfterARemovalPicksThePanelWhereItStandsNow) {
    const std::uint64_t next = stage.panels()[1].id;
    ASSERT_TRUE(stage.remove_panel(0));
    // The next panel's outer end, clear of where the removed panel stood in front of it.
    const dashboard::Pose pose = stage.panel_pose(0);
    const dashboard::Vec3 along = dashboard::rotate(pose.rotation, {-0.6f, 0.0f, 0.0f});
    const dashboard::Vec3 end{pose.position.x + along.x, pose.position.y + along.y, pose.position.z + along.z};
    const std::array<float, 2> at =
        on_screen(stage.camera(), dashboard::camera_viewport({ring.x, ring.y, ring.width, ring.height}), end);
    ASSERT_TRUE(at[0] > ring.x && at[0] < ring.x + ring.width && at[1] > ring.y && at[1] < ring.y + ring.height)
        << at[0] << ", " << at[1];
    EXPECT_EQ(stage.ring_pick(at[0], at[1]), 0u);
    click(at[0], at[1]);
    ASSERT_EQ(stage.viewer().selected, 0u);
    EXPECT_EQ(stage.panels()[0].id, next);
}

TEST_F(StageInputTest, TheCameraGlidesHomeAndAWheelDuringTheGlideShowsAtOnce) {
    const float fitted = stage.fitted_distance();
    const float near = stage.distance_limits().first;
    stage.on_wheel(100.0f, false);  // a wheel step itself is not animated
    ASSERT_FLOAT_EQ(stage.camera_now().distance, near);
    ASSERT_FALSE(gliding());

    // Home: the camera sets off from where it stands and reaches the fit after 440 ms.
    stage.fit_all();
    EXPECT_FLOAT_EQ(stage.viewer().distance, fitted);
    ASSERT_TRUE(gliding());
    EXPECT_NEAR(stage.camera_now().distance, near, 1e-3f);
    age(glide(), 220.0);
    const float halfway = stage.camera_now().distance;
    EXPECT_GT(halfway, near + 0.01f);
    EXPECT_LT(halfway, fitted - 0.01f);

    // A wheel line half-way is taken from the camera as drawn, and the glide starts from there.
    stage.on_wheel(1.0f, false);
    EXPECT_NEAR(stage.viewer().distance, std::max(near, halfway - 0.4f), 1e-4f);
    EXPECT_FLOAT_EQ(stage.camera_now().distance, stage.viewer().distance) << "the camera shows the step at once";
    age(glide(), 440.0);
    EXPECT_FALSE(gliding());
    EXPECT_FLOAT_EQ(stage.camera_now().distance, stage.viewer().distance);

    // Far out, Home glides back in to the fit, never past the far limit.
    stage.on_wheel(-100.0f, false);
    EXPECT_FLOAT_EQ(stage.viewer().distance, stage.distance_limits().second);
    stage.fit_all();
    EXPECT_FLOAT_EQ(stage.viewer().distance, fitted);
    EXPECT_FLOAT_EQ(stage.camera_now().distance, stage.distance_limits().second);
}

TEST_F(StageInputTest, HomeLeavesADockedDashboardAlone) {
    click(kMidX, kMidY);
    settle_zoom();
    ASSERT_TRUE(stage.is_flat());
    const dashboard::Blend before = glide();
    const float distance = stage.viewer().distance;
    stage.fit_all();
    EXPECT_EQ(glide(), before);
    EXPECT_EQ(stage.viewer().distance, distance);
}

TEST_F(StageInputTest, SelectingAndSteppingOutZoomOverTimeAndReverseMidWay) {
    click(kMidX, kMidY);
    ASSERT_TRUE(stage.viewer().selected);
    dashboard::Blend& zoom = stage.viewer().zoom().blend;
    // 0.45 s in single precision, widened: a few hundred-thousandths of a millisecond over 450.
    EXPECT_EQ(zoom.duration_ms, static_cast<double>(0.45f) * 1000.0) << "a whole zoom in";
    EXPECT_FALSE(stage.is_flat()) << "still on its way";
    // Half-way in, a click reverses the zoom over the half still travelled.
    age(zoom, 225.0);
    click(kMidX, kMidY);
    EXPECT_FALSE(stage.viewer().docked);
    EXPECT_EQ(zoom.to, 0.0f);
    EXPECT_NEAR(zoom.duration_ms, 225.0, 1.0);
    EXPECT_TRUE(stage.viewer().selected) << "the selection stays until the zoom out ends";

    // Selected again on the way out, the zoom turns back in; docked, stepping to the neighbour
    // hands the flat view over in 250 ms.
    stage.select_panel(*stage.viewer().selected);
    EXPECT_EQ(zoom.to, 1.0f);
    settle_zoom();
    ASSERT_TRUE(stage.step_flat(1, ui_paint::testing_fonts::fonts()));
    EXPECT_DOUBLE_EQ(stage.viewer().transfer().blend.duration_ms, 250.0);
    EXPECT_TRUE(stage.is_flat());
}

// A switch between docked dashboards whose time ran out after the last step still asks for the
// step that ends it: that step reports a change, and the top bar then sees the page docked. With
// still pages nothing else would wake the loop, and the bar would stay without its fill and title.
TEST_F(StageInputTest, TheStepAfterASwitchBetweenDockedDashboardsEndsItAndRedrawsTheBar) {
    click(kMidX, kMidY);
    settle_zoom();
    (void)stage.advance(0.016f, kInputWindow);
    ASSERT_TRUE(stage.step_flat(1, ui_paint::testing_fonts::fonts()));
    EXPECT_FALSE(stage.chrome_view(1.0f).flat_selected) << "switching";
    age(stage.viewer().transfer().blend, 1000.0);  // its time is up, no step has run since
    EXPECT_FALSE(stage.viewer().busy(stage.viewer().now_ms()));
    EXPECT_TRUE(stage.wants_frame()) << "the step that ends the switch is still owed";
    EXPECT_TRUE(stage.advance(0.016f, kInputWindow)) << "ending the switch changes what the bar shows";
    EXPECT_FALSE(stage.viewer().transfer().present());
    EXPECT_TRUE(stage.chrome_view(1.0f).flat_selected);
    EXPECT_FALSE(stage.wants_frame());
    EXPECT_FALSE(stage.advance(0.016f, kInputWindow)) << "and then the page stands still";
}

TEST_F(StageInputTest, AZoomTurnsBackFromWhereItStandsAndADockedPanelStaysSettled) {
    stage.select_panel(2);
    dashboard::Blend& zoom = stage.viewer().zoom().blend;
    age(zoom, 112.5);  // a quarter of the way in, where the eased value is lower
    ASSERT_TRUE(stage.escape_selected(ui_paint::testing_fonts::fonts()));
    EXPECT_NEAR(zoom.from, 0.25f, 1e-3f) << "the zoom turns back without a jump";
    EXPECT_NEAR(zoom.duration_ms, 112.5, 1.0);
    stage.select_panel(2);
    settle_zoom();
    stage.select_panel(2);  // already docked
    EXPECT_EQ(zoom.duration_ms, 0.0);
    EXPECT_EQ(zoom.from, 1.0f);
    EXPECT_TRUE(stage.is_flat());
    stage.select_panel(7);  // past the panels: nothing happens
    EXPECT_EQ(stage.viewer().selected, 2u);
}

TEST_F(StageInputTest, APanelAddedToTheShownRingFadesInWhileTheOthersMakeRoom) {
    stage.on_wheel(-1.0f, false);  // the user's zoom, which keeps its ratio to the fit
    const float old_fit = stage.viewer().arrangement->fit_distance(3, stage.arrangement_metrics(ring));
    const float zoom = stage.viewer().distance / old_fit;
    stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel("d"));
    const dashboard::Blend& presence = stage.viewer().panel_presence.back();
    EXPECT_EQ(presence.from, 0.0f);
    EXPECT_EQ(presence.to, 1.0f);
    EXPECT_DOUBLE_EQ(presence.duration_ms, 250.0);
    EXPECT_TRUE(gliding()) << "the others glide to their new slots";
    EXPECT_DOUBLE_EQ(glide().duration_ms, 440.0);
    const float fit = stage.viewer().arrangement->fit_distance(4, stage.arrangement_metrics(ring));
    const auto [near, far] = stage.distance_limits();
    EXPECT_NEAR(stage.viewer().distance, std::min(far, std::max(near, zoom * fit)), 1e-4f);
}

TEST_F(StageInputTest, DeepZoomOffDuringAGlidePutsTheCameraOutsideTheCloserClamp) {
    stage.set_deep_zoom(true);
    stage.on_wheel(100.0f, false);
    const float deep_near = stage.viewer().distance;
    ASSERT_LT(deep_near, 3.0f) << "deep zoom lets the camera closer than 3";
    // A glide under way, starting from the deep distance.
    Stage::ReposeSnapshot from = stage.repose_snapshot();
    stage.begin_repose(std::move(from.poses), from.radius, stage.camera_now(), stage.curvature(), from.ghost);
    ASSERT_TRUE(gliding());
    stage.set_deep_zoom(false);
    EXPECT_FLOAT_EQ(stage.viewer().distance, 3.0f);
    EXPECT_FLOAT_EQ(stage.camera_now().distance, 3.0f);
}

}  // namespace
}  // namespace velmar::dashboard_view
