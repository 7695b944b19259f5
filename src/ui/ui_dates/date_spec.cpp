/*
 * Turns date specs into calendar days and into text, and reads them back. Saved or typed text
 * enters through DateSpec::parse, which tries the word today, then eight digits, then the relative
 * form; the spec keeps its variant until resolve is given a current day. The preset builders make
 * specs of the same three variants, and the day-first functions at the end work on plain dates for
 * display and typing. No clock is read and no state is kept, so results depend only on the
 * arguments.
 */
#include "ui/ui_dates/date_spec.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "base/unicode.hpp"

namespace velmar::ui_dates {
namespace {

// Integer division drops the month to the start of its quarter: August gives (8 - 1) / 3 * 3 + 1 =
// 7, December gives 10.
CivilDate first_of_quarter(const CivilDate& today) noexcept {
    return CivilDate{today.year, static_cast<std::uint8_t>((today.month - 1) / 3 * 3 + 1), 1};
}

}  // namespace

bool DateSpec::operator==(const DateSpec& other) const noexcept {
    if (tag != other.tag) return false;
    switch (tag) {
        case Tag::Today: return true;
        case Tag::Fixed: return date == other.date;
        // Amounts are compared as stored, so 12 months and 1 year are unequal although they
        // resolve to the same day.
        case Tag::Relative: return years == other.years && months == other.months && days == other.days;
    }
    return false;
}

// Years and months move first, as one count of months, and days follow. One year and one day
// before 1 March 2024 goes to 1 March 2023, then to 28 February 2023. Negative amounts move
// forward in time.
CivilDate DateSpec::resolve(const CivilDate& today) const noexcept {
    switch (tag) {
        case Tag::Today: return today;
        case Tag::Fixed: return date;
        case Tag::Relative: {
            // Widened before multiplying, because years * 12 can exceed 32 bits.
            const std::int64_t back = static_cast<std::int64_t>(years) * 12 + months;
            const CivilDate moved = back == 0 ? today : today.add_months(-back);
            // Widened before the minus sign, because the lowest 32-bit value has no 32-bit
            // negative.
            return moved.add_days(-static_cast<std::int64_t>(days));
        }
    }
    return today;
}

// Weeks have no place in the output: "p2w3d" is held as 17 days and written "P17D". A negative
// amount carries its own sign, as in "P1Y-3D".
std::string DateSpec::to_text() const {
    switch (tag) {
        case Tag::Today: return "today";
        case Tag::Fixed: return fmt::format("{:04}{:02}{:02}", date.year, date.month, date.day);
        case Tag::Relative: {
            // With all three parts skipped the text would be a bare "P", which parse_relative_spec
            // refuses.
            if (years == 0 && months == 0 && days == 0) return "P0D";
            std::string text = "P";
            if (years != 0) text += fmt::format("{}Y", years);
            if (months != 0) text += fmt::format("{}M", months);
            if (days != 0) text += fmt::format("{}D", days);
            return text;
        }
    }
    return {};
}

// A leading sign applies to the whole text and multiplies with the sign of each component, so
// "-P1Y-2M" gives years -1 and months 2.
std::optional<DateSpec> parse_relative_spec(std::string_view text) noexcept {
    bool negate = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negate = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || (text.front() != 'P' && text.front() != 'p')) return std::nullopt;
    text.remove_prefix(1);
    constexpr std::string_view kUnits = "YMWD";
    std::size_t next_unit = 0;  // units must come in order, each at most once
    std::int64_t years = 0, months = 0, days = 0;
    bool any = false;
    while (!text.empty()) {
        std::int64_t sign = 1;
        if (text.front() == '+' || text.front() == '-') {
            sign = text.front() == '-' ? -1 : 1;
            text.remove_prefix(1);
        }
        std::size_t digits = 0;
        std::int64_t number = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            number = number * 10 + (text[digits] - '0');
            ++digits;
        }
        // A number needs one to six digits and a letter after it; the last test also keeps the
        // read of text[digits] below in bounds. The digit limit keeps weeks plus days within
        // 999999 * 7 + 999999 = 7999992, which fits the 32-bit field.
        if (digits == 0 || digits > 6 || digits == text.size()) return std::nullopt;
        const char letter = static_cast<char>(text[digits] & ~0x20);  // upper case for ASCII letters
        const std::size_t unit = kUnits.find(letter);
        // next_unit is one past the last unit taken. After a D it is 4, so both a later Y (0) and
        // a second D (3) are refused.
        if (unit == std::string_view::npos || unit < next_unit) return std::nullopt;
        next_unit = unit + 1;
        number *= sign;
        switch (letter) {
            case 'Y': years = number; break;
            case 'M': months = number; break;
            case 'W': days += number * 7; break;
            default: days += number; break;
        }
        any = true;
        text.remove_prefix(digits + 1);
    }
    if (!any) return std::nullopt;
    const std::int64_t factor = negate ? -1 : 1;
    return DateSpec::relative(static_cast<std::int32_t>(years * factor), static_cast<std::int32_t>(months * factor),
                              static_cast<std::int32_t>(days * factor));
}

