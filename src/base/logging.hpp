#pragma once
// The process's log: set up once, first thing in main, by `init_logging`. Every record passes
// the level specification (SPDLOG_LEVEL, default "warn"), then goes to the rotating file in the
// log folder and to standard error in one layout (`format_log_line`):
//   [2026-12-16 21:04:05.123] T[main] WARN  [velmar_client] message
// with the time in UTC. The panic hook writes "PANIC at {file}:{line}: {message}" at error level
// from the panicking thread and then runs the hook it replaced.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "base/panic.hpp"

namespace velmar {

// The level specification: a default level word, optionally with per-module levels
// ("info,velmar_hub=debug,velmar_client::data_slot=trace"); words in any letter case.
struct LevelSpec {
    log::Level default_level = log::Level::kWarn;
    std::vector<std::pair<std::string, log::Level>> modules;  // the longest matching module wins

    // A module name matches its own target and the targets below it ("a" matches "a::b").
    log::Level level_for(std::string_view target) const;
    log::Level max_level() const;
};
// Nothing when the text does not parse: a part that is no level word, an empty module name, or
// no part at all.
std::optional<LevelSpec> parse_level_spec(std::string_view text);

struct LogLine {
    std::chrono::system_clock::time_point time;
    log::Level level = log::Level::kError;
    std::optional<std::string_view> thread;  // "<unnamed>" when absent
    std::string_view module;                 // "<unknown>" when empty
    std::string_view message;
};
// Appends the line, with its line end, in the layout above.
void format_log_line(std::string& out, const LogLine& line);

// The log folder: with an "app-path.txt" beside the executable holding a non-blank path, the
// local application-data folder, that path's pieces and "logs"; otherwise "logs". A relative
// result is made absolute against `current_dir` when there is one.
std::filesystem::path choose_log_folder(const std::optional<std::filesystem::path>& exe_dir,
                                        const std::optional<std::filesystem::path>& app_data,
                                        const std::optional<std::filesystem::path>& current_dir);

// Keeps the logger alive; dropping it (last, as main returns) flushes and closes the log.
class LoggerHandle {
public:
    LoggerHandle() = default;
    LoggerHandle(LoggerHandle&&) noexcept;
    LoggerHandle& operator=(LoggerHandle&&) noexcept;
    ~LoggerHandle();
    void wait_for_cleanup();  // until the rotated files' clean-up has caught up (tests)

private:
    friend struct LoggerAccess;
    bool active_ = false;
};

struct LoggingStarted {
    LoggerHandle handle;
    std::filesystem::path folder;
};

struct LoggingConfig {
    std::filesystem::path folder;
    std::string level_spec = "warn";  // "warn" stands in when it does not parse
    bool copy_to_stderr = true;
    std::uint64_t max_file_bytes = 10'485'760;
};

// Names the calling thread "main", ignores SIGPIPE and SIGXFSZ (a failed write to standard error
// or the file is reported, once for the file, and never ends the process), finds and creates the
// log folder, reads SPDLOG_LEVEL, starts the logger and installs the panic hook. Every failure
// ends the process with its message.
LoggingStarted init_logging();
// The same without the folder search, the environment or the exit; the text is the failure line.
std::expected<LoggingStarted, std::string> start_logging(const LoggingConfig& config);

// The hook `start_logging` installs around the previous panic hook.
void panic_log_hook(const PanicInfo& info);

}  // namespace velmar
