#pragma once
// The one clock, in f64 milliseconds, that the viewer, the renderer and the deck read, so that
// both threads evaluate the same animation record at comparable times.
//
// Wall arm (default): real monotonic time since a process epoch taken at first use.
// Fixed arm: a grid of equal frame steps for deterministic runs; chosen once, before the clock
// was ever read, and never left. The root frame steps it with `clock_advance_frame`.
//
//   double now = clock_now_ms();
//   auto refused = clock_set_fixed(16.66666753590107);  // before any reading, or a refusal text
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string_view>

namespace velmar {
class Clock;
}

namespace velmar::dashboard {

// The clock's state. The process owns one (`process_clock()`); tests build their own over a
// manual time source. Safe to use from any thread.
class ProcessClock {
public:
    explicit ProcessClock(const Clock& source);
    ProcessClock(const ProcessClock&) = delete;
    ProcessClock& operator=(const ProcessClock&) = delete;

    double now_ms();
    double advance_frame();
    bool is_fixed() const;
    std::optional<std::uint64_t> frame_count() const;
    std::chrono::steady_clock::time_point at(double t_ms);
    std::expected<void, std::string_view> set_fixed(double dt_ms);

private:
    struct Grid {
        double base_ms = 0.0;
        double dt_ms = 0.0;
    };
    std::chrono::steady_clock::time_point epoch();
    double wall_ms();
    const Grid* grid() const { return grid_set_.load(std::memory_order_acquire) ? &grid_ : nullptr; }

    const Clock& source_;
    std::once_flag epoch_once_;
    std::chrono::steady_clock::time_point epoch_{};
    // The grid is written once under grid_mutex_, then published through grid_set_; readers
    // never take the lock.
    std::mutex grid_mutex_;
    Grid grid_{};
    std::atomic<bool> grid_set_{false};
    std::atomic<std::uint64_t> frame_count_{0};
    std::atomic<bool> read_{false};
};

// The process-wide clock over the real steady clock.
ProcessClock& process_clock();

double clock_now_ms();
double clock_advance_frame();
bool clock_is_fixed();
std::optional<std::uint64_t> clock_frame_count();
std::chrono::steady_clock::time_point clock_at(double t_ms);
std::expected<void, std::string_view> clock_set_fixed(double dt_ms);

}  // namespace velmar::dashboard
