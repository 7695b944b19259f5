// Panels posed by the arrangements, moved between them by the scene motion, and their labels
// placed through the camera the rig gives.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "base/panic.hpp"
#include "dashboard/dashboard/layout/arrangement.hpp"
#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard/scene/motion.hpp"
#include "dashboard/dashboard/viewer/viewer.hpp"

namespace velmar::dashboard {
namespace {

constexpr StageRect kPlacementStage{0, 0, 1600, 900};
constexpr std::size_t kPanels = 6;

ArrangementMetrics metrics(float pitch) {
    return ArrangementMetrics{.panel_width = kPanelWidth,
                              .panel_height = std::max(1.6f * (kPlacementStage.height - 48) / kPlacementStage.width, 0.05f),
                              .gap = 0.3f,
                              .aspect = kPlacementStage.width / kPlacementStage.height,
                              .fov_y = kFovY,
                              .top_fraction = 0.1f,
                              .band_fraction = 28.0f / kPlacementStage.height,
                              .pitch = pitch};
}

// Everything but camera and pose is fixed here, so two labels can differ only through those two.
LabelPlacement label_for(const Camera& camera, const Pose& pose) {
    return place_label(camera, pose, kPlacementStage, 1.0f, label_metrics(ViewerMetrics{}), 150);
}

// Slots 0 and 3 of six are opposite each other on the ring, which gives the test its nearest and
// its farthest label.
TEST(Placement, LabelsOnTheCylinder) {
    const Cylinder cylinder;
    const ArrangementMetrics m = metrics(-0.12f);
    const float fit = cylinder.fit_distance(kPanels, m);
    // The rig takes the distance fitted for pitch -0.12 together with that same pitch. With
    // another pitch the distance would no longer belong to this view, and the stage bounds checked
    // below could fail.
    const Camera camera = camera_from_rig({fit, 0, -0.12f}, 0, 0, kPlacementStage.width, kPlacementStage.height);
    const LabelPlacement front = label_for(camera, cylinder.slot_pose(0, kPanels, m));
    const LabelPlacement back = label_for(camera, cylinder.slot_pose(3, kPanels, m));
    ASSERT_TRUE(front.visible);
    ASSERT_TRUE(back.visible);  // behind the ring, but in front of the camera
    EXPECT_NEAR(front.badge_world[3], 1.0f, 0.05f);
    // The sign tells the two sides apart: the front label's value is near 1, while the label half
    // way round is turned away and goes negative.
    EXPECT_LT(back.badge_world[3], 0.0f);
    EXPECT_GT(front.scale, back.scale - 1e-6f);  // nearer labels never draw smaller
    // The fitted camera sees the front panel's label inside the stage.
    EXPECT_GT(front.left, kPlacementStage.x);
    EXPECT_LT(front.left + front.width, kPlacementStage.x + kPlacementStage.width);
    EXPECT_GT(front.top, kPlacementStage.y);
}

TEST(Placement, LabelsInTheGridFaceTheCameraInColumnOrder) {
    const Grid grid;
    const ArrangementMetrics m = metrics(0.0f);
    const Camera camera = camera_from_rig({grid.fit_distance(kPanels, m), 0, 0}, 0, 0, kPlacementStage.width, kPlacementStage.height);
    const std::size_t rows = grid.rows(kPanels, m);
    // Integer division rounded up, so a part-filled row still counts: 6 panels in 4 rows give (6 +
    // 3) / 4 = 2 columns.
    const std::size_t columns = (kPanels + rows - 1) / rows;
    // Starts far left of any stage position, so the first column passes the order check.
    float last_left = -1e9f;
    for (std::size_t column = 0; column < columns; ++column) {
        const LabelPlacement label = label_for(camera, grid.slot_pose(column, kPanels, m));
        ASSERT_TRUE(label.visible);
        EXPECT_GT(label.badge_world[3], 0.9f);  // outer columns see the eye a little aslant
        EXPECT_GT(label.left, last_left);
        EXPECT_GE(label.left, kPlacementStage.x - 1e-3f);
        last_left = label.left;
    }
}

TEST(Placement, PosesMoveFromCylinderToGridWithThePoseBlend) {
    const Cylinder cylinder;
    const Grid grid;
    SceneMotion motion;
    // Both lists of poses are built with the same slot numbers, so each panel keeps its slot
    // through the move.
    for (std::size_t slot = 0; slot < kPanels; ++slot) {
        motion.poses.push_back(PoseTransition{PoseTransition::kMoving, cylinder.slot_pose(slot, kPanels, metrics(-0.12f)),
                                              grid.slot_pose(slot, kPanels, metrics(0))});
    }
    // Runs from 0 to 1 over 400 ms starting at 1000, so 1200 is half way and 1400 is the end.
    motion.pose_blend = Blend{1000, 400, 0, 1, static_cast<std::uint8_t>(Easing::kSmoothstep)};
    motion.radius_from = *cylinder.radius(kPanels, metrics(-0.12f));
    motion.radius_to = 0;

    for (std::size_t slot = 0; slot < kPanels; ++slot) {
        // The ends are compared exactly: a blend that left a rounding residue at 0 or 1 would fail
        // here.
        EXPECT_EQ(panel_pose_at(motion, slot, 1000), motion.poses[slot].from);
        EXPECT_EQ(panel_pose_at(motion, slot, 1400), motion.poses[slot].to);
    }
    const Pose mid = panel_pose_at(motion, 2, 1200);  // smoothstep(0.5) = 0.5
    const Pose& from = motion.poses[2].from;
    const Pose& to = motion.poses[2].to;
    EXPECT_NEAR(mid.position.x, (from.position.x + to.position.x) / 2, 1e-5);
    const Quat& q = mid.rotation;
    // Averaging two quaternions component by component would shorten the result, so the blended
    // rotation has to come out at unit length.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5);
    EXPECT_NEAR(cylinder_radius_at(motion, 1200), motion.radius_from / 2, 1e-5);
    // Six poses were pushed, so slot 6 is the first one past the end.
    EXPECT_THROW((void)panel_pose_at(motion, kPanels, 1200), Panic);  // a caller fault
}

}  // namespace
}  // namespace velmar::dashboard
