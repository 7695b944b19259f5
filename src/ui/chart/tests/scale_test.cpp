/*
 * Checks the tick arithmetic behind the value axis: which ticks are chosen, how their step is
 * encoded and how a value is written as a label. The functions are called directly with plain
 * numbers, so no fonts or chart are needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "ui/chart/scale.hpp"
#include "tests/support/numbers.hpp"

namespace velmar::chart {
namespace {

using test_support::kNaN;

TEST(NiceTicks, RoundValuesInsideTheRange) {
    struct Case {
        double start, stop;
        std::uint64_t count;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {0, 100, 5, {0, 20, 40, 60, 80, 100}},
        {-7, 13, 4, {-5, 0, 5, 10}},
        {0, 1, 5, {0, 1.0 / 5, 2.0 / 5, 3.0 / 5, 4.0 / 5, 1}},
        {0.5, 9.5, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9}},  // never outside the range
        {0, 0.001, 5, {0, 1.0 / 5000, 2.0 / 5000, 3.0 / 5000, 4.0 / 5000, 5.0 / 5000}},
        {3, 3, 7, {3}},
        {3, 3, 0, {}},    // no count, no ticks, even for a point range
        {13, -7, 4, {}},  // backwards
        {kNaN, 1, 4, {}},
        {0, std::numeric_limits<double>::infinity(), 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.stop << " n=" << c.count);
        // Compared without tolerance. A tick such as 3 / 5 is a single correctly rounded division,
        // while 3 x 0.2 would carry the rounding error of 0.2 along.
        EXPECT_EQ(nice_ticks(c.start, c.stop, c.count), c.ticks);  // exact: k / m, not k x step
    }
}

// A negative result is the inverse of the step: -5 stands for 1 / 5, which `tick_step` returns as
// 0.2. Larger steps come back as they are, such as 20.
TEST(TickIncrement, InverseForSubUnitSteps) {
    EXPECT_EQ(tick_increment(0, 100, 5), 20.0);
    EXPECT_EQ(tick_increment(0, 7, 9), -1.0);  // raw 0.78 rounds to a step of 1, kept inverse
    EXPECT_EQ(tick_increment(0.13, 0.87, 5), -5.0);
    EXPECT_EQ(tick_step(0.13, 0.87, 5), 0.2);
    EXPECT_EQ(tick_step(0, 1000, 3), 500.0);
}

TEST(TickLabel, GroupsThousandsWithTheStepsDecimals) {
    // The step decides the decimals, not the value. In percent mode it is scaled as well: 0.05 is
    // 5 points and needs none, while 0.005 is half a point and gives "-12.5%".
    const std::tuple<double, double, bool, const char*> cases[] = {
        {1234567, 1e6, false, "1,234,567"},
        {-2500, 500, false, "-2,500"},
        {3.0 / 10, 0.1, false, "0.3"},
        {12345.6, 0.2, false, "12,345.6"},
        {100, 50, false, "100"},
        {-1234567.5, 0.5, false, "-1,234,567.5"},
        {0.0002, 0.0002, false, "0.0002"},
        {12.75, 0.0, false, "13"},  // no usable step: no decimals
        {12.25, kNaN, false, "12"},
        {0.25, 0.05, true, "25%"},
        {-0.125, 0.005, true, "-12.5%"},
    };
    for (const auto& [value, step, percent, label] : cases) {
        SCOPED_TRACE(testing::Message() << value << " step " << step);
        EXPECT_EQ(axis_label(value, step, percent), label);
    }
}

}  // namespace
}  // namespace velmar::chart
