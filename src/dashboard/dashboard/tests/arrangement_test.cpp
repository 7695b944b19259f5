/*
 * Checks how panels are placed on the stage by the two arrangements, a ring of stacked rows and a
 * flat grid, and how far the camera must or may stand from them. Both derive rows, slot poses and
 * distances from the panel count and one set of metrics, so the tests recompute the expected
 * geometry from those same metrics. The last test covers the layered shadow rectangles drawn
 * around a card.
 */
#include "dashboard/dashboard/layout/arrangement.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace velmar::dashboard {
namespace {

// The height follows a 1600 by 900 window less 48 for the bar: 1.6 · 852 / 1600 = 0.852. With the
// gap, neighbouring panels stand 1.9 apart sideways and 1.152 apart upwards.
ArrangementMetrics stage_metrics(float aspect = 16.0f / 9.0f) {
    return ArrangementMetrics{.panel_width = 1.6f,
                              .panel_height = std::max(1.6f * (900 - 48) / 1600.0f, 0.05f),
                              .gap = 0.3f,
                              .aspect = aspect,
                              .fov_y = std::numbers::pi_v<float> / 6,
                              .top_fraction = 0.1f,
                              .side_fraction = 0.0f,
                              .band_fraction = 28.0f / 900.0f,
                              .pitch = -0.12f};
}

TEST(Cylinder, RowsAndColumnsByPanelCount) {
    // The cases fit one row per nine panels begun, at most three rows, and at least three columns:
    // 19 panels need 3 rows and ⌈19 / 3⌉ = 7 columns, while 40 stay at 3 rows and widen to 14.
    constexpr std::tuple<std::size_t, std::size_t, std::size_t> kCases[] = {
        // panels rows columns
        {0, 1, 3}, {2, 1, 3}, {9, 1, 9}, {10, 2, 5}, {18, 2, 9}, {19, 3, 7}, {40, 3, 14},
    };
    const Cylinder cylinder;
    for (auto [panels, rows, columns] : kCases) {
        SCOPED_TRACE(panels);
        EXPECT_EQ(cylinder.rows(panels), rows);
        EXPECT_EQ(cylinder.columns(panels), columns);
    }
    // The circumference is columns times 1.9, so two panels still get a ring for three: 5.7 / 2π ≈
    // 0.907.
    EXPECT_NEAR(*cylinder.radius(2, stage_metrics()), 1.9f * 3 / (2 * std::numbers::pi), 1e-5);
    EXPECT_FALSE(cylinder.is_grid());
}

TEST(Cylinder, SlotPoses) {
    const Cylinder cylinder;
    const ArrangementMetrics m = stage_metrics();
    const float radius = *cylinder.radius(10, m);
    const Pose first = cylinder.slot_pose(0, 10, m);
    EXPECT_EQ(first.rotation, Quat{});
    EXPECT_FLOAT_EQ(first.position.x, 0);
    EXPECT_FLOAT_EQ(first.position.z, radius);
    EXPECT_FLOAT_EQ(first.position.y, -(m.panel_height + m.gap) / 2);  // row 0 is the lower of two
    // Ten panels make two rows of five, so slot 5 stands directly above slot 0. Rows are centred
    // on y = 0, which puts them 0.576 below and above it.
    const Pose upper = cylinder.slot_pose(5, 10, m);
    EXPECT_FLOAT_EQ(upper.position.y, (m.panel_height + m.gap) / 2);
    // A quarter of the way round faces +x.
    const Pose side = cylinder.slot_pose(1, 4, m);
    // Four panels fill one row of four, so slot 1 is 90 degrees round and its quaternion holds the
    // sine of half of that.
    const float r4 = *cylinder.radius(4, m);
    EXPECT_NEAR(side.position.x, r4, 1e-5);
    EXPECT_NEAR(side.position.z, 0, 1e-5);
    EXPECT_NEAR(side.rotation.y, std::sin(std::numbers::pi / 4), 1e-6);
}

TEST(Cylinder, FitDistanceSeesTheWholeRing) {
    const Cylinder cylinder;
    const ArrangementMetrics m = stage_metrics();
    const float tv = std::tan(m.fov_y / 2);
    const float radius = *cylinder.radius(6, m);
    // The outermost a panel can reach sideways is the radius plus half its width, 0.8; dividing by
    // the tangent of the horizontal half angle gives the least distance that shows it.
    const float horizontal = (0.8f + radius) / (m.aspect * tv);
    EXPECT_GE(cylinder.fit_distance(6, m), horizontal);
    EXPECT_GT(cylinder.fit_distance(30, m), cylinder.fit_distance(6, m));
    ArrangementMetrics flat = m;
    flat.panel_height = 0.05f;  // the smallest a viewer passes
    flat.aspect = 1000;
    EXPECT_TRUE(std::isfinite(cylinder.fit_distance(5, flat)));
}

TEST(Arrangements, ClosestDistance) {
    const Cylinder cylinder;
    const Grid grid;
    const ArrangementMetrics m = stage_metrics();
    for (std::size_t panels : {1u, 5u, 25u}) {
        // With the last argument false the limit is a fixed 3, whatever the arrangement or count.
        EXPECT_EQ(cylinder.closest_distance(panels, m, false), 3.0f);
        EXPECT_EQ(grid.closest_distance(panels, m, false), 3.0f);
    }
    const float tv = std::tan(m.fov_y / 2);
    // With it true the camera may come until 0.3 of a panel's half width fills half the view,
    // about 0.504 here. The ring adds its radius, since its front panel stands that far from the
    // centre: 0.504 + 1.210 ≈ 1.713.
    EXPECT_FLOAT_EQ(grid.closest_distance(4, m, true), 0.3f * 0.8f / (m.aspect * tv));
    EXPECT_FLOAT_EQ(cylinder.closest_distance(4, m, true), std::min(0.3f * 0.8f / (m.aspect * tv) + *cylinder.radius(4, m), 3.0f));
    // Fourteen columns give a radius of about 4.23, already beyond the cap.
    EXPECT_EQ(cylinder.closest_distance(40, m, true), 3.0f);  // a large ring caps at 3
}

TEST(Grid, SinglePanelIsCentred) {
    const Grid grid;
    const ArrangementMetrics m = stage_metrics();
    EXPECT_EQ(grid.rows(1, m), 1u);
    // An empty grid still reports one row, so dividing by the row count stays defined.
    EXPECT_EQ(grid.rows(0, m), 1u);
    const Pose only = grid.slot_pose(0, 1, m);
    EXPECT_FLOAT_EQ(only.position.x, 0);
    EXPECT_FLOAT_EQ(only.position.z, 0);
    EXPECT_EQ(only.rotation, Quat{});
    // A grid has no ring, so its radius is empty and must be tested before it is read.
    EXPECT_FALSE(grid.radius(1, m));
    EXPECT_TRUE(grid.is_grid());
}

TEST(Grid, ChoosesTheRowCountNeedingTheLeastDistance) {
    const Grid grid;
    // Square panels on a square stage: one row of two and two rows of one need the same distance,
    // and the tie keeps one row.
    ArrangementMetrics square{.panel_width = 1.6f, .panel_height = 1.6f, .gap = 0.3f, .aspect = 1,
                              .fov_y = std::numbers::pi_v<float> / 6};
    EXPECT_EQ(grid.rows(2, square), 1u);
    // Three rows of three span 5.4 both ways, the most even shape for a square view.
    EXPECT_EQ(grid.rows(9, square), 3u);
    // A wide stage lays few panels in one row.
    EXPECT_EQ(grid.rows(3, stage_metrics(4.0f)), 1u);

    const ArrangementMetrics m = stage_metrics();
    const std::size_t rows = grid.rows(6, m);
    // Rounds up, so a last row that is only partly filled still counts its columns.
    const std::size_t columns = (6 + rows - 1) / rows;
    // Row 0 is the top row; columns centre on x = 0.
    const Pose top_left = grid.slot_pose(0, 6, m);
    // The last slot mirrors the first: with two rows of three they stand at x = 1.9 and −1.9. Row
    // 0 is on top here, whereas on the ring it is the lowest.
    const Pose bottom_right = grid.slot_pose(5, 6, m);
    EXPECT_NEAR(top_left.position.x, -bottom_right.position.x, 1e-5);
    EXPECT_NEAR(top_left.position.x, -(1.9f) * (static_cast<float>(columns) - 1) / 2, 1e-5);
    ASSERT_GT(rows, 1u);
    EXPECT_GT(top_left.position.y, bottom_right.position.y);
}

TEST(SoftShadow, GrowsAndDropsBelowTheCard) {
    const auto layers = soft_shadow_layers(10, 20, 100, 50, 8);
    // Layer 0 grows the card by 2 on each side and drops it by 1: x = 10 − 2, y = 20 − 2 + 1,
    // width 100 + 4, and the corner radius grows along to 8 + 2.
    EXPECT_FLOAT_EQ(layers[0].x, 8);
    EXPECT_FLOAT_EQ(layers[0].y, 19);
    EXPECT_FLOAT_EQ(layers[0].width, 104);
    EXPECT_FLOAT_EQ(layers[0].corner_radius, 10);
    // Layer 3 grows by 14 and drops by 4, so y = 20 − 14 + 4 = 10 and the height is 50 + 28; it
    // reaches 18 below the card but only 10 above.
    EXPECT_FLOAT_EQ(layers[3].y, 10);
    EXPECT_FLOAT_EQ(layers[3].height, 78);
    EXPECT_FLOAT_EQ(layers[3].alpha, 0.025f);
}

}  // namespace
}  // namespace velmar::dashboard
