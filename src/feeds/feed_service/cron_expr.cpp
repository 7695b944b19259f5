/*
 * Splits a cron text into fields, checks its shape and turns it into one line of English. parse
 * and describe both start from split_fields, so they agree on what a field is, but neither needs
 * the other to have run. describe builds the time of day first, then adds the weekday, day of
 * month, month and year, leaving out parts that are open. The word helpers try the special forms
 * in a fixed order and hand single values to the public name functions, which repeat what they
 * cannot read. No state is kept between calls.
 */
#include "feeds/feed_service/cron_expr.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "feeds/feed_service/publication.hpp"

namespace velmar::feed_service {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// A cron number is the position plus one: 6 reads kDays[5], "FRI".
constexpr std::array<std::string_view, 7> kDays = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr std::array<std::string_view, 5> kOrdinals = {"first", "second", "third", "fourth", "fifth"};

// Runs of Unicode white space separate fields, the same set the trim removes; none is ever empty.
std::vector<std::string_view> split_fields(std::string_view text) {
    // The fields are views into the caller's text and are valid only as long as it is. In "0  30"
    // the first space closes "0"; at the second, at equals begin, so no empty field is added. The
    // last field has no space after it and is pushed after the loop.
    std::vector<std::string_view> fields;
    const std::string_view rest = unicode::trim(text);
    std::size_t begin = 0, at = 0;
    while (at < rest.size()) {
        const std::size_t space = unicode::white_space_length(rest, at);
        if (space == 0) {
            ++at;
            continue;
        }
        if (at > begin) fields.push_back(rest.substr(begin, at - begin));
        at += space;
        begin = at;
    }
    if (at > begin) fields.push_back(rest.substr(begin, at - begin));
    return fields;
}

// Decimal digits after an optional sign, nothing else; no overflow.
template <class Int>
std::optional<Int> read_number(std::string_view text, bool sign_allowed) {
    std::string_view digits = text;
    bool negative = false;
    // A plus is accepted for either kind of number, a minus only when allowed; otherwise it stays
    // in place and fails the digit test. from_chars takes no plus, which is why it is stripped:
    // "+7" is read as 7.
    if (!digits.empty() && (digits.front() == '+' || (sign_allowed && digits.front() == '-'))) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (const char digit : digits)
        if (digit < '0' || digit > '9') return std::nullopt;
    // Parse with the sign attached so that the most negative value still fits.
    const std::string_view number = negative ? text : digits;
    Int value{};
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number too large for Int ends here and counts as unreadable, so callers repeat the text
    // instead of showing a wrong value.
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> read_unsigned(std::string_view text) {
    return read_number<std::uint64_t>(text, false);
}

// Applies name to each piece between commas: with day_name, "2,4,6" becomes "MON, WED, FRI". The
// last piece has no comma after it and takes the rest of the text.
template <class Name>
std::string joined_names(std::string_view text, Name name) {
    std::string words;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = text.find(',', begin);
        words += name(text.substr(begin, comma == std::string_view::npos ? comma : comma - begin));
        if (comma == std::string_view::npos) return words;
        words += ", ";
        begin = comma + 1;
    }
}

std::string day_of_week_words(std::string_view text) {
    // The forms are tried in turn and the first match wins: "2-6" gives "MON through FRI", "2,4"
    // gives "MON, WED", "6L" gives "last FRI".
    if (const std::size_t dash = text.find('-'); dash != std::string_view::npos)
        return fmt::format("{} through {}", CronExpr::day_name(text.substr(0, dash)),
                           CronExpr::day_name(text.substr(dash + 1)));
    if (text.find(',') != std::string_view::npos) return joined_names(text, CronExpr::day_name);
    if (text.ends_with('L')) return "last " + CronExpr::day_name(text.substr(0, text.size() - 1));
    if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
        const std::optional<std::uint64_t> nth = read_unsigned(text.substr(hash + 1));
        std::string ordinal;
        // "6#3" becomes "third FRI". The lower bound keeps 0 from wrapping when 1 is subtracted;
        // numbers past fifth are written as digits.
        if (nth && *nth >= 1 && *nth <= kOrdinals.size()) ordinal = kOrdinals[*nth - 1];
        else if (nth && *nth > kOrdinals.size()) ordinal = std::to_string(*nth);
        return fmt::format("{} {}", ordinal, CronExpr::day_name(text.substr(0, hash)));
    }
    return CronExpr::day_name(text);
}

std::string day_of_month_words(std::string_view text) {
    if (text == "L") return "the last day";
    // Must be tested before the general W form, since "LW" also ends in W and would be read as the
    // weekday nearest to day L.
    if (text == "LW") return "the last weekday";
    if (text.ends_with('W')) {
        while (text.ends_with('W')) text.remove_suffix(1);
        return fmt::format("the weekday nearest to day {}", text);
    }
    return std::string(text);
}

std::string month_words(std::string_view text) {
    // "3-5" gives "MAR through MAY" and "1,4" gives "JAN, APR".
    if (const std::size_t dash = text.find('-'); dash != std::string_view::npos)
        return fmt::format("{} through {}", CronExpr::month_name(text.substr(0, dash)),
                           CronExpr::month_name(text.substr(dash + 1)));
    if (text.find(',') != std::string_view::npos) return joined_names(text, CronExpr::month_name);
    return CronExpr::month_name(text);
}

