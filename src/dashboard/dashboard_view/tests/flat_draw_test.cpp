/*
 * Checks what draw_flat leaves behind when it draws one surface into a Retained record: the hint
 * text in the painters, the rectangles and glyphs in the record, and the record's generation. A
 * FakeSurface plays the page, and its empty flag decides whether the hint is expected. The final
 * test leaves draw_flat aside and checks how flat_rounded_rects carries a highlight's alpha, radii
 * and rect across.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dashboard/dashboard_view/records/flat_draw.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

using fakes::FakeSurface;
using ui_paint::testing_fonts::fonts;

TEST(FlatDraw, AnEmptyDashboardShowsTheHintAtItsPlace) {
    const SurfaceRect rects[] = {{0, 0, 1280, 800}, {100, 50, 400, 300}, {0, 0, 0, 0}};
    for (const SurfaceRect& rect : rects) {
        SCOPED_TRACE(rect.width);
        FakeSurface surface;
        surface.empty = true;
        FlatPainters painters;
        Retained record;
        draw_flat(surface, fonts(), rect, 1.0f, painters, record);

        ASSERT_EQ(painters.hint.items.size(), 1u);
        EXPECT_EQ(painters.hint.slots[painters.hint.items[0].slot].text, "drag  new panel  here");
        // The hint hangs off the rect's centre: for {100, 50, 400, 300} it starts at x = 100 + 200
        // - 80 = 220 and y = 50 + 150 - 10 = 190.
        EXPECT_EQ(painters.hint.items[0].x, rect.x + rect.width * 0.5f - 80.0f);
        EXPECT_EQ(painters.hint.items[0].y, rect.y + rect.height * 0.5f - 10.0f);
        EXPECT_EQ(painters.hint.items[0].colour, 0xFF8A93A0u);
        // The background: one rounded rectangle over the rect.
        EXPECT_EQ(record.over_rects.size(), 6u);
        // The record's sides are floored at 1, so the 0 x 0 rect gives a 1 x 1 record while its
        // hint item is still queued, at (-80, -10).
        EXPECT_EQ(record.width(), std::max(rect.width, 1.0f));
        EXPECT_EQ(record.height(), std::max(rect.height, 1.0f));
        if (rect.width > 0) {
            ASSERT_FALSE(record.glyphs.empty());
            EXPECT_EQ(record.glyphs.front().pen_x, painters.hint.items[0].x);
        }
    }
}

TEST(FlatDraw, ADashboardWithPanesShowsNoHint) {
    FakeSurface surface;
    surface.rects = {{10, 10, 50, 50}};
    FlatPainters painters;
    Retained record;
    draw_flat(surface, fonts(), {0, 0, 640, 480}, 2.0f, painters, record);
    EXPECT_TRUE(painters.hint.items.empty());
    EXPECT_TRUE(record.glyphs.empty());
    EXPECT_EQ(record.over_rects.size(), 12u);  // background and the pane's rect
    EXPECT_EQ(surface.scale, 2.0f);
}

TEST(FlatDraw, EveryCallAddsOneGeneration) {
    FakeSurface surface;
    FlatPainters painters;
    Retained record;
    record.generation = 3;
    // Filled beforehand so that the check after the loop shows draw_flat clearing the list, not
    // just leaving an empty one alone.
    record.opaque_rects.resize(6);
    for (std::uint64_t call = 1; call <= 3; ++call) {
        draw_flat(surface, fonts(), {0, 0, 640, 480}, 1.0f, painters, record);
        EXPECT_EQ(record.generation, 3 + call);
    }
    EXPECT_TRUE(record.opaque_rects.empty());  // no opaque interiors in the flat layer
}

TEST(FlatDraw, HighlightsKeepTheirAlphaAsTheColoursA) {
    const Highlight lit[] = {{{1, 2, 3, 4}, {0.2f, 0.4f, 0.6f, 0.9f}, {5, 6, 7, 8}, 0.5f}};
    const std::vector<FlatRoundedRect> rects = flat_rounded_rects(lit);
    ASSERT_EQ(rects.size(), 1u);
    // The colour's own fourth value, 0.9, is dropped and the highlight's separate 0.5 takes its
    // place.
    EXPECT_EQ(rects[0].colour, (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_EQ(rects[0].radii, (std::array<float, 4>{5, 6, 7, 8}));
    EXPECT_EQ(rects[0].rect, (SurfaceRect{1, 2, 3, 4}));
}

}  // namespace
}  // namespace velmar::dashboard_view
