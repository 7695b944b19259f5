/*
 * Makes up the demo rows without a random generator or stored state: unit_value hashes a text
 * naming the fund, the instrument and the day into a number, and the row builders scale that
 * number into cells. The same request on the same demo day therefore gives the same rows.
 * generate_rows picks the builder by type and expects properties that check_properties has already
 * resolved. Position rows depend on today, while daily rows depend on the resolved days. The month
 * helpers supply the valuation dates of the position rows.
 */
#include "dataview/velmar_dataview/mock/fixtures.hpp"

#include <cctype>
#include <cmath>

#include <fmt/core.h>

#include "base/unicode.hpp"

namespace velmar::velmar_dataview::fixtures {

namespace {

// The starting hash of unit_value. Changing this or either constant below changes the demo numbers
// throughout.
constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
// Odd, so multiplying by it modulo 2^64 maps different hashes to different hashes and loses
// nothing.
constexpr std::uint64_t kPcgMultiplier = 0x5851F42D4C957F2Dull;
constexpr std::uint64_t kPcgIncrement = 0x14057B7EF767814Full;

// The defaults are the fallback day that read_today returns.
struct Date {
    int year = 2026;
    int month = 8;
    int day = 16;
};

// The demo today as a date; an unreadable text gives the fixed fallback day.
Date read_today(std::string_view today) {
    // Longer texts are accepted and only their first eight characters are read. "2026-08-16" still
    // ends at the fallback, because the month would start at the dash.
    if (today.size() < 8) return Date{};
    auto number = [today](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t index = at; index < at + length; ++index) {
            const char c = today[index];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const auto year = number(0, 4), month = number(4, 2), day = number(6, 2);
    if (!year || !month || !day || *month < 1 || *month > 12) return Date{};
    // The day is capped at 28 so that month_keys can put it into any month: 20260331 becomes day
    // 28, which February has too.
    return Date{*year, *month, std::min(*day, 28)};
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double round_half_away(double value) { return std::round(value); }

// Appends one row per fund and instrument, in that nesting order. Three draws, told apart by their
// suffixes, feed the numeric cells: q gives the quantity, e the exposure and what follows from it,
// r the P&L and risk figures. Cells derived from the same draw thus agree with each other within a
// row.
void position_rows(const ResolvedProperties& resolved, std::string_view today, std::vector<DataRow>& out) {
    const std::array<std::string, 3> dates = valuation_dates(today);
    for (const std::string& fund : resolved.funds) {
        for (std::size_t k = 0; k < kInstruments.size(); ++k) {
            const DemoInstrument& instrument = kInstruments[k];
            const std::string base = fmt::format("{}/{}/{}", fund, instrument.name, today);
            const double q = unit_value(base + "/qty");
            const double e = unit_value(base + "/exp");
            const double r = unit_value(base + "/risk");
            // The draw lies in [-1, 1), so quantities run from -5000 to 5000, and negative ones
            // are short positions.
            const double quantity = round_half_away(q * 5000);
            const double exposure = round_half_away(e * 1000000);
            const double absolute = std::fabs(exposure);
            const double risk = std::fabs(r);
            const std::string asset_class = asset_class_of(instrument.strategy);
            std::string ticker = strip_whitespace(instrument.name);
            // toupper is undefined for negative values other than EOF, so each char goes through
            // unsigned char first.
            for (char& c : ticker) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Splits risk into quarters: 0.3 gives floor(1.2) = 1 and a beta of 1.0. A draw of
            // exactly -1 gives risk 1 and bucket 4, which the last branch takes together with
            // bucket 3.
            const auto bucket = static_cast<int>(std::floor(risk * 4));
            const double beta = bucket <= 0 ? 0.5 : bucket == 1 ? 1.0 : bucket == 2 ? 1.5 : 2.0;
            const bool euro = instrument.name == "EURUSD" || instrument.name == "Bund";

            // Multiplying before rounding and dividing after keeps decimals: an exposure of 123456
            // gives a gamma of 12.3456, then 1235 after scaling and rounding, then 12.35. The
            // valuation date cycles through the three month dates by instrument index, so
            // instrument 3 shares its date with instrument 0.
            DataRow row{
                {"Position.fundId", fund},
                {"Position.strategy", std::string(instrument.strategy)},
                {"Position.instrument", std::string(instrument.name)},
                {"Position.assetClass", asset_class},
                {"Position.quantity", quantity},
                {"Position.exposure", exposure},
                {"Position.marketValue", absolute},
                {"Position.fund", fund},
                {"Instrument.ticker", std::move(ticker)},
                {"Instrument.assetClass", asset_class},
                {"Instrument.currency", std::string(euro ? "EUR" : "USD")},
                {"Instance.valuationDate", dates[k % 3]},
                {"RealtimeRiskPosition.iVol", round_half_away(risk * 0.4 * 10000) / 10000},
                {"RealtimeRiskPosition.iVolCum", round_half_away(risk * 0.6 * 10000) / 10000},
                {"RealtimeRiskPosition.vol", round_half_away(risk * 0.35 * 10000) / 10000},
                {"Benchmark.msciWorld", round_half_away(exposure * 0.8)},
                {"PnLDaily.pnl", round_half_away(r * 50000)},
                {"PnLMonthly.pnl", round_half_away(r * 200000)},
                {"PnLYearly.pnl", round_half_away(r * 800000)},
                {"Greeks.delta", round_half_away(exposure * 0.01)},
                {"Greeks.gamma", round_half_away(exposure * 0.0001 * 100) / 100},
                {"Greeks.vega", round_half_away(exposure * 0.005)},
                {"Greeks.theta", round_half_away(absolute * -0.002)},
                {"Risk.beta", beta},
                {"Risk.var95", round_half_away(absolute * -0.05)},
                {"Risk.cvar", round_half_away(absolute * -0.07)},
                {"Position.grossExposure", absolute},
                {"Position.netExposure", round_half_away(exposure * 0.9)},
                {"Position.notional", round_half_away(exposure * 1.1)},
                {"InstrumentPrice.price", round_half_away(risk * 500 * 100) / 100},
                {"Financing.borrowCost", round_half_away(absolute * 0.001)},
                {"Instrument.daysToExpiry", round_half_away(risk * 720)},
                {"Instrument.adv", round_half_away(risk * 1000000)},
            };
            out.push_back(std::move(row));
        }
    }
}

// The day is part of the hashed text, so two overlapping date ranges show the same P&L for the
// days they share.
void daily_rows(const ResolvedProperties& resolved, std::vector<DataRow>& out) {
    for (const std::string& fund : resolved.funds) {
        for (const std::string& day : resolved.days) {
            for (const DemoInstrument& instrument : kInstruments) {
                const double pnl =
                    round_half_away(unit_value(fmt::format("{}/{}/{}/pnl", fund, instrument.name, day)) * 250000);
                out.push_back(DataRow{
                    {"DailyPnl.fundId", fund},
                    {"DailyPnl.strategy", std::string(instrument.strategy)},
                    {"DailyPnl.instrument", std::string(instrument.name)},
                    {"DailyPnl.valuationDate", day},
                    {"DailyPnl.totalPnl", pnl},
                    {"DailyPnl.navContrib", round_half_away(pnl / 10)},
                });
            }
        }
    }
}

}  // namespace

// Folds the bytes into a 64-bit hash, where unsigned overflow wraps by definition, and maps it to
// [-1, 1).
double unit_value(std::string_view text) {
    std::uint64_t h = kGolden;
    // Without the cast, bytes above 127 would count as negative where char is signed, and one text
    // would give different numbers on different platforms.
    for (char c : text) h = h * kPcgMultiplier + static_cast<unsigned char>(c);
    const std::uint64_t x = h * kPcgMultiplier + kPcgIncrement;
    // The top 53 bits fit a double exactly, so u is below 1 without any rounding up.
    const double u = static_cast<double>(x >> 11) * 0x1.0p-53;
    return (u + u) - 1.0;
}

std::string strip_whitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // A white space character may take several bytes, so the whole length is skipped at once;
        // other text is copied byte by byte.
        if (const std::size_t space = unicode::white_space_length(text, at); space > 0) {
            at += space;
            continue;
        }
        out.push_back(text[at++]);
    }
    return out;
}

// Appends one day text per month offset, counted back from the given month, with first included
// and end excluded. Larger offsets come first, so the keys run from oldest to newest. The day is
// copied unchecked, so the caller must pass one that each month has.
void month_keys(int first, int end, int year, int month, int day, std::vector<std::string>& out) {
    for (int offset = end - 1; offset >= first; --offset) {
        // A single month count makes year borders plain arithmetic: January 2026 with offset 2 is
        // 24312 - 2 = 24310, which gives year 2025 and month 11.
        const int index = year * 12 + (month - 1) - offset;  // months since year 0
        // Integer division truncates toward zero, so a negative index needs the shift to round
        // down: -1 gives year -1 and month 12.
        const int key_year = index >= 0 ? index / 12 : (index - 11) / 12;
        const int key_month = index - key_year * 12 + 1;
        out.push_back(fmt::format("{:04}{:02}{:02}", key_year, key_month, day));
    }
}

// Offsets 0 to 2 give exactly the three keys the array needs: 20260816 yields 20260616, 20260716
// and 20260816.
std::array<std::string, 3> valuation_dates(std::string_view today) {
    const Date date = read_today(today);
    std::vector<std::string> keys;
    month_keys(0, 3, date.year, date.month, date.day, keys);
    return {std::move(keys[0]), std::move(keys[1]), std::move(keys[2])};
}

// An unknown type gives no rows rather than an error. The reserved sizes are the exact row counts,
// so the builders append without reallocating.
std::vector<DataRow> generate_rows(std::string_view type, const ResolvedProperties& resolved,
                                   std::string_view today) {
    std::vector<DataRow> rows;
    if (type == "Position") {
        rows.reserve(resolved.funds.size() * kInstruments.size());
        position_rows(resolved, today, rows);
    } else if (type == "DailyPnl") {
        rows.reserve(resolved.funds.size() * resolved.days.size() * kInstruments.size());
        daily_rows(resolved, rows);
    }
    return rows;
}

}  // namespace velmar::velmar_dataview::fixtures
