/*
 * Checks IssueList from the summary chips down to single paint operations. The tests hand groups
 * and counts over with adopt, set the bounds, and call prepare, which lays out the rows that
 * hover, press, release and paint then work on. After a change of bounds or scroll they call
 * prepare again before reading the result. Expected positions are worked out by hand from the
 * default metrics, so a change to those metrics moves the numbers here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "explorer/explorer_view/issue_list.hpp"
#include "platform/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::explorer_view {
namespace {

using test_support::PaintOp;
using ui_paint::Rect;

ui_paint::FontSystem& test_fonts() {
    static platform::FontSystem system;
    // The comma expression installs the fonts and yields true, so the static's initialisation runs
    // the install once however often the function is called.
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

// Default metrics: header 30, rows 22, padding 10, heading line 15. The first group's heading
// starts at 35, its rows at 52, 74, 96; the second group's heading at 123, its rows at 140, 162.
std::vector<IssueGroup> two_groups() {
    // The last field of a row marks a broken detail, which is painted with a strike line. The two
    // roles have no detail text and are not broken.
    return {IssueGroup{"Broken references", Severity::kError,
                       {{"a", "Alpha", "x", true}, {"b", "Beta", "y", true}, {"c", "Gamma", "z", true}}},
            IssueGroup{"Unused roles", Severity::kWarning, {{"r1", "Role one", {}, false}, {"r2", "Role two", {}, false}}}};
}

// Flattens the groups into id and y pairs, so one comparison covers which rows were laid out,
// their order and their place.
std::vector<std::pair<std::string, float>> rows_of(const IssueList& list) {
    std::vector<std::pair<std::string, float>> out;
    for (const LaidOutGroup& group : list.laid_out()) {
        for (const LaidOutRow& row : group.rows) out.emplace_back(row.id, row.y);
    }
    return out;
}

TEST(IssueList, ChipsReadTheCounts) {
    // A summary holds errors first, then warnings. A count of zero gives no chip of its own, one
    // takes the singular, and two zeros give a single "No issues" chip.
    const std::tuple<IssueSummary, std::vector<std::string>> cases[] = {
        {{0, 0}, {"No issues"}},
        {{1, 3}, {"1 error", "3 warnings"}},
        {{2, 0}, {"2 errors"}},
        {{0, 1}, {"1 warning"}},
    };
    for (const auto& [summary, texts] : cases) {
        IssueList list;
        auto& fonts = test_fonts();
        list.adopt({}, summary);
        list.set_bounds(Rect{0, 0, 400, 200});
        list.prepare(fonts, ExplorerMetrics{});
        std::vector<std::string> got;
        for (const IssueChip& chip : list.chips()) got.push_back(chip.label.text());
        EXPECT_EQ(got, texts);
    }
}

TEST(IssueList, LaysOutOnlyRowsInViewAndReusesTheirLabels) {
    IssueList list;
    auto& fonts = test_fonts();
    list.adopt(two_groups(), {3, 2});
    // At a height of 130 the second heading, at 123, is still in view while its first row, at 140,
    // is not. That group is therefore laid out with a heading and no rows.
    list.set_bounds(Rect{0, 0, 400, 130});
    list.prepare(fonts, ExplorerMetrics{});
    ASSERT_EQ(list.laid_out().size(), 2u);
    EXPECT_EQ(list.laid_out()[0].heading.text(), "Broken references \u00B7 3");
    EXPECT_EQ(list.laid_out()[1].top, 123.0f);
    EXPECT_EQ(rows_of(list), (std::vector<std::pair<std::string, float>>{{"a", 52}, {"b", 74}, {"c", 96}}));

    // The counter is shared by all labels, so the test compares it with an earlier reading and not
    // with a fixed number.
    const std::uint64_t shaped = ui_paint::label_shaping_count();
    list.prepare(fonts, ExplorerMetrics{});
    EXPECT_EQ(ui_paint::label_shaping_count(), shaped);  // same bounds and scroll: labels are only fitted

    list.set_scroll(60);
    list.prepare(fonts, ExplorerMetrics{});
    // Each y is the unscrolled one less 60: b moves from 74 to 14 and r1 from 140 to 80. Row a
    // would span -8 to 14, wholly above the body, and is dropped.
    EXPECT_EQ(rows_of(list), (std::vector<std::pair<std::string, float>>{{"b", 14}, {"c", 36}, {"r1", 80}, {"r2", 102}}));
    EXPECT_EQ(ui_paint::label_shaping_count(), shaped + 2);  // only the two roles' titles are new
    const LaidOutRow& clipped = list.laid_out()[0].rows[0];
    // Row b spans 14 to 36 but the header covers everything down to 30, so its button keeps just
    // the 6 from 30 to 36. Without the clipping, a click on the header could hit a row scrolled
    // beneath it.
    EXPECT_EQ(clipped.button.rect.y, 30.0f);
    EXPECT_EQ(clipped.button.rect.height, 6.0f);
    EXPECT_EQ(clipped.button.rect.width, 380.0f);

    list.set_bounds(Rect{0, 0, 400, 45});  // body shorter than a row: nothing below the header
    list.prepare(fonts, ExplorerMetrics{});
    EXPECT_TRUE(list.laid_out().empty());
}

TEST(IssueList, ReleaseOverThePressedRowFocusesIt) {
    IssueList list;
    auto& fonts = test_fonts();
    list.adopt(two_groups(), {3, 2});
    list.set_bounds(Rect{0, 0, 400, 300});
    list.prepare(fonts, ExplorerMetrics{});

    // r1 spans 140 to 162 and r2 starts at 162, so 150 and 160 share a row while 170 falls in the
    // next.
    list.press(50, 150);
    EXPECT_EQ(list.release(50, 160), "r1");
    list.press(50, 150);
    EXPECT_EQ(list.release(50, 170), std::nullopt);  // moved to another row
    list.press(50, 150);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(list.release(nan, nan), std::nullopt);
    EXPECT_EQ(list.release(50, 150), std::nullopt);  // the cancel disarmed it

    list.adopt({}, {});  // a new view drops the rows and the scroll
    // The list is already empty here, so the scroll that the next adopt has to reset is set by
    // hand.
    list.set_scroll(40);
    list.adopt({}, {});
    EXPECT_EQ(list.scroll(), 0.0f);
    list.prepare(fonts, ExplorerMetrics{});
    EXPECT_TRUE(list.laid_out().empty());
    ASSERT_EQ(list.chips().size(), 1u);
    EXPECT_EQ(list.chips()[0].kind, ChipKind::kNoIssues);
}

// A move owes a repaint only when it takes the hover mark onto, off or between rows.
TEST(IssueList, HoverReportsWhenTheHoveredRowChanges) {
    IssueList list;
    list.adopt(two_groups(), {3, 2});
    list.set_bounds(Rect{0, 0, 400, 300});
    // Hovering is tested against laid-out rows, so prepare has to come first.
    list.prepare(test_fonts(), ExplorerMetrics{});
    const struct {
        float x, y;
        bool changed;
        const char* what;
    } moves[] = {
        {50, 60, true, "onto the first row"},
        {52, 61, false, "within the same row"},
        {-10000, -10000, true, "far away"},
        {-10000, -10000, false, "far away again"},
    };
    for (const auto& move : moves) EXPECT_EQ(list.hover(move.x, move.y), move.changed) << move.what;
}

TEST(IssueList, PaintsChipsGroupsAndBrokenRows) {
    IssueList list;
    auto& fonts = test_fonts();
    list.adopt(two_groups(), {3, 2});
    list.set_bounds(Rect{0, 0, 400, 300});
    list.prepare(fonts, ExplorerMetrics{});
    list.hover(50, 60);  // over the first row

    const IssueColours colours{{200, 200, 200, 1}, {220, 40, 40, 1}, {230, 160, 0, 1}};
    const ui_paint::Theme theme = ui_paint::Theme::light();
    test_support::RecordingSink sink;
    list.paint(sink, ExplorerMetrics{}, colours, theme);

    EXPECT_EQ(sink.icons(), (std::vector<std::string>{"x-circle", "warning"}));
    // Text is painted chips first, then group by group: the heading, then each title followed by
    // its detail. The roles have an empty detail and add no text for it.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"3 errors", "2 warnings", "Broken references \u00B7 3", "Alpha",
                                                      "x", "Beta", "y", "Gamma", "z", "Unused roles \u00B7 2",
                                                      "Role one", "Role two"}));
    const auto dots = sink.of(PaintOp::Kind::kFillRoundedRect);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0]->colour, colours.error);
    EXPECT_EQ(dots[1]->colour, colours.warning);
    // Fills: the hovered title's underline, then one strike line per broken detail.
    const auto lines = sink.of(PaintOp::Kind::kFillRect);
    ASSERT_EQ(lines.size(), 4u);
    // The row starts at 52, and (22 + 18) / 2 - 1 = 19 puts the underline at 71.
    EXPECT_EQ(lines[0]->rect.y, 52.0f + (22.0f + 18.0f) / 2.0f - 1.0f);
    EXPECT_EQ(lines[1]->colour, colours.error);
    // The detail column starts halfway across the content: 400 less 10 on either side is 380, so x
    // is 10 + 190 = 200.
    EXPECT_EQ(lines[1]->rect.x, 10.0f + 0.5f * 380.0f);
    EXPECT_EQ(lines[1]->rect.width, 90.0f);

    // A body shorter than a row: only the header.
    list.set_bounds(Rect{0, 0, 400, 40});
    list.prepare(fonts, ExplorerMetrics{});
    sink.clear();
    list.paint(sink, ExplorerMetrics{}, colours, theme);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"3 errors", "2 warnings"}));
}

}  // namespace
}  // namespace velmar::explorer_view
