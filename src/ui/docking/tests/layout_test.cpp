/*
 * Checks the geometry that turns a dock tree into rectangles: panes, nested levels, divider
 * handles, drop regions and the zoom onto one pane. Small trees are built from leaf and split,
 * laid out over a fixed area and compared with literal coordinates. An empty minimum table and
 * scale 1 leave the fractions alone to place the dividers, up to rounding. The first layout test
 * sends one tree through three functions, so a divider that moves in one of them but not in the
 * others shows up there.
 */
#include "ui/docking/layout.hpp"
#include "ui/docking/tests/nodes.hpp"

#include <gtest/gtest.h>

namespace velmar::docking {
namespace {

using testing_nodes::leaf;
using testing_nodes::split;

TEST(SplitRect, FractionClampedBySharedMinimumsAndSnapped) {
    struct Case {
        const char* name;
        float width, fraction, min_a, min_b, scale;
        float divider;  // x of the boundary, the split starting at x = 10
    };
    // The expected divider is start + fraction * width, held back so that both minimums keep their
    // room, then rounded to a multiple of 1 / scale. In the uneven case the minimums add up to
    // exactly 90, so the fraction has no play left and the divider sits at 10 + 20 = 30.
    const Case cases[] = {
        {"fraction fits", 300, 0.5f, 64, 64, 1.0f, 160},
        {"b needs room", 300, 0.5f, 64, 200, 1.0f, 110},         // start + 300 - 200
        {"a needs room", 300, 0.1f, 64, 64, 1.0f, 74},          // start + 64
        {"too small: by the minimums", 100, 0.9f, 64, 64, 1.0f, 60},  // start + 64 / 128 * 100
        {"too small, uneven", 90, 0.5f, 20, 70, 1.0f, 30},
        {"no minimums, no room", 0, 0.5f, 0, 0, 1.0f, 10},
        {"fraction clamped", 200, 1.7f, 0, 0, 1.0f, 210},
        {"snapped at 1.5", 200, 0.451f, 0, 0, 1.5f, 100.0f},    // 10 + 90.2 -> round(150.3) / 1.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MinSizeRow table[] = {{1, c.min_a, 0}, {2, c.min_b, 0}};
        const auto [a, b] = split_rect(Rect{10, 5, c.width, 40}, Axis::kHorizontal, c.fraction, leaf(1), leaf(2),
                                       c.scale, table);
        EXPECT_FLOAT_EQ(a.x, 10);
        EXPECT_FLOAT_EQ(a.right(), c.divider);
        EXPECT_FLOAT_EQ(b.x, c.divider);
        // Child b ends where the input ended, so rounding the divider shifts space between the
        // children and loses none.
        EXPECT_FLOAT_EQ(b.right(), 10 + c.width);
        EXPECT_EQ(a.y, 5);
        EXPECT_EQ(b.height, 40);
    }
}

TEST(Layout, PanesLevelsAndHandlesAgree) {
    // [1 | [2 / 3]] over (0, 0, 400, 300)
    const DockNode root = split(Axis::kHorizontal, 0.5f, leaf(1), split(Axis::kVertical, 0.5f, leaf(2), leaf(3)));
    const Rect area{0, 0, 400, 300};
    const auto panes = pane_rects(&root, area, 1.0f, {});
    ASSERT_EQ(panes.size(), 3u);
    EXPECT_EQ(panes[0], (PaneRect{{0, 0, 200, 300}, 1}));
    EXPECT_EQ(panes[1], (PaneRect{{200, 0, 200, 150}, 2}));
    EXPECT_EQ(panes[2], (PaneRect{{200, 150, 200, 150}, 3}));

    const auto levels = level_rects(&root, area, 1.0f, {});
    ASSERT_EQ(levels.size(), 3u);
    // Levels run outwards from the pane itself to the whole area: pane 1 lies under one split and
    // has two, pane 3 lies under two and has three.
    EXPECT_EQ(levels[0].levels, (std::vector<Rect>{{0, 0, 200, 300}, area}));
    EXPECT_EQ(levels[2].levels, (std::vector<Rect>{{200, 150, 200, 150}, {200, 0, 200, 300}, area}));

    const auto handles = split_handles(&root, area, 1.0f, {}, 8.0f);
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_TRUE(handles[0].path.empty());
    // The boundary at x = 200 reaches 8 to either side, hence 192 to 208.
    EXPECT_EQ(handles[0].handle, (Rect{192, 0, 16, 300}));
    EXPECT_EQ(handles[0].axis, Axis::kHorizontal);
    // An empty path means the root split; the 1 here is the step into child b.
    EXPECT_EQ(handles[1].path, (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(handles[1].handle, (Rect{200, 142, 200, 16}));
    EXPECT_EQ(handles[1].split, (Rect{200, 0, 200, 300}));

    const DockNode single = leaf(7);
    const auto only = level_rects(&single, area, 1.0f, {});
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].levels, (std::vector<Rect>{area}));
    EXPECT_TRUE(pane_rects(nullptr, area, 1.0f, {}).empty());
}

TEST(Layout, HandlesCarryTheChildMinimums) {
    const DockNode root = split(Axis::kVertical, 0.5f, leaf(1), split(Axis::kHorizontal, 0.5f, leaf(2), leaf(3)));
    const MinSizeRow table[] = {{1, 64, 80}, {2, 100, 90}, {3, 64, 120}};
    const auto handles = split_handles(&root, Rect{0, 0, 600, 600}, 1.0f, table, 8.0f);
    ASSERT_EQ(handles.size(), 2u);
    // A vertical split divides height, so the root's minimums come from the height column; the
    // horizontal split below it takes 100 and 64 from the widths.
    EXPECT_EQ(handles[0].min_a, 80);
    EXPECT_EQ(handles[0].min_b, 120);  // the taller of 2 and 3
    EXPECT_EQ(handles[1].min_a, 100);
    EXPECT_EQ(handles[1].min_b, 64);
}

TEST(DropRegions, GrowPanesClipToViewportAndFirstWins) {
    const Rect viewport{0, 0, 416, 316};
    const Rect area = viewport.inset(8);
    EXPECT_EQ(drop_regions(nullptr, area, viewport, 1.0f, {}, 8.0f).size(), 1u);
    const auto empty = drop_regions(nullptr, area, viewport, 1.0f, {}, 8.0f);
    EXPECT_TRUE(empty[0].root);
    EXPECT_EQ(empty[0].rect, viewport);
    EXPECT_FALSE(region_level_rect(empty, 0, 0));

    const DockNode root = split(Axis::kHorizontal, 0.5f, leaf(1), leaf(2));  // panes split at x = 208
    const auto regions = drop_regions(&root, area, viewport, 1.0f, {}, 8.0f);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].rect, (Rect{0, 0, 216, 316}));    // the outer margin is clipped away
    EXPECT_EQ(regions[1].rect, (Rect{200, 0, 216, 316}));  // overlaps the first in the gap
    EXPECT_EQ(region_level_rect(regions, 2, 0), (Rect{208, 8, 200, 300}));
    EXPECT_EQ(region_level_rect(regions, 2, 1), area);
    // One split lies above pane 2, so levels 0 and 1 exist and level 2 does not; panel 9 is not in
    // the tree at all.
    EXPECT_FALSE(region_level_rect(regions, 2, 2));
    EXPECT_FALSE(region_level_rect(regions, 9, 0));
}

