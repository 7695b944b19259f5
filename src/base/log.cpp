#include "base/log.hpp"

#include <cstdio>

namespace velmar::log {

// Until the logger is wired to its file sink, records go to standard error at warn and above.
bool enabled(Level level, std::string_view) noexcept { return level != Level::kOff && level <= Level::kWarn; }

void write(Level level, std::string_view target, std::string_view message) {
    static constexpr const char* kWords[] = {"OFF", "ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
    std::fprintf(stderr, "%-5s [%.*s] %.*s\n", kWords[static_cast<int>(level)], static_cast<int>(target.size()),
                 target.data(), static_cast<int>(message.size()), message.data());
}

}  // namespace velmar::log
