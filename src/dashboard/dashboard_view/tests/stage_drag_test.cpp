// Reordering the ring: dragging a grid panel to another slot, moving panels with what points at
// them, and the glide every change of order or arrangement starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <tuple>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/tests/stage_time.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

// The tests pass the same 1280 by 800 size to every scene call, so the laid-out frame and the
// published scene agree. Change one and the others must follow, including the label tests'
// hard-coded pointer at x 640, half this width.
constexpr SurfaceRect kDragWindow{0, 0, 1280, 800};

// A stage of `count` fake panels named a, b, c, ... framed in the window.
struct DragRig {
    // Handed to the stage on each frame; no test here reads it back.
    std::ostringstream lines;
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    // The last frame laid out. Tests hand it to the scene again without a new layout, so after
    // panels are added or the ghost pane is switched it is stale until lay_out runs.
    ViewerFrame out;

    // Captions count up from 'a', so a count of 5 gives a to e. A count of 0 is valid: the stage
    // is still laid out, just without panels, and SpotlightRig builds on that.
    explicit DragRig(std::size_t count = 5) {
        for (std::size_t index = 0; index < count; ++index) stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel(std::string(1, char('a' + index))));
        lay_out();
    }
    // The frame comes first because its stage rectangle is what the camera is fitted to and what
    // the scene is then published from.
    void lay_out() {
        out = stage.frame(kDragWindow, 1.0f, lines);
        stage.fit_camera(out.stage);
        stage.scene(out, 1, {1280, 800}, 1.0f);
    }
    // Changing the arrangement starts a glide, so it is laid out and then settled. Otherwise a
    // position from slot_on_screen could be read from a camera still on its way.
    void use_grid() {
        stage.set_layout_mode(std::make_unique<dashboard::Grid>());
        lay_out();
        settle();
    }
    // The panels at rest, their fade-ins run out on the viewer's clock.
    void wait_for_fades() const { fakes::wait_for_presence_fades(stage); }
    // Ends the running glide, as 440 ms later.
    void settle() {
        // With a duration of zero the glide is over whatever its start time, so no test has to
        // sleep. The scene call after it brings the published state to the end of the glide. The
        // next change starts a glide with a duration of its own.
        stage.viewer().motion.pose_blend.duration_ms = 0.0;
        stage.scene(out, 1, {1280, 800}, 1.0f);
    }
    // Captions in panel order, which is how the tests see a reorder. Panel ids stay with their
    // panels, so the tests that follow one panel through a move compare ids instead.
    std::vector<std::string> order() const {
        std::vector<std::string> captions;
        for (const Panel& panel : stage.panels()) captions.push_back(panel.caption);
        return captions;
    }
    // Where slot `slot` of the arrangement shows on screen, through the camera the stage picks with
    // (`slots`: the ring's slot count when the ghost pane takes one).
    std::array<float, 2> slot_on_screen(std::size_t slot, std::size_t slots = 0) const {
        // The metrics come from the last laid-out frame, so lay_out has to run after anything that
        // changes the stage rectangle.
        const dashboard::ArrangementMetrics metrics = stage.arrangement_metrics(out.stage);
        const dashboard::Vec3 at =
            stage.viewer().arrangement->slot_pose(slot, slots ? slots : stage.panels().size(), metrics).position;
        const dashboard::StageRect view =
            dashboard::camera_viewport({out.stage.x, out.stage.y, out.stage.width, out.stage.height});
        // The camera is taken at the present moment of the viewer's clock. During a camera glide
        // the result is a passing position, good for that instant only, which is why callers
        // settle first.
        const dashboard::Camera camera =
            dashboard::camera_from_rig(dashboard::camera_rig_at(stage.viewer().motion, stage.viewer().now_ms()),
                                       view.x, view.y, view.width, view.height);
        const dashboard::Mat4 clip = camera.projection * camera.view;
        float v[4];
        // The slot's centre is a point, so its fourth coordinate is 1 and the last column is added
        // unscaled.
        for (int row = 0; row < 4; ++row) v[row] = clip.at(row, 0) * at.x + clip.at(row, 1) * at.y + clip.at(row, 2) * at.z + clip.at(row, 3);
        // Dividing by the fourth component gives coordinates from -1 to 1, which are stretched
        // over the viewport. Zero on both axes lands in its middle; 1 on the vertical axis lands
        // at view.y, the top edge, because screen y grows downwards.
        return {view.x + (v[0] / v[3] + 1.0f) / 2.0f * view.width, view.y + (1.0f - v[1] / v[3]) / 2.0f * view.height};
    }
};

