/*
 * Turns a feed's next fire time into wall-clock text in the user's zone, or into nothing when no
 * run lies ahead. The label function first rules out entries by schedule kind and time, then hands
 * the instant to the formatter, which resolves the zone and splits the local time into date and
 * clock.
 */
#include "feeds/wire_pane/next_run.hpp"

#include <chrono>
#include <stdexcept>

#include <date/tz.h>
#include <fmt/format.h>

namespace velmar::wire_pane {
namespace {

const date::time_zone* zone_or_utc(std::string_view name) {
    try {
        return date::locate_zone(name);
    } catch (const std::runtime_error&) {
        // Thrown from inside the handler, a failure of this lookup reaches the caller.
        return date::locate_zone("Etc/UTC");
    }
}

}  // namespace

std::string local_fire_text(std::int64_t fire_ms, std::string_view zone) {
    using namespace std::chrono;
    const sys_time<milliseconds> instant{milliseconds{fire_ms}};
    const auto local = date::make_zoned(zone_or_utc(zone), floor<minutes>(instant)).get_local_time();
    // The day is cut from local time, so date and weekday are the zone's, not UTC's.
    const auto day = date::floor<date::days>(local);
    const date::year_month_day ymd{day};
    const date::hh_mm_ss time{local - day};
    static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Weekdays count from Sunday as 0, months from 1: December, 12, reads kMonths[11].
    return fmt::format("{} {:02} {} {:02}:{:02}", kWeekdays[date::weekday{day}.c_encoding()],
                       static_cast<unsigned>(ymd.day()), kMonths[static_cast<unsigned>(ymd.month()) - 1],
                       time.hours().count(), time.minutes().count());
}

std::optional<std::string> next_run_label(const feed_service::FeedEntry& entry, std::int64_t now_ms,
                                          std::string_view zone) {
    if (!std::holds_alternative<feed_service::FeedSchedule::Cron>(entry.schedule.value)) return std::nullopt;
    // A fire time equal to now_ms still gets a label.
    if (!entry.next_fire || *entry.next_fire < now_ms) return std::nullopt;
    return local_fire_text(*entry.next_fire, zone);
}

}  // namespace velmar::wire_pane
