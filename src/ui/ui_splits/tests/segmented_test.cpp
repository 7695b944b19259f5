// The segmented control's pointer rules and its painting through the recording sink.
#include <gtest/gtest.h>

#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_splits/segmented.hpp"

using namespace velmar::ui_splits;
using velmar::test_support::PaintOp;
using velmar::test_support::RecordingSink;
namespace ui_paint = velmar::ui_paint;

namespace {
// Built at x 10 with three 40 px segments, so they span 10-50, 50-90 and 90-130, at y 10 to 34.
// The pointer positions in the tests that use it are read against those borders.
Segmented three() {
    Segmented control(3);
    const float widths[] = {40, 40, 40};
    control.set_widths(widths);
    control.rect = {10, 10, 120, 24};
    return control;
}
}  // namespace

TEST(Segmented, SelectsOnlyOnReleaseOverThePressedSegment) {
    Segmented control = three();
    EXPECT_EQ(control.segment_at({90, 20}), 1u);  // the border between 1 and 2 hits the left one
    ASSERT_TRUE(control.press({20, 20}));
    // Pressed over segment 0 and let go at x 60, inside segment 1: the mismatch is reported
    // through the flag, so a host must check it before using the index.
    auto [same, index] = control.release({60, 20});
    EXPECT_FALSE(same);
    EXPECT_FALSE(control.selected.has_value());
    ASSERT_TRUE(control.press({60, 20}));
    // Both points lie in segment 1 (50-90). The pointer may move within the segment between press
    // and release and it still counts.
    std::tie(same, index) = control.release({70, 30});
    EXPECT_TRUE(same);
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(control.selected.has_value());  // the host selects
    EXPECT_TRUE(control.set_selected(index));
    EXPECT_FALSE(control.set_selected(3));       // equal to the count: cleared
    EXPECT_FALSE(control.selected.has_value());
}

TEST(Segmented, DisabledSegmentsAndControlsIgnoreThePointer) {
    Segmented control = three();
    control.segment_enabled[1] = false;
    EXPECT_FALSE(control.press({70, 20}));
    EXPECT_EQ(control.segment_at({90, 20}), 2u);  // the disabled left neighbour yields the border
    control.enabled = false;
    // x 20 lies over segment 0, which is still enabled, so only the control's own flag can account
    // for these three refusals.
    EXPECT_FALSE(control.hover({20, 20}));
    EXPECT_FALSE(control.press({20, 20}));
    EXPECT_FALSE(control.hit({20, 20}));
}

TEST(Segmented, SetWidthsClearsIndicesBeyondTheCountAndEnablesNewSegments) {
    Segmented control = three();
    control.segment_enabled[2] = false;
    control.set_selected(2);
    // Narrowing to two segments leaves index 2 out of range, so the selection made above has to
    // go, while the flag set beside it stays and shows up again once there are four segments.
    const float two[] = {30, 30};
    control.set_widths(two);
    EXPECT_FALSE(control.selected.has_value());
    const float four[] = {30, 30, 30, 30};
    control.set_widths(four);
    EXPECT_FALSE(control.segment_enabled[2]);  // flags are never removed
    EXPECT_TRUE(control.segment_enabled[3]);
}

TEST(SegmentedPaint, FrameHighlightsDividersAndLabels) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    Segmented control(4);
    const float widths[] = {30, 30, 30, 30};
    control.set_widths(widths);
    control.rect = {0, 0, 120, 20};
    control.set_selected(0);
    control.segment_enabled[3] = false;
    RecordingSink sink;
    ui_paint::TextBuffer a(13, 18), b(13, 18), c(13, 18);
    const ui_paint::TextBuffer* labels[] = {&a, &b, &c};  // three labels for four segments
    control.paint(sink, labels, 18, theme, 1.0f);

    const auto framed = sink.of(PaintOp::Kind::kFillFramedRect);
    ASSERT_EQ(framed.size(), 1u);
    // The corner radius is capped at half the 20 px height.
    const float radius = std::min(theme.corner_radius, 10.0f);
    EXPECT_FLOAT_EQ(framed[0]->radii[0], radius);
    const auto fills = sink.of(PaintOp::Kind::kFillRoundedRect);
    ASSERT_FALSE(fills.empty());
    // The selected first segment: rounded on its outer (left) corners only.
    EXPECT_GT(fills[0]->radii[0], 0.0f);
    EXPECT_FLOAT_EQ(fills[0]->radii[3], fills[0]->radii[0]);
    EXPECT_FLOAT_EQ(fills[0]->radii[1], 0.0f);
    // At scale 1 a divider is told apart from the highlights by its 1 px width; four segments have
    // three inner borders.
    const auto dividers = std::count_if(fills.begin(), fills.end(), [](const PaintOp* op) { return op->rect.width == 1.0f; });
    EXPECT_EQ(dividers, 3);
    const auto texts = sink.of(PaintOp::Kind::kText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_FLOAT_EQ(texts[1]->clip.x, 30);
    // An 18 px line centred in the 20 px bar: (20 - 18) / 2 = 1.
    EXPECT_FLOAT_EQ(texts[1]->y, 1);

    control.enabled = false;
    // A second sink, because `framed` holds pointers to operations recorded in the first one and
    // is still compared below.
    RecordingSink faded;
    control.paint(faded, labels, 18, theme, 1.0f);
    const auto frame = faded.of(PaintOp::Kind::kFillFramedRect);
    EXPECT_NEAR(frame[0]->second.a, framed[0]->second.a * 0.4f, 0.01f);
}

TEST(SegmentedPaint, HighlightsAreCutToTheVisibleSpan) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    Segmented control(2);
    const float widths[] = {100, 100};
    control.set_widths(widths);
    control.rect = {0, 0, 150, 30};  // the second segment runs past the bar
    control.set_selected(1);
    // The span runs from x 1 to 149 and the second segment from 100 to 200, so 49 px of it remain
    // visible.
    const SegmentedPlan plan = control.paint_plan(theme, {1, 1, 148, 28}, 4, 1);
    EXPECT_FLOAT_EQ(plan.segments[1].visible.x, 100);
    EXPECT_FLOAT_EQ(plan.segments[1].visible.width, 49);
    EXPECT_FLOAT_EQ(plan.segments[1].radii[1], 4);  // its clipped right end meets the span's end
    EXPECT_FLOAT_EQ(plan.segments[1].radii[0], 0);
    ASSERT_EQ(plan.dividers.size(), 1u);

    RecordingSink sink;
    const std::string_view icons[] = {"eye", "pencil-simple"};
    control.paint_icons(sink, icons, 0.2f, theme);
    const auto drawn = sink.of(PaintOp::Kind::kIcon);
    ASSERT_EQ(drawn.size(), 2u);
    // The inset is 0.2 of the 30 px height, 6 px on each side, which leaves 30 - 12 = 18.
    EXPECT_FLOAT_EQ(drawn[0]->rect.width, 18);
    EXPECT_FLOAT_EQ(drawn[0]->rect.y, 6);
    // A 30 px square centred in the 100 px segment starts 35 px in, then comes the 6 px inset. The
    // full segment width counts here, not the 49 px that the highlight is cut to.
    EXPECT_FLOAT_EQ(drawn[1]->rect.x, 100 + 35 + 6);
}
