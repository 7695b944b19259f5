/*
 * Checks the vertex-building arithmetic on plain numbers, with no GL context. A quad list turns
 * pushed rectangles and images into six vertices apiece and groups them into draw batches; the
 * tests read back both. The rest covers how a drawn image's texture coordinates survive clipping
 * and the shader's one-pixel bleed, how buffer capacity grows, and the vertices of plain rects.
 */
#include <gtest/gtest.h>

#include "paint/render_core/geometry.hpp"

using namespace velmar::render_core;

TEST(QuadList, RadiiAreClampedToHalfTheShorterSide) {
    QuadList list;
    // The shorter side is 4, so a radius of 8 comes down to 4 / 2 = 2 at all four corners.
    list.push({0, 0, 10, 4}, {8, 8, 8, 8}, {1, 1, 1, 1}, false, 0);
    ASSERT_EQ(list.vertices().size(), 6u);
    for (const QuadVertex& vertex : list.vertices())
        for (float radius : vertex.radii) EXPECT_EQ(radius, 2.0f);
    EXPECT_EQ(list.vertices()[2].position[0], 10.0f);  // bottom-right
    EXPECT_EQ(list.vertices()[2].uv[1], 1.0f);
    EXPECT_EQ(list.vertices()[0].centre[0], 5.0f);
}

TEST(QuadList, BatchesShareOnlyOneTexture) {
    QuadList list;
    list.push({0, 0, 1, 1}, {}, {1, 1, 1, 1}, false, 0);
    list.push({0, 0, 1, 1}, {}, {1, 1, 1, 1}, false, 7);  // untextured ids do not matter
    list.push({0, 0, 1, 1}, {}, {1, 1, 1, 1}, true, 1);
    list.push({0, 0, 1, 1}, {}, {1, 1, 1, 1}, true, 2);
    list.push({0, 0, 1, 1}, {}, {1, 1, 1, 1}, true, 1);
    list.push({0, 0, 1, 1}, {}, {1, 1, 1, 1}, false, 0);
    const auto& batches = list.batches();
    // Batches keep push order and merge only neighbours: texture 1 comes back after texture 2 as a
    // batch of its own, since reordering would change what overlaps what. The vertex ranges are
    // 0..12, 12..18, 18..24, 24..30 and 30..36.
    ASSERT_EQ(batches.size(), 5u);
    EXPECT_FALSE(batches[0].textured);
    EXPECT_EQ(batches[0].end - batches[0].start, 12u);
    EXPECT_EQ(batches[1].texture, 1u);
    EXPECT_EQ(batches[2].texture, 2u);
    EXPECT_EQ(batches[3].texture, 1u);
    EXPECT_EQ(batches[4].start, 30u);
}

TEST(QuadList, ImagesAreCutToTheirClip) {
    QuadList list;
    list.push_image_clipped({0, 0, 10, 10}, 2, 3, 0.5f, {20, 20, 5, 5});
    EXPECT_TRUE(list.vertices().empty());
    EXPECT_TRUE(list.push_image_uv({0, 0, 10, 10}, 2, 3, 0.5f, {10, 0, 5, 5}, 1, 1));  // touching edge: empty
    list.push_image_clipped({0, 0, 10, 10}, 2, 3, 1.5f, {-5, -5, 50, 50});
    ASSERT_EQ(list.vertices().size(), 6u);
    EXPECT_EQ(list.vertices()[0].colour[3], 1.0f);  // opacity clamped
    for (float radius : list.vertices()[0].radii) EXPECT_EQ(radius, 2.0f);
    list.clear();
    // The clip starts at x = 5 of a 10 wide image, so the cut edge reads u = 5 / 10 = 0.5. The
    // radius of 30 is limited by the uncut 10 x 20 rect to 10 / 2 = 5, not by the 5 wide part
    // left.
    list.push_image_clipped({0, 0, 10, 20}, 30, 3, 0.5f, {5, 0, 100, 100});
    ASSERT_EQ(list.vertices().size(), 6u);
    const QuadVertex& top_left = list.vertices()[0];
    EXPECT_EQ(top_left.position[0], 5.0f);
    EXPECT_EQ(top_left.uv[0], 0.5f);           // the cut keeps the image's own uv
    EXPECT_EQ(top_left.centre[0], 5.0f);       // and the uncut rect's centre and radius
    EXPECT_EQ(top_left.half_extents[1], 10.0f);
    EXPECT_EQ(top_left.radii[0], 5.0f);
    list.clear();
    EXPECT_FALSE(list.push_image_uv({0, 0, 10, 10}, 0, 1, 1, {0, 0, 10, 10}, 0.5f, 0.25f));
    EXPECT_EQ(list.vertices()[2].uv[0], 0.5f);
    EXPECT_EQ(list.vertices()[2].uv[1], 0.25f);
}

