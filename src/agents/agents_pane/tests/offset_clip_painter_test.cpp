// The chart's painter wrapper: positions move by the offset, sizes stay, clips are cut to the
// chart's area, and a measured frame comes back in the chart's own coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "agents/agents_pane/offset_clip_painter.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::agents_pane {
namespace {

using test_support::PaintOp;
using ui_paint::Rect;

// Rectangles have no ==; compare their four numbers.
std::tuple<float, float, float, float> offset_clip_box(const Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

constexpr ui_paint::Point kChartOffset{100, 50};
constexpr Rect kChartClip{100, 50, 200, 150};

TEST(OffsetClipPainter, NarrowsClipsToTheChartArea) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    const std::tuple<Rect, Rect> kCases[] = {
        // chart clip               arrives as
        {{10, 10, 20, 20},          {110, 60, 20, 20}},   // inside: only moved
        {{-50, -50, 100, 100},      {100, 50, 50, 50}},   // over the near edges: cut there
        {{150, 100, 100, 100},      {250, 150, 50, 50}},  // over the far edges: cut there
        {{500, 10, 20, 20},         {600, 60, 0, 20}},    // wholly right of the area: zero width, never negative
        {{kNan, 10, kNan, 20},      {100, 60, 200, 20}},  // NaN across x: the painter's own clip on that axis
    };
    test_support::RecordingSink inner;
    OffsetClipPainter painter(inner, kChartOffset, kChartClip);
    for (const auto& [clip, expected] : kCases) {
        const Rect narrowed = painter.narrow(clip);
        EXPECT_FLOAT_EQ(narrowed.x, expected.x) << clip.x;
        EXPECT_FLOAT_EQ(narrowed.y, expected.y) << clip.y;
        EXPECT_FLOAT_EQ(narrowed.width, expected.width) << clip.x;
        EXPECT_FLOAT_EQ(narrowed.height, expected.height) << clip.y;
    }
}

TEST(OffsetClipPainter, MovesPositionsAndKeepsSizes) {
    test_support::RecordingSink inner;
    OffsetClipPainter painter(inner, kChartOffset, kChartClip);
    painter.fill_rounded_rect({0, 0, 30, 40}, {4, 4, 4, 4}, {});
    painter.icon("robot", {5, 5, 14, 14}, {0, 0, 1000, 1000}, {});
    const ui_paint::Point points[] = {{0, 0}, {10, 20}};
    painter.polyline(points, 1.2f, {0, 0, 10, 10}, {});

    ASSERT_EQ(inner.ops.size(), 3u);
    EXPECT_EQ(offset_clip_box(inner.ops[0].rect), offset_clip_box((Rect{100, 50, 30, 40})));
    EXPECT_EQ(offset_clip_box(inner.ops[1].rect), offset_clip_box((Rect{105, 55, 14, 14})));
    EXPECT_EQ(offset_clip_box(inner.ops[1].clip), offset_clip_box(kChartClip));  // a clip larger than the area is cut to it
    ASSERT_EQ(inner.ops[2].points.size(), 2u);
    EXPECT_EQ(inner.ops[2].points[1], (ui_paint::Point{110, 70}));
    EXPECT_EQ(offset_clip_box(inner.ops[2].clip), offset_clip_box((Rect{100, 50, 10, 10})));
}

TEST(OffsetClipPainter, MeasuredFrameReadsInChartCoordinates) {
    test_support::RecordingSink inner;
    OffsetClipPainter painter(inner, kChartOffset, kChartClip);
    const ui_paint::Inset inset = painter.frame_inner_rect({10, 10, 40, 30}, 1.0f);
    EXPECT_EQ(offset_clip_box(inner.ops.at(0).rect), offset_clip_box((Rect{110, 60, 40, 30})));
    EXPECT_EQ(offset_clip_box(inset.inner), offset_clip_box((Rect{11, 11, 38, 28})));
    EXPECT_FLOAT_EQ(inset.width, 1.0f);
}

}  // namespace
}  // namespace velmar::agents_pane
