#pragma once
// Per-target pacing arithmetic of the render loop: deadlines that saturate instead of
// overflowing, and the display's measured frame interval from blocked acquires.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "dashboard/dashboard_gfx/exec/lead_predictor.hpp"
#include "dashboard/dashboard_gfx/exec/render_types.hpp"

namespace velmar::dashboard_gfx {

inline constexpr Duration kDefaultFramePeriod{16'666'668};

// `at + by`, held at the clock's range ends instead of wrapping.
Instant saturating_add(Instant at, Duration by);
// `by * times`, held at the range ends.
Duration saturating_mul(Duration by, std::int64_t times);
// Whole milliseconds as a duration; nothing for NaN, negatives and values past the range.
std::optional<Duration> duration_from_ms(double ms);

// The last 15 present intervals of a target, in ms.
class IntervalRing {
public:
    static constexpr std::size_t kSize = 15;
    void push(float ms) { samples_.push(ms); }
    std::optional<float> median() const { return ring_median(samples_); }  // the lower one for an even count
    void clear() { samples_.clear(); }

private:
    SampleRing samples_{kSize};
};

// What the grid judge saw at a target's last next-drawable acquire, kept for the pacing trace.
struct JudgeValues {
    Instant at;
    std::optional<Instant> anchor_before, anchor_after;
    double pulse_before_ms = 0.0, pulse_after_ms = 0.0;
    bool blocked = false;
    std::optional<std::uint32_t> grid_pulses;  // whole periods since the anchor, when within the window
};

struct TargetPacing {
    std::optional<Instant> last_acquire;
    std::optional<JudgeValues> judge;  // taken by the trace's next sample
    std::optional<Duration> measured_period;  // never above the loop's period
    IntervalRing intervals;
    std::optional<Instant> aim;  // set before a phase-held frame, taken by the next acquire
    std::uint32_t missed_frames = 0;
    void reset() {
        last_acquire.reset();
        measured_period.reset();
        judge.reset();
        intervals.clear();
    }
};

// A blocked acquire (one that waited for a display refresh) returned at `at`: the interval since
// the previous one, split into whole refreshes, feeds the ring, and the ring's median becomes
// the measured period. A median that is not a usable duration is ignored.
void note_blocked_acquire(TargetPacing& pacing, Instant at, Duration loop_period);

}  // namespace velmar::dashboard_gfx
