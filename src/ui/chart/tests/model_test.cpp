/*
 * Checks the numbers derived from chart data before any layout: value ranges, stacked slots, pie
 * shares and runs of present values. Most tests go through `input_of`, which names the categories
 * and series and calls `ChartInput::make`. The last one checks that theme colours survive the trip
 * through linear light back to exact sRGB bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "paint/ui_paint/theme.hpp"
#include "ui/chart/model.hpp"
#include "ui/chart/tests/fixtures.hpp"
#include "tests/support/numbers.hpp"

namespace velmar::chart {
namespace {

using test_support::kNaN;

TEST(ChartStats, RangesAndShares) {
    struct Case {
        std::vector<std::vector<double>> values;
        ValueRange stacked, value;
        std::size_t shares;
    };
    // `stacked` always takes in zero, while `value` spans only the numbers present. In the last
    // row the second category stacks to 1 + 4 = 5, yet the largest single value is 4.
    const Case cases[] = {
        {{}, {0, 1}, {0, 1}, 0},                        // no category at all
        {{{kNaN, 5}}, {0, 5}, {4, 6}, 1},               // one value: widened by 1
        {{{50}}, {0, 50}, {45, 55}, 1},                 // widened by a tenth
        {{{-1, -2}, {-4, kNaN}}, {-4, 0}, {-4, -1}, 0}, // all negative; nothing to compose
        {{{0, -3}}, {-3, 0}, {-3, 0}, 0},
        {{{3, -2}, {1, 4}}, {-2, 5}, {-2, 4}, 2},
    };
    for (const Case& c : cases) {
        const ChartInput input = test::input_of(c.values);
        SCOPED_TRACE(testing::Message() << "categories " << c.values.size());
        EXPECT_EQ(input.stats.stacked, c.stacked);
        EXPECT_EQ(input.stats.value, c.value);
        EXPECT_EQ(input.stats.pie_shares.size(), c.shares);
        // Computing the statistics leaves the generation at 0; a chart numbers its inputs itself.
        EXPECT_EQ(input.stats.generation, 0u);
    }
}

TEST(ChartStats, StackSlotsSplitSigns) {
    const ChartInput input = test::input_of({{3, 0, kNaN, -2, 4, -1}});
    // Positive and negative values stack separately: 4 starts at 3, where the first value ended,
    // and -1 continues from -2 down to -3. A zero is present with no height, whereas NaN leaves
    // the slot absent.
    const StackSlot expected[] = {{true, 0, 3}, {true, 3, 3}, {false, 0, 0}, {true, -2, 0}, {true, 3, 7}, {true, -3, -2}};
    ASSERT_EQ(input.stats.slots.size(), std::size(expected));
    for (std::size_t s = 0; s < std::size(expected); ++s) EXPECT_EQ(input.stats.slots[s], expected[s]) << "series " << s;
    EXPECT_EQ(input.stats.largest_magnitude, 4.0);
}

TEST(ChartStats, PieSharesSkipNonPositiveCategories) {
    const ChartInput input = test::input_of({{1, -5}, {0, kNaN}, {3, std::numeric_limits<double>::infinity()}});
    // Only 1 and 3 count, so the total is 4. The infinity is ignored, and the second share keeps
    // its original category index 2.
    EXPECT_EQ(input.stats.pie_shares, (std::vector<PieShare>{{0, 0.25}, {2, 0.75}}));
}

TEST(FiniteRuns, SplitsAtMissingValues) {
    const double values[] = {1, kNaN, 2, 3, kNaN, kNaN, 4};
    EXPECT_EQ(finite_runs(values), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {2, 4}, {6, 7}}));
    const double missing[] = {kNaN, kNaN};
    EXPECT_TRUE(finite_runs(missing).empty());
}

TEST(ChartStyle, ThemeColoursBecomeSrgbBytes) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const ChartStyle style = ChartStyle::from_theme(theme);
    EXPECT_EQ(style.palette[0], (Rgba{0x3A, 0x5B, 0xC7, 1.0f}));
    EXPECT_EQ(style.grid, (Rgba{0xB7, 0xBD, 0xC7, 0.6f}));  // back from linear light
    EXPECT_EQ(style.axis, (Rgba{0x4A, 0x51, 0x5C, 0.9f}));
    EXPECT_EQ(style.text, (Rgba{0x1C, 0x20, 0x27, 1.0f}));
    EXPECT_EQ(style.heat_neutral, (Rgba{0xED, 0xEF, 0xF2, 1.0f}));
}

}  // namespace
}  // namespace velmar::chart
