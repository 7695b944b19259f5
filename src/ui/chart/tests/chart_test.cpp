/*
 * Runs whole charts through `set_input`, `prepare`, `paint` and `tick`, and checks the model that
 * `prepare` leaves behind: draw operations, axis state and cache keys. Most tests build a chart
 * with `make`, prepare it, and filter `ops` or `ink_ops` by operation type. Bars, lines and point
 * markers are looked up in `ink_ops`, while heatmap cells, pie wedges, legend swatches and text
 * are looked up in `ops`. Order matters in the animated tests, where each `tick` has to follow a
 * fresh `prepare` or the chart forgets its axis. The last test covers `sample_indices` on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "shell/ui_shell/perf.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/chart/chart.hpp"
#include "ui/chart/tests/fixtures.hpp"
#include "tests/support/numbers.hpp"

namespace velmar::chart {
namespace {

using test_support::PaintOp;
using test_support::kNaN;

class ChartTest : public testing::Test {
protected:
    // The chart comes back with input and rect set but not prepared, so a test can still change
    // its config or rect, or turn animation on, before the first layout.
    Chart make(ChartKind kind, ChartInput input, Rect rect, std::string title = {}) {
        Chart chart(ChartConfig{.title = std::move(title), .kind = kind}, test::fonts());
        chart.set_input(std::move(input));
        chart.rect = rect;
        return chart;
    }
    void prepare(Chart& chart, float scale = 1.0f) { chart.prepare(test::fonts(), style_, scale); }
    // Paints the prepared model into a recording sink and returns the strings in paint order. The
    // empty-state test depends on that order when it reads the title from the front and the
    // message from the back.
    std::vector<std::string> texts(const Chart& chart) {
        test_support::RecordingSink sink;
        chart.paint(sink, style_);
        return sink.texts();
    }
    // Copies out the operations of one type and keeps their relative order, so an index into the
    // result follows drawing order within that type.
    template <class Op>
    static std::vector<Op> ops_of(const std::vector<ChartOp>& ops) {
        std::vector<Op> out;
        for (const ChartOp& op : ops)
            if (const Op* wanted = std::get_if<Op>(&op)) out.push_back(*wanted);
        return out;
    }

    const ChartStyle style_ = ChartStyle::from_theme(ui_paint::Theme::light());
};

TEST_F(ChartTest, EmptyStatesShowOneCentredMessage) {
    struct Case {
        ChartKind kind;
        std::vector<std::vector<double>> values;
        const char* message;
    };
    // The pie has numbers, but none above zero: 0, -1 and -2 add nothing and NaN counts as
    // missing, so there is no share to draw.
    const Case cases[] = {
        {ChartKind::kBar, {}, "no data"},
        {ChartKind::kLine, {{}, {}}, "no data"},  // categories without series
        {ChartKind::kPie, {{0, -1}, {-2, kNaN}}, "no positive values to compose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Chart chart = make(c.kind, test::input_of(c.values), {10, 20, 300, 200}, "Title");
        prepare(chart);
        const std::vector<std::string> shown = texts(chart);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), "Title");
        EXPECT_EQ(shown.back(), c.message);
        // The pie is left out of these stricter checks. For it the test looks only at the shown
        // texts and the absence of wedges.
        if (c.kind != ChartKind::kPie) {
            ASSERT_EQ(chart.model().ops.size(), 1u);  // no legend, axes or series
            const TextOp text = std::get<TextOp>(chart.model().ops.front());
            // The operation holds a key into the model's text pool, not the string, so the width
            // has to be read through the pool.
            const float width = chart.model().pool.at(text.label).shown_width();
            // The rect starts at x = 10 and is 300 wide, which puts its middle at 10 + 150 = 160.
            EXPECT_NEAR(text.x + width * 0.5f, 160.0f, 0.5f);  // centred in the area below the title
            // The title takes 26 px off the top: 20 + 26 = 46.
            EXPECT_EQ(chart.model().area.y, 46.0f);
        }
        EXPECT_TRUE(ops_of<TriangleOp>(chart.model().ops).empty());
    }
}

TEST_F(ChartTest, LegendNamesSeriesOrPieSlices) {
    const struct {
        ChartKind kind;
        std::vector<std::vector<double>> values;
        std::size_t entries;
    } cases[] = {
        {ChartKind::kBar, {{1}, {2}}, 0},          // one series: no legend
        {ChartKind::kBar, {{1, 2}, {2, 3}}, 2},
        {ChartKind::kHeatmap, {{1, 2}, {2, 3}}, 0},  // rows carry the names instead
        {ChartKind::kPie, {{1}, {2}, {3}}, 3},     // one entry per category
    };
    for (const auto& c : cases) {
        Chart chart = make(c.kind, test::input_of(c.values), {0, 0, 500, 300});
        prepare(chart);
        // A swatch is recognised by its geometry, a 10 x 10 fill at y = 8. These charts have no
        // title and start at y = 0, so a change to the legend's place or swatch size has to be
        // repeated here.
        const auto swatches = std::count_if(chart.model().ops.begin(), chart.model().ops.end(), [](const ChartOp& op) {
            const auto* fill = std::get_if<FillOp>(&op);
            return fill && fill->rect.width == 10.0f && fill->rect.height == 10.0f && fill->rect.y == 8.0f;
        });
        EXPECT_EQ(static_cast<std::size_t>(swatches), c.entries) << static_cast<int>(c.kind);
    }
}

TEST_F(ChartTest, LinesDrawAtMostTwoSeriesPerDevicePixel) {
    // Three categories with 1000 series each. On a plot 100 px high the limit is 2 x 100 = 200
    // lines, so one series in 1000 / 200 = 5 is drawn and 800 are left out.
    std::vector<std::vector<double>> values(3, std::vector<double>(1000));
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t s = 0; s < 1000; ++s) values[c][s] = static_cast<double>(s + c);
    // Legend band 26, category band 22: the plot is 100 px high.
    Chart chart = make(ChartKind::kLine, test::input_of(std::move(values)), {0, 0, 600, 148});
    // Counts gathered earlier are taken and dropped before `prepare`, so that the total read below
    // belongs to this layout alone. Recording is switched off again right after it.
    ui_shell::perf_set_recording(true);
    (void)ui_shell::perf_take_counts();
    prepare(chart);
    ui_shell::perf_set_recording(false);
    ASSERT_EQ(chart.model().plot.height, 100.0f);
    const std::vector<PolylineOp> lines = ops_of<PolylineOp>(chart.model().ink_ops);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines[1].colour, style_.palette[5 % 6]);  // every fifth series: 0, 5, 10, ...
    EXPECT_EQ(chart.model().series_omitted, 800u);
    const auto counts = ui_shell::perf_take_counts();
    const auto omitted = std::find_if(counts.begin(), counts.end(),
                                      [](const ui_shell::PerfCount& count) { return count.name == "chart.series_omitted"; });
    ASSERT_NE(omitted, counts.end());
    EXPECT_EQ(omitted->total, 800u);
}

TEST_F(ChartTest, LineRunsBreakAtMissingValues) {
    // The runs are [0, 1) and [2, 4). A run of one point gives no polyline, so only its marker
    // shows that the first value exists.
    Chart chart = make(ChartKind::kLine, test::input_of({{1}, {kNaN}, {2}, {3}}), {0, 0, 400, 200});
    ChartConfig config = chart.config();
    config.points_visible = true;
    chart.set_config(config);
    prepare(chart);
    const std::vector<PolylineOp> lines = ops_of<PolylineOp>(chart.model().ink_ops);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points.size(), 2u);  // through the last two points only
    EXPECT_EQ(ops_of<FillOp>(chart.model().ink_ops).size(), 3u);  // a marker per present point
}

TEST_F(ChartTest, StackedBarsSkipZerosAndMergeThinSegments) {
    // Domain 0..100 over a 100 px plot: one unit is one device pixel.
    Chart chart = make(ChartKind::kBar, test::input_of({{3, 0, kNaN, -2}, {0.25, 0.25, 2, 0}, {100, 0, 0, 0}}),
                       {0, 0, 400, 148});
    prepare(chart);
    // Four bars remain: 3 and -2 from the first category, the merged 2.5 from the second and 100
    // from the third. Zeros and the NaN produce none.
    const std::vector<FillOp> bars = ops_of<FillOp>(chart.model().ink_ops);
    ASSERT_EQ(chart.model().plot.height, 100.0f);
    ASSERT_EQ(bars.size(), 4u);
    // Read from the axis itself, so the expected heights follow whatever domain the ticks round
    // out to.
    const float unit = 100.0f / static_cast<float>(chart.model().axis->domain.high - chart.model().axis->domain.low);
    EXPECT_NEAR(bars[0].rect.height, 3 * unit, 1e-3);  // (0, 3)
    EXPECT_NEAR(bars[1].rect.height, 2 * unit, 1e-3);  // (-2, 0)
    EXPECT_EQ(bars[1].colour, style_.palette[3]);
    EXPECT_NEAR(bars[2].rect.height, 2.5 * unit, 1e-3);  // two quarter pixels joined the third
    // The merged bar takes the colour of the third series, the one that made it thick enough to
    // draw.
    EXPECT_EQ(bars[2].colour, style_.palette[2]);
}

TEST_F(ChartTest, DomainRoundsOutToWholeSteps) {
    struct Case {
        std::vector<std::vector<double>> values;
        float height;  // the tick count is h0 / 32 with no legend and no title
        ValueRange domain;
        std::size_t ticks;
    };
    // The third case has n = 4 and a step of 5. The low end -7 moves out to -10 and the high end
    // 13 to 15, which gives the six ticks -10, -5, 0, 5, 10 and 15. Subtracting the 22 px category
    // band from each height leaves exactly n x 32.
    const Case cases[] = {
        {{{0}, {7}}, 9 * 32 + 22, {0, 7}, 8},         // n = 9: a step of 1 keeps 0..7
        {{{0.13}, {0.87}}, 5 * 32 + 22, {0, 1}, 6},   // n = 5: steps of 0.2 from 0 to 1
        {{{-7}, {13}}, 4 * 32 + 22, {-10, 15}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height);
        Chart chart = make(ChartKind::kLine, test::input_of(c.values), {0, 0, 500, c.height});
        prepare(chart);
        ASSERT_TRUE(chart.model().axis);
        EXPECT_EQ(chart.model().axis->domain, c.domain);
        EXPECT_EQ(chart.model().axis->ticks.size(), c.ticks);
    }
}

TEST_F(ChartTest, CrowdedCategoryLabelsStaggerShortenOrThin) {
    std::vector<std::vector<double>> values;
    for (int c = 0; c < 12; ++c) values.push_back({static_cast<double>(c)});
    ChartInput input = test::input_of(values);
    // Long names make the labels wide enough for all four modes to occur at distinct band widths.
    for (std::string& name : input.data.categories) name = "Category number " + name;
    float widest = 0.0f;
    for (const std::string& name : input.data.categories)
        widest = std::max(widest, ui_paint::text_width(name, 12.0f, 16.0f, test::fonts()));
    const float need = widest + 8.0f;  // a label and the gap
    // Guards the cases below: the shortened band, need / 2 - 2, must stay above 28 + 8 px, or that
    // case would be thinned as well.
    ASSERT_GT(need / 2.0f, 28.0f + 8.0f + 4.0f);
    struct Case {
        float band;
        LabelMode mode;
    };
    // One row needs band >= need. Two staggered rows give each label twice the band, so 0.75 x
    // need is enough, while need / 2 - 2 falls 4 px short. The last band lies just under 28 + 8
    // px, where labels are thinned instead of shortened.
    const Case cases[] = {{need + 2.0f, LabelMode::kOneRow},
                          {need * 0.75f, LabelMode::kStaggered},
                          {need / 2.0f - 2.0f, LabelMode::kShortened},
                          {28.0f + 8.0f - 2.0f, LabelMode::kThinned}};
    // A first chart is laid out only to learn the gutter. Adding it to 12 x band then gives each
    // of the 12 categories exactly the band under test.
    Chart probe = make(ChartKind::kBar, input, {0, 0, 1000, 300});
    prepare(probe);
    const float gutter = probe.model().axis->gutter;  // the same for every width
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        Chart chart = make(ChartKind::kBar, input, {0, 0, gutter + 12.0f * c.band, 300});
        prepare(chart);
        const AxisState& axis = *chart.model().axis;
        EXPECT_EQ(axis.mode, c.mode);
        if (c.mode == LabelMode::kShortened) {
            ASSERT_FALSE(axis.placements.empty());
            EXPECT_TRUE(axis.placements[0].text.ends_with("\xE2\x80\xA6"));
            // The cut label, ellipsis included, must leave the 8 px gap free within its own band.
            EXPECT_LE(axis.placements[0].width, c.band - 8.0f);
        }
        if (c.mode == LabelMode::kThinned) {
            // With a need of 100 px and a band of 34 px the step would be ceil(2.94) = 3, keeping
            // categories 0, 3, 6 and 9.
            EXPECT_EQ(axis.label_step, static_cast<std::uint64_t>(std::ceil(need / c.band)));
            for (const CategoryPlacement& placement : axis.placements) EXPECT_EQ(placement.category % axis.label_step, 0u);
        }
        // Labels in one row never run into each other.
        for (std::size_t index = 1; index < axis.placements.size(); ++index) {
            const CategoryPlacement& left = axis.placements[index - 1];
            const CategoryPlacement& right = axis.placements[index];
            // Neighbours are compared only when they share a row, since staggered labels may
            // overlap horizontally. The small tolerance absorbs float rounding.
            if (left.row == right.row) EXPECT_GE(right.x, left.x + left.width + 8.0f - 1e-3f);
        }
    }
}

TEST_F(ChartTest, AxisChangesCrossFadeWhileAnimated) {
    Chart chart = make(ChartKind::kBar, test::input_of({{10}, {95}}), {0, 0, 400, 400});
    chart.set_animated(true);
    prepare(chart);
    EXPECT_FALSE(chart.tick(0.1f));  // a first axis has nothing to blend from
    chart.rect.height = 120;       // fewer ticks fit: a new axis
    prepare(chart);
    ASSERT_TRUE(chart.model().previous_axis);
    EXPECT_TRUE(chart.tick(0.1f));
    // One tick of 0.1 s is half of the transition, so the second one below completes it.
    EXPECT_FLOAT_EQ(chart.model().progress, 0.5f);
    // Prepared again before the next tick, both to lay out the half-faded labels and because a
    // tick without a new `prepare` would drop the axis.
    prepare(chart);
    // The light theme's text colour is fully opaque, so an alpha strictly between 0 and 1 can be
    // put down to the fade.
    const auto faded = std::count_if(chart.model().ops.begin(), chart.model().ops.end(), [](const ChartOp& op) {
        const auto* text = std::get_if<TextOp>(&op);
        return text && text->colour.a < 1.0f && text->colour.a > 0.0f;
    });
    EXPECT_GT(faded, 0);  // old and new tick labels are both partly shown
    EXPECT_TRUE(chart.tick(0.1f));  // the tick that ends the transition still asks for a repaint
    EXPECT_FALSE(chart.model().previous_axis);
    prepare(chart);
    EXPECT_FALSE(chart.tick(0.1f));

    chart.rect.height = 400;  // without animation the new axis replaces the old at once
    chart.set_animated(false);
    prepare(chart);
    EXPECT_FALSE(chart.model().previous_axis);
}

TEST_F(ChartTest, HiddenFramesDropTheAxis) {
    Chart chart = make(ChartKind::kBar, test::input_of({{10}, {95}}), {0, 0, 400, 400});
    chart.set_animated(true);
    prepare(chart);
    EXPECT_FALSE(chart.tick(0.016f));
    EXPECT_TRUE(chart.model().axis);
    // The first tick used up the `prepare` before it. This one finds no new layout, takes the
    // chart as hidden and clears the axis, so the resize that follows has nothing to blend from.
    EXPECT_FALSE(chart.tick(0.016f));  // not prepared since the last tick
    EXPECT_FALSE(chart.model().axis);
    chart.rect.height = 120;
    prepare(chart);
    EXPECT_FALSE(chart.model().previous_axis);  // starts without a transition
}

TEST_F(ChartTest, NewInputInvalidatesEveryCache) {
    Chart chart = make(ChartKind::kBar, test::input_of({{1, 2}, {3, 4}}), {0, 0, 400, 300});
    chart.set_animated(true);
    prepare(chart);
    const std::uint64_t epoch = chart.model().widths->epoch;
    prepare(chart);
    EXPECT_EQ(chart.model().widths->epoch, epoch);  // unchanged: cached
    // The new input holds the same numbers, which shows that the call itself invalidates the
    // caches, not a difference in the data. `set_input` hands back the input it replaces.
    const ChartInput previous = chart.set_input(test::input_of({{1, 2}, {3, 4}}));
    EXPECT_EQ(previous.data.values[1][1], 4.0);
    prepare(chart);
    EXPECT_EQ(chart.model().widths->epoch, epoch + 1);
    EXPECT_FALSE(chart.model().previous_axis);  // rebuilt without a transition
    // `ChartInput::make` leaves the generation at 0. `set_input` has run twice on this chart, once
    // in `make` and once above, hence 2.
    EXPECT_EQ(chart.model().ink_key->generation, 2u);
}

TEST_F(ChartTest, HeatmapOfZerosTakesTheNeutralColour) {
    Chart chart = make(ChartKind::kHeatmap, test::input_of({{0, 0}, {0, 0}, {0, 0}}), {0, 0, 300, 200});
    prepare(chart);
    const std::vector<FillOp> cells = ops_of<FillOp>(chart.model().ops);
    // Three categories times two series. An all-zero table still draws each cell, unlike stacked
    // bars, where zeros are skipped.
    ASSERT_EQ(cells.size(), 6u);
    Rgba neutral = style_.heat_neutral;
    neutral.a = 1.0f;
    for (const FillOp& cell : cells) EXPECT_EQ(cell.colour, neutral);
    EXPECT_EQ(texts(chart).size(), 2u + 3u);  // row names and column labels
}

TEST_F(ChartTest, PieSlicesPoolUnderAPixelOfArc) {
    // 208 px on the short side: radius 100.
    Chart chart = make(ChartKind::kPie, test::input_of({{0.9999}, {0.0001}}), {0, 0, 208, 208 + 26});
    prepare(chart);
    const std::vector<TriangleOp> wedges = ops_of<TriangleOp>(chart.model().ops);
    ASSERT_FALSE(wedges.empty());
    EXPECT_EQ(wedges.front().colours[0], style_.palette[0]);
    EXPECT_EQ(wedges.back().colours[0], style_.grid);  // the remainder, drawn last
    EXPECT_EQ(std::count_if(wedges.begin(), wedges.end(), [&](const TriangleOp& w) { return w.colours[0] == style_.palette[1]; }), 0);

    // The short side of 23 px gives a radius of 23 / 2 - 4 = 7.5, just under the limit of 8.
    Chart small = make(ChartKind::kPie, test::input_of({{1}, {2}}), {0, 0, 23, 200});
    prepare(small);
    EXPECT_TRUE(ops_of<TriangleOp>(small.model().ops).empty());  // radius below 8
}

TEST(SampleIndices, OneIndexPerDevicePixelWhenBandsAreThinner) {
    EXPECT_EQ(sample_indices(3, 30, 10), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(sample_indices(10, 4, 0.4f), (std::vector<std::size_t>{0, 2, 5, 7}));
    EXPECT_EQ(sample_indices(10, 2.5f, 0.25f), (std::vector<std::size_t>{0, 4, 8}));
    EXPECT_TRUE(sample_indices(0, 10, 1).empty());
}

}  // namespace
}  // namespace velmar::chart
