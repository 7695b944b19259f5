#pragma once
// The clock every component reads, so that tests can fix time. Production code takes a
// `const Clock&` (usually `system_clock_source()`); tests pass a `ManualClock`.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace velmar {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point now() const = 0;        // deadlines, durations
    virtual std::chrono::system_clock::time_point wall_now() const = 0;   // calendar time, UTC
};

// The real clocks.
const Clock& system_clock_source() noexcept;

// A clock that only moves when told to. Safe to read from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::chrono::system_clock::time_point wall = std::chrono::system_clock::time_point{});
    std::chrono::steady_clock::time_point now() const override;
    std::chrono::system_clock::time_point wall_now() const override;
    void advance(std::chrono::nanoseconds step) noexcept { offset_ns_ += step.count(); }
    void set_wall(std::chrono::system_clock::time_point wall) noexcept;

private:
    std::atomic<std::int64_t> offset_ns_{0};
    std::atomic<std::int64_t> wall_base_ns_;
};

// Milliseconds since 1970-01-01 UTC; 0 for a time before it.
std::uint64_t epoch_millis(std::chrono::system_clock::time_point wall) noexcept;

}  // namespace velmar
