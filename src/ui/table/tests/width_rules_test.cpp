#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ui/table_model/table_columns.hpp"
#include "ui/table/header/width_rules.hpp"

namespace velmar::table {
namespace {

TEST(RedistributeWidths, KeepsTheTotalWhileNeighboursCanGive) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> widths;
        std::size_t index;
        float width;
        std::vector<float> expected;
    };
    const Case kCases[] = {
        {{100, 100, 100}, 0, 150, {150, 50, 100}},   // the right neighbour gives first
        {{100, 100, 100}, 0, 250, {250, 40, 40}},    // no one goes under 40: the total grows by 30
        {{100, 100, 100}, 2, 60, {100, 140, 60}},    // the last column frees to its left neighbour
        {{100, 100, 100}, 1, 20, {100, 40, 160}},    // held at the minimum; the right takes the 60
        {{100, 100, 100}, 2, 220, {40, 40, 220}},    // past the right end the left side gives
        {{100, 100, 100}, 1, kNaN, {100, 40, 160}},  // a NaN width falls back to the minimum
        {{100, 100}, 5, 300, {100, 100}},            // an index outside the list changes nothing
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "index=" << c.index << " width=" << c.width);
        EXPECT_EQ(fit_column_width(c.widths, c.index, c.width, kMinColumnWidth), c.expected);
    }
}

TEST(DistributeGroupWidth, ProportionalAndNeverUnderTheMinimum) {
    struct Case {
        std::vector<float> widths;
        float delta;
        std::vector<float> expected;
    };
    const Case kCases[] = {
        {{100}, -30, {70}},
        {{100}, -80, {40}},              // a single column stops at the minimum
        {{100, 50}, 30, {120, 60}},      // proportions kept
        {{100, 50}, -80, {40, 40}},      // target 70 is under 2 x 40
        {{200, 50}, -120, {90, 40}},     // the narrow one is held, the wide one takes the rest
        {{0, 0}, 50, {0, 0}},            // nothing to share out
        {{}, 10, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "delta=" << c.delta);
        const std::vector<float> got = distribute_group_width(c.widths, c.delta, kMinColumnWidth);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t column = 0; column < got.size(); ++column) EXPECT_FLOAT_EQ(got[column], c.expected[column]);
    }
    // Moving back to the start travel restores the start widths exactly.
    EXPECT_EQ(distribute_group_width(std::vector<float>{100, 50}, 0.0f, kMinColumnWidth), (std::vector<float>{100, 50}));
}

TEST(ClampF32Checked, StaysBetweenTheFirstMovableAndTheLastRightEdge) {
    // The tree column (0..220) cannot be passed; three columns of 100 follow.
    const std::vector<std::pair<float, float>> extents = {{0, 220}, {220, 100}, {320, 100}, {420, 100}};
    EXPECT_EQ(clamp_f32_checked(extents, 2, 1, -500.0f), 220.0f);
    EXPECT_EQ(clamp_f32_checked(extents, 2, 1, 300.0f), 300.0f);
    EXPECT_EQ(clamp_f32_checked(extents, 2, 1, 9000.0f), 420.0f);
    // Wider than the room from the first movable edge to the right edge: it stays at that edge.
    const std::vector<std::pair<float, float>> wide = {{0, 220}, {220, 50}, {270, 500}};
    EXPECT_EQ(clamp_f32_checked(wide, 2, 1, 400.0f), 270.0f);
    EXPECT_EQ(clamp_f32_checked(std::vector<std::pair<float, float>>{{0, 220}, {220, 400}}, 1, 1, 500.0f), 220.0f);
}

TEST(ColumnInfo, BuildersReplaceOneFieldEach) {
    const ColumnInfo plain = ColumnInfo::keyed("price");
    EXPECT_EQ(plain.label, "price");
    EXPECT_EQ(plain.width, 110.0f);
    EXPECT_EQ(plain.style, ColumnStyle{});
    EXPECT_FALSE(plain.hidden);

    ColumnStyle bar = ColumnStyle::of_kind("Bar");
    bar.colour = "Red";
    const ColumnInfo built = ColumnInfo::keyed("px").with_style(bar);
    EXPECT_EQ(built.key, "px");
    EXPECT_EQ(built.label, "px");
    EXPECT_EQ(built.style.kind, "Bar");
    EXPECT_EQ(built.style.colour, "Red");
}

}  // namespace
}  // namespace velmar::table
