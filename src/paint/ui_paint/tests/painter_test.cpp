/*
 * Exercises Painter and clip_triangles_to_rect by reading back the raw vertices they append. A
 * Painter gathers its quads in one vertex list, six vertices each, so a test that draws twice
 * either clears the list in between or looks only at its end. Opacity is state on the Painter and
 * applies to what is drawn after it is set.
 */
#include <gtest/gtest.h>

#include "paint/ui_paint/painter.hpp"
#include "tests/support/paint/recording_sink.hpp"

using namespace velmar::ui_paint;

namespace {
// Reduces vertices to their x and y, so two painters can be compared on geometry alone.
std::vector<std::pair<float, float>> positions(const std::vector<RectVertex>& vertices) {
    std::vector<std::pair<float, float>> out;
    for (const RectVertex& v : vertices) out.emplace_back(v.position[0], v.position[1]);
    return out;
}
}  // namespace

TEST(Painter, OpacityClampsAndMultipliesAlpha) {
    Painter painter;
    painter.set_opacity(-0.5f);
    EXPECT_EQ(painter.opacity, 0.0f);
    painter.set_opacity(2.0f);
    EXPECT_EQ(painter.opacity, 1.0f);
    painter.set_opacity(0.5f);
    // The colour's own alpha is multiplied by the opacity: 0.8 x 0.5 = 0.4.
    painter.rect({0, 0, 10, 10}, {1, 1, 1, 0.8f});
    ASSERT_EQ(painter.vertices.size(), 6u);
    for (const RectVertex& v : painter.vertices) EXPECT_FLOAT_EQ(v.colour[3], 0.4f);
    const Point triangle[3] = {{0, 0}, {1, 0}, {0, 1}};
    // The offset is added to every point, so the last one, (0, 1), lands on (5, 7).
    painter.mesh(triangle, 5, 6, {1, 0, 0, 1});
    EXPECT_EQ(painter.vertices.back().position[0], 5.0f);
    EXPECT_EQ(painter.vertices.back().position[1], 7.0f);
    EXPECT_FLOAT_EQ(painter.vertices.back().colour[3], 0.5f);
}

TEST(Painter, RoundedRectClippedKeepsCornersOfTheWholeRect) {
    const Rect rect{0, 0, 100, 50};
    const Radii radii{4, 4, 4, 4};
    Painter whole;
    whole.rounded_rect(rect, radii, {1, 1, 1, 1});

    Painter half;
    half.rounded_rect_clipped(rect, radii, {1, 1, 1, 1}, {50, 0, 100, 100});
    // Only the part from x = 50 to 100 is drawn, yet size and local still describe the full 100 x
    // 50 rect.
    ASSERT_EQ(half.vertices.size(), 6u);
    for (const RectVertex& v : half.vertices) {
        EXPECT_GE(v.position[0], 50.0f);
        EXPECT_LE(v.position[0], 100.0f);
        EXPECT_EQ(v.local[0], v.position[0]);  // measured from the whole rect's corner
        EXPECT_EQ(v.size[0], 100.0f);
        EXPECT_EQ(v.size[1], 50.0f);
    }

    Painter outside;
    // The clip starts exactly at the rect's right edge; touching without overlap yields no
    // vertices.
    outside.rounded_rect_clipped(rect, radii, {1, 1, 1, 1}, {100, 0, 10, 10});
    EXPECT_TRUE(outside.vertices.empty());

    Painter around;
    around.rounded_rect_clipped(rect, radii, {1, 1, 1, 1}, {-10, -10, 200, 200});
    EXPECT_EQ(positions(around.vertices), positions(whole.vertices));
}

TEST(Painter, IconIsPlacedSquareAndCutToTheClip) {
    const velmar::test_support::SquareIcons icons;
    Painter painter;
    painter.icon(icons, "anything", {0, 0, 40, 20}, {0, 0, 100, 100}, {1, 1, 1, 1});
    ASSERT_EQ(painter.vertices.size(), 6u);
    EXPECT_EQ(painter.vertices[0].position[0], 10.0f);  // a 20 x 20 square centred across 40
    EXPECT_EQ(painter.vertices[1].position[0], 30.0f);

    painter.vertices.clear();
    painter.icon(icons, "x", {0, 0, 20, 20}, {0, 0, 15, 100}, {1, 1, 1, 1});
    ASSERT_FALSE(painter.vertices.empty());
    bool on_edge = false;
    for (const RectVertex& v : painter.vertices) {
        EXPECT_LE(v.position[0], 15.0f);
        on_edge = on_edge || v.position[0] == 15.0f;
    }
    EXPECT_TRUE(on_edge);

    painter.vertices.clear();
    painter.icon(icons, "x", {50, 50, 20, 20}, {0, 0, 15, 15}, {1, 1, 1, 1});
    EXPECT_TRUE(painter.vertices.empty());
}

TEST(Painter, AdoptBufferTakesTheSpareStorageEmpty) {
    Painter painter;
    painter.rect({0, 0, 1, 1}, {1, 1, 1, 1});
    // Twelve live elements and room for 100: adopting must drop the elements and keep the
    // allocation.
    std::vector<RectVertex> spare(12);
    spare.reserve(100);
    painter.adopt_buffer(spare);
    EXPECT_TRUE(painter.vertices.empty());
    EXPECT_GE(painter.vertices.capacity(), 100u);
}

TEST(ClipTriangles, CutsAtEveryEdgeAndRefans) {
    const Point triangle[4] = {{-10, 5}, {10, 5}, {0, 15}, {99, 99}};  // a trailing point is ignored
    // Cutting at x = 0 and y = 10 leaves the corners (0, 5), (10, 5), (5, 10) and (0, 10), four
    // points that a fan covers with two triangles.
    const auto cut = clip_triangles_to_rect(triangle, 0, 0, 100, 10);
    ASSERT_EQ(cut.size() % 3, 0u);
    ASSERT_FALSE(cut.empty());
    for (const Point& p : cut) {
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.y, 10.0f);
    }
    EXPECT_TRUE(clip_triangles_to_rect(triangle, 20, 20, 30, 30).empty());
}