TEST(ZoomArea, TheMaximizedPaneLandsOnTheInnerArea) {
    const DockNode root = split(Axis::kHorizontal, 0.5f, leaf(1), split(Axis::kVertical, 0.25f, leaf(2), leaf(3)));
    const Rect inner{8, 8, 400, 300};
    for (PanelId id : {PanelId{1}, PanelId{2}, PanelId{3}}) {
        SCOPED_TRACE(id);
        // At full zoom the whole area grows until the pane fills the inner one. Pane 2 has half
        // the width and a quarter of the height, so its area becomes about 800 x 1200.
        const Rect zoomed = zoom_area(root, inner, id, 1.0f, 1.0f, {});
        Rect pane{};
        for (const PaneRect& p : pane_rects(&root, zoomed, 1.0f, {}))
            if (p.id == id) pane = p.rect;
        // Rounding can move an edge by half a pixel, and a size depends on two edges, so it gets
        // twice the tolerance.
        EXPECT_NEAR(pane.x, inner.x, 0.51f);
        EXPECT_NEAR(pane.y, inner.y, 0.51f);
        EXPECT_NEAR(pane.width, inner.width, 1.01f);
        EXPECT_NEAR(pane.height, inner.height, 1.01f);
    }
    EXPECT_EQ(zoom_area(root, inner, 1, 0.0f, 1.0f, {}), inner);
    const Rect half = zoom_area(root, inner, 1, 0.5f, 1.0f, {});
    EXPECT_FLOAT_EQ(half.width, 600);  // halfway between 400 and 800
}

TEST(Smootherstep, ClampsAndEases) {
    EXPECT_EQ(smootherstep(-1.0f), 0.0f);
    EXPECT_EQ(smootherstep(0.5f), 0.5f);
    EXPECT_EQ(smootherstep(2.0f), 1.0f);
    // 10t^3 - 15t^4 + 6t^5 at t = 0.25 is 0.15625 - 0.05859375 + 0.005859375.
    EXPECT_NEAR(smootherstep(0.25f), 0.103515625f, 1e-7f);
}

}  // namespace
}  // namespace velmar::docking
