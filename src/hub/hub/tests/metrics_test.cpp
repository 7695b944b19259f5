// The three text-size presets carry their own numbers in every position, not only the headline
// sizes: a preset that kept the medium value somewhere would mis-size one widget at that size.
#include <gtest/gtest.h>

#include "hub/hub/metrics.hpp"

namespace velmar::hub {
namespace {

TEST(HubMetricsPresets, EverySizeHasItsOwnNumbers) {
    struct Case {
        HubTextSize size;
        TextPair second_heading;
        TextPair tiny;
        float table_first, table_fourth, table_last;
        float button_height, header_height, chip_size;
    };
    const Case cases[] = {
        {HubTextSize::kSmall, {18.5f, 24}, {11, 15}, 14, 1, 13.5f, 28, 38, 21},
        {HubTextSize::kMedium, {20, 26}, {12, 17}, 16, 1, 15, 30, 44, 24},
        {HubTextSize::kLarge, {22, 28}, {13.5f, 19}, 19, 1.5f, 17, 33, 52, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        const HubMetrics m = HubMetrics::preset(c.size);
        EXPECT_EQ(m.text[1], c.second_heading);
        EXPECT_EQ(m.tiny, c.tiny);
        EXPECT_EQ(m.table_style.flags, 9u);
        EXPECT_EQ(m.table_style.values.front(), c.table_first);
        EXPECT_EQ(m.table_style.values[3], c.table_fourth);
        EXPECT_EQ(m.table_style.values.back(), c.table_last);
        EXPECT_EQ(m.button_height, c.button_height);
        EXPECT_EQ(m.header_height, c.header_height);
        EXPECT_EQ(m.chip_size, c.chip_size);
    }
}

}  // namespace
}  // namespace velmar::hub
