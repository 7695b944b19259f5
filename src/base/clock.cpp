/*
 * Provides the real clocks and a manual one whose two readings share a single offset, so that
 * advancing it moves both by the same step.
 */
#include "base/clock.hpp"

namespace velmar {
namespace {
class SystemClock final : public Clock {
public:
    std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point wall_now() const override { return std::chrono::system_clock::now(); }
};

std::int64_t wall_ns(std::chrono::system_clock::time_point wall) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(wall.time_since_epoch()).count();
}
}  // namespace

const Clock& system_clock_source() noexcept {
    // Built on the first call and shared by all callers.
    static const SystemClock clock;
    return clock;
}

ManualClock::ManualClock(std::chrono::system_clock::time_point wall) : wall_base_ns_(wall_ns(wall)) {}

std::chrono::steady_clock::time_point ManualClock::now() const {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(offset_ns_.load()));
}

std::chrono::system_clock::time_point ManualClock::wall_now() const {
    // The sum is in nanoseconds and is cast because the system clock's own tick may be coarser.
    const auto total = std::chrono::nanoseconds(wall_base_ns_.load() + offset_ns_.load());
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(total));
}

void ManualClock::set_wall(std::chrono::system_clock::time_point wall) noexcept {
    // The offset is taken off because `wall_now` adds it back: after advancing 5 s, setting 100 s
    // stores 95 s, and `now` stays at 5 s.
    wall_base_ns_ = wall_ns(wall) - offset_ns_.load();
}

std::uint64_t epoch_millis(std::chrono::system_clock::time_point wall) noexcept {
    // The cast drops fractions, so 1.9 ms gives 1.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace velmar
