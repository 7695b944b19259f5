/*
 * Pins down the calendar arithmetic under the pickers: which numbers make a date, how dates map to
 * day numbers, where adding days and months stops, how the six-week grid starts, and how dates are
 * written and read. The dates come mostly from ymd, which dereferences the result of from_ymd
 * without a check, so it may be given only valid numbers; invalid ones are passed to from_ymd
 * itself or built field by field.
 */
#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "ui/ui_dates/civil_date.hpp"
#include "ui/ui_dates/tests/dates.hpp"

namespace velmar::ui_dates {
namespace {

using testing_dates::ymd;

TEST(CivilDate, ConstructionChecksTheCalendar) {
    // 1900 divides by 100 but not by 400, so it has no 29 February, while 2000 has one. Years 0
    // and 10000 lie just outside the accepted range.
    constexpr std::tuple<int, unsigned, unsigned, bool> kCases[] = {
        {2000, 2, 29, true},  {1900, 2, 29, false}, {2024, 2, 29, true}, {2023, 2, 29, false},
        {0, 1, 1, false},     {10000, 1, 1, false}, {9999, 12, 31, true}, {1, 1, 1, true},
        {2024, 13, 1, false}, {2024, 4, 31, false}, {2024, 1, 0, false},
    };
    for (auto [year, month, day, valid] : kCases) {
        SCOPED_TRACE(testing::Message() << year << "-" << month << "-" << day);
        EXPECT_EQ(CivilDate::from_ymd(year, month, day).has_value(), valid);
    }
}

TEST(CivilDate, DayNumbersRoundTripAcrossTheRange) {
    EXPECT_EQ(ymd(1970, 1, 1).day_number(), 0);
    EXPECT_EQ(ymd(1, 1, 1).day_number(), CivilDate::kFirstDay);
    EXPECT_EQ(ymd(9999, 12, 31).day_number(), CivilDate::kLastDay);
    // The range holds about 3.65 million days, so it is sampled. 997 is prime, which makes the
    // samples drift through weekdays and days of the month. ASSERT ends the loop at the first
    // mismatch.
    for (std::int64_t day = CivilDate::kFirstDay; day <= CivilDate::kLastDay; day += 997)
        ASSERT_EQ(CivilDate::from_day_number(day).day_number(), day);
}

TEST(CivilDate, DayArithmeticSaturatesAtTheRange) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(ymd(9999, 12, 30).add_days(5), ymd(9999, 12, 31));
    EXPECT_EQ(ymd(1, 1, 2).add_days(-5), ymd(1, 1, 1));
    // A plain 64-bit sum of day number and amount would overflow here; the result must stop at the
    // last day instead of wrapping.
    EXPECT_EQ(ymd(2024, 5, 5).add_days(kMax), ymd(9999, 12, 31));
    EXPECT_EQ(ymd(2024, 5, 5).add_days(kMin), ymd(1, 1, 1));
    EXPECT_EQ(ymd(2024, 2, 28).add_days(1), ymd(2024, 2, 29));
    EXPECT_EQ(ymd(2023, 12, 31).add_days(1), ymd(2024, 1, 1));
}

TEST(CivilDate, MonthArithmeticClampsTheDay) {
    // The day is cut to the length of the target month: 31 March 2024 less 13 months lands in
    // February 2023, on the 28th. Past either end of the range the month stops at the limit and
    // the day is kept.
    const std::tuple<CivilDate, std::int64_t, CivilDate> kCases[] = {
        {ymd(2024, 1, 31), 1, ymd(2024, 2, 29)},
        {ymd(2023, 1, 31), 1, ymd(2023, 2, 28)},
        {ymd(9999, 12, 15), 1, ymd(9999, 12, 15)},
        {ymd(1, 1, 15), -1, ymd(1, 1, 15)},
        {ymd(2024, 3, 31), -13, ymd(2023, 2, 28)},
        {ymd(2024, 11, 30), 2, ymd(2025, 1, 30)},
        {ymd(2024, 6, 1), std::numeric_limits<std::int64_t>::max(), ymd(9999, 12, 1)},
    };
    for (const auto& [from, months, expected] : kCases) {
        SCOPED_TRACE(testing::Message() << from.year << "-" << int(from.month) << " + " << months);
        EXPECT_EQ(from.add_months(months), expected);
    }
}

TEST(MonthGrid, StartsOnTheSundayOnOrBeforeTheFirst) {
    const auto september = month_grid(2024, 9);  // 1 September 2024 was a Sunday
    EXPECT_EQ(september.front(), ymd(2024, 9, 1));
    EXPECT_EQ(september.back(), ymd(2024, 10, 12));
    // 1 August 2024 was a Thursday, so the four days from 28 to 31 July lead the grid.
    const auto august = month_grid(2024, 8);
    EXPECT_EQ(august.front(), ymd(2024, 7, 28));
    for (std::size_t cell = 1; cell < august.size(); ++cell)
        EXPECT_EQ(august[cell], august[cell - 1].add_days(1));
    EXPECT_EQ(month_grid(1, 1).front(), ymd(1, 1, 1));  // cannot start before the range
}

TEST(DateText, Formats) {
    EXPECT_EQ(format_short_date(ymd(2007, 12, 15)), "15 Dec 07");
    EXPECT_EQ(format_short_date(ymd(2024, 1, 5)), "5 Jan 24");
    // Built directly, without the check in from_ymd, to show that a month outside 1 to 12 is
    // written as the nearest valid one.
    EXPECT_EQ(format_short_date(CivilDate{2024, 0, 5}), "5 Jan 24");
    EXPECT_EQ(format_short_date(CivilDate{2024, 14, 5}), "5 Dec 24");
    EXPECT_EQ(format_month_year(ymd(2024, 1, 9)), "January 2024");
}

TEST(DateText, EightDigits) {
    EXPECT_EQ(parse_date_digits("20240131"), ymd(2024, 1, 31));
    // The first two have eight digits but name no day; the others fail on their length or on a
    // character that is not a digit.
    for (const char* bad : {"20240230", "00000000", "2024013", "202401311", "2024-131", "2024013a", ""})
        EXPECT_FALSE(parse_date_digits(bad).has_value()) << bad;
}

TEST(DateText, SlashDatesAreDayFirst) {
    EXPECT_EQ(parse_slash_date("31/01/2024"), ymd(2024, 1, 31));
    EXPECT_EQ(parse_slash_date("1/2/2024"), ymd(2024, 2, 1));
    EXPECT_EQ(parse_slash_date("01/2/0999"), ymd(999, 2, 1));
    // Outer whitespace and a plus before a number are accepted, but a blank inside the date is
    // not.
    EXPECT_EQ(parse_slash_date("  +1/+2/+999 \n"), ymd(999, 2, 1));
    // A two-digit year is refused, not placed in a century.
    for (const char* bad : {"2024/01/31", "31/1/24", "1/1/2024/1", "1/1/-123", "1 /1/2024", "31/02/2024", "1/1/",
                            "123/1/2024", "1//2024"})
        EXPECT_FALSE(parse_slash_date(bad).has_value()) << bad;
}

}  // namespace
}  // namespace velmar::ui_dates
