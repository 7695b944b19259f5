/*
 * Provides duration arithmetic that clamps at the ends of the range, and estimates a target's
 * refresh period from the times at which blocked acquires returned. Each call to
 * note_blocked_acquire adds at most one interval and re-reads the median, so a single odd interval
 * hardly moves the period.
 */
#include "dashboard/dashboard_gfx/exec/pacing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmar::dashboard_gfx {

Instant saturating_add(Instant at, Duration by) {
    using Rep = Duration::rep;
    const Rep base = std::chrono::duration_cast<Duration>(at.time_since_epoch()).count();
    Rep sum = 0;
    if (__builtin_add_overflow(base, by.count(), &sum)) {
        // A signed sum overflows only when both operands have the same sign, so the sign of `by`
        // tells which end was passed.
        sum = by.count() > 0 ? std::numeric_limits<Rep>::max() : std::numeric_limits<Rep>::min();
    }
    return Instant(std::chrono::duration_cast<Instant::duration>(Duration(sum)));
}

Duration saturating_mul(Duration by, std::int64_t times) {
    Duration::rep product = 0;
    if (__builtin_mul_overflow(by.count(), times, &product)) {
        const bool negative = (by.count() < 0) != (times < 0);
        product = negative ? std::numeric_limits<Duration::rep>::min() : std::numeric_limits<Duration::rep>::max();
    }
    return Duration(product);
}

std::optional<Duration> duration_from_ms(double ms) {
    // An hour is far beyond any display's frame; anything larger is a broken measurement.
    constexpr double kLimitMs = 3'600'000.0;
    if (!std::isfinite(ms) || ms < 0.0 || ms > kLimitMs) return std::nullopt;
    // Fractions of a millisecond are kept, in nanoseconds: 8.5 becomes 8,500,000.
    return Duration(static_cast<Duration::rep>(std::llround(ms * 1e6)));
}

void note_blocked_acquire(TargetPacing& pacing, Instant at, Duration loop_period) {
    const double loop_ms = std::chrono::duration<double, std::milli>(loop_period).count();
    const double period_ms =
        pacing.measured_period ? std::chrono::duration<double, std::milli>(*pacing.measured_period).count() : loop_ms;
    if (pacing.last_acquire) {
        const double since_ms = std::chrono::duration<double, std::milli>(at - *pacing.last_acquire).count();
        if (since_ms > 0.0 && since_ms <= 3.0 * period_ms && loop_ms > 0.0) {
            // A gap over skipped refreshes is divided up: 33.4 ms on a 16.7 ms loop counts as 2
            // pulses of 16.7. The floor of 1 keeps a display faster than the loop measurable and
            // avoids dividing by zero.
            const double pulses = std::max(1.0, std::round(since_ms / loop_ms));
            const float interval = static_cast<float>(since_ms / pulses);
            if (interval > 0.0f) pacing.intervals.push(interval);
        }
    }
    if (auto median = pacing.intervals.median()) {
        if (auto period = duration_from_ms(*median)) pacing.measured_period = std::min(*period, loop_period);
    }
    pacing.last_acquire = at;
}

}  // namespace velmar::dashboard_gfx
