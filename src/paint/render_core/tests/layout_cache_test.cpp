/*
 * Checks the pixel-rounding and placement helpers against hand-computed values, then takes one
 * image cache through a full cycle. The helper tests are plain calls that share nothing. The cache
 * test is one sequence: later steps rely on the requests and texture indices left by earlier ones,
 * so they cannot be reordered.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "paint/render_core/image_cache.hpp"
#include "paint/render_core/layout_helpers.hpp"

using namespace velmar::render_core;

TEST(LayoutHelpers, ScalePxAndSnappedSquares) {
    EXPECT_EQ(scale_px(0.2f, 1.0f), 1u);
    EXPECT_EQ(scale_px(10.5f, 2.0f), 21u);
    EXPECT_EQ(scale_px(-3.0f, 1.0f), 1u);
    EXPECT_EQ(scale_px(NAN, 1.0f), 1u);
    EXPECT_EQ(scale_px(1e30f, 1.0f), 4294967295u);
    // The square takes the shorter side, 20, and is centred along the longer one: (30 - 20) / 2 =
    // 5.
    const RectF one = snap_square({0, 0, 30, 20}, 1.0f);
    EXPECT_EQ(one.x, 5.0f);
    EXPECT_EQ(one.y, 0.0f);
    EXPECT_EQ(one.width, 20.0f);
    const RectF fractional = snap_square({0, 0, 30, 20}, 1.5f);
    EXPECT_FLOAT_EQ(fractional.width, 20.0f);
    // Centring alone would put the left edge at 5 x 1.5 = 7.5 device pixels, so it has to move to
    // a whole one.
    EXPECT_NEAR(std::fmod(fractional.x * 1.5f, 1.0f), 0.0f, 1e-4);
}

TEST(LayoutHelpers, AvatarStacksOverlapByAQuarter) {
    const auto items = avatar_stack(5, 3, 24);
    // Three avatars plus one item for the other two. Each step is 24 x 0.75 = 18, so the last item
    // ends at 54 + 24 = 78.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].rect.x, 18.0f);
    EXPECT_EQ(items[2].rect.x, 36.0f);
    EXPECT_EQ(items[3].kind, StackItem::Kind::More);
    EXPECT_EQ(items[3].more, 2u);
    EXPECT_EQ(items[3].rect.x, 54.0f);
    EXPECT_EQ(avatar_stack_width(5, 3, 24), 78.0f);
    EXPECT_EQ(avatar_stack_width(0, 3, 24), 0.0f);
    // With no avatars allowed, one item of side 24 is still left.
    EXPECT_EQ(avatar_stack_width(4, 0, 24), 24.0f);
}

TEST(LayoutHelpers, FlowWrapsRowsAndPlacesAnOversizedFirstItem) {
    const float widths[] = {50, 40, 30};
    const FlowResult flow = flow_layout(0, 0, 110, widths, {.item_height = 20, .gap = 4, .inset = 5});
    ASSERT_EQ(flow.rects.size(), 3u);
    EXPECT_EQ(flow.rects[0].x, 5.0f);
    EXPECT_EQ(flow.rects[1].x, 59.0f);  // 5 + 4 + 50
    EXPECT_EQ(flow.rects[2].x, 5.0f);   // wrapped: 100 < 4 + 94 + 30
    EXPECT_EQ(flow.rects[2].y, 29.0f);
    EXPECT_EQ(flow.height, 54.0f);      // 2 x 5 + 20 + 24
    // The widest item plus both insets, 50 + 2 x 5, not the width of the first row.
    EXPECT_EQ(flow.widest, 60.0f);
    const float wide[] = {500};
    const FlowResult narrow = flow_layout(0, 0, 50, wide, {.item_height = 10, .gap = 2, .inset = 0});
    EXPECT_EQ(narrow.rects[0].y, 0.0f);
    EXPECT_TRUE(flow_layout(0, 0, 50, {}, {}).rects.empty());
}

TEST(LayoutHelpers, Initials) {
    // Only the first and last words count. The literal is split before "an" because a is a hex
    // digit and would be read as part of the escape.
    constexpr std::pair<const char*, const char*> kCases[] = {
        {"", "?"}, {"  \t ", "?"}, {"ada", "A"}, {"Ada King Lovelace", "AL"}, {"élodie durand", "ÉD"}, {"ßtraße x", "SSX"},
        {"\xc2\xa0zoë\xe2\x80\x83quinn", "ZQ"},  // no-break and em spaces separate words
        {"\xef\xac\x82orian \xc7\xb0" "an", "FLJ\xcc\x8c"},  // the fl ligature and j with caron map to two each
    };
    for (auto [name, want] : kCases) EXPECT_EQ(initials(name), want) << name;
}

TEST(ImageCache, RequestStoreAndDrawCycle) {
    ImageCache cache;
    QuadList quads;
    std::uint32_t next_id = 0;
    std::vector<std::pair<bool, std::uint32_t>> uploads;
    const ImageCache::Uploader upload = [&](std::span<const std::uint8_t>, std::uint32_t, bool replace, std::uint32_t index) {
        uploads.emplace_back(replace, index);
        return replace ? index : next_id++;
    };
    // The shorter side in device pixels keys the request: 30 x 1.5 = 45.
    cache.draw(quads, 7, {0, 0, 40, 30}, 4, 1.5f, 1.0f);
    EXPECT_TRUE(quads.vertices().empty());
    EXPECT_TRUE(cache.requested().contains({7, 45}));
    cache.draw(quads, 7, {0, 0, 80, 60}, 4, 1.5f, 1.0f);  // another zoom, another request
    EXPECT_EQ(cache.requested().size(), 2u);

    std::vector<std::uint8_t> short_pixels(45 * 45 * 4 - 1);
    EXPECT_FALSE(cache.store(upload, 7, short_pixels, 45));
    EXPECT_TRUE(cache.requested().contains({7, 45}));
    // Enough bytes for side 90 also pass for side 45: a buffer may be too long, but not too short.
    std::vector<std::uint8_t> pixels(90 * 90 * 4);
    EXPECT_TRUE(cache.store(upload, 7, pixels, 45));
    EXPECT_TRUE(cache.store(upload, 7, pixels, 90));
    EXPECT_EQ(cache.get(7, 45), 0u);
    EXPECT_EQ(cache.get(7, 90), 1u);
    EXPECT_TRUE(cache.requested().empty());
    EXPECT_TRUE(cache.store(upload, 7, pixels, 45));  // replaces in place
    EXPECT_EQ(uploads.back(), (std::pair<bool, std::uint32_t>{true, 0}));

    cache.draw(quads, 7, {0, 0, 40, 30}, 4, 1.5f, 2.0f);
    ASSERT_EQ(quads.vertices().size(), 6u);
    EXPECT_EQ(quads.vertices()[0].colour[3], 1.0f);
    EXPECT_EQ(quads.batches()[0].texture, 0u);

    // The in-flight mark holds back requests until forget clears it; forget also drops a request
    // already made.
    cache.mark_in_flight(9);
    cache.draw(quads, 9, {0, 0, 10, 10}, 0, 1, 1);
    EXPECT_TRUE(cache.requested().empty());
    cache.forget(9);
    cache.draw(quads, 9, {0, 0, 10, 10}, 0, 1, 1);
    EXPECT_TRUE(cache.requested().contains({9, 10}));
    cache.forget(9);
    EXPECT_TRUE(cache.requested().empty());
}
