/*
 * Checks that a month calendar painted into a recording sink yields the expected texts, band
 * corners and ring, and that the popup's layout origins agree with the hit test that maps a point
 * to a day cell.
 */
#include <gtest/gtest.h>

#include "platform/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_dates/calendar_paint.hpp"
#include "ui/ui_dates/tests/dates.hpp"

namespace velmar::ui_dates {
namespace {

using test_support::PaintOp;

using testing_dates::ymd;

TEST(CalendarPaintTest, BandRoundsAtWeekEdgesAndRangeEnds) {
    platform::FontSystem fonts;
    test_support::RecordingSink sink;
    CalendarPaint look;
    const CalendarMetrics metrics;
    const CivilDate today = ymd(2024, 8, 15);
    const CalendarCells cells = build_calendar_cells(ymd(2024, 8, 1), DateSpan{ymd(2024, 8, 9), ymd(2024, 8, 12)}, today);
    look.paint_month(sink, ui_paint::Theme::light(), {0.0f, 0.0f}, cells, ymd(2024, 8, 1), metrics, fonts);
    const auto texts = sink.texts();
    // One title, seven column headings and six weeks of seven days, recorded in that order, so
    // index 8 is the first day cell.
    ASSERT_EQ(texts.size(), 1u + 7u + 42u);
    EXPECT_EQ(texts.front(), "August 2024");
    EXPECT_EQ(texts[8], "28");  // the grid starts in July
    // Band pieces: Fri 9 (start, rounded left), Sat 10 (row end, rounded right), Sun 11 (row start,
    // rounded left), Mon 12 (end, rounded right).
    std::vector<ui_paint::Radii> bands;
    // Only rounded rects exactly one cell wide are taken as band pieces.
    for (const PaintOp* op : sink.of(PaintOp::Kind::kFillRoundedRect))
        if (op->rect.width == metrics.cell_width) bands.push_back(op->radii);
    // The band is 4 units lower than its row and its ends are half circles. In each set of radii
    // the first and last values are the left corners, the middle two the right.
    const float r = (metrics.row_height - 4.0f) / 2.0f;
    const std::vector<ui_paint::Radii> expected = {{r, 0, 0, r}, {0, r, r, 0}, {r, 0, 0, r}, {0, r, r, 0}};
    EXPECT_EQ(bands, expected);
    EXPECT_EQ(sink.count(PaintOp::Kind::kFillFramedRect), 1u);  // today's ring
}

TEST(CalendarPaintTest, RangePopupOriginsMatchHitTesting) {
    const CalendarMetrics metrics;
    const auto origins = CalendarPaint::range_origins({100.0f, 50.0f, 700.0f, 300.0f}, metrics);
    const CalendarOrigin days[] = {CalendarPaint::day_origin(origins[0], metrics),
                                   CalendarPaint::day_origin(origins[1], metrics)};
    // One and a half cells across and half a row down is the middle of the second cell, so both
    // indexes are 1, counted from zero.
    const auto hit = calendar_day_at(days[1].x + 1.5f * metrics.cell_width, days[1].y + 0.5f * metrics.row_height, days,
                                     metrics.cell_width, metrics.row_height);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->calendar, 1u);
    EXPECT_EQ(hit->cell, 1u);
}

}  // namespace
}  // namespace velmar::ui_dates
