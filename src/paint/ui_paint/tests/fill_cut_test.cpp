/*
 * Checks how a painter's vertex list is divided up: fill_cut moves the inner piece of opaque
 * rectangles into cut.groups and leaves the rest in cut.rest, while split_into_strips breaks
 * shapes at vertical strip boundaries. The tests build their input with a Painter, hand over its
 * vertices and read counts and positions back, at six vertices to a rectangle. Where one FillCut
 * serves several calls, the expected counts also show that a call replaces the earlier result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "paint/ui_paint/fill_cut.hpp"
#include "paint/ui_paint/painter.hpp"
#include "paint/ui_paint/retained.hpp"

using namespace velmar::ui_paint;

namespace {

struct Box {
    float x0, y0, x1, y1;
    bool operator==(const Box&) const = default;
};
// Relies on the painter's vertex order: the vertex at first is the top left corner and the one two
// places on is the corner diagonally opposite.
Box box_of(const std::vector<RectVertex>& vertices, std::size_t first = 0) {
    return {vertices[first].position[0], vertices[first].position[1], vertices[first + 2].position[0],
            vertices[first + 2].position[1]};
}

}  // namespace

TEST(FillCut, DisabledCopiesEverything) {
    Painter painter;
    painter.rect({0, 0, 400, 300}, {1, 1, 1, 1});
    painter.vertices.push_back(painter.vertices.front());  // a trailing seventh vertex
    FillCut cut;
    fill_cut(painter.vertices, 400, 300, 0, true, cut);
    EXPECT_EQ(cut.rest.size(), 7u);
    for (const auto& group : cut.groups) EXPECT_TRUE(group.empty());
    fill_cut(painter.vertices, 400, 300, 0, false, cut);
    EXPECT_EQ(cut.groups[0].size(), 6u);
    // Eight pieces surround the lifted one, 8 x 6 = 48; the 7 vertices of the call before are gone
    // as well.
    EXPECT_EQ(cut.rest.size(), 48u);  // the seventh vertex is dropped
}

TEST(FillCut, PieceStaysInsideMarginAndRadius) {
    // The inset is the larger of 16 and the radius plus 8: radius 20 gives 28, so the piece ends
    // at 400 - 28 = 372 and 300 - 28 = 272.
    constexpr std::pair<float, Box> kCases[] = {
        {0.0f, {16, 16, 384, 284}},
        {6.0f, {16, 16, 384, 284}},   // its inset of 14 lies inside the margin
        {20.0f, {28, 28, 372, 272}},
    };
    for (auto [radius, piece] : kCases) {
        SCOPED_TRACE(radius);
        Painter painter;
        painter.rounded_rect({0, 0, 400, 300}, {radius, radius, radius, radius}, {1, 1, 1, 1});
        FillCut cut;
        const FillCutStats stats = fill_cut(painter.vertices, 400, 300, 0, false, cut);
        ASSERT_EQ(cut.groups[0].size(), 6u);
        EXPECT_EQ(box_of(cut.groups[0]), piece);
        EXPECT_EQ(cut.groups[0][0].local[0], piece.x0);  // measured from the whole rect
        EXPECT_EQ(cut.groups[0][0].size[0], 400.0f);
        EXPECT_EQ(cut.rest.size(), 48u);  // four edges and four corners
        EXPECT_EQ(stats.rects_cut, 1u);
    }
}

TEST(FillCut, ContentBelowShrinksThePieceAndStacksDeepen) {
    Painter painter;
    const Point icon[3] = {{150, 100}, {250, 100}, {200, 200}};
    painter.mesh(icon, 0, 0, {0, 0, 0, 1});
    painter.rect({0, 0, 400, 300}, {1, 1, 1, 1});
    FillCut cut;
    fill_cut(painter.vertices, 400, 300, 0, false, cut);
    // Left and right of the icon both offer 134 x 268, above and below it 368 x 84, so this also
    // pins which side wins the tie.
    ASSERT_EQ(cut.groups[0].size(), 6u);
    // The largest side beside the icon's box (150..250 x 100..200) is the part right of it.
    EXPECT_EQ(box_of(cut.groups[0]), (Box{250, 16, 384, 284}));

    Painter stacked;
    stacked.rect({0, 0, 400, 300}, {1, 1, 1, 1});
    stacked.rect({0, 0, 400, 300}, {0, 0, 1, 1});
    stacked.rect({0, 0, 400, 300}, {1, 1, 1, 0.99f});  // translucent: never cut
    fill_cut(stacked.vertices, 400, 300, 0, false, cut);
    EXPECT_EQ(cut.groups[0].size(), 6u);
    EXPECT_EQ(cut.groups[1].size(), 6u);
    EXPECT_EQ(cut.groups[2].size(), 0u);
}

TEST(Strips, RectanglesSplitAtBoundariesWithLocalOffsets) {
    Painter painter;
    painter.rect({10, 0, 20, 5}, {1, 1, 1, 1});
    painter.rect({8, 0, 8, 5}, {1, 1, 1, 1});
    std::vector<RectVertex> out;
    split_into_strips(painter.vertices, 80, 10, out);  // strips of 8
    // The first rect spans 10 to 30 and breaks at 16 and 24 into three pieces; the second spans 8
    // to 16, touches boundaries at both ends and stays whole: 4 x 6 = 24.
    ASSERT_EQ(out.size(), 24u);
    constexpr float kStarts[] = {10, 16, 24, 8};
    constexpr float kLocals[] = {0, 6, 14, 0};
    for (std::size_t piece = 0; piece < 4; ++piece) {
        EXPECT_EQ(out[piece * 6].position[0], kStarts[piece]);
        EXPECT_EQ(out[piece * 6].local[0], kLocals[piece]);
    }
    std::vector<RectVertex> zero;
    split_into_strips(painter.vertices, 80, 0, zero);  // one strip: nothing to split
    EXPECT_EQ(zero.size(), 12u);
}

TEST(Strips, TrianglesAreFannedWithInterpolatedColours) {
    Painter painter;
    const Point triangle[3] = {{0, 0}, {24, 0}, {0, 10}};
    painter.mesh(triangle, 0, 0, {1, 1, 1, 1});
    painter.vertices[1].colour[0] = 0.0f;
    painter.vertices.push_back(painter.vertices[0]);  // an incomplete trailing triangle
    std::vector<RectVertex> out;
    split_into_strips(painter.vertices, 24, 3, out);
    ASSERT_EQ(out.size() % 3, 0u);
    for (std::size_t first = 0; first < out.size(); first += 3) {
        const float lo = std::min({out[first].position[0], out[first + 1].position[0], out[first + 2].position[0]});
        const float hi = std::max({out[first].position[0], out[first + 1].position[0], out[first + 2].position[0]});
        // A triangle may end exactly on a boundary, where floor would already count the next
        // strip, so hi is pulled back slightly first.
        EXPECT_EQ(std::floor(lo / 8), std::floor((hi - 1e-4f) / 8)) << "no triangle spans two strips";
    }
    bool interpolated = false;
    // Red falls from 1 at x = 0 to 0 at x = 24, so the new vertex at the first boundary has 1 -
    // 8/24 = 2/3.
    for (const RectVertex& v : out)
        if (v.position[0] == 8.0f && v.position[1] == 0.0f) interpolated = std::abs(v.colour[0] - 2.0f / 3.0f) < 1e-5f;
    EXPECT_TRUE(interpolated);
}
