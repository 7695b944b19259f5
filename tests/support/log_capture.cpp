/*
 * Puts a sink behind the logger that stores each record under a mutex, and answers a test's
 * questions from copies of that store. Other threads can therefore go on logging while the test
 * looks through the lines.
 */
#include "tests/support/log_capture.hpp"

#include "base/log_backend.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::test_support {

struct LogCapture::Sink final : log::detail::Backend {
    mutable std::mutex lock;
    std::vector<LoggedLine> lines;
    void write(log::Level level, std::string_view target, std::string_view message) override {
        std::lock_guard guard(lock);
        lines.push_back({level, std::string(target), std::string(message)});
    }
    void flush() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    // Trace as the default level lets the lowest records through to the sink as well.
    LevelSpec spec;
    spec.default_level = log::Level::kTrace;
    log::detail::install(sink_, spec);
}

LogCapture::~LogCapture() { log::detail::uninstall(); }

std::vector<LoggedLine> LogCapture::lines() const {
    std::lock_guard guard(sink_->lock);
    return sink_->lines;
}

std::vector<LoggedLine> LogCapture::matching(std::string_view part) const {
    std::vector<LoggedLine> found;
    // lines() returns a copy, so moving lines out of it leaves the sink's records whole.
    for (LoggedLine& line : lines())
        if (line.message.find(part) != std::string::npos) found.push_back(std::move(line));
    return found;
}

bool LogCapture::wait_for(std::string_view part, std::chrono::milliseconds limit) const {
    return wait_until([&] { return contains(part); }, limit);
}

}  // namespace velmar::test_support
