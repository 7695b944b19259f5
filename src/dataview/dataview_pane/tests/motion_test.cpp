#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "dataview/dataview_pane/motion.hpp"

namespace velmar::dataview_pane {
namespace {

TEST(DivideDataArea, ShareGivesBothRectangles) {
    const Rect area{12.0f, 44.0f, 400.0f, 300.0f};
    struct Case {
        float share, table_w, chart_x, chart_w;
    };
    constexpr Case kCases[] = {
        {1.0f, 400.0f, 412.0f, 0.0f},    // table only: no chart, no gap
        {0.0f, 0.0f, 12.0f, 400.0f},     // chart only
        {0.5f, 194.0f, 218.0f, 194.0f},  // (400 - 12) x 0.5, then a 12 px gap
        {0.01f, 4.0f, 20.0f, 392.0f},    // the gap shrinks to the thin side's width
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.share);
        const DataSplit split = divide_data_area(area, c.share, 12.0f, 1.0f);
        EXPECT_FLOAT_EQ(split.table.x, 12.0f);
        EXPECT_FLOAT_EQ(split.table.width, c.table_w);
        EXPECT_FLOAT_EQ(split.chart.x, c.chart_x);
        EXPECT_FLOAT_EQ(split.chart.width, c.chart_w);
        EXPECT_FLOAT_EQ(split.chart.height, 300.0f);
    }
}

TEST(ShareMotion, HalfwayBothSidesShowAndSettles) {
    ShareMotion motion{1.0f, 0.0f, 0.0f};
    motion.advance(kModeDuration / 2.0f);
    EXPECT_NEAR(motion.share(), 0.5f, 1e-4f);
    const DataSplit split = divide_data_area({0, 0, 400, 300}, motion.share(), 12.0f, 1.0f);
    EXPECT_GT(split.table.width, 2.0f);
    EXPECT_GT(split.chart.width, 2.0f);
    EXPECT_FALSE(motion.advance(kModeDuration));
    EXPECT_FLOAT_EQ(motion.share(), 0.0f);
}

TEST(Pulse, SeventeenLevelsAndTheNextChange) {
    std::set<int> levels;
    for (int step = 0; step <= 1600; ++step) levels.insert(pulse_level(step / 1600.0f));
    EXPECT_EQ(levels.size(), 17u);
    EXPECT_EQ(pulse_level(0.0f), 0);
    EXPECT_EQ(pulse_level(0.5f), 16);
    EXPECT_EQ(pulse_level(1.25f), pulse_level(0.25f));

    // Waiting as told always lands on a new level, and never much later than needed.
    for (double phase : {0.0, 0.1, 0.3, 0.49, 0.5, 0.7, 0.95, 0.99}) {
        SCOPED_TRACE(phase);
        const double wait = pulse_wait(phase);
        const double landed = phase + (wait - 1.0 / 60.0) / kPulsePeriod + 1e-6;
        EXPECT_NE(pulse_level(static_cast<float>(landed)), pulse_level(static_cast<float>(phase)));
        EXPECT_EQ(pulse_level(static_cast<float>(landed - 2e-6)), pulse_level(static_cast<float>(phase)));
    }
    // At the bottom of the falling half the next change is early in the next cycle.
    EXPECT_NEAR(pulse_wait(0.99), (1.0565671 - 0.99) * 1.6 + 1.0 / 60.0, 1e-5);
}

}  // namespace
}  // namespace velmar::dataview_pane
