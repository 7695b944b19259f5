/*
 * Converts between year/month/day dates and a signed day count, and builds the date arithmetic,
 * month grid, formatting and parsing around that. Day steps go through day_number(), a saturating
 * addition and from_day_number(), whose clamp keeps results within years 1 to 9999. Month steps
 * work on a count of months instead and then shorten the day to fit. Both parsers only split text
 * into numbers and leave the calendar check to CivilDate::from_ymd. The fields of CivilDate are
 * public, so a value can bypass from_ymd; that is why some functions handle an out-of-range month
 * or day themselves.
 */
#include "ui/ui_dates/civil_date.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <limits>

#include "base/panic.hpp"
#include "base/unicode.hpp"

namespace velmar::ui_dates {
namespace {

constexpr std::array<std::string_view, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> kMonthNames = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};

// Two addends can overflow only when they share a sign, so the sign of `b` alone tells which limit
// was passed.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Unsigned decimal of `text`, all digits; nothing for an empty text or another character.
std::optional<std::uint32_t> read_digits(std::string_view text) noexcept {
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        // The parsers below pass at most four characters, so this 32-bit value cannot wrap; longer
        // input would need a length check.
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

}  // namespace

bool is_leap_year(std::int32_t year) noexcept {
    // 2024 passes the first test, 1900 fails both, and 2000 passes through the last one.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint8_t month_length(std::int32_t year, std::uint32_t month) noexcept {
    switch (month) {
        case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
        case 4: case 6: case 9: case 11: return 30;
        case 2: return is_leap_year(year) ? 29 : 28;
        default: return 0;
    }
}

std::optional<CivilDate> CivilDate::from_ymd(std::int32_t year, std::uint32_t month, std::uint32_t day) noexcept {
    // The month is tested at full width before the cast below: 257 narrowed to uint8_t would turn
    // into January.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > month_length(year, month)) return std::nullopt;
    return CivilDate{year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

std::int64_t CivilDate::day_number() const noexcept {
    // Era-based conversion: years counted from March so the leap day ends the year.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // Integer division truncates toward zero, so the -399 turns it into a floor: y = -1 gives era
    // -1 and year_of_era 399, never a negative year of era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t shifted_month = month > 2 ? month - 3 : month + 9;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61, 92 and
    // so on.
    const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 146097 is the days in 400 years and 719468 the days from 0000-03-01 to 1970-01-01. For
    // 2024-01-31: y 2023, era 5, year_of_era 23, day_of_year 336, day_of_era 8736, so 730485 +
    // 8736 - 719468 = 19753.
    return era * 146097 + day_of_era - 719468;
}

CivilDate CivilDate::from_day_number(std::int64_t days) noexcept {
    // Clamping comes first, so the addition cannot overflow and the year always fits its field.
    const std::int64_t z = std::clamp(days, kFirstDay, kLastDay) + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t day_of_era = z - era * 146097;
    // Takes out the leap days so that dividing by 365 yields whole years. On the era's last day,
    // 146096, this is (146096 - 100 + 4 - 1) / 365 = 399; without the final term it would be 400,
    // a year too many.
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    const std::int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    // Turns the March-based month back: for day number 19753 the shifted month is 10, giving
    // January, and the next line adds the year that counting from March had taken off.
    const std::int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return CivilDate{static_cast<std::int32_t>(year), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

CivilDate CivilDate::add_days(std::int64_t days) const noexcept {
    // A sum beyond 64 bits sticks at the limit instead of wrapping to the opposite end, and
    // from_day_number then clamps it to the first or last date.
    return from_day_number(saturating_add(day_number(), days));
}

CivilDate CivilDate::add_months(std::int64_t months) const noexcept {
    const std::int64_t index = static_cast<std::int64_t>(year) * 12 + month - 1;
    // Months are counted from January of year 0, so 12 is January of year 1 and 119999 is December
    // 9999. The clamp also keeps the value positive, which the division and remainder below rely
    // on.
    const std::int64_t moved = std::clamp<std::int64_t>(saturating_add(index, months), 12, 119999);
    const auto new_year = static_cast<std::int32_t>(moved / 12);
    const auto new_month = static_cast<std::uint8_t>(moved % 12 + 1);
    // 31 January 2024 plus one month becomes 29 February; going back one month then gives 29
    // January, as the original day is not remembered. A day of 0 is raised to 1.
    const std::uint8_t new_day = day == 0 ? 1 : std::min(day, month_length(new_year, new_month));
    return CivilDate{new_year, new_month, new_day};
}

std::array<CivilDate, 42> month_grid(std::int32_t year, std::uint32_t month) noexcept {
    const CivilDate first{year, static_cast<std::uint8_t>(month), 1};
    const std::int64_t first_day = first.day_number();
    // 1970-01-01 was a Thursday (weekday 4 with Sunday 0).
    const std::int64_t weekday = ((first_day % 7) + 7 + 4) % 7;
    std::array<CivilDate, 42> grid{};
    // January 2024 starts on day 19723, a Monday (weekday 1), so cell 0 is 31 December 2023 and
    // the 1st lands in cell 1.
    for (std::size_t cell = 0; cell < grid.size(); ++cell)
        grid[cell] = CivilDate::from_day_number(first_day - weekday + static_cast<std::int64_t>(cell));
    return grid;
}

std::string format_short_date(const CivilDate& date) {
    // Clamping keeps the table index valid for an unchecked date: month 0 prints as "Jan" and 13
    // as "Dec".
    const std::size_t month = std::clamp<int>(date.month, 1, 12) - 1;
    // The second remainder keeps the result in 0..99 for a negative year too: -1 gives 99.
    const int two_digit = ((date.year % 100) + 100) % 100;
    return fmt::format("{} {} {:02}", date.day, kShortMonths[month], two_digit);
}

std::string format_month_year(const CivilDate& date) {
    // Unlike the short form, a bad month stops here rather than being shown as a neighbouring one.
    if (date.month < 1 || date.month > 12) panic("a calendar heading needs a month of 1..12");
    return fmt::format("{} {}", kMonthNames[date.month - 1], date.year);
}

std::optional<CivilDate> parse_date_digits(std::string_view text) noexcept {
    // The fixed length makes the three substr calls below valid.
    if (text.size() != 8) return std::nullopt;
    const auto year = read_digits(text.substr(0, 4));
    const auto month = read_digits(text.substr(4, 2));
    const auto day = read_digits(text.substr(6, 2));
    if (!year || !month || !day) return std::nullopt;
    // Digits alone are not enough: "20240230" reads cleanly and is refused here.
    return CivilDate::from_ymd(static_cast<std::int32_t>(*year), *month, *day);
}

std::optional<CivilDate> parse_slash_date(std::string_view text) noexcept {
    text = unicode::trim_ascii(text);
    std::array<std::string_view, 3> parts{};
    std::size_t count = 0;
    for (;;) {
        const std::size_t slash = text.find('/');
        // Checked before storing, so a fourth part, as in "1/2/3/4", ends the parse instead of
        // writing past the array.
        if (count == parts.size()) return std::nullopt;
        parts[count++] = text.substr(0, slash);
        if (slash == std::string_view::npos) break;
        text.remove_prefix(slash + 1);
    }
    if (count != 3) return std::nullopt;
    // Day and month: one or two characters, an optional "+" counting among them.
    auto small = [](std::string_view part) -> std::optional<std::uint32_t> {
        if (part.empty() || part.size() > 2) return std::nullopt;
        // "+5" reads as 5, while a lone "+" leaves an empty text that read_digits refuses.
        if (part.front() == '+') part.remove_prefix(1);
        return read_digits(part);
    };
    const auto day = small(parts[0]);
    const auto month = small(parts[1]);
    if (!day || !month) return std::nullopt;
    std::string_view year_text = parts[2];
    // The sign counts towards the four characters, so "+999" is year 999 and "+2024" is refused.
    if (year_text.size() != 4) return std::nullopt;
    bool negative = false;
    if (year_text.front() == '+' || year_text.front() == '-') {
        negative = year_text.front() == '-';
        year_text.remove_prefix(1);
    }
    const auto year = read_digits(year_text);
    if (!year) return std::nullopt;
    const auto signed_year = static_cast<std::int32_t>(*year) * (negative ? -1 : 1);
    // A minus sign is read but cannot succeed, since from_ymd takes no year below 1.
    return CivilDate::from_ymd(signed_year, *month, *day);
}

}  // namespace velmar::ui_dates
