/*
 * Works out what the Tokyo, London and New York clocks show at a given instant, including whether
 * each exchange is in session. MarketClockBoard looks its zones up once, when constructed; rows_at
 * and local_date then apply the zone's offset for the instant asked, so daylight saving changes
 * are followed. A zone the board cannot find is logged and replaced by UTC.
 */
#include "app/velmar_client/shared/market_clocks.hpp"

#include <date/tz.h>
#include <fmt/format.h>

#include "base/log.hpp"

namespace velmar::velmar_client {

namespace {

// Minutes after local midnight, start included and end excluded: 540 to 690 is 09:00 to 11:30 and
// 750 to 930 is 12:30 to 15:30, so Tokyo reads closed at 12:00.
constexpr ClockSession kTokyoSessions[] = {{540, 690}, {750, 930}};
constexpr ClockSession kLondonSessions[] = {{480, 990}};
constexpr ClockSession kNewYorkSessions[] = {{570, 960}};
// The order matters: selected_clock_for returns indexes into this table, and zones_ is filled in
// parallel to it.
constexpr MarketClock kClocks[kMarketClockCount] = {
    {"Tokyo", "TYO", "Asia/Tokyo", "TSE", kTokyoSessions},
    {"London", "LON", "Europe/London", "LSE", kLondonSessions},
    {"New York", "NYC", "America/New_York", "NYSE", kNewYorkSessions},
};

constexpr std::string_view kClocksLog = "velmar_client::clocks";

}  // namespace

// Loads the time zone database ahead of its first use. A failure can be ignored here because the
// later lookups catch and log their own.
void warm_time_zones() {
    try {
        (void)date::get_tzdb();
    } catch (const std::exception&) {
    }
}

const date::time_zone* find_clock_zone(std::string_view name) {
    try {
        return date::locate_zone(name);
    } catch (const std::exception& error) {
        // A desk reads these clocks as the exchange's time: a clock that falls back must say so.
        log::warn(kClocksLog, "[clocks] time zone {} not found ({}); its clock shows UTC", name, error.what());
        return nullptr;
    }
}

namespace {

// Weekday and minute must both be the exchange's local ones: Sunday 23:30 UTC is already Monday
// 08:30 in Tokyo.
bool in_session(const MarketClock& clock, std::chrono::weekday weekday, std::uint32_t minute) {
    if (weekday == std::chrono::Saturday || weekday == std::chrono::Sunday) return false;
    for (const ClockSession& session : clock.sessions)
        if (minute >= session.start && minute < session.end) return true;
    return false;
}

}  // namespace

std::span<const MarketClock, kMarketClockCount> market_clocks() { return kClocks; }

std::size_t selected_clock_for(std::optional<std::string_view> system_zone) {
    // An empty optional compares unequal to a string, so an unreadable zone falls through to
    // London, as does any other zone name.
    if (system_zone == "Asia/Tokyo") return 0;
    if (system_zone == "America/New_York") return 2;
    return 1;
}

std::optional<std::string> system_zone_name() {
    try {
        return std::string(date::current_zone()->name());
    } catch (const std::exception& error) {
        log::warn(kClocksLog, "[clocks] the system's time zone cannot be read ({}); London's clock is selected", error.what());
        return std::nullopt;
    }
}

MarketClockBoard::MarketClockBoard() {
    for (std::size_t index = 0; index < kMarketClockCount; ++index) zones_[index] = find_clock_zone(kClocks[index].zone_name);
    try {
        system_zone_ = date::current_zone();
    } catch (const std::exception& error) {
        log::warn(kClocksLog, "[clocks] the system's time zone cannot be read ({}); dates follow UTC", error.what());
        system_zone_ = nullptr;
    }
}

std::array<ClockRow, kMarketClockCount> MarketClockBoard::rows_at(std::chrono::system_clock::time_point now,
                                                                 std::size_t selected) const {
    const auto instant = std::chrono::floor<std::chrono::seconds>(now);
    // Looked up once, on the first call. If this fails too, `zone` is null below and the row keeps
    // the "UTC" label and the zero offset.
    static const date::time_zone* const utc = find_clock_zone("Etc/UTC");
    std::array<ClockRow, kMarketClockCount> rows;
    for (std::size_t index = 0; index < kMarketClockCount; ++index) {
        const MarketClock& clock = kClocks[index];
        const date::time_zone* zone = zones_[index] ? zones_[index] : utc;
        ClockRow& row = rows[index];
        row.name = clock.name;
        row.label = clock.label;
        row.selected = index == selected;
        std::string abbreviation = "UTC";
        std::chrono::seconds offset{0};
        if (zone) {
            const date::sys_info info = zone->get_info(instant);
            abbreviation = info.abbrev;
            offset = info.offset;
        }
        // The offset is added first, and day, weekday and minute are all taken from the shifted
        // value. At 14:30 UTC with New York at -5 hours this gives 09:30, minute 570, the first
        // open minute.
        const auto local = instant + offset;
        const auto day = std::chrono::floor<std::chrono::days>(local);
        const std::chrono::hh_mm_ss clock_time{local - day};
        const auto minute = static_cast<std::uint32_t>(clock_time.hours().count() * 60 + clock_time.minutes().count());
        row.time = fmt::format("{:02}:{:02}", clock_time.hours().count(), clock_time.minutes().count());
        const bool open = in_session(clock, std::chrono::weekday{day}, minute);
        row.caption = fmt::format("{} \u00b7 {} \u00b7 {} {}", clock.name, abbreviation, clock.exchange, open ? "open" : "closed");
    }
    return rows;
}

// Uses the system's zone, not a market's: at 23:30 UTC on 5 January an offset of +1 hour gives 6
// January. Without a zone the UTC date is returned.
LocalDate MarketClockBoard::local_date(std::chrono::system_clock::time_point now) const {
    const auto instant = std::chrono::floor<std::chrono::seconds>(now);
    const std::chrono::seconds offset = system_zone_ ? system_zone_->get_info(instant).offset : std::chrono::seconds{0};
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(instant + offset)};
    return {static_cast<std::int16_t>(static_cast<int>(ymd.year())), static_cast<std::uint8_t>(static_cast<unsigned>(ymd.month())),
            static_cast<std::uint8_t>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace velmar::velmar_client
