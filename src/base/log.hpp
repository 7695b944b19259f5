#pragma once
// The process-wide log facade: every component logs through these calls with a target, which is
// the module path of the caller ("velmar_hub", "velmar_client::logging"). The sink, the line
// layout and the level filter are set up once by `init_logging` (base/logging.hpp).
#include <cstdint>
#include <string_view>
#include <utility>

#include <fmt/core.h>

namespace velmar::log {

enum class Level : std::uint8_t { kOff = 0, kError, kWarn, kInfo, kDebug, kTrace };

// True when a record of this level and target would be written; cheap, call it before formatting.
bool enabled(Level level, std::string_view target) noexcept;
// Writes one record; callers normally use the formatting helpers below.
void write(Level level, std::string_view target, std::string_view message);

template <class... Args>
void emit(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (!enabled(level, target)) return;
    write(level, target, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::kError, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::kWarn, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::kInfo, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::kDebug, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::kTrace, target, format, std::forward<Args>(args)...);
}

}  // namespace velmar::log
