// The agents pane's chart draws behaviour-tree nodes in the built-in palette's kinds and colours.
#include <gtest/gtest.h>

#include "app/velmar_client/studio/sections.hpp"

namespace velmar::velmar_client {
namespace {

TEST(BehaviourTreeChartStyles, TheChartGetsTheSeventeenKindsWithTheirColours) {
    const std::vector<treechart::NodeStyle> styles = behaviour_tree_chart_styles();
    ASSERT_EQ(styles.size(), 17u);
    EXPECT_EQ(styles.front().node_type, "Repeat");
    EXPECT_EQ(styles.back().node_type, "IncrementCounter");
    const treechart::NodeStyle& wait = styles[1];
    EXPECT_EQ(wait.node_type, "WaitForEvent");
    EXPECT_EQ(wait.label, "WaitForEvent");
    EXPECT_EQ(wait.icon, "clock-counter-clockwise");
    // #fff3e0 / #8d5a00 / #3d2e12 / #f0c070, opaque.
    EXPECT_EQ(wait.light_fill, (treechart::ChartColour{1.0f, 0xff, 0xf3, 0xe0}));
    EXPECT_EQ(wait.light_stroke, (treechart::ChartColour{1.0f, 0x8d, 0x5a, 0x00}));
    EXPECT_EQ(wait.dark_fill, (treechart::ChartColour{1.0f, 0x3d, 0x2e, 0x12}));
    EXPECT_EQ(wait.dark_stroke, (treechart::ChartColour{1.0f, 0xf0, 0xc0, 0x70}));
}

}  // namespace
}  // namespace velmar::velmar_client
