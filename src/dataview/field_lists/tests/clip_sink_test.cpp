// The clipping sink: what reaches the inner sink for shapes inside, across and outside the clip.
#include <gtest/gtest.h>

#include "dataview/field_lists/clip_sink.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::configure {
namespace {

using test_support::PaintOp;
using test_support::RecordingSink;

const ui_paint::Rgba kInk{10, 20, 30, 1.0f};

void expect_rect(const ui_paint::Rect& got, const ui_paint::Rect& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

TEST(ClipSink, StrokeBecomesFourCutBands) {
    RecordingSink inner;
    ClipSink clip(inner, {-100, -100, 1000, 1000});
    clip.stroke_rect({0, 0, 100, 50}, 2.0f, kInk);
    ASSERT_EQ(inner.ops.size(), 4u);
    // The top and bottom bands take the full width and the sides fill the 50 - 2 - 2 = 46 between
    // them, so no corner is painted twice.
    const ui_paint::Rect bands[] = {{0, 0, 100, 2}, {0, 48, 100, 2}, {0, 2, 2, 46}, {98, 2, 2, 46}};
    for (std::size_t band = 0; band < 4; ++band) {
        EXPECT_EQ(inner.ops[band].kind, PaintOp::Kind::kFillRect);
        expect_rect(inner.ops[band].rect, bands[band]);
    }
    inner.clear();
    ClipSink narrow(inner, {0, 0, 100, 10});  // the bottom band and most of the sides fall outside
    narrow.stroke_rect({0, 0, 100, 50}, 2.0f, kInk);
    // The top, left and right bands are left; the bottom one starts at y 48, below the clip's end
    // at 10.
    ASSERT_EQ(inner.ops.size(), 3u);
    // The left band ran from y 2 to 48 and is cut at 10, which leaves 8.
    expect_rect(inner.ops[1].rect, {0, 2, 2, 8});
}

TEST(ClipSink, NothingOutsideReachesTheInnerSink) {
    RecordingSink inner;
    ClipSink clip(inner, {0, 0, 100, 100});
    // The edge case starts at x 100, exactly where the clip ends, so the overlap has no width and
    // must count as outside.
    const ui_paint::Rect outside{200, 200, 10, 10}, edge{100, 0, 10, 10};  // the second only touches
    const ui_paint::TextBuffer text = ui_paint::testing_fonts::shaped("cut");
    for (const ui_paint::Rect& rect : {outside, edge}) {
        clip.fill_rect(rect, kInk);
        clip.fill_rounded_rect(rect, {2, 2, 2, 2}, kInk);
        clip.fill_rounded_rect_uniform(rect, 2, kInk);
        clip.fill_framed_rect(rect, 1, {2, 2, 2, 2}, kInk, kInk);
        // For text, icons and images the rect under test is their own clip. They are positioned
        // inside the sink's clip, so it is the empty clip overlap that must stop them.
        clip.text(text, 0, 0, rect, kInk);
        clip.icon("x", {0, 0, 10, 10}, rect, kInk);
        clip.image(1, {0, 0, 10, 10}, rect, 0, 1);
        clip.rounded_rect_record(rect, {2, 2, 2, 2}, kInk);
        clip.framed_rect_record(rect, 1, {2, 2, 2, 2}, kInk, kInk);
        clip.hairline(rect, kInk);
        clip.glyph(7, rect, kInk);
    }
    clip.outline(0, 0, {10, 10, 10, 10});  // never passed on
    EXPECT_TRUE(inner.ops.empty());
    clip.frame_inner_rect(outside, 1);  // always passed on
    EXPECT_EQ(inner.count(PaintOp::Kind::kFrameInnerRect), 1u);
}

TEST(ClipSink, CutsRectanglesAndClampsRadii) {
    RecordingSink inner;
    ClipSink clip(inner, {0, 0, 100, 4});
    clip.fill_rounded_rect({90, -10, 30, 30}, {8, 8, 8, 8}, kInk);
    ASSERT_EQ(inner.ops.size(), 1u);
    // The rect spans x 90 to 120 and y -10 to 20, so 10 by 4 is left inside.
    expect_rect(inner.ops[0].rect, {90, 0, 10, 4});
    // A radius of 8 no longer fits a height of 4 and is clamped to half of it.
    EXPECT_FLOAT_EQ(inner.ops[0].radii[0], 2.0f);

    // A label keeps its position; only its clip shrinks.
    inner.clear();
    const ui_paint::TextBuffer text = ui_paint::testing_fonts::shaped("cut");
    clip.text(text, -50, -50, {-10, -10, 30, 30}, kInk);
    ASSERT_EQ(inner.ops.size(), 1u);
    EXPECT_FLOAT_EQ(inner.ops[0].x, -50.0f);
    // The label's clip ran from -10 to 20 both ways; the sink's clip trims it to 0 to 20 across
    // and 0 to 4 down.
    expect_rect(inner.ops[0].clip, {0, 0, 20, 4});

    // A soft record overlapping by one pixel is passed whole.
    inner.clear();
    clip.framed_rect_record({99, 0, 50, 50}, 1, {3, 3, 3, 3}, kInk, kInk);
    ASSERT_EQ(inner.ops.size(), 1u);
    // The record keeps its full size, unlike the fill above, although only x 99 to 100 and y 0 to
    // 4 lie inside the clip.
    expect_rect(inner.ops[0].rect, {99, 0, 50, 50});
}

}  // namespace
}  // namespace velmar::configure
