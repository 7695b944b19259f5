#include "dashboard/dashboard/scene/camera.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace velmar::dashboard {
namespace {

constexpr StageRect kStage{0, 0, 1600, 900};

LabelMetrics metrics() {
    return LabelMetrics{.min_scale = 15, .scale_divisor = 16, .line_height = 22, .inner_margin = 2, .lift = 6,
                        .badge_inset = 6, .badge_size = 22, .size_factor = 16};
}

float distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

TEST(Camera, FromRig) {
    const Camera front = camera_from_rig({6, 0, 0}, 0, 0, 1600, 900);
    EXPECT_FLOAT_EQ(front.projection.at(0, 0), 3.7320507f / (1600.0f / 900.0f));
    EXPECT_FLOAT_EQ(front.projection.at(1, 1), 3.7320507f);
    EXPECT_FLOAT_EQ(front.projection.at(2, 2), -1.001001f);
    EXPECT_FLOAT_EQ(front.projection.at(2, 3), -0.1001001f);
    EXPECT_FLOAT_EQ(front.projection.at(3, 2), -1.0f);
    EXPECT_NEAR(distance(front.eye, {0, 0, 6}), 0, 1e-6);

    // Turned a quarter about y and pitched down: the eye stays on its sphere and the axes stay
    // perpendicular to the view direction.
    const float quarter = std::numbers::pi_v<float> / 2;
    const Camera turned = camera_from_rig({5, quarter, -0.12f}, 0, 0, 800, 0);  // zero height counts as 1
    EXPECT_NEAR(std::hypot(turned.eye.x, turned.eye.y, turned.eye.z), 5, 1e-5);
    EXPECT_NEAR(turned.eye.x, -5 * std::cos(0.12f), 1e-5);
    EXPECT_NEAR(turned.eye.y, -5 * std::sin(0.12f), 1e-5);  // the view turns the world by the pitch
    const Vec3 look{-turned.eye.x, -turned.eye.y, -turned.eye.z};
    EXPECT_NEAR(look.x * turned.right.x + look.y * turned.right.y + look.z * turned.right.z, 0, 1e-5);
    EXPECT_NEAR(look.x * turned.up.x + look.y * turned.up.y + look.z * turned.up.z, 0, 1e-5);
    EXPECT_FLOAT_EQ(turned.projection.at(0, 0), 3.7320507f / 800.0f);
}

// A ring of thousands of dashboards stands thousands of units from the camera: every point of it,
// from its nearest to its farthest, must lie between the depth planes, and a ring that fits the
// usual planes keeps them exactly.
TEST(Camera, DepthPlanesHoldTheWholeRing) {
    struct Case {
        float distance, reach;
        bool usual;
    };
    for (const Case c : {Case{6, 3, true}, Case{60, 39, true}, Case{320, 70, false}, Case{3000, 700, false},
                         Case{5, 400, false}}) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << ", reach " << c.reach);
        const Camera camera = camera_from_rig({c.distance, 0.3f, -0.1f}, 0, 0, 1600, 900, c.reach);
        if (c.usual) {
            EXPECT_FLOAT_EQ(camera.projection.at(2, 2), -1.001001f);
            EXPECT_FLOAT_EQ(camera.projection.at(2, 3), -0.1001001f);
        }
        // The ring's nearest and farthest points along the view, and one just in front of the eye
        // when the eye stands inside the ring's reach.
        const float nearest = std::max(c.distance - c.reach, 0.2f), farthest = c.distance + c.reach;
        for (const float depth : {nearest, farthest}) {
            const float z = camera.projection.at(2, 2) * -depth + camera.projection.at(2, 3), w = depth;
            EXPECT_GE(z / w, 0.0f) << "depth " << depth;
            EXPECT_LE(z / w, 1.0f) << "depth " << depth;
        }
    }
}

TEST(PlaceLabel, SitsAboveThePanelsTopLeftCorner) {
    const Camera camera = camera_from_rig({6, 0, 0}, 0, 0, 1600, 900);
    const LabelPlacement label = place_label(camera, Pose{}, kStage, 1.0f, metrics(), 120);
    ASSERT_TRUE(label.visible);
    // Anchor (-0.8, 0.426 + 0.048, 0) seen from (0, 0, 6): half the panel (the stage below the 48 px
    // top bar, 852 / 1600 of its width) and the band.
    const float aspect = 1600.0f / 900.0f;
    EXPECT_NEAR(label.left, 800 * (1 - 3.7320507f / aspect * 0.8f / 6), 1e-2);
    const float anchor_y = 450 * (1 - 3.7320507f * 0.474f / 6);
    const float b = 2 * 2 + 22;
    EXPECT_FLOAT_EQ(label.scale, 15.0f / 16.0f);  // far away: the minimum scale holds
    EXPECT_NEAR(label.top, anchor_y - (6 + b) * label.scale, 1e-2);
    EXPECT_FLOAT_EQ(label.width, 120 * label.scale);
    EXPECT_FLOAT_EQ(label.height, b * label.scale);
    EXPECT_FLOAT_EQ(label.badge_side, 22 * label.scale);
    EXPECT_FLOAT_EQ(label.badge_left, label.left + (120 - 28) * label.scale);
    EXPECT_FLOAT_EQ(label.badge_top, label.top + 2 * label.scale);
    EXPECT_LT(label.natural_scale, 15.0f);
    EXPECT_NEAR(label.badge_world[3], 1.0f, 1e-3);  // the panel faces the eye
    EXPECT_EQ(label.orientation, camera.orientation);
}

