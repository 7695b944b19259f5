// The calendar pop-up on its own: the density's sizes, where its days and buttons fall, its
// titles and the today fill over a range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dataview/configure/calendar_popup.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::configure {
namespace {

using test_support::PaintOp;
using test_support::RecordingSink;
using ui_paint::testing_fonts::fonts;

// Lays the calendar pop-up out against a fixed dialog and field and compares its rectangles with
// sizes written out by hand. Each test gets its pop-up from open(), varying the number of months
// or the density; the last one also paints into a recording sink and searches the recorded fills.
// Outside the density table, the literals 28, 12 and 16 are the cell, inset and month gap of
// density 1, so a change to that row has to be carried into the other tests too.
constexpr Rect kDialog{0, 0, 1280, 800};
constexpr Rect kField{100, 100, 260, 30};
const std::vector<std::string> kPresets{"Today", "Yesterday", "Last 7 days"};

CalendarPopup open(std::size_t months, std::uint64_t density = 1) {
    ConfigMetrics look;
    look.density = density;
    return CalendarPopup::layout(kDialog, kField, months, kPresets, look, fonts());
}

TEST(CalendarPopup, DensityPicksTheRowAndTheGridFollowsIt) {
    constexpr std::tuple<std::uint64_t, float, float, float, float, float> kCases[] = {
        // density  cell   inset  month gap  preset column  footer
        {0, 24.0f, 10.0f, 12.0f, 124.0f, 38.0f},
        {1, 28.0f, 12.0f, 16.0f, 140.0f, 44.0f},
        {2, 32.0f, 14.0f, 20.0f, 156.0f, 50.0f},
        {3, 32.0f, 14.0f, 20.0f, 156.0f, 50.0f},  // above 2 counts as comfortable
    };
    for (auto [density, cell, inset, gap, column, footer] : kCases) {
        SCOPED_TRACE(testing::Message() << "density " << density);
        const CalendarPopup popup = open(2, density);
        const PickerGeometry& g = popup.geometry;
        EXPECT_FLOAT_EQ(g.preset_right, g.rect.x + column);
        // Two months of seven columns make 14 cells. At density 1 this is 140 + 1 + 12 + 392 + 16
        // + 12 = 573.
        EXPECT_FLOAT_EQ(g.rect.width, column + 1.0f + inset + 14.0f * cell + gap + inset);
        EXPECT_FLOAT_EQ(g.footer_top, g.rect.y + g.rect.height - footer - 1.0f);
        ASSERT_EQ(g.month_origins.size(), 2u);
        EXPECT_FLOAT_EQ(g.month_origins[1].x - g.month_origins[0].x, 7.0f * cell + gap);
        // Seven cells to a row, so cell 7 lies directly below cell 0 and the difference in y is
        // one row step.
        const Rect first = popup.day_rect(0, 0), below = popup.day_rect(0, 7);
        EXPECT_FLOAT_EQ(first.width, cell);
        EXPECT_FLOAT_EQ(first.height, cell);
        EXPECT_FLOAT_EQ(below.y - first.y, cell + 4.0f);  // the two cell gaps between rows
        EXPECT_EQ(popup.preset_labels.front().max_width, column - inset);
    }
    EXPECT_EQ(open(1).geometry.month_origins.size(), 1u);
}

TEST(CalendarPopup, DayUnderThePointerCountsTheGapsToTheSlots) {
    const CalendarPopup popup = open(2);
    const Rect day = popup.day_rect(0, 8);  // second row, second column
    // A 28 cell plus 2 above and 2 below gives each day a slot 32 tall, with no dead space between
    // rows.
    const float step = 28.0f + 4.0f;
    const float right_month_x = popup.geometry.month_origins[1].x;
    struct Case { float x, y; std::optional<std::size_t> month, cell; };
    // The slot of cell 8 runs from day.y - 2 to day.y + 30. Half a unit above its start falls in
    // the row before, 8 - 7 = cell 1. The right edge, 7 * 28 = 196 from the origin, still counts
    // as the last column, so the second row gives 7 + 6 = 13.
    const Case kCases[] = {
        {day.x + 1.0f, day.y + 1.0f, 0, 8},
        {day.x + 1.0f, day.y - 2.0f + step - 0.5f, 0, 8},  // the gap below the painted cell
        {day.x + 1.0f, day.y - 2.0f - 0.5f, 0, 1},         // the gap above belongs to the row before
        {popup.geometry.month_origins[0].x + 7.0f * 28.0f, day.y, 0, 13},  // the right edge is in
        {right_month_x + 1.0f, day.y, 1, 7},
        {right_month_x - 4.0f, day.y, std::nullopt, std::nullopt},  // between the months
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const std::optional<CalendarDay> hit = popup.day_at(c.x, c.y);
        ASSERT_EQ(hit.has_value(), c.month.has_value());
        // The assertion above made both sides agree, so a miss is finished here and the expected
        // values below are present.
        if (!hit) continue;
        EXPECT_EQ(hit->month, *c.month);
        EXPECT_EQ(hit->cell, *c.cell);
    }
}

TEST(CalendarPopup, FooterButtonsFitTheirWordsAndKeepTheirPlaces) {
    const CalendarPopup popup = open(1);
    const Rect& box = popup.geometry.rect;
    const Rect apply = popup.apply_button.rect, cancel = popup.cancel_button.rect, reset = popup.reset_button.rect;
    EXPECT_FLOAT_EQ(apply.x + apply.width, box.x + box.width - 12.0f);
    // Cancel is placed from Apply's left edge, so a wider Apply label pushes it left, while Reset
    // keeps to the left inset.
    EXPECT_FLOAT_EQ(cancel.x + cancel.width, apply.x - 8.0f);
    EXPECT_FLOAT_EQ(reset.x, box.x + 12.0f);
    // The label's width is rounded up before the padding: a label 33.4 wide gives 34 + 28 = 62.
    EXPECT_FLOAT_EQ(apply.width, std::ceil(popup.button_labels[2].shown_width()) + 28.0f);
    EXPECT_FLOAT_EQ(apply.height, 28.0f);
    EXPECT_FLOAT_EQ(popup.prev_month.rect.x, popup.geometry.preset_right + 1.0f + 12.0f);
    // The button is 24 wide, so this checks its right edge against the inset.
    EXPECT_FLOAT_EQ(popup.next_month.rect.x + 24.0f, box.x + box.width - 12.0f);
    EXPECT_FLOAT_EQ(popup.prev_month.icon_size, 0.62f * 24.0f);
    // Placed 8 below the field it edits.
    EXPECT_FLOAT_EQ(box.y, kField.y + kField.height + 8.0f);
}

TEST(CalendarPopup, TitlesPastSevenCellsAreElided) {
    CalendarPopup popup = open(2);
    const std::vector<std::string> titles{"May 2026", "A month title far wider than seven day cells of the grid"};
    popup.set_titles(titles, ConfigMetrics{}, fonts());
    ASSERT_EQ(popup.month_titles.size(), 2u);
    // The short title guards against a layout that cuts every title.
    EXPECT_FALSE(popup.month_titles[0].is_cut());
    EXPECT_TRUE(popup.month_titles[1].is_cut());
    // The limit is the width of one month's grid, 196 at density 1.
    EXPECT_LE(popup.month_titles[1].shown_width(), 7.0f * 28.0f);
    EXPECT_EQ(popup.month_titles[1].weight(), 600);
}

TEST(CalendarPopup, TodayIsLitInsideARangeButNotAtItsEnds) {
    const CalendarPopup popup = open(1);
    const ConfigColours colours = ConfigColours::light();
    const ui_dates::CivilDate shown{2026, 1, 1};
    constexpr std::tuple<int, int, int, bool> kCases[] = {
        // range first  last  today   lit
        {10, 20, 15, true},   // inside the band
        {10, 20, 10, false},  // the range's start
        {15, 15, 15, false},  // a one-day range
        {10, 20, 25, true},   // outside any range
    };
    for (auto [first, last, today, lit] : kCases) {
        SCOPED_TRACE(testing::Message() << first << ".." << last << " today " << today);
        const ui_dates::CalendarCells cells = ui_dates::build_calendar_cells(
            shown, ui_dates::DateSpan{{2026, 1, first}, {2026, 1, last}}, {2026, 1, today});
        RecordingSink sink;
        // The same day is given to the cell builder and to the painter, so both agree on which day
        // is today.
        popup.paint(sink, colours, std::span(&cells, 1), true, std::nullopt, std::nullopt,
                    ui_dates::CivilDate{2026, 1, today});
        // Days of the neighbouring months can share a number, hence the month check. The loop has
        // no bound of its own and relies on each case naming a real day of January.
        std::size_t index = 0;
        while (!(cells[index].in_month && cells[index].date.day == today)) ++index;
        const Rect cell = popup.day_rect(0, index);
        // The position and width have to match as well as the colour, so an overlay fill elsewhere
        // in the pop-up does not count as today's.
        const bool found = std::ranges::any_of(sink.ops, [&](const PaintOp& op) {
            return op.kind == PaintOp::Kind::kFillRoundedRect && op.rect.x == cell.x && op.rect.y == cell.y && op.rect.width == cell.width && op.colour == colours.overlay;
        });
        // Checked both ways: at either end of the range this fill must be absent.
        EXPECT_EQ(found, lit);
    }
}

}  // namespace
}  // namespace velmar::configure