TEST(StageDrag, DraggingAGridPanelMakesRoomAtItsDropSlotAndReordersOnRelease) {
    DragRig rig;
    rig.use_grid();
    const auto [x2, y2] = rig.slot_on_screen(2);
    const auto [x0, y0] = rig.slot_on_screen(0);
    // Checks that the rig's own projection and the stage's hit test agree before anything is
    // dragged. If this fails, the drag checks below mean nothing.
    ASSERT_EQ(rig.stage.hit_panel(x2, y2), 2u);
    // Copied before the drag, because slot_pose takes a panel index and follows the slot that
    // panel currently holds. At rest panel 0 holds the first slot; during the drag it steps aside.
    const dashboard::Pose first_slot = rig.stage.slot_pose(0);
    rig.stage.pointer_moved(x2, y2, ui_paint::testing_fonts::fonts());
    rig.stage.press(x2, y2, rig.stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(rig.stage.pointer_phase, 1u);
    // The threshold is measured from the press, not from the previous move: 4.9 pixels is not
    // enough, and the next move, only 0.1 further on, starts the drag.
    rig.stage.pointer_moved(x2 + 4.9f, y2, ui_paint::testing_fonts::fonts());
    EXPECT_FALSE(rig.stage.pressed_panel()) << "under five pixels the press is still a click";
    rig.stage.pointer_moved(x2 + 5.0f, y2, ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(rig.stage.pressed_panel()) << "five pixels start the drag";
    // A drag begins with the panel's own slot as its drop slot, so letting go at once changes
    // nothing.
    EXPECT_EQ(rig.stage.pressed_panel()->drop_slot, 2u);
    EXPECT_EQ(rig.stage.hovered_panel, std::nullopt);

    rig.stage.pointer_moved(x0, y0, ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(rig.stage.pressed_panel());
    EXPECT_EQ(rig.stage.pressed_panel()->drop_slot, 0u);
    // Panels 0 and 1 step right to slots 1 and 2; 3 and 4 keep theirs; the dragged one takes 0.
    const std::size_t want[] = {1, 2, 0, 3, 4};
    // Up to the release only the slots change and the panel indices stay as they were. Index 2 is
    // still the dragged panel here, although it already holds slot 0.
    for (std::size_t index = 0; index < 5; ++index) EXPECT_EQ(rig.stage.drag_slot(index), want[index]) << index;
    EXPECT_EQ(rig.stage.slot_pose(2).position.x, first_slot.position.x) << "the dragged panel's slot is the first";
    EXPECT_EQ(rig.stage.slot_pose(2).position.y, first_slot.position.y);
    EXPECT_TRUE(dashboard::blend_running(rig.stage.viewer().motion.pose_blend, rig.stage.viewer().now_ms()))
        << "the others glide to make room";
    // The dragged panel floats in front of the ring, under the pointer.
    const dashboard::Pose floating = rig.stage.panel_pose(2);
    EXPECT_FLOAT_EQ(floating.position.z, 0.06f);
    const auto [x1, y1] = rig.slot_on_screen(1);
    // A quarter of the way from slot 0 to slot 1 is still closer to slot 0. The drop slot goes by
    // the nearest slot, so the panel need not be exactly over it.
    rig.stage.pointer_moved(x0 + 0.25f * (x1 - x0), y0, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(rig.stage.pressed_panel()->drop_slot, 0u) << "the nearest slot is still 0";

    rig.stage.pointer_moved(x0, y0, ui_paint::testing_fonts::fonts());
    rig.stage.release(ui_paint::testing_fonts::fonts(), rig.stage.advance_scale());
    EXPECT_FALSE(rig.stage.pressed_panel());
    // The release turns the slots into the new panel order. With a, b, c in slots 1, 2, 0, the
    // ring starts c, a, b, while d and e stay.
    EXPECT_EQ(rig.order(), (std::vector<std::string>{"c", "a", "b", "d", "e"}));
    EXPECT_EQ(rig.stage.viewer().selected, std::nullopt) << "a drag never selects";
    EXPECT_EQ(rig.stage.pointer_phase, 3u);
}

TEST(StageDrag, ADragReleasedOverItsOwnSlotGlidesBackInPlace) {
    DragRig rig;
    rig.use_grid();
    const auto [x3, y3] = rig.slot_on_screen(3);
    rig.stage.press(x3, y3, rig.stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    // This offset is about 31.6 pixels, well past the five that start a drag, yet the drop slot
    // stays 3, so the release below has nothing to reorder.
    rig.stage.pointer_moved(x3 + 30.0f, y3 + 10.0f, ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(rig.stage.pressed_panel());
    rig.stage.release(ui_paint::testing_fonts::fonts(), rig.stage.advance_scale());
    EXPECT_EQ(rig.order(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // The release is followed by a scene, and the panel's transition is read after that, once the
    // scene has brought it up to date.
    rig.stage.scene(rig.out, 1, {1280, 800}, 1.0f);
    // It glides from where it floated back to its slot.
    const dashboard::PoseTransition& pose = rig.stage.viewer().motion.poses[3];
    EXPECT_EQ(pose.kind, dashboard::PoseTransition::kMoving);
    // The same depth the panel floats at during a drag. Starting from the slot's own depth would
    // make the panel jump back before it glides.
    EXPECT_FLOAT_EQ(pose.from.position.z, 0.06f);
}

TEST(StageDrag, EscapeEndsADragInPlaceWithoutReordering) {
    DragRig rig;
    rig.use_grid();
    // The return value tells whether there was anything to end. It is false here, true once with a
    // drag under way, and false again at the end of the test.
    EXPECT_FALSE(rig.stage.finish_input(ui_paint::testing_fonts::fonts())) << "nothing selected and no drag";
    const auto [x3, y3] = rig.slot_on_screen(3);
    const auto [x0, y0] = rig.slot_on_screen(0);
    rig.stage.press(x3, y3, rig.stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    rig.stage.pointer_moved(x0, y0, ui_paint::testing_fonts::fonts());
    // The drag has to be over another slot first. A release here would make d the first panel, so
    // an unchanged order afterwards shows that the drag was really dropped.
    ASSERT_EQ(rig.stage.pressed_panel()->drop_slot, 0u);
    EXPECT_TRUE(rig.stage.finish_input(ui_paint::testing_fonts::fonts()));
    EXPECT_FALSE(rig.stage.pressed_panel());
    EXPECT_FALSE(rig.stage.pointer_down);
    EXPECT_EQ(rig.stage.pointer_phase, 3u);
    // The button is still physically down when Escape is pressed, so its release arrives later. It
    // must find no press left to finish and leave the order alone.
    rig.stage.release(ui_paint::testing_fonts::fonts(), rig.stage.advance_scale());
    EXPECT_EQ(rig.order(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_FALSE(rig.stage.finish_input(ui_paint::testing_fonts::fonts()));
}

TEST(StageDrag, RemovingPanelsWhileDraggingEndsOrClampsTheDrag) {
    DragRig rig;
    rig.use_grid();
    const auto [x4, y4] = rig.slot_on_screen(4);
    const auto [x0, y0] = rig.slot_on_screen(0);
    rig.stage.press(x4, y4, rig.stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    rig.stage.pointer_moved(x0, y0, ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(rig.stage.pressed_panel());
    // Removing a leaves b, c, d, e, so the dragged e moves from index 4 to 3. The drag has to
    // follow it there, and drop slot 0 still exists among four panels.
    rig.stage.remove_panel(0);
    ASSERT_TRUE(rig.stage.pressed_panel());
    EXPECT_EQ(rig.stage.pressed_panel()->drop_slot, 0u);
    rig.stage.remove_panel(3);  // the dragged one, now at index 3
    EXPECT_FALSE(rig.stage.pressed_panel());
    // With its panel gone the whole press ends, not just the drag. Otherwise later pointer moves
    // would act on a panel that no longer exists.
    EXPECT_FALSE(rig.stage.pointer_down);
    EXPECT_EQ(rig.stage.pointer_phase, 3u);
}

TEST(StageRemove, RemovingAPanelCarriesTheSelectionAndGlidesTheOthersIntoTheGap) {
    // The removed index is optional only by type: each row has a value, and the loop dereferences
    // it without a check.
    constexpr std::tuple<std::size_t, std::optional<std::size_t>, std::optional<std::size_t>> kCases[] = {
        // selected, removed index, selection after
        {3, 1, 2},             // a panel before it: the selection moves down with its panel
        {1, 1, std::nullopt},  // the selected one: nothing is selected, the zoom is gone
        {1, 3, 1},             // a panel after it: unchanged
    };
    for (const auto& [selected, removed, after] : kCases) {
        SCOPED_TRACE(testing::Message() << "selected " << selected << ", removing " << *removed);
        DragRig rig(5);
        // Ends any glide left from building the rig, so it cannot be mistaken for the one expected
        // after the removal.
        rig.settle();
        rig.stage.select_panel(selected);
        // The id shows that the same panel is selected, not just a plausible index. In the first
        // row d sits at index 3; once b is removed, index 2 must carry d's id.
        const std::uint64_t kept = rig.stage.panels()[selected].id;
        rig.stage.remove_panel(*removed);
        EXPECT_EQ(rig.stage.viewer().selected, after);
        if (after) EXPECT_EQ(rig.stage.panels()[*after].id, kept);
        // The zoom holds a panel index of its own, apart from the selection. Both have to shift
        // together, or the zoom would stay on a neighbour.
        if (after) EXPECT_EQ(rig.stage.viewer().zoom().sel_panel, *after);
        else EXPECT_FALSE(rig.stage.viewer().zoom().present());
        EXPECT_TRUE(dashboard::blend_running(rig.stage.viewer().motion.pose_blend, rig.stage.viewer().now_ms()))
            << "the others glide into the gap";
    }
}

TEST(StageMove, MovingAPanelCarriesWhatPointsAtIt) {
    DragRig rig(4);
    // Moving a from 0 to 2 gives b, c, a, d. So c goes from 2 to 1, a from 0 to 2, b from 1 to 0,
    // and d, outside the moved range, stays at 3.
    constexpr std::pair<std::size_t, std::size_t> kCases[] = {
        // selection before, after moving panel 0 to index 2
        {2, 1}, {0, 2}, {3, 3}, {1, 0},
    };
    for (auto [before, after] : kCases) {
        SCOPED_TRACE(testing::Message() << "selected " << before);
        // Each row needs its own stage, since the move changes the order. The outer rig stays
        // untouched for the moves that must do nothing, checked after the loop.
        DragRig fresh(4);
        fresh.stage.viewer().selected = before;
        fresh.stage.hovered_panel = before;
        fresh.stage.move_panel(0, 2);
        EXPECT_EQ(fresh.order(), (std::vector<std::string>{"b", "c", "a", "d"}));
        EXPECT_EQ(fresh.stage.viewer().selected, after);
        EXPECT_EQ(fresh.stage.hovered_panel, after);
        EXPECT_EQ(fresh.stage.preview_labels()[2].label.text(), "a") << "the label moves with its panel";
    }
    // A copy, not a reference, so it still holds the old values when compared after the two moves.
    const dashboard::Blend resting = rig.stage.viewer().motion.pose_blend;
    rig.stage.move_panel(1, 1);
    // Four panels have indices 0 to 3, so 4 is out of range. The move is ignored, not clamped to
    // the last place, and like the move of a panel onto itself it starts no glide.
    rig.stage.move_panel(0, 4);
    EXPECT_EQ(rig.order(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(rig.stage.viewer().motion.pose_blend, resting) << "nothing moved, nothing glides";
}

// Dashboards joining one after another with no frame between them (a store of thousands
// filling the ring): the panels glide on from where they stood when the first joined, midway
// through the glide already running, not from where that glide had started.
TEST(StageMove, PanelsAddedBetweenFramesGlideFromWhereTheOthersStood) {
    DragRig rig(4);
    rig.settle();
    rig.stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel("e"));
    rig.stage.scene(rig.out, 1, {1280, 800}, 1.0f);
    dashboard::Blend& blend = rig.stage.viewer().motion.pose_blend;
    // Moving the start back by half the duration puts the glide at its midpoint without waiting.
    // The reference reaches the viewer's own blend, so the next scene already sees the change.
    blend.start_ms -= blend.duration_ms / 2.0;  // halfway through the glide
    rig.stage.scene(rig.out, 1, {1280, 800}, 1.0f);
    std::vector<dashboard::Pose> standing;
    // The poses are copied while the glide is under way. There are five: the first four panels and
    // e, which joined last.
    for (std::size_t index = 0; index < rig.stage.panels().size(); ++index) standing.push_back(rig.stage.panel_pose(index));
    // No scene is published between these three adds. The second and third must not take their
    // starting poses from the last published scene, which knows nothing of the first.
    for (const char* caption : {"f", "g", "h"}) rig.stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel(caption));
    rig.stage.scene(rig.out, 1, {1280, 800}, 1.0f);
    const dashboard::SceneMotion& motion = rig.stage.viewer().motion;
    ASSERT_EQ(motion.poses.size(), 8u);
    // The clock runs on between the reading and the adds: a hair of the glide goes by.
    constexpr float kDrift = 1e-3f;
    // Only the five panels that stood before are checked. New ones are appended, so these keep
    // indices 0 to 4 and can be matched by index; f, g and h had no earlier pose.
    for (std::size_t index = 0; index < standing.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "panel " << rig.stage.panels()[index].caption);
        const dashboard::Pose& from = motion.poses[index].from;
        const dashboard::Pose& stood = standing[index];
        EXPECT_EQ(motion.poses[index].kind, dashboard::PoseTransition::kMoving);
        // Of the rotation only y and w are compared: a turn about the vertical axis leaves the
        // other two parts of a quaternion at zero.
        for (const auto [got, wanted] : {std::pair{from.position.x, stood.position.x}, std::pair{from.position.y, stood.position.y},
                                         std::pair{from.position.z, stood.position.z}, std::pair{from.rotation.y, stood.rotation.y},
                                         std::pair{from.rotation.w, stood.rotation.w}})
            EXPECT_NEAR(got, wanted, kDrift) << "the glide starts again from where the panel stood";
    }
}

// A reorder and a second change before any frame shows it: each panel starts from where it
// stands now, found by its own id, not from the pose the last frame gave its index.
TEST(StageMove, AReorderThenASecondChangeBeforeAFrameStartsFromWherePanelsStand) {
    DragRig rig(4);
    rig.settle();
    std::vector<std::pair<std::uint64_t, dashboard::Pose>> standing;
    // Each pose is kept with its panel's id, because the move below changes which panel an index
    // means.
    for (std::size_t index = 0; index < rig.stage.panels().size(); ++index)
        standing.emplace_back(rig.stage.panels()[index].id, rig.stage.panel_pose(index));
    const auto stood = [&](std::uint64_t id) {
        // The search result is dereferenced without a check. That holds because the move neither
        // adds nor removes panels, so each id asked for is in the list.
        return std::find_if(standing.begin(), standing.end(), [&](const auto& entry) { return entry.first == id; })->second;
    };
    const auto expect_near = [](const dashboard::Pose& got, const dashboard::Pose& wanted) {
        for (const auto& [a, b] : {std::pair{got.position.x, wanted.position.x}, std::pair{got.position.y, wanted.position.y},
                                   std::pair{got.position.z, wanted.position.z}, std::pair{got.rotation.y, wanted.rotation.y},
                                   std::pair{got.rotation.w, wanted.rotation.w}})
            EXPECT_NEAR(a, b, 1e-3f);
    };
    // The order becomes b, c, a, d with no scene published. Index 0 now means b, so taking the old
    // pose at index 0 would start b from where a stood.
    rig.stage.move_panel(0, 2);
    for (std::size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(testing::Message() << "after the move, panel " << rig.stage.panels()[index].caption);
        expect_near(rig.stage.panel_pose(index), stood(rig.stage.panels()[index].id));
    }
    // The second change comes while the published transitions still have the order from before the
    // move. The glide to the grid must begin at the same standing poses, found by id.
    rig.stage.set_layout_mode(std::make_unique<dashboard::Grid>());
    rig.stage.scene(rig.out, 1, {1280, 800}, 1.0f);
    const dashboard::SceneMotion& motion = rig.stage.viewer().motion;
    ASSERT_EQ(motion.poses.size(), 4u);
    for (std::size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(testing::Message() << "switching to the grid, panel " << rig.stage.panels()[index].caption);
        EXPECT_EQ(motion.poses[index].kind, dashboard::PoseTransition::kMoving);
        expect_near(motion.poses[index].from, stood(rig.stage.panels()[index].id));
    }
}

// The ring's radius and curvature: the grid has no radius, so at rest it is 1 and flat; a glide
// from the ring keeps the ring's radius while it flattens, and one back grows from 1.
TEST(StageMove, TheRadiusIsOneInTheGridAndGlidesBetweenArrangements) {
    DragRig rig(4);
    rig.settle();
    // The radius is optional and dereferenced directly, which is valid only while the stage is
    // still in its ring arrangement. The count of 4 matches the rig's panels.
    const float ring = *rig.stage.viewer().arrangement->radius(4, rig.stage.arrangement_metrics(rig.out.stage));
    EXPECT_FLOAT_EQ(rig.stage.ring_radius(), ring);
    EXPECT_FLOAT_EQ(rig.stage.curvature(), 1.0f);
    const auto halfway = [&] {
        dashboard::Blend& blend = rig.stage.viewer().motion.pose_blend;
        // Counts back from the present instead of shifting the start, so the glide is at its
        // midpoint however long the lines before took. The tolerances below cover the moment until
        // the value is read.
        blend.start_ms = rig.stage.viewer().now_ms() - blend.duration_ms / 2.0;
    };
    rig.stage.set_layout_mode(std::make_unique<dashboard::Grid>());
    halfway();
    EXPECT_NEAR(rig.stage.ring_radius(), ring, 1e-4f) << "the grid has none: the glide keeps where it started";
    EXPECT_NEAR(rig.stage.curvature(), 0.5f, 1e-3f);
    rig.settle();
    EXPECT_FLOAT_EQ(rig.stage.ring_radius(), 1.0f);
    EXPECT_FLOAT_EQ(rig.stage.curvature(), 0.0f);
    EXPECT_FLOAT_EQ(dashboard::cylinder_radius_at(rig.stage.viewer().motion, rig.stage.viewer().now_ms()), 1.0f)
        << "the scene carries the same radius";
    rig.stage.set_layout_mode(std::make_unique<dashboard::Cylinder>());
    halfway();
    // Halfway between 1 and the ring's radius: a ring of radius 3 would give 1 + 2 * 0.5 = 2.
    // Unlike the way into the grid, both ends have a value here, so the radius really moves.
    EXPECT_NEAR(rig.stage.ring_radius(), 1.0f + (ring - 1.0f) * 0.5f, 1e-3f);
    EXPECT_NEAR(rig.stage.curvature(), 0.5f, 1e-3f);
}

TEST(StageMove, SwitchingToTheGridTurnsTheCameraTheShortWayAndGlides) {
    DragRig rig(4);
    dashboard::Orbit& orbit = rig.stage.viewer().yaw();
    orbit.angle = 7.0f;
    // Without any turning speed the angle stays at exactly 7 while the clock runs on, so the
    // expected start below can be worked out.
    orbit.velocity = orbit.steady = 0.0f;
    rig.stage.scene(rig.out, 1, {1280, 800}, 1.0f);
    const dashboard::Pose before = rig.stage.panel_pose(1);
    rig.stage.set_layout_mode(std::make_unique<dashboard::Grid>());
    // A reference, so the checks after the second scene call see the transitions it fills in.
    const dashboard::SceneMotion& motion = rig.stage.viewer().motion;
    ASSERT_TRUE(motion.yaw_from);
    // The angle 7.0 is more than one full turn of 6.2831853. Taking the turn off leaves about
    // 0.717, the same view, and the camera swings back by that much instead of going all the way
    // round.
    EXPECT_NEAR(*motion.yaw_from, 7.0f - 6.2831853f, 1e-4f);
    // The orbit itself is already at its target of 0; the old angle survives only in yaw_from,
    // where the glide begins.
    EXPECT_FLOAT_EQ(dashboard::orbit_angle(motion.orbit, rig.stage.viewer().now_ms()), 0.0f);
    EXPECT_FLOAT_EQ(rig.stage.viewer().pitch, 0.0f);
    rig.stage.scene(rig.out, 1, {1280, 800}, 1.0f);
    EXPECT_EQ(motion.poses[1].kind, dashboard::PoseTransition::kMoving);
    EXPECT_EQ(motion.poses[1].from, before) << "each panel glides from where it stood on the ring";
    EXPECT_FLOAT_EQ(motion.curve_scale_to, 0.0f) << "grid panels stand flat";
}

// Two panels whose fake surfaces hold panes 11, 12, 13 and 21, 22; panel 0 selected.
struct SpotlightRig : DragRig {
    // Filled in by fake_panel through its second argument. The rig neither owns nor frees them;
    // they let a test set and read a surface's focus directly.
    std::array<fakes::FakeSurface*, 2> surfaces{};
    // Starts from an empty stage, so the two fakes are the only panels and sit at indices 0 and 1.
    // Both are captioned "p", so they are told apart by index or id.
    SpotlightRig() : DragRig(0) {
        for (std::size_t index = 0; index < 2; ++index) {
            stage.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel("p", &surfaces[index]));
            surfaces[index]->panes = index == 0 ? std::vector<PanelId>{11, 12, 13} : std::vector<PanelId>{21, 22};
        }
        stage.viewer().selected = 0;
    }
};

TEST(StageSpotlight, CyclingMovesTheOnlyFocusedPane) {
    // Steps count positions in the list 11, 12, 13 and wrap both ways: 13 with step 1 goes to 11,
    // and 11 with step -1 to 13. For 12 with step 5, position 1 + 5 = 6, and 6 modulo 3 is 0, pane
    // 11. With no focus, a forward step takes the first pane and a backward step the last.
    const std::pair<std::optional<PanelId>, std::int32_t> kCases[] = {
        // focused before, step -> expected below
        {12, 1}, {13, 1}, {11, -1}, {std::nullopt, -1}, {std::nullopt, 1}, {12, 5},  // 12 + 5 wraps to 11
    };
    // Matched to the rows above by position, so a case added there needs its answer at the same
    // place here.
    const PanelId kWant[] = {13, 11, 13, 13, 11, 11};
    for (std::size_t at = 0; at < std::size(kCases); ++at) {
        SCOPED_TRACE(at);
        SpotlightRig rig;
        rig.surfaces[0]->focused = kCases[at].first;
        EXPECT_EQ(rig.stage.cycle_focus(kCases[at].second), (std::pair<bool, PanelId>{true, kWant[at]}));
        EXPECT_EQ(rig.surfaces[0]->focused, kWant[at]);
    }
    SpotlightRig none;
    none.stage.viewer().selected.reset();
    // Only the selected panel's panes are cycled. Without a selection the answer is false with
    // pane 0, even though both surfaces have panes.
    EXPECT_EQ(none.stage.cycle_focus(1), (std::pair<bool, PanelId>{false, 0}));
}

TEST(StageSpotlight, FocusingOnePanelClearsTheOthers) {
    SpotlightRig rig;
    rig.surfaces[0]->focused = 12;
    // Adding the panels may already have marked them, so the flags are cleared; whatever is dirty
    // afterwards comes from the focus change.
    for (Panel& panel : rig.stage.panels()) panel.dirty = false;
    EXPECT_TRUE(rig.stage.focus_pane(rig.stage.panels()[1].id, 22));
    EXPECT_EQ(rig.surfaces[0]->focused, std::nullopt);
    EXPECT_EQ(rig.surfaces[1]->focused, 22u);
    // Both need a repaint: one panel lost its focused pane and the other gained one.
    EXPECT_TRUE(rig.stage.panels()[0].dirty && rig.stage.panels()[1].dirty);
    for (Panel& panel : rig.stage.panels()) panel.dirty = false;
    EXPECT_TRUE(rig.stage.focus_pane(rig.stage.panels()[1].id, 22)) << "already focused";
    EXPECT_FALSE(rig.stage.panels()[0].dirty || rig.stage.panels()[1].dirty) << "nothing to repaint";
    // The first argument is a panel id, not an index. An unknown id is refused, although pane 22
    // exists on another panel.
    EXPECT_FALSE(rig.stage.focus_pane(12345, 22)) << "no such panel";
    // The result says whether a focus was actually cleared, so the same call two lines down
    // returns false.
    EXPECT_TRUE(rig.stage.clear_focus());
    EXPECT_EQ(rig.surfaces[1]->focused, std::nullopt);
    EXPECT_FALSE(rig.stage.clear_focus());
}

TEST(StageLabels, TheHoveredPanelsCloseCellClosesItOnARelease) {
    DragRig rig(3);
    rig.wait_for_fades();  // so that only a close moves a panel's presence
    // The vertical position is 48 + 752 / 2 = 424; with x at 640 the pointer is over the front
    // panel. The assertion on the hit below guards that.
    const float x = 640.0f, y = 48.0f + (800.0f - 48.0f) / 2.0f;
    const std::optional<std::size_t> front = rig.stage.hit_panel(x, y);
    ASSERT_TRUE(front);
    rig.stage.pointer_moved(x, y, ui_paint::testing_fonts::fonts());
    // One 16 ms step lets the stage act on the new hover and aim the label at full strength before
    // its geometry is read.
    rig.stage.advance(0.016f, kDragWindow);
    PreviewLabel& label = rig.stage.preview_labels()[*front];
    ASSERT_EQ(label.selection.to, 1.0f) << "hovering lights the label";
    const dashboard::LabelPlacement at = rig.stage.label_geometry(rig.stage.camera(), *front, 1.0f);
    ASSERT_TRUE(at.visible);
    // Halfway down the cell, so the checks below vary only the horizontal position.
    const float cell_y = at.badge_top + at.badge_side / 2.0f;
    // With start and end equal the channel stands still at that value, whatever the clock says.
    // The test uses this to hold the label at a chosen strength.
    label.selection.from = 0.04f, label.selection.to = 0.04f;
    EXPECT_EQ(rig.stage.label_close_hit(at.badge_left + 2.0f, cell_y, 1.0f), std::nullopt) << "still rising at 0.04";
    label.selection.from = label.selection.to = 1.0f;
    label.emphasis.from = label.emphasis.to;  // both channels settled: no pill keeps the window awake
    const std::uint64_t id = rig.stage.panels()[*front].id;
    EXPECT_EQ(rig.stage.label_close_hit(at.badge_left - 3.0f, cell_y, 1.0f), id) << "3 px beside still hits";
    EXPECT_EQ(rig.stage.label_close_hit(at.badge_left - 5.0f, cell_y, 1.0f), std::nullopt) << "5 px beside does not";
    rig.stage.panel_headers = false;
    EXPECT_EQ(rig.stage.label_close_hit(at.badge_left + 2.0f, cell_y, 1.0f), std::nullopt) << "a label without its cell";
    EXPECT_LT(rig.stage.label_geometry(rig.stage.camera(), *front, 1.0f).width, at.width) << "and narrower by it";
    rig.stage.panel_headers = true;

    // Pressed on the cell and released elsewhere: nothing closes; released on it: the panel fades out.
    rig.stage.press(at.badge_left + 2.0f, cell_y, rig.stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    // Moves 200 pixels below the panel's middle, well off the cell, so the release does not count
    // as a click on it.
    rig.stage.pointer_moved(x, y + 200.0f, ui_paint::testing_fonts::fonts());
    rig.stage.release(ui_paint::testing_fonts::fonts(), rig.stage.advance_scale());
    EXPECT_EQ(rig.stage.live_channel(rig.stage.viewer().now_ms()), std::nullopt);
    // The pointer goes back over the panel first, to hover it again, and then on to the cell. The
    // cell belongs to the hovered panel's label and has no effect on its own.
    rig.stage.pointer_moved(x, y, ui_paint::testing_fonts::fonts());
    rig.stage.pointer_moved(at.badge_left + 2.0f, cell_y, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(rig.stage.hovered_panel, front) << "the lit label holds the hover up to its cell";
    rig.stage.press(at.badge_left + 2.0f, cell_y, rig.stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(rig.stage.viewer().selected, std::nullopt) << "the press went to the cell, not the panel";
    rig.stage.release(ui_paint::testing_fonts::fonts(), rig.stage.advance_scale());
    // The stage now reports a running presence animation, where it reported none after the first
    // release. That is how the test sees that the panel has begun to close.
    EXPECT_EQ(rig.stage.live_channel(rig.stage.viewer().now_ms()), std::optional<std::string_view>("presence"));
    EXPECT_EQ(rig.stage.viewer().selected, std::nullopt);
}

TEST(StageLabels, MovingOntoAndOffTheShownLabelAsksForARepaint) {
    DragRig rig(3);
    const float x = 640.0f, y = 48.0f + (800.0f - 48.0f) / 2.0f;
    const std::optional<std::size_t> front = rig.stage.hit_panel(x, y);
    ASSERT_TRUE(front);
    rig.stage.pointer_moved(x, y, ui_paint::testing_fonts::fonts());
    rig.stage.advance(0.016f, kDragWindow);
    PreviewLabel& label = rig.stage.preview_labels()[*front];
    const dashboard::LabelPlacement at = rig.stage.label_geometry(rig.stage.camera(), *front, 1.0f);
    ASSERT_TRUE(at.visible);
    // On the label's text, away from its close cell.
    const float on_x = at.left + 3.0f, on_y = at.top + at.height / 2.0f;
    label.selection.from = label.selection.to = 0.04f;
    // The pointer is on the label's rectangle, but its strength is too low to count, just as the
    // close cell ignored a press at 0.04 in the test before.
    rig.stage.pointer_moved(on_x, on_y, ui_paint::testing_fonts::fonts());
    EXPECT_FALSE(rig.stage.caption_hovered) << "a label still rising at 0.04 is not hovered";
    label.selection.from = label.selection.to = 1.0f;
    label.emphasis.from = label.emphasis.to;
    rig.stage.pointer_moved(x, y, ui_paint::testing_fonts::fonts());
    ASSERT_EQ(rig.stage.hovered_panel, front);
    // The return value asks for a repaint. It is true when the pointer moves onto or off the label
    // and false while it moves along it, so an idle hover does not keep redrawing.
    EXPECT_TRUE(rig.stage.pointer_moved(on_x, on_y, ui_paint::testing_fonts::fonts())) << "the label lights: repaint";
    EXPECT_TRUE(rig.stage.caption_hovered);
    EXPECT_FALSE(rig.stage.pointer_moved(on_x + 1.0f, on_y, ui_paint::testing_fonts::fonts())) << "still on it: nothing new";
    EXPECT_TRUE(rig.stage.pointer_moved(x, y, ui_paint::testing_fonts::fonts())) << "off the label again";
    EXPECT_FALSE(rig.stage.caption_hovered);
    // Without the panel headers the label is a plain name tag with no caption to hover.
    rig.stage.panel_headers = false;
    // Measured again, because the label gets narrower without its close cell and the earlier
    // placement no longer fits.
    const dashboard::LabelPlacement tag = rig.stage.label_geometry(rig.stage.camera(), *front, 1.0f);
    ASSERT_TRUE(tag.visible);
    rig.stage.pointer_moved(tag.left + 3.0f, tag.top + tag.height / 2.0f, ui_paint::testing_fonts::fonts());
    EXPECT_FALSE(rig.stage.caption_hovered);
}

TEST(StageDrag, LeavingTheWindowDuringADragSendsThePanelBackToItsSlot) {
    DragRig rig;
    rig.use_grid();
    const auto [x2, y2] = rig.slot_on_screen(2);
    const auto [x0, y0] = rig.slot_on_screen(0);
    const std::vector<std::string> before = rig.order();
    rig.stage.pointer_moved(x2, y2, ui_paint::testing_fonts::fonts());
    rig.stage.press(x2, y2, rig.stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    rig.stage.pointer_moved(x0, y0, ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(rig.stage.pressed_panel());
    // The drop slot is 0 at this point, so a release would reorder. Leaving the window gives the
    // drag up instead, and reports that something changed.
    EXPECT_TRUE(rig.stage.pointer_left(ui_paint::testing_fonts::fonts()));
    EXPECT_FALSE(rig.stage.pressed_panel()) << "the press ends";
    EXPECT_FALSE(rig.stage.pointer_down);
    // A release that arrives after the pointer has left finds no press and must not reorder
    // anything.
    rig.stage.release(ui_paint::testing_fonts::fonts(), rig.stage.advance_scale());
    EXPECT_EQ(rig.order(), before) << "nothing is reordered";
}

TEST(StageGhost, TheGhostPaneTakesTheSlotAfterTheLastPanelAndAClickOnItAsksForANewDashboard) {
    DragRig rig(4);
    rig.wait_for_fades();  // so that the ghost's glow is the one thing moving under the pointer
    rig.use_grid();
    rig.stage.set_ghost_on_ring(true);
    rig.lay_out();
    rig.settle();
    const dashboard::ArrangementMetrics metrics = rig.stage.arrangement_metrics(rig.out.stage);
    ASSERT_TRUE(rig.stage.ghost_pose());
    // Four panels and the ghost pane make five slots, and the ghost takes the last, index 4. The
    // panels are placed for five as well, as the next check shows for panel 3.
    EXPECT_EQ(rig.stage.ghost_pose()->position, rig.stage.viewer().arrangement->slot_pose(4, 5, metrics).position);
    EXPECT_EQ(rig.stage.panel_pose(3).position, rig.stage.viewer().arrangement->slot_pose(3, 5, metrics).position)
        << "the panels make room for it";

    // The slot count must be given here. By default the rig counts only the four panels and would
    // project slot 4 of a four-slot arrangement, away from where the ghost stands.
    const auto [gx, gy] = rig.slot_on_screen(4, 5);
    EXPECT_TRUE(rig.stage.ghost_hit(gx, gy));
    EXPECT_EQ(rig.stage.hit_panel(gx, gy), std::nullopt);
    EXPECT_FALSE(rig.stage.on_empty_stage(gx, gy));
    // The ring's glow as the renderer reads it, `later_ms` from now.
    const auto published_ring = [&](double later_ms = 0.0) -> std::optional<float> {
        const dashboard::Scene scene = rig.stage.scene(rig.out, 1, {1280, 800}, 1.0f);
        if (!scene.ghost) return std::nullopt;
        return dashboard::scene_blend_value(scene.ghost->blend, rig.stage.viewer().now_ms() + later_ms);
    };
    EXPECT_EQ(published_ring(), 0.0f) << "the renderer is handed the ghost, its ring dark";
    rig.stage.pointer_moved(gx, gy, ui_paint::testing_fonts::fonts());
    EXPECT_TRUE(rig.stage.ghost_hovered());
    EXPECT_LT(*published_ring(), 0.5f) << "the glow rises under the pointer";
    // One millisecond past the 260 ms rise, evaluated ahead of the clock instead of waiting for
    // it.
    EXPECT_EQ(published_ring(261.0), 1.0f) << "and is whole after 260 ms";
    EXPECT_EQ(rig.stage.live_channel(rig.stage.viewer().now_ms()), std::optional<std::string_view>("ghost"));
    rig.stage.press(gx, gy, rig.stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    rig.stage.release(ui_paint::testing_fonts::fonts(), rig.stage.advance_scale());
    // Reading the click also clears it, so one click asks for one new dashboard however often it
    // is polled.
    EXPECT_TRUE(rig.stage.take_ghost_click());
    EXPECT_FALSE(rig.stage.take_ghost_click()) << "taken once";
    EXPECT_EQ(rig.stage.viewer().selected, std::nullopt);

    // A panel dragged over it floats in front and hides it.
    const auto [x0, y0] = rig.slot_on_screen(0, 5);
    rig.stage.pointer_moved(x0, y0, ui_paint::testing_fonts::fonts());
    rig.stage.press(x0, y0, rig.stage.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    rig.stage.pointer_moved(x0 + 6.0f, y0, ui_paint::testing_fonts::fonts());  // the drag takes the panel where it was pressed
    rig.stage.pointer_moved(gx, gy, ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(rig.stage.pressed_panel());
    // The pointer is exactly over the ghost's slot, where it hit before the drag, but the floating
    // panel is in front and takes the hit.
    EXPECT_FALSE(rig.stage.ghost_hit(gx, gy));
    rig.stage.pointer_left(ui_paint::testing_fonts::fonts());
    EXPECT_FALSE(rig.stage.ghost_hovered());

    rig.stage.set_ghost_on_ring(false);
    EXPECT_FALSE(rig.stage.ghost_hit(gx, gy));
    // Off the ring the ghost has neither a pose nor a hit area, at once and before the next
    // layout. The published scene drops it as checked after lay_out.
    EXPECT_FALSE(rig.stage.ghost_pose());
    rig.lay_out();
    EXPECT_EQ(rig.stage.viewer().motion.ghost_pose.kind, dashboard::PoseTransition::kAbsent);
    EXPECT_EQ(published_ring(), std::nullopt);
}

TEST(StageGhost, TheGhostPaneCarriesItsNewDashboardLabelRecordedWithTheChrome) {
    // With no panels the ghost is the only thing on the ring, so its label cannot come along with
    // a panel's recording.
    DragRig rig(0);
    rig.stage.set_ghost_on_ring(true);
    rig.lay_out();
    const auto published = [&] { return rig.stage.scene(rig.out, 1, {1280, 800}, 1.0f).ghost; };
    const std::optional<dashboard::Ghost> ghost = published();
    ASSERT_TRUE(ghost);
    const std::shared_ptr<const Retained> label = dashboard::record_of(ghost->raster);
    ASSERT_TRUE(label) << "without panels the chrome still records the label";
    EXPECT_FALSE(label->glyphs.empty());
    EXPECT_EQ(label->content_height, 60.0f);
    EXPECT_EQ(label->content_width, ghost->width) << "its measured width and 3";
    EXPECT_GT(ghost->width, 200.0f) << "13 characters at 44 px";
    // The generation is copied here and compared after the restyle: a higher number means the
    // label was recorded anew, not reused.
    const std::uint64_t before = label->generation;
    rig.stage.restyle_text(ui_paint::testing_fonts::fonts());
    // A restyle alone is not enough for this check; the frame laid out here is what records the
    // label again before the scene publishes it.
    rig.lay_out();
    const std::optional<dashboard::Ghost> again = published();
    ASSERT_TRUE(again);
    EXPECT_GT(dashboard::record_of(again->raster)->generation, before) << "a restyle records it again";
}

TEST(StageRepose, TheGlideStartsFromTheSnapshotItIsGiven) {
    DragRig rig(3);
    rig.settle();
    const double now = rig.stage.viewer().now_ms();
    Stage::ReposeSnapshot from = rig.stage.repose_snapshot();
    ASSERT_EQ(from.poses.size(), 3u);
    // The snapshot keeps an id with each pose, so a glide can find its panel again even after the
    // order has changed.
    for (std::size_t index = 0; index < 3; ++index) EXPECT_EQ(from.poses[index].id, rig.stage.panels()[index].id);
    EXPECT_FLOAT_EQ(from.radius, rig.stage.ring_radius());
    EXPECT_FALSE(from.ghost) << "the ghost pane is off the ring";

    // A still camera and no panel standing anywhere: nothing to glide.
    rig.stage.begin_repose({}, from.radius, rig.stage.camera_now(), rig.stage.curvature(), std::nullopt);
    EXPECT_FALSE(dashboard::blend_running(rig.stage.viewer().motion.pose_blend, now));

    // Panel b starts where the snapshot says it stood, not where it stands.
    const dashboard::Vec3 slot = rig.stage.panel_pose(1).position;
    from.poses[1].position.x += 1.0f;
    // Only the pose list is moved out of the snapshot; its radius and ghost are separate members
    // and stay valid as arguments in the same call.
    rig.stage.begin_repose(std::move(from.poses), from.radius, rig.stage.camera_now(), rig.stage.curvature(), from.ghost);
    EXPECT_TRUE(dashboard::blend_running(rig.stage.viewer().motion.pose_blend, now));
    EXPECT_DOUBLE_EQ(rig.stage.viewer().motion.pose_blend.duration_ms, 440.0);
    rig.stage.scene(rig.out, 1, {1280, 800}, 1.0f);
    // The glide has only just begun, so b shows one unit beside its slot, as the altered snapshot
    // said. The tolerance covers the little time that passes before the pose is read.
    EXPECT_NEAR(rig.stage.panel_pose(1).position.x, slot.x + 1.0f, 1e-3f);
}

}  // namespace
}  // namespace velmar::dashboard_view
