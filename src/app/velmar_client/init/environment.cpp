#include "app/velmar_client/init/environment.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <fmt/core.h>

#include "app/velmar_client/init/settings.hpp"
#include "base/env.hpp"
#include "base/unicode.hpp"
#include "net/session/text.hpp"
#include "ui/ui_dates/civil_date.hpp"

namespace velmar::velmar_client {

namespace {

}  // namespace

Environment choose_environment(std::string_view default_name, std::optional<std::string_view> env_value,
                               std::optional<std::string_view> live_value) {
    std::string_view fallback = unicode::trim(default_name);
    if (fallback.empty()) fallback = "DEV";
    Environment chosen;
    const std::string_view named = env_value ? unicode::trim(*env_value) : std::string_view{};
    chosen.name = std::string(named.empty() ? fallback : named);
    const std::string_view live = live_value ? unicode::trim(*live_value) : std::string_view{};
    chosen.live = live.empty() ? !unicode::equals_ascii_ignoring_case(fallback, "dev") : live == "1";
    return chosen;
}

ReplaySource parse_host_port(std::string_view text) {
    // The first colon: a count follows it only when nothing but the number does, so a folder
    // whose name holds a colon further on stays a folder.
    const auto colon = text.find(':');
    if (colon != std::string_view::npos && colon != 0) {
        if (auto count = parse_unsigned_strict(unicode::trim(text.substr(colon + 1)), 64))
            return HostPort{std::string(text.substr(0, colon)), std::max<std::uint64_t>(*count, 1)};
    }
    return ReplayDirectory{std::string(text)};
}

std::size_t data_workers_from(std::optional<std::string_view> text) {
    if (!text || !session::is_valid_utf8(*text)) return 100;
    const auto count = parse_unsigned_strict(unicode::trim(*text), 64);
    if (!count) return 100;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(*count, 1, 128));
}

OfflineSwitches offline_switches_from(std::optional<std::string_view> replay, std::optional<std::string_view> capture,
                                      std::optional<std::string_view> replay_http,
                                      std::optional<std::string_view> capture_passive) {
    OfflineSwitches switches;
    if (replay && session::is_valid_utf8(*replay) && !unicode::trim(*replay).empty())
        switches.replay = std::string(unicode::trim(*replay));
    if (capture && !capture->empty()) switches.capture = std::string(*capture);
    if (replay_http && session::is_valid_utf8(*replay_http)) switches.replay_http = std::string(*replay_http);
    switches.capture_passive = capture_passive && *capture_passive == "1";
    return switches;
}

OfflineSwitches read_offline_switches() {
    const auto replay = env::get("DASH_REPLAY");
    const auto capture = env::get("DASH_CAPTURE");
    const auto replay_http = env::get("DASH_REPLAY_HTTP");
    const auto passive = env::get("DASH_CAPTURE_PASSIVE");
    return offline_switches_from(setting_view(replay), setting_view(capture), setting_view(replay_http), setting_view(passive));
}

std::expected<void, Refusal> check_offline_modes(const OfflineSwitches& switches, bool live) {
    if (switches.replay_http && (!switches.replay || live))
        return std::unexpected(Refusal{"[app] DASH_REPLAY_HTTP requires DASH_REPLAY and VELMAR_LIVE=0", true});
    if (switches.capture_passive && !switches.capture)
        return std::unexpected(Refusal{"[app] DASH_CAPTURE_PASSIVE=1 requires DASH_CAPTURE=<directory>", true});
    if (switches.replay && live)
        return std::unexpected(Refusal{"[app] DASH_REPLAY and VELMAR_LIVE=1 together name two truths -- unset one"});
    if (switches.capture && !live)
        return std::unexpected(Refusal{
            "[app] DASH_CAPTURE records the LIVE service's dashboards; set VELMAR_LIVE=1 (or unset DASH_CAPTURE)"});
    return {};
}

PersistArm persist_arm(const OfflineSwitches& switches, bool live) {
    if (live) return PersistArm::kLive;
    return switches.replay ? PersistArm::kReplay : PersistArm::kMock;
}

MockRows mock_rows_from(std::optional<std::string_view> text) {
    MockRows rows;
    if (!text || !session::is_valid_utf8(*text)) return rows;
    const auto copies = parse_unsigned_strict(unicode::trim(*text), 64);
    if (!copies) return rows;
    if (*copies > kMaxMockRows) {
        rows.copies = kMaxMockRows;
        rows.line = fmt::format("[app] mock rows x{} (DASH_MOCK_ROWS={} is past the range 1..={}; held to {})", kMaxMockRows,
                                unicode::trim(*text), kMaxMockRows, kMaxMockRows);
        return rows;
    }
    rows.copies = std::max<std::uint64_t>(*copies, 1);
    rows.line = fmt::format("[app] mock rows x{} (DASH_MOCK_ROWS)", rows.copies);
    return rows;
}

DemoToday demo_today_from(std::optional<std::string_view> text, std::string_view clock_digits) {
    if (!text) return {std::string(clock_digits), {}};
    if (ui_dates::parse_date_digits(*text)) return {std::string(*text), {}};
    // Eight digits that name no calendar day are refused too: start-up reads the text as a date.
    return {std::string(clock_digits), fmt::format("[persist] DASH_TODAY={} ignored: YYYYMMDD expected", *text)};
}

std::string clock_date_digits() {
    // A clock set before 1970 reads as the epoch's day.
    const std::time_t now = std::max<std::time_t>(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()), 0);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return fmt::format("{:04}{:02}{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

DemoToday demo_today(const std::function<std::optional<std::string>(const char* name)>& lookup) {
    return demo_today_from(setting_view(lookup("DASH_TODAY")), clock_date_digits());
}

std::string invalid_replay_text(std::string_view error) { return fmt::format("invalid HTTP replay: {}", error); }

}  // namespace velmar::velmar_client