std::string time_words(std::string_view seconds, std::string_view minutes, std::string_view hours) {
    // Zero seconds are left unsaid. "0 0 9" becomes "At 9 AM", "0 30 9" becomes "At minute 30 past
    // 9 AM", and "15 30 9" reaches the end as "At 15 seconds, minute 30, 9 AM".
    if (seconds == "0" && minutes == "0")
        return hours == "0" ? std::string("At midnight") : "At " + CronExpr::hour_words(hours);
    if (seconds == "0") {
        std::string words = "At minute " + CronExpr::unit_words(minutes, "minute");
        if (hours != "*") words += " past " + CronExpr::hour_words(hours);
        return words;
    }
    std::string words = "At " + CronExpr::unit_words(seconds, "second");
    // "every second" and "every 10 seconds" already name their unit.
    if (seconds != "*" && !seconds.starts_with("*/")) words += " seconds";
    if (minutes == "*" && hours == "*") return words;
    words += ", minute " + CronExpr::unit_words(minutes, "minute");
    if (hours != "*") words += ", " + CronExpr::hour_words(hours);
    return words;
}

}  // namespace

std::expected<void, std::string> CronExpr::parse(std::string_view text) {
    const std::vector<std::string_view> fields = split_fields(text);
    if (fields.empty()) return std::unexpected("Expression is empty");
    if (fields.size() < 6) return std::unexpected("Expected at least 6 fields");
    if (fields.size() > 7) return std::unexpected("Expected at most 7 fields");
    // Indexes 3 and 5 exist only because the count was checked above. "0 0 9 15 * 2" is refused
    // for naming both days; "0 0 9 ? * 2" passes, and so does a text that leaves both open.
    const std::string_view day_of_month = fields[3], day_of_week = fields[5];
    if (day_of_month == "?" || day_of_month == "*" || day_of_week == "*" || day_of_week == "?") return {};
    return std::unexpected("Day-of-month and day-of-week cannot both be specified (one must be '?')");
}

std::string CronExpr::describe(std::string_view text) {
    const std::vector<std::string_view> fields = split_fields(text);
    if (fields.empty()) return {};
    if (fields.size() < 6) return std::string(kInvalid);
    // "0 30 9 ? * 2-6" becomes "At minute 30 past 9 AM, on MON through FRI", and "0 0 9 15 3 ?"
    // becomes "At 9 AM, on day 15 of MAR".
    std::string words = time_words(fields[0], fields[1], fields[2]);
    if (fields[5] != "?" && fields[5] != "*") words += ", on " + day_of_week_words(fields[5]);
    if (fields[3] != "?" && fields[3] != "*") words += ", on day " + day_of_month_words(fields[3]);
    if (fields[4] != "*") words += " of " + month_words(fields[4]);
    if (fields.size() == 7 && fields[6] != "*") words += fmt::format(" in {}", fields[6]);
    return words;
}

std::string CronExpr::unit_words(std::string_view field, std::string_view unit) {
    if (field == "*") return fmt::format("every {}", unit);
    if (field.starts_with("*/")) return fmt::format("every {} {}s", field.substr(2), unit);
    const std::size_t slash = field.find('/');
    // A stepped range such as "0-30/5" becomes "0-30 (every 5)". A step without a range, such as
    // "5/15", is repeated as written.
    if (field.find('-') != std::string_view::npos && slash != std::string_view::npos)
        return fmt::format("{} (every {})", field.substr(0, slash), field.substr(slash + 1));
    return std::string(field);
}

std::string CronExpr::hour_words(std::string_view field) {
    if (field == "*") return "every hour";
    if (field.starts_with("*/")) return fmt::format("every {} hours", field.substr(2));
    const std::optional<std::int32_t> hour = read_number<std::int32_t>(field, true);
    // Lists and ranges are not numbers, so "8-17" comes out as "hour 8-17".
    if (!hour) return fmt::format("hour {}", field);
    if (*hour == 0) return "midnight";
    if (*hour == 12) return "noon";
    if (*hour > 12) return fmt::format("{} PM", *hour - 12);
    return fmt::format("{} AM", *hour);
}

std::string CronExpr::month_name(std::string_view field) {
    const std::optional<std::uint64_t> month = read_unsigned(field);
    // The lower bound must be tested before the subtraction, as 0 - 1 would wrap to a huge
    // unsigned index.
    if (month && *month >= 1 && *month <= kMonths.size()) return std::string(kMonths[*month - 1]);
    return std::string(field);
}

std::string CronExpr::day_name(std::string_view field) {
    const std::optional<std::uint64_t> day = read_unsigned(field);
    if (day && *day >= 1 && *day <= kDays.size()) return std::string(kDays[*day - 1]);
    return std::string(field);
}

std::expected<void, std::string> check_schedule_only(const NewSubscription& request) {
    // Only the absence of a cron text matters here; requests for types without the schedule-only
    // mark pass either way.
    if (request.schedule_only && !request.cron) return std::unexpected(std::string(kScheduleOnlyError));
    return {};
}

}  // namespace velmar::feed_service
