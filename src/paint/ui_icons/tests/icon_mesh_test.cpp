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
    EXPECT_NEAR(placed[0].x, 15, 1e-4);  // top of the mesh faces right
    EXPECT_NEAR(placed[0].y, 7, 1e-4);
    EXPECT_NEAR(placed[1].y, 107, 1e-4);  // left-to-right runs down
    EXPECT_NEAR(placed[2].x, 5, 1e-4);
}

TEST(ClipTriangles, CutsToTheRectangle) {
    const std::vector<Point> triangle{{0, 0}, {20, 0}, {0, 20}, {99, 99}};  // a trailing point is ignored
    const auto cut = clip_triangles_to_rect(triangle, {0, 0, 10, 100});
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.size() % 3, 0u);
    bool on_edge = false;
    for (const Point& point : cut) {
        EXPECT_LE(point.x, 10.0f);
        on_edge |= point.x == 10.0f;
    }
    EXPECT_TRUE(on_edge);
    EXPECT_TRUE(clip_triangles_to_rect(triangle, {30, 30, 40, 40}).empty());
    // Wholly inside: the same triangle back.
    const auto inside = clip_triangles_to_rect(std::span(triangle).first(3), {-1, -1, 50, 50});
    EXPECT_EQ(inside, std::vector<Point>(triangle.begin(), triangle.begin() + 3));
}

}  // namespace
}  // namespace velmar::ui_icons