TEST(QuadList, ARenderTargetReadUpwardStaysOnItsPixelsThroughTheBleed) {
    // A 10 x 20 image whose texture holds it in u 0..0.5, rows bottom first, drawn at scale 2.
    constexpr float kScale = 2.0f;
    const RectF rect{0, 0, 10, 20};
    QuadList list;
    list.set_pixel_scale(kScale);
    EXPECT_FALSE(list.push_image_uv(rect, 0, 1, 1, {-50, -50, 100, 100}, 0.5f, -1.0f));
    ASSERT_EQ(list.vertices().size(), 6u);
    // The shader moves u by bx / width whatever share of the texture is used, so the stored uv has
    // to make up for it. At the right edge bx is 0.5: the grown corner needs u = 0.5 * 10.5 / 10 =
    // 0.525 and the shader adds 0.05, so the vertex must hold 0.475.
    for (const QuadVertex& vertex : list.vertices()) {
        // What the quad shader does: one physical pixel outward, the uv moved as over 0..1.
        const float bx = quad_bleed_side(vertex.position[0], vertex.centre[0], vertex.half_extents[0]) / kScale;
        const float by = quad_bleed_side(vertex.position[1], vertex.centre[1], vertex.half_extents[1]) / kScale;
        const float u = vertex.uv[0] + bx / (2 * vertex.half_extents[0]);
        const float v = vertex.uv[1] + by / (2 * vertex.half_extents[1]);
        // Where the grown corner lies on the image: u grows rightward, v falls downward from 1.
        EXPECT_NEAR(u, 0.5f * (vertex.position[0] + bx) / rect.width, 1e-6f);
        EXPECT_NEAR(v, 1.0f - (vertex.position[1] + by) / rect.height, 1e-6f);
    }
}

TEST(BufferGrowth, PowersOfTwoNeverShrinking) {
    EXPECT_EQ(grown_capacity(1024, 1025), 2048u);
    EXPECT_EQ(grown_capacity(1024, 1024), 1024u);
    EXPECT_EQ(grown_capacity(1024, 10), 1024u);
    // An empty buffer grows from 1, and stays at 0 when nothing is needed.
    EXPECT_EQ(grown_capacity(0, 1), 1u);
    EXPECT_EQ(grown_capacity(0, 0), 0u);
    EXPECT_EQ(grown_capacity(4096, 5000), 8192u);
}

TEST(RectVertices, LocalCoordinatesRunOverTheRect) {
    std::vector<RectVertex> out;
    push_rect(out, {10, 20, 30, 40}, {1, 2, 3, 4}, {1, 0, 0, 1});
    ASSERT_EQ(out.size(), 6u);
    // Position is absolute (10 + 30 = 40), while local counts from the rect's own top-left corner,
    // so it ends at the rect's size.
    EXPECT_EQ(out[2].position[0], 40.0f);
    EXPECT_EQ(out[2].local[0], 30.0f);
    EXPECT_EQ(out[2].local[1], 40.0f);
    EXPECT_EQ(out[5].radii[3], 4.0f);
}
