// The whole-row window both access views scroll with: wheel steps of any size add up.
#include "access/access_pane/row_window.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmar::access_pane {
namespace {

TEST(RowWindow, WheelStepsAddUpToWholeRows) {
    struct Case {
        const char* what;
        std::vector<float> deltas;  // wheel lines, positive away from the user
        std::size_t start;
        std::vector<std::size_t> firsts;  // the first shown row after each step
    };
    // 20 rows, 5 in view: the first shown row runs from 0 to 15.
    const Case kCases[] = {
        {"a mouse notch is three rows", {-1.0f, -1.0f, 1.0f}, 0, {3, 6, 3}},
        {"touchpad tenths of a line add up", {-0.1f, -0.1f, -0.1f, -0.1f}, 0, {0, 1, 1, 1}},
        {"a quarter notch moves a row at once", {-0.25f}, 0, {1}},
        {"turning back moves back past half a row", {-0.1f, -0.1f, 0.1f, 0.1f}, 0, {0, 1, 0, 0}},
        {"nothing is owed past the top", {0.1f, 0.1f, 0.1f, -0.1f, -0.1f}, 0, {0, 0, 0, 0, 1}},
        {"nor past the end", {-0.1f, -0.1f, 0.1f, 0.1f}, 15, {15, 15, 15, 14}},
        {"a long flick stops at the end", {-10.0f}, 0, {15}},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.what);
        RowWindow window;
        window.fit(20, 5);
        window.first = test.start;
        std::vector<std::size_t> firsts;
        for (const float delta : test.deltas) {
            window.scroll_lines(delta);
            firsts.push_back(window.first);
        }
        EXPECT_EQ(firsts, test.firsts);
    }
}

TEST(RowWindow, ReportsAMoveOnlyWhenTheRowsShift) {
    RowWindow window;
    window.fit(20, 5);
    EXPECT_FALSE(window.scroll_lines(-0.1f)) << "a third of a row shows nothing new";
    EXPECT_TRUE(window.scroll_lines(-0.1f));
    RowWindow fits_all;
    fits_all.fit(4, 5);
    for (int step = 0; step < 10; ++step) EXPECT_FALSE(fits_all.scroll_lines(-0.4f)) << "every row already shows";
}

}  // namespace
}  // namespace velmar::access_pane