TEST(PlaceLabel, AtOneToOneTheLabelDrawsAtItsSizeFactor) {
    // Stand where one logical pixel at 1:1 is one screen pixel at the anchor: |eye − A| = k h / (2 tan 15°).
    const float k = 1.6f / 1600.0f;
    const float target = k * 900 / 0.5358984f;
    const float ax = -0.8f, ay = 0.426f + 0.048f;
    const float d = std::sqrt(target * target - ax * ax - ay * ay);
    LabelMetrics m = metrics();
    m.min_scale = 4;
    const LabelPlacement label = place_label(camera_from_rig({d, 0, 0}, 0, 0, 1600, 900), Pose{}, kStage, 1, m, 100);
    ASSERT_TRUE(label.visible);
    EXPECT_NEAR(label.natural_scale, 16.0f, 1e-3);
    EXPECT_NEAR(label.scale, 1.0f, 1e-4);
    EXPECT_NEAR(label.panel_screen_width, 1600.0f, 0.5f);
}

TEST(PlaceLabel, PanelBehindTheCameraIsInvisible) {
    const Camera camera = camera_from_rig({6, 0, 0}, 0, 0, 1600, 900);
    EXPECT_FALSE(place_label(camera, Pose{Quat{}, Vec3{0, 0, 10}}, kStage, 1, metrics(), 100).visible);
}

TEST(PlaceLabel, EdgeOnPanelPushesItsLabelTowardTheEyeBoundedly) {
    const Camera camera = camera_from_rig({6, 0, 0}, 0, 0, 1600, 900);
    const float h = std::sin(std::numbers::pi_v<float> / 4);
    const Pose edge_on{Quat{0, h, 0, h}, Vec3{}};  // faces +x, seen from +z
    const LabelPlacement label = place_label(camera, edge_on, kStage, 1, metrics(), 100);
    ASSERT_TRUE(label.visible);
    // A facing panel with the same anchor puts its label at the same centre before any push; the
    // edge-on one must come further toward the eye, by at most 0.016 / 0.25.
    const Pose facing{Quat{}, Vec3{0.8f, 0, 0.8f}};
    const LabelPlacement reference = place_label(camera, facing, kStage, 1, metrics(), 100);
    const Vec3 pushed{label.world_centre[0], label.world_centre[1], label.world_centre[2]};
    const Vec3 plain{reference.world_centre[0], reference.world_centre[1], reference.world_centre[2]};
    const float extra = distance(camera.eye, plain) - distance(camera.eye, pushed);
    EXPECT_GT(extra, 0.0f);
    EXPECT_LE(extra, 0.016f / 0.25f);
    EXPECT_LT(label.world_width, reference.world_width);  // shrinks to keep its screen size
    EXPECT_NEAR(label.badge_world[3], 0.0f, 1e-3);
}

TEST(PlaceLabel, DegenerateStageCountsAsOnePixel) {
    const Camera camera = camera_from_rig({6, 0, 0}, 0, 0, 0.5f, 0.5f);
    const LabelPlacement label = place_label(camera, Pose{}, StageRect{0, 0, 0.5f, 0.5f}, 0.0f, metrics(), 100);
    EXPECT_TRUE(std::isfinite(label.scale));
    EXPECT_TRUE(std::isfinite(label.caption_drop));
}

TEST(PointerRay, MeetsPlanesOnlyInFront) {
    const Camera camera = camera_from_rig({6, 0, 0}, 0, 0, 1600, 900);
    const Ray centre = pointer_ray(camera, kStage, 800, 450);
    EXPECT_NEAR(centre.direction.z, -1.0f, 1e-6f);
    // The plane test: ahead gives the point, parallel or behind gives none.
    const std::optional<Vec3> on = ray_on_plane(centre, 0.0f);
    ASSERT_TRUE(on);
    EXPECT_NEAR(on->z, 0.0f, 1e-5f);
    EXPECT_FALSE(ray_on_plane(Ray{{0, 0, 6}, {1, 0, 0}}, 0.0f));
    EXPECT_FALSE(ray_on_plane(centre, 7.0f));
}

TEST(PointerRay, StartsOnTheNearPlaneUnderThePointer) {
    // A turned camera and a pixel off the centre: the origin projects back onto that pixel at
    // depth 0, the near plane, and the direction leads away from the eye through it.
    const Camera camera = camera_from_rig({5, 0.7f, -0.12f}, 0, 0, 1600, 900);
    const Ray ray = pointer_ray(camera, kStage, 1200, 200);
    const Mat4 view_projection = camera.projection * camera.view;
    const auto& m = view_projection.m;
    const Vec3 o = ray.origin;
    float clip[4];
    for (int row = 0; row < 4; ++row) clip[row] = m[row] * o.x + m[4 + row] * o.y + m[8 + row] * o.z + m[12 + row];
    EXPECT_NEAR(clip[0] / clip[3], 0.5f, 1e-4f);
    EXPECT_NEAR(clip[1] / clip[3], 1.0f - 400.0f / 900.0f, 1e-4f);
    EXPECT_NEAR(clip[2] / clip[3], 0.0f, 1e-4f);
    const Vec3 out{o.x - camera.eye.x, o.y - camera.eye.y, o.z - camera.eye.z};
    const float along = out.x * ray.direction.x + out.y * ray.direction.y + out.z * ray.direction.z;
    EXPECT_NEAR(along * along, out.x * out.x + out.y * out.y + out.z * out.z, 1e-5f);
    EXPECT_GT(along, 0.0f);
}

}  // namespace
}  // namespace velmar::dashboard
