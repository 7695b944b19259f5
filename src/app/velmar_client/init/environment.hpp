#pragma once
// The service choice and the offline modes as pure rules over the switches' texts, so that each
// rule is tested without touching the process environment; `read_*` read the real variables.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmar::velmar_client {

inline constexpr std::string_view kDefaultEnvironment = "UAT";

// The environment name and whether the live services are wanted. An unset or blank VELMAR_LIVE
// means live unless the default name is "dev"; VELMAR_ENV only names the environment.
struct Environment {
    std::string name;
    bool live = false;
};
Environment choose_environment(std::string_view default_name, std::optional<std::string_view> env_value,
                               std::optional<std::string_view> live_value);

// A replay source: a directory and the count of dashboards to fill the store up to, when the text
// after the first colon is an unsigned decimal and the colon is not the first character (0 counts
// as 1), otherwise the whole text as the directory.
struct HostPort {
    std::string host;
    std::uint64_t count = 1;
    bool operator==(const HostPort&) const = default;
};
struct ReplayDirectory {
    std::string path;
    bool operator==(const ReplayDirectory&) const = default;
};
using ReplaySource = std::variant<ReplayDirectory, HostPort>;
ReplaySource parse_host_port(std::string_view text);

// DASH_DATA_WORKERS: 100 unless an unsigned decimal; held to 1..128.
std::size_t data_workers_from(std::optional<std::string_view> text);

// A reason not to start. `printed` refusals go to standard error as they are; the others are
// logged at error level. Either way the process ends with status 1.
struct Refusal {
    std::string text;
    bool printed = false;
    // The replay server over the loopback port could not start: its error, which start-up stops
    // with through `stop_invalid_replay` (the text is that line).
    std::optional<std::string> replay_error;
    bool operator==(const Refusal&) const = default;
};
// The line start-up stops with when the loopback replay server cannot start.
std::string invalid_replay_text(std::string_view error);

struct OfflineSwitches {
    std::optional<std::string> replay;       // DASH_REPLAY, trimmed; blank counts as unset
    std::optional<std::string> capture;      // DASH_CAPTURE, raw; empty counts as unset
    std::optional<std::string> replay_http;  // DASH_REPLAY_HTTP, any value
    bool capture_passive = false;            // DASH_CAPTURE_PASSIVE, exactly "1"
};
OfflineSwitches offline_switches_from(std::optional<std::string_view> replay, std::optional<std::string_view> capture,
                                      std::optional<std::string_view> replay_http,
                                      std::optional<std::string_view> capture_passive);
OfflineSwitches read_offline_switches();

// The contradictory combinations, in the order they are judged. Accepted: nothing (mock), live
// alone, live with capture, replay alone, replay with HTTP replay.
std::expected<void, Refusal> check_offline_modes(const OfflineSwitches& switches, bool live);

enum class PersistArm : std::uint8_t { kLive, kReplay, kMock };
PersistArm persist_arm(const OfflineSwitches& switches, bool live);

// DASH_MOCK_ROWS: how many copies of the mock's rows (0 counts as 1). A large value would
// exhaust memory, so it is held to kMaxMockRows with a line that names the range.
inline constexpr std::uint64_t kMaxMockRows = 10'000;
struct MockRows {
    std::uint64_t copies = 1;
    std::string line;  // empty when the switch is unset or invalid
};
MockRows mock_rows_from(std::optional<std::string_view> text);

// The demo corpus's "today" as eight digits: DASH_TODAY when it names a real calendar date,
// else the clock's date, with a line when DASH_TODAY was set but named none.
struct DemoToday {
    std::string digits;
    std::string line;
};
DemoToday demo_today_from(std::optional<std::string_view> text, std::string_view clock_digits);
std::string clock_date_digits();  // the UTC date, "YYYYMMDD"
// The demo corpus's "today": DASH_TODAY as `lookup` reads the environment, else the clock's UTC
// date; the line says why a set value was ignored.
DemoToday demo_today(const std::function<std::optional<std::string>(const char* name)>& lookup);

}  // namespace velmar::velmar_client
