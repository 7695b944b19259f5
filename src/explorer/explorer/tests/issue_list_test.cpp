/*
 * Checks the issue list without a real font: the chips for the counts, the rows laid out at a
 * given scroll, and the row a press and release pair picks. In each test adopt and set_bounds come
 * before the first prepare, and the checks then read the chips and rows it produced. A stub font
 * counts its calls, so a reused label shows as a count that did not grow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "explorer/explorer/issue_list.hpp"

namespace velmar::explorer {
namespace {

class CountingFonts final : public LabelFonts {
public:
    float natural_width(std::string_view text, float, float) override {
        ++calls;
        return 7.0f * static_cast<float>(text.size());
    }
    int calls = 0;
};

// Default metrics: header 30, rows 22, padding 10, heading line 15. The first group's heading
// starts at 35, its rows at 52, 74, 96; the second group's heading at 123, its rows at 140, 162.
std::vector<IssueGroup> two_groups() {
    return {IssueGroup{"Broken references", Severity::kError,
                       {{"a", "Alpha", "x", true}, {"b", "Beta", "y", true}, {"c", "Gamma", "z", true}}},
            IssueGroup{"Unused roles", Severity::kWarning, {{"r1", "Role one", {}, false}, {"r2", "Role two", {}, false}}}};
}

std::vector<std::pair<std::string, float>> rows_of(const IssueList& list) {
    std::vector<std::pair<std::string, float>> out;
    for (const LaidOutGroup& group : list.laid_out()) {
        for (const LaidOutRow& row : group.rows) out.emplace_back(row.id, row.y);
    }
    return out;
}

TEST(IssueList, ChipsReadTheCounts) {
    // A count of zero gets no chip of its own; "No issues" stands in when both are zero.
    const std::tuple<IssueSummary, std::vector<std::string>> cases[] = {
        {{0, 0}, {"No issues"}},
        {{1, 3}, {"1 error", "3 warnings"}},
        {{2, 0}, {"2 errors"}},
        {{0, 1}, {"1 warning"}},
    };
    for (const auto& [summary, texts] : cases) {
        IssueList list;
        CountingFonts fonts;
        list.adopt({}, summary);
        list.set_bounds({0, 0, 400, 200});
        list.prepare(fonts, ExplorerMetrics{});
        std::vector<std::string> got;
        for (const IssueChip& chip : list.chips()) got.push_back(chip.label.text);
        EXPECT_EQ(got, texts);
    }
}

TEST(IssueList, LaysOutOnlyRowsInViewAndReusesTheirLabels) {
    IssueList list;
    CountingFonts fonts;
    list.adopt(two_groups(), {3, 2});
    // The view ends at 130, so the second group's heading at 123 is in view but its first row at
    // 140 is not: the group is laid out without rows.
    list.set_bounds({0, 0, 400, 130});
    list.prepare(fonts, ExplorerMetrics{});
    ASSERT_EQ(list.laid_out().size(), 2u);
    EXPECT_EQ(list.laid_out()[0].heading.text, "Broken references \u00B7 3");
    EXPECT_EQ(list.laid_out()[1].top, 123.0f);
    EXPECT_EQ(rows_of(list), (std::vector<std::pair<std::string, float>>{{"a", 52}, {"b", 74}, {"c", 96}}));

    const int shaped = fonts.calls;
    list.prepare(fonts, ExplorerMetrics{});
    EXPECT_EQ(fonts.calls, shaped);  // same bounds and scroll: labels are only fitted

    // Everything moves up by 60. Row a goes from 52 to -8 and ends at 14, hidden behind the header
    // that reaches down to 30; row b goes from 74 to 14, ends at 36 and stays.
    list.set_scroll(60);
    list.prepare(fonts, ExplorerMetrics{});
    EXPECT_EQ(rows_of(list), (std::vector<std::pair<std::string, float>>{{"b", 14}, {"c", 36}, {"r1", 80}, {"r2", 102}}));
    EXPECT_EQ(fonts.calls, shaped + 2);  // only the two roles' titles are new
    const LaidOutRow& clipped = list.laid_out()[0].rows[0];
    // Row b spans 14 to 36, and only the 6 units below the header can be hit. The padding of 10 on
    // both sides leaves 380 of the width of 400.
    EXPECT_EQ(clipped.hit, (ListRect{10, 30, 380, 6}));

    list.set_bounds({0, 0, 400, 45});  // body shorter than a row: nothing below the header
    list.prepare(fonts, ExplorerMetrics{});
    EXPECT_TRUE(list.laid_out().empty());
}

TEST(IssueList, ReleaseOverThePressedRowFocusesIt) {
    IssueList list;
    CountingFonts fonts;
    list.adopt(two_groups(), {3, 2});
    list.set_bounds({0, 0, 400, 300});
    list.prepare(fonts, ExplorerMetrics{});

    // Row r1 spans 140 to 162, so a release at 160 is still inside it, while 170 falls in r2.
    list.press(50, 150);
    EXPECT_EQ(list.release(50, 160), "r1");
    list.press(50, 150);
    EXPECT_EQ(list.release(50, 170), std::nullopt);  // moved to another row
    list.press(50, 150);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A position that is not a number lies over no row, yet it ends the press, so the next release
    // needs a new press to count.
    EXPECT_EQ(list.release(nan, nan), std::nullopt);
    EXPECT_EQ(list.release(50, 150), std::nullopt);  // the cancel disarmed it

    list.adopt({}, {});  // a new view drops the rows and the scroll
    list.set_scroll(40);
    list.adopt({}, {});
    // Read before prepare runs, so adopt itself must leave the scroll at 0.
    EXPECT_EQ(list.scroll(), 0.0f);
    list.prepare(fonts, ExplorerMetrics{});
    EXPECT_TRUE(list.laid_out().empty());
    ASSERT_EQ(list.chips().size(), 1u);
    EXPECT_EQ(list.chips()[0].kind, ChipKind::kNoIssues);
}

}  // namespace
}  // namespace velmar::explorer
