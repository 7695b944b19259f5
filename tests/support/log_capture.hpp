#pragma once
// Captures every log record while alive (all levels), for tests that check log lines. One at a
// time per process; the previous logger is not restored (tests log to standard error otherwise).
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.hpp"

namespace velmar::test_support {

struct LoggedLine {
    log::Level level;
    std::string target;
    std::string message;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoggedLine> lines() const;
    // Lines whose message contains `part`.
    std::vector<LoggedLine> matching(std::string_view part) const;
    bool contains(std::string_view part) const { return !matching(part).empty(); }
    // True once a line containing `part` was logged within the limit.
    bool wait_for(std::string_view part, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // True when any line, at any level, contains `secret`.
    bool leaks(std::string_view secret) const { return contains(secret); }

    struct Sink;

private:
    std::shared_ptr<Sink> sink_;
};

}  // namespace velmar::test_support
