#include "dashboard/dashboard/scene/process_clock.hpp"

#include <cmath>

#include "base/clock.hpp"

namespace velmar::dashboard {
namespace {

constexpr std::string_view kBadStep = "the fixed clock's dt must be finite and positive";
constexpr std::string_view kStraddle =
    "the process clock was already read on the wall arm -- a fixed grid set now would straddle two domains";
constexpr std::string_view kAlreadySet = "the fixed clock was already set";

double to_ms(std::chrono::steady_clock::duration elapsed) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - secs);
    return (static_cast<double>(secs.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0;
}

// Only the non-negative, defined part of a wait becomes real time.
std::chrono::steady_clock::duration wait_of(double ms) {
    if (!(ms > 0.0)) return {};
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(ms));
}

}  // namespace

ProcessClock::ProcessClock(const Clock& source) : source_(source) {}

std::chrono::steady_clock::time_point ProcessClock::epoch() {
    std::call_once(epoch_once_, [this] { epoch_ = source_.now(); });
    return epoch_;
}

double ProcessClock::wall_ms() {
    const auto start = epoch();
    return to_ms(source_.now() - start);
}

double ProcessClock::now_ms() {
    read_.store(true, std::memory_order_relaxed);
    if (const Grid* g = grid()) {
        return g->base_ms + static_cast<double>(frame_count_.load()) * g->dt_ms;
    }
    return wall_ms();
}

double ProcessClock::advance_frame() {
    read_.store(true, std::memory_order_relaxed);
    if (const Grid* g = grid()) {
        const std::uint64_t count = frame_count_.fetch_add(1) + 1;
        return g->base_ms + static_cast<double>(count) * g->dt_ms;
    }
    return wall_ms();
}

bool ProcessClock::is_fixed() const { return grid() != nullptr; }

std::optional<std::uint64_t> ProcessClock::frame_count() const {
    if (grid() == nullptr) return std::nullopt;
    return frame_count_.load();
}

std::chrono::steady_clock::time_point ProcessClock::at(double t_ms) {
    if (const Grid* g = grid()) {
        const double grid_now = g->base_ms + static_cast<double>(frame_count_.load()) * g->dt_ms;
        return source_.now() + wait_of(t_ms - grid_now);
    }
    return epoch() + wait_of(t_ms);
}

std::expected<void, std::string_view> ProcessClock::set_fixed(double dt_ms) {
    if (!std::isfinite(dt_ms) || !(dt_ms > 0.0)) return std::unexpected(kBadStep);
    if (read_.load(std::memory_order_relaxed)) return std::unexpected(kStraddle);
    const std::scoped_lock lock(grid_mutex_);
    if (grid_set_.load(std::memory_order_relaxed)) return std::unexpected(kAlreadySet);
    grid_ = Grid{wall_ms(), dt_ms};
    frame_count_.store(0);
    grid_set_.store(true, std::memory_order_release);
    return {};
}

ProcessClock& process_clock() {
    static ProcessClock clock(system_clock_source());
    return clock;
}

double clock_now_ms() { return process_clock().now_ms(); }
double clock_advance_frame() { return process_clock().advance_frame(); }
bool clock_is_fixed() { return process_clock().is_fixed(); }
std::optional<std::uint64_t> clock_frame_count() { return process_clock().frame_count(); }
std::chrono::steady_clock::time_point clock_at(double t_ms) { return process_clock().at(t_ms); }
std::expected<void, std::string_view> clock_set_fixed(double dt_ms) { return process_clock().set_fixed(dt_ms); }

}  // namespace velmar::dashboard
