/*
 * Checks how PainterSink turns drawing calls in caller units into screen output. Coordinates are
 * scaled, then offset, and depending on the settings snapped to device pixels; the result is cut
 * at the clip. Fills, strokes, polylines and triangles become vertices in the painter, while text,
 * images and shape records go into Records. The tests set the sink's public fields between calls
 * and read the output from the fixture, clearing the vertices where a new count should start from
 * zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "paint/ui_paint/paint_sink.hpp"
#include "tests/support/paint/recording_sink.hpp"

using namespace velmar::ui_paint;

namespace {

// Takes the size from two diagonal vertices, so first must point at the start of a rectangle's six
// vertices.
Rect bounds_of(const std::vector<RectVertex>& vertices, std::size_t first) {
    const RectVertex& a = vertices[first];
    const RectVertex& c = vertices[first + 2];
    return {a.position[0], a.position[1], c.position[0] - a.position[0], c.position[1] - a.position[1]};
}

class Sink : public testing::Test {
protected:
    // The sink writes into the fixture's painter and records, which is why the tests read results
    // there and not from the sink. The clip is in screen units and is not moved by the offset.
    PainterSink sink_at(Point offset, Rect clip) { return PainterSink(painter_, records_, icons_, offset, clip); }
    Painter painter_;
    Records records_;
    velmar::test_support::SquareIcons icons_;
    // Stays empty and unshaped: a text run records placement, clip and colour, and needs no glyphs
    // for that.
    TextBuffer buffer_{12.0f, 16.0f};
};

}  // namespace

TEST_F(Sink, OffsetScaleAndColourConversion) {
    PainterSink sink = sink_at({100, 50}, {0, 0, 1000, 1000});
    sink.scale = 2.0f;
    sink.fill_rect({1, 2, 3, 4}, {255, 128, 0, 0.5f});
    ASSERT_EQ(painter_.vertices.size(), 6u);
    const Rect r = bounds_of(painter_.vertices, 0);
    // The offset is not scaled: 100 + 1 x 2 = 102, and 50 + 2 x 2 = 54 for y.
    EXPECT_EQ(r.x, 102.0f);
    EXPECT_EQ(r.y, 54.0f);
    EXPECT_EQ(r.width, 6.0f);
    EXPECT_EQ(r.height, 8.0f);
    EXPECT_EQ(painter_.vertices[0].colour[0], 1.0f);
    // Colours are converted with a plain power of 2.2: 128/255 = 0.502 gives 0.2195. The piecewise
    // sRGB curve would give about 0.216 and fail here.
    EXPECT_NEAR(painter_.vertices[0].colour[1], 0.2195f, 1e-4);
    EXPECT_EQ(painter_.vertices[0].colour[3], 0.5f);  // alpha is never converted
}

TEST_F(Sink, RoundedRectInsideKeepsScaledRadiiAndCutOneGetsSquareCorners) {
    PainterSink sink = sink_at({0, 0}, {0, 0, 100, 100});
    sink.scale = 2.0f;
    sink.fill_rounded_rect({10, 10, 20, 20}, {3, 3, 3, 3}, {255, 255, 255, 1});
    EXPECT_EQ(painter_.vertices[0].radii[0], 6.0f);
    sink.fill_rounded_rect({40, 0, 20, 20}, {3, 3, 3, 3}, {255, 255, 255, 1});  // 80..120 on screen
    ASSERT_EQ(painter_.vertices.size(), 12u);
    const Rect cut = bounds_of(painter_.vertices, 6);
    EXPECT_EQ(cut.x, 80.0f);
    // The right edge moves from 120 to the clip's 100, and the corner radius becomes 0 instead of
    // rounding the cut edge.
    EXPECT_EQ(cut.width, 20.0f);
    EXPECT_EQ(painter_.vertices[6].radii[0], 0.0f);
}

TEST_F(Sink, SnappingOfStrokesHairlinesAndFills) {
    PainterSink sink = sink_at({0, 0}, {-100, -100, 1000, 1000});
    sink.density = 1.5f;
    sink.fill_rect({0.3f, 0.3f, 10, 10}, {0, 0, 0, 1});  // fills are not snapped without snap_fills
    EXPECT_FLOAT_EQ(bounds_of(painter_.vertices, 0).x, 0.3f);
    painter_.vertices.clear();
    sink.stroke_rect({0.3f, 0.3f, 10, 10}, 0.2f, {0, 0, 0, 1});
    ASSERT_EQ(painter_.vertices.size(), 24u);
    const Rect top = bounds_of(painter_.vertices, 0);
    // A width of 0.2 is 0.3 device pixels at density 1.5; it is raised to one whole pixel, 1/1.5,
    // so that a thin stroke does not vanish.
    EXPECT_NEAR(top.height, 1 / 1.5f, 1e-6);
    for (std::size_t first = 0; first < 24; first += 6) {
        const Rect edge = bounds_of(painter_.vertices, first);
        // An edge lies on the pixel grid when its coordinate times the density is whole.
        // std::remainder measures the distance to the nearest integer from either side, so 14.9999
        // passes like 15.0001.
        for (float v : {edge.x, edge.y, edge.x + edge.width, edge.y + edge.height})
            EXPECT_NEAR(std::remainder(v * 1.5f, 1.0f), 0.0f, 1e-4) << v;
    }

    painter_.vertices.clear();
    sink.density = 2.0f;
    // The shorter side decides the direction: it becomes one device pixel, 0.5 at density 2, while
    // the long side keeps its length. The position snaps too: 10.2 x 2 = 20.4 rounds to 20, which
    // is 10.
    sink.hairline({0, 10.2f, 100, 0.1f}, {0, 0, 0, 1});
    sink.hairline({5.2f, 0, 0.1f, 40}, {0, 0, 0, 1});
    const Rect horizontal = bounds_of(painter_.vertices, 0), vertical = bounds_of(painter_.vertices, 6);
    EXPECT_EQ(horizontal.x, 0.0f);
    EXPECT_EQ(horizontal.y, 10.0f);
    EXPECT_EQ(horizontal.width, 100.0f);
    EXPECT_EQ(horizontal.height, 0.5f);
    EXPECT_EQ(vertical.width, 0.5f);
    EXPECT_EQ(vertical.height, 40.0f);

    painter_.vertices.clear();
    sink.snap_fills = true;
    sink.fill_rect({0.3f, 0.3f, 10, 10}, {0, 0, 0, 1});
    // 0.3 x 2 = 0.6 rounds to one device pixel, which is 0.5.
    EXPECT_EQ(bounds_of(painter_.vertices, 0).x, 0.5f);
}

TEST_F(Sink, FrameInnerRectAgreesWithTheFramedFill) {
    PainterSink sink = sink_at({0, 0}, {0, 0, 100, 100});
    const Inset inset = sink.frame_inner_rect({10, 10, 40, 20}, 2);
    EXPECT_EQ(inset.inner.x, 12.0f);
    EXPECT_EQ(inset.inner.width, 36.0f);
    EXPECT_EQ(inset.inner.height, 16.0f);
    EXPECT_EQ(inset.width, 2.0f);
    // Two borders of 15 exceed the height of 20; the inner height stops at 0 instead of becoming
    // -10.
    EXPECT_EQ(sink.frame_inner_rect({10, 10, 40, 20}, 15).inner.height, 0.0f);

    sink.fill_framed_rect({10, 10, 40, 20}, 2, {6, 6, 6, 6}, {255, 0, 0, 1}, {0, 0, 255, 1});
    // The frame is two filled rects, the outer one first and the inner one over it, so the inner
    // starts at vertex 6.
    ASSERT_EQ(painter_.vertices.size(), 12u);
    const Rect inner = bounds_of(painter_.vertices, 6);
    EXPECT_EQ(inner.x, 12.0f);
    EXPECT_EQ(inner.width, 36.0f);
    // The inner radius shrinks by the border width, 6 - 2 = 4, which keeps the two curves
    // concentric.
    EXPECT_EQ(painter_.vertices[6].radii[0], 4.0f);
    EXPECT_EQ(painter_.vertices[6].colour[2], 1.0f);
}

TEST_F(Sink, SnappedFrameInnerRectMapsBackToCallerUnits) {
    PainterSink sink = sink_at({5, 5}, {0, 0, 200, 200});
    sink.density = 2.0f;
    sink.snap_fills = true;
    sink.scale = 1.5f;
    const Inset inset = sink.frame_inner_rect({10.2f, 10.2f, 40, 20}, 0.9f);
    sink.fill_framed_rect({10.2f, 10.2f, 40, 20}, 0.9f, {4, 4, 4, 4}, {255, 0, 0, 1}, {0, 0, 255, 1});
    ASSERT_EQ(painter_.vertices.size(), 12u);
    const Rect outer = bounds_of(painter_.vertices, 0), inner = bounds_of(painter_.vertices, 6);
    EXPECT_EQ(outer.x, 20.5f);  // 5 + 10.2 x 1.5 = 20.3, snapped to the half pixel
    EXPECT_FLOAT_EQ(inner.x, 20.5f + 1.5f);  // 0.9 x 1.5 = 1.35 wide: three device pixels
    // The result is given in caller units, so the snapped 1.5 is divided by the scale and comes
    // out as 1.0, not the 0.9 asked for. Content placed by the inset then meets the painted edge.
    EXPECT_FLOAT_EQ(inset.width, 1.5f / 1.5f);
    EXPECT_FLOAT_EQ(5 + inset.inner.x * 1.5f, inner.x);
    EXPECT_FLOAT_EQ(inset.inner.width * 1.5f, inner.width);
    // The snapped border is subtracted, not the requested one: 6 - 1.5 = 4.5, where 1.35 would
    // give 4.65.
    EXPECT_FLOAT_EQ(painter_.vertices[6].radii[0], 4 * 1.5f - 1.5f);
}

TEST_F(Sink, TextRunsAreClippedAndCarryOpacity) {
    PainterSink sink = sink_at({10, 20}, {0, 0, 100, 100});
    sink.set_opacity(1.7f);
    // Opacity is clamped to 1, so a value too large cannot raise alpha beyond what the colour has.
    EXPECT_EQ(sink.opacity, 1.0f);
    sink.set_opacity(0.5f);
    sink.text(buffer_, 200, 200, {200, 200, 10, 10}, {255, 255, 255, 1});  // misses the sink's clip
    EXPECT_TRUE(records_.text_runs.empty());
    sink.text(buffer_, 5, 6, {0, 0, 50, 50}, {0x12, 0x34, 0x56, 0.8f});
    ASSERT_EQ(records_.text_runs.size(), 1u);
    const TextRun& run = records_.text_runs[0];
    EXPECT_EQ(run.x, 15.0f);
    EXPECT_EQ(run.y, 26.0f);
    // Alpha is 0.8 x 0.5 = 0.4. The colour bytes go through unchanged, without the conversion that
    // fill_rect applies to its vertices.
    EXPECT_EQ(run.colour, 0x66123456u);  // round(0.4 x 255) = 102
    EXPECT_EQ(run.clip.x, 10.0f);
    // The caller's clip moves with the offset to 10..60, which lies inside the sink's own clip and
    // so keeps its width.
    EXPECT_EQ(run.clip.width, 50.0f);
}

TEST_F(Sink, ShapeRecordsAreTransformedClippedAndFaded) {
    PainterSink sink = sink_at({0, 0}, {0, 0, 100, 100});
    sink.set_opacity(0.5f);
    sink.image(7, {50, 50, 100, 100}, {0, 0, 80, 80}, 4, 0.8f);
    sink.rounded_rect_record({200, 0, 10, 10}, {1, 1, 1, 1}, {0, 0, 0, 1});  // hidden
    sink.framed_rect_record({0, 0, 10, 10}, 2, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 0.5f});
    ASSERT_EQ(records_.shapes.size(), 2u);
    EXPECT_EQ(records_.shapes[0].tag, ShapeTag::Image);
    // The stored clip is the overlap of the image at 50..150, the caller's clip to 80 and the
    // sink's to 100: 80 - 50 = 30.
    EXPECT_EQ(records_.shapes[0].clip.width, 30.0f);
    EXPECT_FLOAT_EQ(records_.shapes[0].alpha, 0.4f);
    EXPECT_EQ(records_.shapes[1].tag, ShapeTag::FramedRect);
    // Opacity applies to the second colour as well, 0.5 x 0.5, or a faded frame would keep a
    // stronger inside.
    EXPECT_EQ(records_.shapes[1].second_colour.a, 0.25f);
}

TEST_F(Sink, PolylineDropsDegenerateInputAndCutsAtTheClip) {
    PainterSink sink = sink_at({0, 0}, {0, 0, 50, 50});
    // Two different floats, yet too close together to give the segment a usable direction.
    const Point close[2] = {{10, 10}, {10.00005f, 10}};
    const Point one[1] = {{10, 10}};
    const Point line[2] = {{10, 10}, {40, 10}};
    sink.polyline(close, 2, {0, 0, 50, 50}, {0, 0, 0, 1});
    sink.polyline(one, 2, {0, 0, 50, 50}, {0, 0, 0, 1});
    sink.polyline(line, 0, {0, 0, 50, 50}, {0, 0, 0, 1});
    EXPECT_TRUE(painter_.vertices.empty());
    sink.polyline(line, 2, {0, 0, 50, 50}, {0, 0, 0, 1});
    EXPECT_EQ(painter_.vertices.size(), 6u);
    painter_.vertices.clear();
    sink.polyline(line, 2, {0, 0, 25, 50}, {0, 0, 0, 1});
    for (const RectVertex& v : painter_.vertices) EXPECT_LE(v.position[0], 25.0f);
}

TEST_F(Sink, TrianglesOfOneColourAreCutOthersDrawnWhole) {
    PainterSink sink = sink_at({0, 0}, {0, 0, 10, 10});
    const Point points[3] = {{0, 0}, {20, 0}, {0, 5}};
    const Rgba one{255, 0, 0, 1};
    sink.triangle(points, {one, one, one}, {0, 0, 100, 100});
    for (const RectVertex& v : painter_.vertices) EXPECT_LE(v.position[0], 10.0f);
    // Cutting at x = 10 leaves a shape with four corners, which takes more than one triangle.
    EXPECT_GT(painter_.vertices.size(), 3u);  // cut into a fan
    painter_.vertices.clear();
    sink.triangle(points, {one, Rgba{0, 255, 0, 1}, one}, {0, 0, 100, 100});
    ASSERT_EQ(painter_.vertices.size(), 3u);
    // With differing corner colours the triangle keeps its own corners, even the one at 20 beyond
    // the clip, and the colour belonging to each.
    EXPECT_EQ(painter_.vertices[1].position[0], 20.0f);
    EXPECT_EQ(painter_.vertices[1].colour[1], 1.0f);
}

TEST_F(Sink, GlyphWithoutDelegateOutlinesInTheOutlineColour) {
    PainterSink sink = sink_at({0, 0}, {0, 0, 5, 5});
    sink.outline_colour = {0, 255, 0, 1};
    sink.glyph(42, {0, 0, 20, 10}, {255, 0, 0, 1});
    ASSERT_EQ(painter_.vertices.size(), 24u);  // four edges, not clipped
    EXPECT_EQ(bounds_of(painter_.vertices, 0).width, 20.0f);
    // The outline takes outline_colour; the red passed to glyph is not used without a delegate.
    EXPECT_EQ(painter_.vertices[0].colour[0], 0.0f);
    EXPECT_EQ(painter_.vertices[0].colour[1], 1.0f);

    struct Delegate : GlyphDelegate {
        // The delegate paints through the sink it is handed, so its fill lands in the same painter
        // as one rectangle.
        void paint_glyph(PaintSink& target, std::uint32_t code, const Rect& rect, Rgba colour) override {
            seen = code;
            target.fill_rect(rect, colour);
        }
        std::uint32_t seen = 0;
    } delegate;
    // The sink keeps just the address, so the delegate has to live as long as glyph may be called.
    sink.glyph_delegate = &delegate;
    painter_.vertices.clear();
    sink.glyph(42, {0, 0, 20, 10}, {255, 0, 0, 1});
    EXPECT_EQ(delegate.seen, 42u);
    EXPECT_EQ(painter_.vertices.size(), 6u);
}

TEST(ClipRect, Classifies) {
    // A rect that fills the clip exactly counts as inside and needs no cutting.
    EXPECT_EQ(clip_rect({0, 0, 10, 10}, {0, 0, 10, 10}).result, ClipResult::Inside);
    const ClipOutcome cut = clip_rect({0, 0, 10, 10}, {5, 5, 10, 10});
    EXPECT_EQ(cut.result, ClipResult::Cut);
    EXPECT_EQ(cut.rect.x, 5.0f);
    EXPECT_EQ(cut.rect.width, 5.0f);
    // Rects that merely touch at x = 10 share no area, so the result is hidden rather than a cut
    // of zero width.
    EXPECT_EQ(clip_rect({0, 0, 10, 10}, {10, 0, 5, 5}).result, ClipResult::Hidden);
}
