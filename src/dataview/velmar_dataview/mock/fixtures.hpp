#pragma once
// The mock data service's demo fixtures: the two demo data types with their roles, fields and
// properties, their default views, the property checks of a data request and the deterministic
// row generator. Every function is pure; lists are built anew on each call and owned by the
// caller. Type names and roles compare byte for byte. Dates inside the mock are YYYYMMDD texts.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "dataview/velmar_dataview/mock/cells.hpp"

namespace velmar::velmar_dataview::fixtures {

// ---- Types, roles, fields, properties ------------------------------------------------------

inline constexpr std::array<std::string_view, 20> kFundUniverse{
    "QEN Keystone Core",       "QEN Keystone Core Plus",     "QEN Keystone Steady Return",
    "QEN Equity Spread",       "QEN Equity Hedged",          "QEN Horizon Equity",
    "QEN Horizon Equity Yield", "QEN World Macro",           "QEN World Macro Focus",
    "QEN Yield Prospects",     "QEN Systematic Premia",      "QEN Systematic Premia Plus",
    "QEN Resource Carry",      "QEN Green Shift",            "QEN Green Shift Focus",
    "QEN Rates Spread Value",  "QEN Credit Prospects",       "QEN Options Carry",
    "QEN Momentum Signals",    "QEN Blended Yield"};

std::vector<DataTypeDto> data_types();
std::vector<RoleSpecDto> type_roles(std::string_view type);
std::vector<FieldSpec> type_fields(std::string_view type);  // empty for a type not offered
std::vector<PropertySpec> type_properties(std::string_view type);
FieldSpec catalogue_field(std::string_view id, std::string_view name, std::string_view category,
                          dataview::ValueType return_type);
// "Equities", "Credit", "Rates & FX" or "Cash", by the first segment of a "|" path.
std::string asset_class_of(std::string_view strategy_path);

// ---- Default views and property checks -----------------------------------------------------

// The funds and days a request's properties resolve to.
struct ResolvedProperties {
    std::vector<std::string> funds;  // as given, not checked against the fund universe
    std::vector<std::string> days;   // YYYYMMDD, first to last; "DailyPnl" only
    friend bool operator==(const ResolvedProperties&, const ResolvedProperties&) = default;
};

// Days since 1970-01-01 of exactly eight ASCII digits YYYYMMDD; month and day are not checked
// against the calendar ("20260230" is 2 March 2026).
std::optional<std::int64_t> parse_day(std::string_view text);
// The YYYYMMDD text of a day number (years 0 to 9999).
std::string day_text(std::int64_t day);
// "P", a signed whole number that fits 64 bits, then "D" (days) or "W" (weeks), as days.
std::optional<std::int64_t> parse_period(std::string_view text);

std::vector<DataViewSpec> default_views(std::string_view type, std::string_view role);
DataSpec demo_data_spec(std::string_view type);
dataview::WireCellType signed_bar_cell();
// The messages of every failed check, in check order, or the resolved funds and days.
std::expected<ResolvedProperties, std::vector<std::string>> check_properties(const DataSpec& data_spec,
                                                                             std::string_view today);

// ---- Rows ----------------------------------------------------------------------------------

struct DemoInstrument {
    std::string_view strategy;  // segments joined by "|"
    std::string_view name;
};
inline constexpr std::array<DemoInstrument, 8> kInstruments{{
    {"Macro|Rates|US", "UST 10Y"},
    {"Macro|Rates|EU", "Bund"},
    {"Macro|FX", "EURUSD"},
    {"Equity|Tech", "AAPL"},
    {"Equity|Tech", "NVDA"},
    {"Equity|Energy", "XOM"},
    {"Credit|IG", "CDX IG"},
    {"Cash", "USD"},
}};

// A fixed number in [-1, 1) for a text: the generator's only source of variation.
double unit_value(std::string_view text);
std::string strip_whitespace(std::string_view text);
// For each offset from end - 1 down to first, the YYYYMMDD key of the month that many months
// before the reference month, with the given day.
void month_keys(int first, int end, int year, int month, int day, std::vector<std::string>& out);
// Two months before, one month before and in the month of the demo today (read from its first
// eight characters; 2026-08-16 when they do not read), the day capped at 28.
std::array<std::string, 3> valuation_dates(std::string_view today);
// 8 rows a fund for "Position", 8 a fund and day for "DailyPnl", none for any other type.
std::vector<DataRow> generate_rows(std::string_view type, const ResolvedProperties& resolved,
                                   std::string_view today);

}  // namespace velmar::velmar_dataview::fixtures
