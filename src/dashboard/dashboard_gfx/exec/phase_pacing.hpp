#pragma once
// The per-target rules of phase-held presentation, around each drawn frame: where on the
// display's frame grid the next frame should land (the aim), what the acquire of the next
// drawable after a present teaches (the measured period from blocked acquires, the acquire slop
// from free ones, missed frames, the grid judge), the late marks of a frame, the wait's spin
// margin and the targets whose frames are held until their due instant.
#include <cstdint>
#include <optional>
#include <vector>

#include "dashboard/dashboard_gfx/exec/lead_predictor.hpp"
#include "dashboard/dashboard_gfx/exec/pacing.hpp"

namespace velmar::dashboard_gfx {

inline constexpr float kBlockedAcquireMs = 1.0f;

// The target's period: its measured period, else the loop's.
Duration target_period(const TargetPacing& pacing, Duration loop_period);

// The first grid line from the last acquire that leaves `headroom_ms` before it, with 5 % of a
// period of tolerance.
Instant aim_instant(Instant last_acquire, Instant now, Duration period, double headroom_ms);

struct LateMarks {
    bool late = false;
    bool very_late = false;
};
// Set only when the previous frame was part of continuous redrawing.
LateMarks late_marks(std::optional<Duration> since_previous, bool previous_continuous, Duration loop_period);

// The grid judge: a blocked acquire at `t_ms` anchors it, and the next one within three periods
// measures how far off the grid it came. Answers the whole periods it counted, when it measured.
std::optional<std::uint32_t> judge(LeadPredictor& predictor, float cost_ms, double t_ms, double period_ms);

struct NextAcquire {
    Instant at;         // the monotonic clock right after the call
    float cost_ms = 0;  // the acquire call's own cost
    double clock_ms = 0;  // the process clock
};
struct AcquireContext {
    Duration loop_period{kDefaultFramePeriod};
    bool root = false;
    bool clock_fixed = false;
    // The latest blocked acquire of this pass over the presented targets, if any.
    std::optional<Instant> pass_blocked;
};
// What one acquire of the next drawable teaches. A free acquire feeds the acquire slop (the
// first one writes a line); a blocked one measures the period, counts a missed frame when it
// came a period or more after the target's aim, and moves the judge for the root target.
void note_next_acquire(TargetPacing& pacing, LeadPredictor& predictor, const NextAcquire& acquire,
                       AcquireContext& context);

// The early margin of a timed wait that ends in a spin: only under a measured timer slop
// between 0 and 2 ms, and at most 1 ms.
std::optional<Duration> spin_margin(const SampleRing& timer_slop);

struct PhaseCandidate {
    TargetId window;
    const TargetPacing* pacing = nullptr;
    bool occluded = false;
};
struct PhaseDue {
    TargetId window;
    Instant due;
    bool operator==(const PhaseDue&) const = default;
};
// Targets whose last blocked acquire is recent (within three periods), held until one period
// after it less the lead; sorted by window.
std::vector<PhaseDue> phase_due_list(const std::vector<PhaseCandidate>& targets, Instant now, Duration loop_period,
                                     Duration lead);

}  // namespace velmar::dashboard_gfx
