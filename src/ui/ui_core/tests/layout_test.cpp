#include <gtest/gtest.h>

#include "ui/ui_core/linear_layout.hpp"
#include "ui/ui_core/placement.hpp"

namespace velmar::ui_core {
namespace {

void expect_rect(const Rect& got, const Rect& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

TEST(LinearLayout, PlacesFixedAndFlexibleItems) {
    const Rect box{0, 0, 100, 40};
    EXPECT_TRUE(layout_items(box, {}, {}).empty());

    // Fixed items wider than the container run past its end, each keeping its size.
    const LinearItem wide[] = {LinearItem::fixed(80), LinearItem::fixed(80)};
    const auto overflowing = layout_items(box, {.gap = 4}, wide);
    expect_rect(overflowing[1], {84, 0, 80, 40});

    // Weights 1 and 3 share 100 units; weights of 0 or less get nothing.
    constexpr auto kWeighted = LinearItem::Kind::kFlexible;
    const LinearItem weighted[] = {{kWeighted, 1}, {kWeighted, 3}, {kWeighted, -2}};
    const auto shared = layout_items(box, {.justify = Justify::kEnd}, weighted);  // justification ignored
    expect_rect(shared[0], {0, 0, 25, 40});
    expect_rect(shared[1], {25, 0, 75, 40});
    expect_rect(shared[2], {100, 0, 0, 40});

    // Justified to the end: the run ends at the main end less the end padding.
    const LinearItem two[] = {LinearItem::fixed(20), LinearItem::fixed(30)};
    const auto right = layout_items(box, {.padding = {0, 8, 0, 8}, .gap = 4, .justify = Justify::kEnd}, two);
    EXPECT_FLOAT_EQ(right[1].x + right[1].width, 92);
    EXPECT_FLOAT_EQ(right[0].x, 92 - 30 - 4 - 20);
}

TEST(LinearLayout, CrossAxisAndColumns) {
    LinearItem limited = LinearItem::fixed(10);
    limited.limited = true;
    limited.limit = 100;  // larger than the 40 available: cut to it
    const LinearItem big[] = {limited};
    expect_rect(layout_items({0, 0, 100, 40}, {.cross = CrossAlign::kCentre}, big)[0], {0, 0, 10, 40});

    limited.limit = 10;
    limited.margin = {2, 0, 0, 0};
    const LinearItem small[] = {limited};
    expect_rect(layout_items({0, 0, 100, 40}, {.cross = CrossAlign::kCentre}, small)[0], {0, 16, 10, 10});
    expect_rect(layout_items({0, 0, 100, 40}, {.cross = CrossAlign::kEnd}, small)[0], {0, 30, 10, 10});
    expect_rect(layout_items({0, 0, 100, 40}, {.cross = CrossAlign::kStretch}, small)[0], {0, 2, 10, 38});

    const LinearItem column[] = {LinearItem::fixed(10), LinearItem{LinearItem::Kind::kFlexible, 1}};
    const auto rows = layout_items({5, 10, 30, 100}, {.padding = {4, 0, 6, 0}, .gap = 2, .vertical = true}, column);
    expect_rect(rows[0], {5, 14, 30, 10});
    expect_rect(rows[1], {5, 26, 30, 78});
}

TEST(LinearLayout, SnapsEdgesToDevicePixels) {
    const LinearItem items[] = {LinearItem::fixed(10.1f)};
    // Edges at 0.2 and 10.3 with scale 2: 0.0 and 10.5.
    const auto snapped = layout_items({0.2f, 0, 100, 10}, {.scale = 2}, items);
    expect_rect(snapped[0], {0.0f, 0, 10.5f, 10});
}

TEST(Placement, AlignsAndKeepsInside) {
    const Rect host{0, 0, 400, 300};
    // Below an anchor near the host's bottom: opens above it.
    const Rect below = align_in_rect(host, 100, 50, Align{Align::Below{{10, 260, 40, 20}}}, 16);
    EXPECT_FLOAT_EQ(below.y, 260 - 6 - 50);
    const Rect normal = align_in_rect(host, 100, 50, Align{Align::Below{{10, 20, 40, 20}}}, 16);
    EXPECT_FLOAT_EQ(normal.y, 46);
    EXPECT_FLOAT_EQ(normal.x, 16);  // kept inside the margin
    // Above an anchor near the top: opens below it.
    EXPECT_FLOAT_EQ(align_in_rect(host, 100, 50, Align{Align::Above{{50, 20, 40, 20}}}, 16).y, 46);
    // At a point near the bottom-right corner: flips to the left and up.
    const Rect flipped = align_in_rect(host, 100, 50, Align{Align::AtPoint{{390, 290}}}, 16);
    expect_rect(flipped, {284, 234, 100, 50});
    expect_rect(align_in_rect(host, 100, 50, Align{Align::Right{}}, 10), {290, 125, 100, 50});
    // A box larger than the container sits at its left or top edge, margin ignored.
    expect_rect(clamp_into(host, {-50, 90, 500, 20}, 16), {0, 90, 500, 20});
}

}  // namespace
}  // namespace velmar::ui_core
