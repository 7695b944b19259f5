/*
 * Places frames on the display's refresh grid and learns from how each acquire went.
 * note_next_acquire is the centre: a blocked acquire updates the target's period, its missed
 * frames and, for the root target, the predictor's costs and grid anchor, while a free one only
 * adds to the acquire slop and borrows the pass's blocked instant. The stored last_acquire and
 * measured period then feed aim_instant and phase_due_list. The caller must keep one
 * AcquireContext through a pass, because pass_blocked travels in it from target to target.
 */
#include "dashboard/dashboard_gfx/exec/phase_pacing.hpp"
#include "dashboard/dashboard_gfx/diag/terminal_line.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>


namespace velmar::dashboard_gfx {
Duration target_period(const TargetPacing& pacing, Duration loop_period) {
    return pacing.measured_period.value_or(loop_period);
}

Instant aim_instant(Instant last_acquire, Instant now, Duration period, double headroom_ms) {
    const double elapsed = std::max(ms(now - last_acquire), 0.0);
    const double q = ms(period);
    if (q <= 0.0) return last_acquire;
    // With a 10 ms period, 12 ms elapsed and 7 ms of headroom, 1.85 rounds up to 2 and the aim is
    // 20 ms after the last acquire. The 0.05 lets 8.4 ms of headroom still take that line, though
    // only 8 remain. The aim is at least one period after the last acquire.
    const double pulses = std::max(std::ceil((elapsed + headroom_ms) / q - 0.05), 1.0);
    // Pulses past the clock's range saturate rather than wrap.
    const auto whole = static_cast<std::int64_t>(std::min(pulses, 9.0e15));
    return saturating_add(last_acquire, saturating_mul(period, whole));
}

LateMarks late_marks(std::optional<Duration> since_previous, bool previous_continuous, Duration loop_period) {
    if (!since_previous || !previous_continuous) return {};
    const double interval = ms(*since_previous), period = ms(loop_period);
    LateMarks marks;
    marks.very_late = interval > 2.5 * period;
    // The marks exclude each other: with a 10 ms period, 15 ms sets neither, 16 and 25 set late,
    // and 26 sets very_late.
    marks.late = !marks.very_late && interval > 1.5 * period;
    return marks;
}

std::optional<std::uint32_t> judge(LeadPredictor& predictor, float cost_ms, double t_ms, double period_ms) {
    const bool blocked = cost_ms >= kBlockedAcquireMs;
    if (!blocked) return std::nullopt;
    if (predictor.anchored) {
        const double since = t_ms - predictor.anchor_ms;
        if (since >= 0.0 && since <= 3.0 * period_ms && period_ms > 0.0) {
            const double pulses = std::max(1.0, std::round(since / period_ms));
            // Positive when the acquire came after the grid line: 21 ms at a 10 ms period counts 2
            // pulses and an error of +1. The anchor then moves to this acquire, so errors do not
            // add up.
            predictor.phase_error_ms = static_cast<float>(since - pulses * period_ms);
            predictor.anchor_ms = t_ms;
            return static_cast<std::uint32_t>(pulses);
        }
    }
    // With no anchor yet, or one too old or later than t_ms, the grid starts afresh and the old
    // error no longer applies.
    predictor.anchored = true;
    predictor.anchor_ms = t_ms;
    predictor.phase_error_ms.reset();
    return std::nullopt;
}

void note_next_acquire(TargetPacing& pacing, LeadPredictor& predictor, const NextAcquire& acquire,
                       AcquireContext& context) {
    // Read before note_blocked_acquire can change it, so lateness and the judge use the period
    // that held before this acquire; pulse_after_ms picks up the new one.
    const Duration period = target_period(pacing, context.loop_period);
    const double q = ms(period);
    if (acquire.cost_ms < kBlockedAcquireMs) {
        if (predictor.acquire_slop.size() < LeadPredictor::kAcquireSamples) {
            if (predictor.acquire_slop.empty())
                terminal_line(fmt::format(" [render] acquire slop measured: {:.3f} ms (the acquire-first call's own cost, a "
                                   "free acquire; c3)",
                                   acquire.cost_ms));
            predictor.acquire_slop.push_back(std::max(acquire.cost_ms, 0.0f));
        }
        // A free acquire says nothing about the grid; the pass's blocked one does.
        if (context.pass_blocked) pacing.last_acquire = context.pass_blocked;
    } else {
        if (pacing.aim) {
            const double late_ms = std::chrono::duration<double, std::milli>(acquire.at - *pacing.aim).count();
            const double periods = q > 0.0 ? std::round(late_ms / q) : 0.0;
            // Rounding makes half a period late already count: at 10 ms, 5 ms late is a miss and 4
            // is not.
            if (periods >= 1.0) {
                ++pacing.missed_frames;
                if (context.root && !context.clock_fixed) {
                    const float base = std::max(predictor.last_cost.value_or(0.0f), predictor.last_lead.value_or(0.0f));
                    // With a 10 ms period, one period late, a last cost of 4 and a last lead of 6,
                    // the pushed cost is 16. It also becomes last_cost, so misses in a row raise
                    // the lead further.
                    predictor.push_cost(static_cast<float>(std::max(0.0, q * periods)) + base);
                }
            }
        }
        note_blocked_acquire(pacing, acquire.at, context.loop_period);
        context.pass_blocked = acquire.at;
    }
    // An aim serves a single acquire, free or blocked; left in place, it would make a later
    // acquire look late.
    pacing.aim.reset();
    if (context.root && !context.clock_fixed) {
        // The anchor lives on the process clock; the trace reads it as a monotonic instant.
        const auto anchor = [&]() -> std::optional<Instant> {
            if (!predictor.anchored) return std::nullopt;
            return acquire.at - std::chrono::duration_cast<Duration>(
                                    std::chrono::duration<double, std::milli>(acquire.clock_ms - predictor.anchor_ms));
        };
        JudgeValues values{.at = acquire.at, .anchor_before = anchor(), .pulse_before_ms = q};
        values.blocked = acquire.cost_ms >= kBlockedAcquireMs;
        values.grid_pulses = judge(predictor, acquire.cost_ms, acquire.clock_ms, q);
        values.anchor_after = anchor();
        values.pulse_after_ms = ms(target_period(pacing, context.loop_period));
        pacing.judge = values;
    }
}

std::optional<Duration> spin_margin(const SampleRing& timer_slop) {
    const std::optional<float> largest = ring_max(timer_slop);
    // Same bounds as in LeadPredictor::predict, which subtracts this margin from the slop; the two
    // have to change together.
    if (!largest || *largest <= 0.0f || *largest >= 2.0f) return std::nullopt;
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(std::min(*largest, 1.0f)));
}

std::vector<PhaseDue> phase_due_list(const std::vector<PhaseCandidate>& targets, Instant now, Duration loop_period,
                                     Duration lead) {
    std::vector<PhaseDue> due;
    for (const PhaseCandidate& target : targets) {
        // The occlusion test comes first, so `pacing` must be non-null for every target that is
        // not occluded.
        if (target.occluded || !target.pacing->last_acquire) continue;
        const Duration period = target_period(*target.pacing, loop_period);
        const Instant last = *target.pacing->last_acquire;
        if (now - last > saturating_mul(period, 3)) continue;
        // A last acquire at 100 ms, a 10 ms period and a 3 ms lead give 107. A lead longer than
        // the period gives 100, not an instant before the acquire.
        due.push_back({target.window, saturating_add(last, std::max(period - lead, Duration::zero()))});
    }
    std::sort(due.begin(), due.end(), [](const PhaseDue& a, const PhaseDue& b) { return a.window < b.window; });
    return due;
}

}  // namespace velmar::dashboard_gfx
