#include "ui/tabpane/shapes/tab_shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace velmar::tabpane {
namespace {

// The area covered by a painter's triangles (rectangles are two triangles of six vertices).
float covered_area(const ui_paint::Painter& painter) {
    float area = 0.0f;
    for (std::size_t at = 0; at + 2 < painter.vertices.size(); at += 3) {
        const auto& a = painter.vertices[at].position;
        const auto& b = painter.vertices[at + 1].position;
        const auto& c = painter.vertices[at + 2].position;
        area += std::abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2.0f;
    }
    return area;
}

float max_x(const ui_paint::Painter& painter) {
    float most = -1e9f;
    for (const auto& vertex : painter.vertices) most = std::max(most, vertex.position[0]);
    return most;
}
float min_x(const ui_paint::Painter& painter) {
    float least = 1e9f;
    for (const auto& vertex : painter.vertices) least = std::min(least, vertex.position[0]);
    return least;
}

constexpr ui_paint::Linear kInk{1, 1, 1, 1};
constexpr float kPi = 3.14159265f;

TEST(TabShapes, ProfilesClampTheFlareToTheHeightAndTheCornerToWhatIsLeft) {
    const std::vector<MeshPoint> profile = end_profile(30, 40, 10);
    EXPECT_EQ(profile.front(), (MeshPoint{-30, 30}));  // flare clamped to 30
    EXPECT_EQ(profile[12], (MeshPoint{0, 0}));         // foot reaches the top of the tab
    EXPECT_NEAR(profile.back().x, 0.0f, 1e-5f);        // no room left for a corner
    const std::vector<MeshPoint> plain = end_profile(26, 0, 10);
    EXPECT_EQ(plain.front(), (MeshPoint{0, 26}));
    EXPECT_NEAR(plain.back().x, 10.0f, 1e-4f);
    EXPECT_NEAR(plain.back().y, 0.0f, 1e-4f);
}

TEST(TabShapes, ATabOutlineCoversItsBodyCornersAndFlares) {
    // 100 x 26 with flare 12 and corners 10: the body less the two corners' outside parts, plus
    // the two feet (each R1^2 / 6 between the curve x = -R1 (1 - s)^2, y = H - R1 s^2 and the baseline).
    TabShapes shapes;
    ui_paint::Painter painter;
    shapes.paint_tab(painter, 0, 100, 0, 26, 12, 10, kInk, false, 1000, -1000);
    const float corner_outside = 2.0f * (100.0f - 25.0f * kPi);
    const float feet = 2.0f * (144.0f / 6.0f);
    EXPECT_NEAR(covered_area(painter), 100.0f * 26.0f - corner_outside + feet, 1.0f);
    EXPECT_NEAR(min_x(painter), -12.0f, 1e-4f);
    EXPECT_NEAR(max_x(painter), 112.0f, 1e-4f);
}

TEST(TabShapes, NarrowTabsUseHalfTheirWidthAndClippedFeetStopAtTheClip) {
    TabShapes shapes;
    ui_paint::Painter narrow;
    shapes.paint_tab(narrow, 0, 12, 0, 26, 0, 10, kInk, true, 1000, -1000);
    EXPECT_NEAR(min_x(narrow), 0.0f, 1e-4f);
    EXPECT_NEAR(max_x(narrow), 12.0f, 1e-4f);
    ui_paint::Painter clipped;
    shapes.paint_tab(clipped, 20, 100, 0, 26, 12, 10, kInk, false, 1000, 15);
    EXPECT_NEAR(min_x(clipped), 15.0f, 1e-4f);
}

TEST(TabShapes, MeshesAreBuiltOncePerKey) {
    TabShapes shapes;
    shapes.ensure(26, 12, 10);
    shapes.ensure(26, 12, 10);
    EXPECT_EQ(shapes.builds(), 1u);
    shapes.ensure(30, 12, 10);
    EXPECT_EQ(shapes.builds(), 2u);
}

TEST(TabShapes, RoundedMeshesAndBarsFallBackToPlainRectangles) {
    ui_paint::Painter rounded;
    paint_rounded_mesh(rounded, {0, 0, 10, 4}, 6, kInk);  // radius limited to 2
    EXPECT_NEAR(covered_area(rounded), 40.0f - 4.0f * (4.0f - kPi), 0.05f);
    TabShapes shapes;
    ui_paint::Painter bar;
    shapes.paint_bar(bar, {0, 0, 15, 26}, 12, 8, kInk, 1000);  // narrower than 2 x 8
    EXPECT_EQ(bar.vertices.size(), 6u);
    EXPECT_NEAR(covered_area(bar), 15.0f * 26.0f, 1e-3f);
}

TEST(TabShapes, ABarWhoseCornersAreLimitedLeavesNoGapBesideItsEnds) {
    // A pane squeezed to 4 px of content limits the track's corners to 4: each end loses only the
    // outside of a 4 px corner, and the middle meets the narrower ends.
    TabShapes shapes;
    ui_paint::Painter bar;
    shapes.paint_bar(bar, {0, 0, 100, 26}, 12, 8, kInk, 4);
    const float corners_outside = 2.0f * 16.0f * (1.0f - kPi / 4.0f);
    EXPECT_NEAR(covered_area(bar), 100.0f * 26.0f - corners_outside, 0.5f);
    EXPECT_NEAR(min_x(bar), 0.0f, 1e-4f);
    EXPECT_NEAR(max_x(bar), 100.0f, 1e-4f);
}

}  // namespace
}  // namespace velmar::tabpane
