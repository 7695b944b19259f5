/*
 * Builds the default views of each demo type and checks the properties of a request before rows
 * are made from them. Dates are handled as day numbers counted from 1970-01-01: parse_day and
 * parse_period read the user's texts, check_properties compares and counts in numbers, and
 * day_text turns each day of the range back into the text the rows use. The default views start
 * from demo_data_spec, whose properties are chosen to pass those same checks. Nothing here keeps
 * state, and the demo today is passed in by the caller.
 */
#include "dataview/velmar_dataview/mock/fixtures.hpp"

#include <charconv>

#include <fmt/core.h>

#include "base/decimal.hpp"

namespace velmar::velmar_dataview::fixtures {

using dataview::AggregationType;
using dataview::PropertyValue;
using dataview::SortOrder;

namespace {

// Counts both ends of the range. The error message in check_properties writes the 31 out, so the
// two have to change together.
constexpr std::int64_t kMaxRangeDays = 31;

// Rounds toward negative infinity where plain division truncates: -1 by 400 gives -1, not 0. That
// keeps the remainder of an era non-negative for dates before year 0. b must not be zero.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Day number in the proleptic Gregorian calendar, with 1970-01-01 as day 0. Month and day are not
// range-checked here.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of its year.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    // The calendar repeats after 400 years, which are 146097 days, so the leap rules are needed
    // only within one era.
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t year_of_era = y - 400 * era;
    // Days before a month counted from March: January is month 10, (153 * 10 + 2) / 5 = 306, so
    // January 1 is day 306 of its year.
    const std::int64_t day_of_year = (153 * ((month + 9) % 12) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = 365 * year_of_era + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return 146097 * era + day_of_era - 719468;
}

// The days whose text has a four-digit year; anything outside cannot be written as a day text.
const std::int64_t kFirstDay = days_from_civil(0, 1, 1);
const std::int64_t kLastDay = days_from_civil(9999, 12, 31);

// One end of a date range: "today", a period before today, or a date of its own.
std::optional<std::int64_t> resolve_end(std::string_view text, std::string_view today) {
    if (text == "today") return parse_day(today);
    // The order of the two parsers does not matter for the result, as a period starts with P and a
    // day text has digits only. With today at 20260816, "P5D" gives the day number of 20260811.
    if (const auto period = parse_period(text)) {
        const auto base = parse_day(today);
        if (!base) return std::nullopt;
        // Periods come from the user: an overflow is an invalid date, not a wrapped one.
        std::int64_t day = 0;
        if (__builtin_sub_overflow(*base, *period, &day)) return std::nullopt;
        return day;
    }
    return parse_day(text);
}

// Strategy cells hold paths whose levels are separated by a bar, the same character that
// asset_class_of cuts at.
FieldSpec strategy_grouping(std::string_view id) {
    FieldSpec field = FieldSpec::from_id(id);
    field.name = "Strategy";
    field.delimiter = U'|';
    return field;
}

// The signed bar goes to columns that can fall below zero, such as exposure and P&L. Market value
// is generated as an absolute amount and is shown without one.
FieldSpec summed(std::string_view id, std::string_view name, bool signed_bar) {
    FieldSpec field = FieldSpec::from_id(id);
    field.name = std::string(name);
    field.format = "DP0";
    if (signed_bar) field.cell_type = signed_bar_cell();
    field.aggregation_type = AggregationType::Known::kSum;
    return field;
}

// Holds what the default views have in common; the caller adds groupings and columns.
DataViewSpec view(std::string name, DataSpec data_spec) {
    DataViewSpec spec;
    spec.name = std::move(name);
    spec.data_spec = std::move(data_spec);
    spec.include_leaves = true;
    spec.show_totals = true;
    return spec;
}

DataSpec daily_data_spec() {
    DataSpec data_spec = demo_data_spec("DailyPnl");
    // Both ends count, so this range covers six days, well within kMaxRangeDays.
    data_spec.properties.insert_or_assign("dateRange", PropertyValue::DateRange{"P5D", "today"});
    return data_spec;
}

}  // namespace

// Takes exactly eight ASCII digits, so signs, dashes and spaces give none. The digits are checked
// before the lambda runs, which lets it subtract '0' without a test of its own.
std::optional<std::int64_t> parse_day(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    auto number = [text](std::size_t at, std::size_t length) {
        std::int64_t value = 0;
        for (std::size_t index = at; index < at + length; ++index) value = value * 10 + (text[index] - '0');
        return value;
    };
    return days_from_civil(number(0, 4), number(4, 2), number(6, 2));
}

// The inverse of days_from_civil. The text has eight characters only for days from kFirstDay to
// kLastDay, which check_properties makes sure of before it calls this.
std::string day_text(std::int64_t day) {
    const std::int64_t z = day + 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t day_of_era = z - era * 146097;
    // Takes out the leap days before dividing by 365. For day 0, day_of_era is 135080, and (135080
    // - 92 + 3 - 0) / 365 gives 369, which with era 4 is the March-based year 1969.
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    const std::int64_t d = day_of_year - (153 * mp + 2) / 5 + 1;
    // Turns the March-based month back: 0 to 9 become March to December, 10 and 11 become January
    // and February, which then need one added to the year.
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = year_of_era + era * 400 + (m <= 2 ? 1 : 0);
    return fmt::format("{:04}{:02}{:02}", y, m, d);
}

// Returns a length in days: "P5D" gives 5 and "P2W" gives 14. At least three characters are
// needed, so the number between P and the unit is never empty.
std::optional<std::int64_t> parse_period(std::string_view text) {
    if (text.size() < 3 || text.front() != 'P') return std::nullopt;
    const char unit = text.back();
    if (unit != 'D' && unit != 'W') return std::nullopt;
    const std::optional<std::int64_t> number = parse_decimal<std::int64_t>(text.substr(1, text.size() - 2));
    if (!number) return std::nullopt;
    std::int64_t value = *number;
    // The product is written back into value. A week count too large for 64 bits gives none
    // instead of a wrapped number, and for days the multiplication is skipped.
    if (unit == 'W' && __builtin_mul_overflow(value, std::int64_t{7}, &value)) return std::nullopt;
    return value;
}

dataview::WireCellType signed_bar_cell() {
    dataview::WireCellType cell;
    cell.type = "SignedBar";
    cell.color = "Blue";
    return cell;
}

// Sets only the first fund, so kFundUniverse must not be empty. For DailyPnl this alone would fail
// the checks, and daily_data_spec adds the date range.
DataSpec demo_data_spec(std::string_view type) {
    DataSpec data_spec;
    data_spec.type = std::string(type);
    data_spec.properties.insert_or_assign(
        "fundIds", PropertyValue::List{{std::string(kFundUniverse.front())}});
    return data_spec;
}

// The role matters only for DailyPnl, where any role but PM gets the plain strategy view. An
// unknown type gives no views.
std::vector<DataViewSpec> default_views(std::string_view type, std::string_view role) {
    if (type == "Position") {
        DataViewSpec spec = view("Positions by strategy", demo_data_spec("Position"));
        spec.row_groupings.push_back(strategy_grouping("Position.strategy"));
        spec.columns.push_back(summed("Position.exposure", "Exposure", true));
        spec.columns.push_back(summed("Position.marketValue", "Market Value", false));
        return {std::move(spec)};
    }
    if (type != "DailyPnl") return {};
    if (role == "PM") {
        DataViewSpec spec = view("P&L — daily pivot", daily_data_spec());
        spec.row_groupings.push_back(strategy_grouping("DailyPnl.strategy"));
        FieldSpec date = FieldSpec::from_id("DailyPnl.valuationDate");
        date.name = "Date";
        // The cells are year-month-day texts of equal length, so ascending text order is also time
        // order.
        date.sort_order = SortOrder::Known::kAscending;
        spec.column_groupings.push_back(std::move(date));
        spec.pivot_columns.push_back(summed("DailyPnl.totalPnl", "P&L", true));
        return {std::move(spec)};
    }
    DataViewSpec spec = view("P&L by strategy", daily_data_spec());
    spec.row_groupings.push_back(strategy_grouping("DailyPnl.strategy"));
    spec.columns.push_back(summed("DailyPnl.totalPnl", "P&L", true));
    return {std::move(spec)};
}

// Collects messages instead of stopping at the first, so a missing fund list and a bad date range
// are reported together.
std::expected<ResolvedProperties, std::vector<std::string>> check_properties(const DataSpec& data_spec,
                                                                             std::string_view today) {
    std::vector<std::string> messages;
    ResolvedProperties resolved;

    const auto funds = data_spec.properties.find("fundIds");
    if (funds == data_spec.properties.end()) {
        messages.emplace_back("required property 'fundIds' is not set");
    } else if (const auto* list = funds->second.get<PropertyValue::List>(); list == nullptr || list->values.empty()) {
        messages.emplace_back(R"(property 'fundIds' has the wrong shape (expected {"values": [...]}))");
    } else {
        // The names are taken as given, in their order and with repeats, and each entry yields its
        // own set of rows.
        resolved.funds = list->values;
    }

    if (data_spec.type == "DailyPnl") {
        const auto range = data_spec.properties.find("dateRange");
        // dates is null both for a missing property and for one of another shape, so the missing
        // case is tested first to give its own message.
        const auto* dates = range == data_spec.properties.end() ? nullptr : range->second.get<PropertyValue::DateRange>();
        if (range == data_spec.properties.end()) {
            messages.emplace_back("required property 'dateRange' is not set");
        } else if (dates == nullptr) {
            messages.emplace_back(R"(property 'dateRange' has the wrong shape (expected {"dateFrom", "dateTo"}))");
        } else {
            const auto from = resolve_end(dates->date_from, today);
            const auto to = resolve_end(dates->date_to, today);
            const auto writable = [](const std::optional<std::int64_t>& day) {
                return day && *day >= kFirstDay && *day <= kLastDay;
            };
            // The order of the tests counts: both ends are known to hold a value before they are
            // compared, and being within the writable days they cannot overflow the subtraction
            // below.
            if (!writable(from) || !writable(to) || *from > *to) {
                messages.emplace_back("property 'dateRange' has invalid dates");
            } else if (const std::int64_t count = *to - *from + 1; count > kMaxRangeDays) {
                messages.push_back(fmt::format("date range spans {} days; the maximum is 31", count));
            } else {
                // Runs from oldest to newest with both ends included. For a Position request the
                // days stay empty.
                for (std::int64_t day = *from; day <= *to; ++day) resolved.days.push_back(day_text(day));
            }
        }
    }

    if (!messages.empty()) return std::unexpected(std::move(messages));
    return resolved;
}

}  // namespace velmar::velmar_dataview::fixtures
