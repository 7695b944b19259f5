/*
 * Swaps in an in-memory log backend for as long as a LogCapture object lives, so a test can assert
 * on messages and their levels.
 */
#pragma once
// Records what this component logs during a test, in order.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log_backend.hpp"

namespace velmar::feed_service::testing_support {

class LogCapture {
public:
    LogCapture() {
        velmar::LevelSpec spec;
        // The lowest threshold lets a test that expects no lines notice debug and trace output
        // too.
        spec.default_level = log::Level::kTrace;
        log::detail::install(sink_, spec);
    }
    ~LogCapture() { log::detail::uninstall(); }
    // A copy would call uninstall a second time, ending the capture while the other object still
    // lives.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<log::Level, std::string>> lines() const { return sink_->lines(); }

private:
    class Sink : public log::detail::Backend {
    public:
        void write(log::Level level, std::string_view, std::string_view message) override {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(level, std::string(message));
        }
        void flush() override {}
        std::vector<std::pair<log::Level, std::string>> lines() const {
            // Returning a copy made under the lock lets the caller walk the lines while other
            // threads keep logging.
            std::lock_guard lock(mutex_);
            return lines_;
        }

    private:
        mutable std::mutex mutex_;
        std::vector<std::pair<log::Level, std::string>> lines_;
    };
    std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();
};

}  // namespace velmar::feed_service::testing_support
