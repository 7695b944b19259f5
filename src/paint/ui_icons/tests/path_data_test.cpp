#include <gtest/gtest.h>

#include <cmath>

#include "paint/ui_icons/svg.hpp"

namespace velmar::ui_icons {
namespace {

TEST(PathData, CommandsEndWhereTheyShould) {
    struct Case {
        std::string_view data;
        std::size_t subpaths;
        Point last;
        bool closed;
    };
    const Case kCases[] = {
        {"M10,10 20,10 20,20", 1, {20, 20}, false},           // pairs after a move are lines
        {"m10,10l5,0h5v10", 1, {20, 20}, false},              // relative forms
        {"M0,0H10V10Z", 1, {10, 10}, true},                   // Z closes without repeating the start
        {"M0,0L1,1ZL5,5", 2, {5, 5}, false},                  // a command after Z starts at the old start
        {"M0,0a8 8 0 018 8", 1, {8, 8}, false},               // arc flags without separators
        {"M0,0C0,10,10,10,10,0S20,-10,20,0", 1, {20, 0}, false},
        {"M0,0Q5,10,10,0", 1, {10, 0}, false},
        {"M1e1,0L-.5.5", 1, {-0.5f, 0.5f}, false},            // exponents and packed decimals
        {"M0,0M5,5L6,6", 2, {6, 6}, false},                   // a lone move stays (a dot for round caps)
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.data);
        const auto parsed = parse_path_data(c.data, 0.25f);
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        ASSERT_EQ(parsed->size(), c.subpaths);
        const Subpath& last = parsed->back();
        EXPECT_NEAR(last.points.back().x, c.last.x, 1e-4f);
        EXPECT_NEAR(last.points.back().y, c.last.y, 1e-4f);
        EXPECT_EQ(last.closed, c.closed);
    }
}

TEST(PathData, FlatteningStaysWithinTheTolerance) {
    // A half circle of radius 100: every chord's middle lies within 0.25 of the arc.
    const auto parsed = parse_path_data("M0,100A100,100,0,0,1,200,100", 0.25f);
    ASSERT_TRUE(parsed.has_value());
    const auto& points = parsed->front().points;
    ASSERT_GT(points.size(), 10u);
    for (std::size_t at = 0; at + 1 < points.size(); ++at) {
        const float mx = (points[at].x + points[at + 1].x) / 2 - 100, my = (points[at].y + points[at + 1].y) / 2 - 100;
        EXPECT_LE(100 - std::hypot(mx, my), 0.26f);
    }
}

TEST(PathData, RejectsWhatItCannotRead) {
    for (std::string_view bad : {"L1,1", "M0,0L1", "M0,0T5,5", "M0,0 x", "M0,0A1,1,0,2,0,5,5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_path_data(bad, 0.25f).has_value());
    }
}

}  // namespace
}  // namespace velmar::ui_icons