// The word today must match in lower case, while the relative form takes either case. The forms
// cannot overlap, since one starts with a digit and the other with a sign or P.
ParsedSpec DateSpec::parse(std::string_view text) {
    text = unicode::trim_ascii(text);
    if (text.empty()) return {SpecText::kAbsent, {}};
    if (text == "today") return {SpecText::kSpec, DateSpec::today()};
    if (auto date = parse_date_digits(text)) return {SpecText::kSpec, DateSpec::fixed(*date)};
    if (auto relative = parse_relative_spec(text)) return {SpecText::kSpec, *relative};
    return {SpecText::kInvalid, {}};
}

// The rolling ranges include both ends: on 15 August 2024 "Last 7 days" runs from 8 August through
// 15 August. The order of entries matters to code that picks a preset by index.
std::vector<RangePreset> range_presets(const CivilDate& today) {
    const DateSpec now = DateSpec::today();
    const CivilDate month_start{today.year, today.month, 1};
    return {
        {"Today", {now, now}},
        {"Yesterday", {DateSpec::relative(0, 0, 1), DateSpec::relative(0, 0, 1)}},
        {"Last 7 days", {DateSpec::relative(0, 0, 7), now}},
        {"Last 14 days", {DateSpec::relative(0, 0, 14), now}},
        {"Last 30 days", {DateSpec::relative(0, 0, 30), now}},
        {"Last 90 days", {DateSpec::relative(0, 0, 90), now}},
        {"Last 6 months", {DateSpec::relative(0, 6, 0), now}},
        {"Last 12 months", {DateSpec::relative(0, 12, 0), now}},
        {"Month to date", {DateSpec::fixed(month_start), now}},
        {"Quarter to date", {DateSpec::fixed(first_of_quarter(today)), now}},
        {"Year to date", {DateSpec::fixed(CivilDate{today.year, 1, 1}), now}},
    };
}

std::vector<SinglePreset> single_presets(const CivilDate& today) {
    return {
        {"Today", DateSpec::today()},
        {"Yesterday", DateSpec::relative(0, 0, 1)},
        {"7 days ago", DateSpec::relative(0, 0, 7)},
        {"30 days ago", DateSpec::relative(0, 0, 30)},
        {"Start of month", DateSpec::fixed(CivilDate{today.year, today.month, 1})},
        {"Start of quarter", DateSpec::fixed(first_of_quarter(today))},
        {"Start of year", DateSpec::fixed(CivilDate{today.year, 1, 1})},
    };
}

std::string format_day_first(const CivilDate& date) {
    return fmt::format("{:02}/{:02}/{:04}", date.day, date.month, date.year);
}

std::string format_date_range(const CivilDate& start, const CivilDate& end) {
    if (start == end) return format_day_first(start);
    return fmt::format("{} - {}", format_day_first(start), format_day_first(end));
}

std::optional<DateSpan> parse_date_range_text(std::string_view text) noexcept {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        const auto day = parse_slash_date(text);
        if (!day) return std::nullopt;
        return DateSpan{*day, *day};
    }
    const std::string_view rest = text.substr(dash + 1);
    // Only one dash may separate the dates, so a third date is refused here rather than ignored.
    if (rest.find('-') != std::string_view::npos) return std::nullopt;
    const auto first = parse_slash_date(text.substr(0, dash));
    const auto second = parse_slash_date(rest);
    if (!first || !second) return std::nullopt;
    // Sorting the pair keeps the DateSpan rule that start is not after end, whichever way round it
    // was typed.
    return DateSpan{std::min(*first, *second), std::max(*first, *second)};
}

}  // namespace velmar::ui_dates
