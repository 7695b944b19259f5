#pragma once
// The exchange clocks of the root viewer: Tokyo, London and New York from the system's time
// zone database, each with its trading sessions, rebuilt by the pump once a wall-clock minute.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace date {
class time_zone;
}

namespace velmar::velmar_client {

// Reads the system's time zone database (every zone folder, a few ms) ahead of the clocks' first
// use; start-up runs it off the frame thread. A database that cannot be read is left to that use
// to report.
void warm_time_zones();

struct ClockSession {
    std::uint32_t start = 0, end = 0;  // minutes of the local day, end exclusive
};

struct MarketClock {
    std::string_view name, label, zone_name, exchange;
    std::span<const ClockSession> sessions;
};

// What the root viewer shows for one clock.
struct ClockRow {
    std::string time;     // "09:00"
    std::string caption;  // "Tokyo · JST · TSE open"
    std::string_view name, label;
    bool selected = false;
    friend bool operator==(const ClockRow&, const ClockRow&) = default;
};

struct LocalDate {
    std::int16_t year = 0;
    std::uint8_t month = 0, day = 0;
    friend bool operator==(const LocalDate&, const LocalDate&) = default;
};

inline constexpr std::size_t kMarketClockCount = 3;
std::span<const MarketClock, kMarketClockCount> market_clocks();

// Tokyo for "Asia/Tokyo", New York for "America/New_York", London for any other or no name.
std::size_t selected_clock_for(std::optional<std::string_view> system_zone);
// The system zone's name, when the system names one; a system zone that cannot be read says so
// in a line.
std::optional<std::string> system_zone_name();
// The zone of that name in the system's database; nothing, with a line that says the clock shows
// UTC, when the database does not know it.
const date::time_zone* find_clock_zone(std::string_view name);

class MarketClockBoard {
public:
    // Zones are looked up once; a name the database does not know reads as UTC.
    MarketClockBoard();
    std::array<ClockRow, kMarketClockCount> rows_at(std::chrono::system_clock::time_point now, std::size_t selected) const;
    // The system zone's calendar date at `now` (UTC's when the zone cannot be read).
    LocalDate local_date(std::chrono::system_clock::time_point now) const;

private:
    std::array<const date::time_zone*, kMarketClockCount> zones_{};
    const date::time_zone* system_zone_ = nullptr;
};

}  // namespace velmar::velmar_client
