#include <gtest/gtest.h>

#include "paint/ui_icons/icon_mesh.hpp"

namespace velmar::ui_icons {
namespace {

TEST(IconMesh, PlaceCentresTheSquare) {
    const IconMesh mesh{{{0, 0}, {1, 0}, {1, 1}}, {1, 1}};
    const auto placed = mesh.place({100, 50, 40, 20}, 20);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0], (Point{110, 50}));
    EXPECT_EQ(placed[2], (Point{130, 70}));
    // Width 0: every point lands on one spot.
    for (const Point& point : mesh.place({10, 10, 0, 0}, 0)) EXPECT_EQ(point, (Point{10, 10}));
}

TEST(IconMesh, PlaceRotatedRunsDownTheScreen) {
    const IconMesh wide{{{0, 0}, {1, 0}, {1, 0.1f}}, {1, 0.1f}};
    const auto placed = wide.place_rotated(5, 7, 100);
    EXPECT_NEAR(placed[0].x, 15, 1e-4);  // the mesh's top faces right
    EXPECT_NEAR(placed[0].y, 7, 1e-4);
    EXPECT_NEAR(placed[1].y, 107, 1e-4);  // left-to-right runs down
    EXPECT_NEAR(placed[2].x, 5, 1e-4);
}

}  // namespace
}  // namespace velmar::ui_icons
