#pragma once
// A plain calendar date (proleptic Gregorian, 0001-01-01 .. 9999-12-31) with arithmetic that
// never leaves that range, the 42-day grid of a month, and the display and text forms.
//   auto day = CivilDate::from_ymd(2024, 1, 31);      // std::optional
//   CivilDate next = day->add_months(1);                // 2024-02-29
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::ui_dates {

struct CivilDate {
    std::int32_t year = 1;
    std::uint8_t month = 1;
    std::uint8_t day = 1;

    static constexpr std::int64_t kFirstDay = -719162;  // 0001-01-01, days since 1970-01-01
    static constexpr std::int64_t kLastDay = 2932896;   // 9999-12-31

    static std::optional<CivilDate> from_ymd(std::int32_t year, std::uint32_t month, std::uint32_t day) noexcept;
    // Days since 1970-01-01 (negative before it) and back; from_day_number clamps to the range.
    std::int64_t day_number() const noexcept;
    static CivilDate from_day_number(std::int64_t days) noexcept;

    CivilDate add_days(std::int64_t days) const noexcept;     // saturates at the range's ends
    CivilDate add_months(std::int64_t months) const noexcept; // day clamped to the new month

    auto operator<=>(const CivilDate&) const = default;
};

bool is_leap_year(std::int32_t year) noexcept;
std::uint8_t month_length(std::int32_t year, std::uint32_t month) noexcept;  // 0 for a bad month

// The six weeks (Sunday first) that show the month: starts on the Sunday on or before the 1st.
std::array<CivilDate, 42> month_grid(std::int32_t year, std::uint32_t month) noexcept;

std::string format_short_date(const CivilDate& date);  // "5 Jan 24"
std::string format_month_year(const CivilDate& date);  // "January 2024"

std::optional<CivilDate> parse_date_digits(std::string_view text) noexcept;  // "20240131"
std::optional<CivilDate> parse_slash_date(std::string_view text) noexcept;   // "31/01/2024", day first

}  // namespace velmar::ui_dates
