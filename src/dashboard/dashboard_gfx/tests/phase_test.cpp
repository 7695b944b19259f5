// Phase-held pacing: the lead predictor, the aim, the late marks, the grid judge, what the next
// acquire teaches, the spin margin and the phase-due list.
#include <gtest/gtest.h>

#include "dashboard/dashboard_gfx/exec/lead_predictor.hpp"
#include "dashboard/dashboard_gfx/exec/phase_pacing.hpp"

namespace velmar::dashboard_gfx {
namespace {

using namespace std::chrono_literals;

// About one 60 Hz frame in milliseconds. Half of it is the 8.3335 ms expected while warming up,
// and 1 ms less than it is the highest lead the saturated case allows.
constexpr float kPeriod = 16.667f;

// Equal samples make any percentile the cost itself, so in the tests only the number of samples
// and their age can move the result.
LeadPredictor with_costs(int count, float cost) {
    LeadPredictor predictor;
    for (int sample = 0; sample < count; ++sample) predictor.push_cost(cost);
    return predictor;
}

TEST(LeadPredictor, HalfAPeriodUntilSixtyCostsThenTheirHighPercentile) {
    // One sample short of the sixty needed, so the 5 ms costs are ignored and the lead is half the
    // period.
    LeadPredictor warming = with_costs(59, 5.0f);
    Prediction p = warming.predict(kPeriod);
    EXPECT_NEAR(p.lead_ms, 8.3335f, 1e-4);
    EXPECT_FALSE(p.saturated);

    LeadPredictor steady = with_costs(60, 5.0f);
    EXPECT_NEAR(steady.predict(kPeriod).lead_ms, 5.3f, 1e-5) << "costs plus the default acquire slop";
    // Measured slops replace the 0.3 ms default rather than adding to it, and the smaller one
    // counts: 5.0 + 0.2 = 5.2.
    steady.acquire_slop = {0.6f, 0.2f};
    EXPECT_NEAR(steady.predict(kPeriod).lead_ms, 5.2f, 1e-5) << "the smallest measured acquire slop";

    // A new spike counts in full and saturates; it fades as it ages.
    LeadPredictor spiked = with_costs(59, 5.0f);
    // The spike is the sixtieth sample. 20 + 0.3 ms is longer than the whole period, so the lead
    // is held at 16.667 - 1 = 15.667 ms and marked saturated.
    spiked.push_cost(20.0f);
    // Predicting is not a pure read: every saturated call raises the count, so two calls over the
    // same costs give 1 and then 2.
    for (std::uint32_t call = 1; call <= 2; ++call) {
        p = spiked.predict(kPeriod);
        EXPECT_NEAR(p.lead_ms, kPeriod - 1.0f, 1e-4);
        EXPECT_TRUE(p.saturated);
        EXPECT_EQ(spiked.saturation_count, call);
    }
    // Again sixty samples, 29 + 1 + 30, but with thirty newer than the spike. Only half of its 15
    // ms excess over the usual 5 still counts, which gives 5 + 7.5 + 0.3 = 12.8 ms, below the
    // saturation limit.
    LeadPredictor aged = with_costs(29, 5.0f);
    aged.push_cost(20.0f);
    for (int sample = 0; sample < 30; ++sample) aged.push_cost(5.0f);
    EXPECT_NEAR(aged.predict(kPeriod).lead_ms, 5.0f + 15.0f * 0.5f + 0.3f, 1e-4);
    EXPECT_EQ(aged.saturation_count, 0u);

    // Half of a 1 ms period would be 0.5 and the period less 1 ms would be 0, yet the lead stays
    // at a floor of 1 ms.
    EXPECT_FLOAT_EQ(with_costs(0, 0).predict(1.0f).lead_ms, 1.0f);
}

TEST(LeadPredictor, TheSpinAbsorbsUpToAMillisecondOfTimerSlopBelowTwo) {
    // Pairs of measured slop and what the prediction still has to carry. 1.5 leaves 0.5 and 0.8
    // leaves nothing, while 2.5 is past the limit for spinning and stays whole.
    constexpr std::pair<float, float> kCases[] = {{1.5f, 0.5f}, {0.8f, 0.0f}, {2.5f, 2.5f}, {0.0f, 0.0f}};
    for (auto [slop, left] : kCases) {
        LeadPredictor predictor;
        predictor.timer_slop.push(slop);
        EXPECT_FLOAT_EQ(predictor.predict(kPeriod).slop_ms, left) << slop;
    }
}

TEST(LeadPredictor, GpuSamplesPairWithTheirFramesCpuCost) {
    LeadPredictor predictor;
    predictor.cpu_costs[7] = 3.0f;
    // Frame 8 has no CPU cost noted, so its GPU time has nothing to pair with and no cost is
    // pushed.
    EXPECT_EQ(predictor.push_gpu_sample(8, 2.0f), std::nullopt);
    EXPECT_EQ(predictor.push_gpu_sample(7, -1.0f), std::optional<float>(3.0f)) << "a negative GPU time counts as 0";
    EXPECT_EQ(predictor.last_gpu, std::optional<float>(0.0f));
    EXPECT_EQ(predictor.costs.size(), 1u);
    EXPECT_EQ(predictor.push_gpu_sample(7, 1.0f), std::nullopt) << "each frame pairs once";
}

TEST(SampleRing, MaxAndLowerMedian) {
    SampleRing ring(4);
    EXPECT_EQ(ring_median(ring), std::nullopt);
    EXPECT_EQ(ring_max(ring), std::nullopt);
    for (float value : {3.0f, 1.0f, 2.0f, 4.0f}) ring.push(value);
    // Sorted, the values are 1, 2, 3, 4; with an even count the lower of the two middle values is
    // taken, not their mean.
    EXPECT_EQ(ring_median(ring), std::optional<float>(2.0f));
    ring.push(0.5f);  // drops the oldest (3)
    EXPECT_EQ(ring_max(ring), std::optional<float>(4.0f));
    // The ring now holds 1, 2, 4 and 0.5, whose lower middle value is 1.
    EXPECT_EQ(ring_median(ring), std::optional<float>(1.0f));
}

TEST(PhasePacing, AimIsTheFirstGridLineLeavingTheHeadroom) {
    const Instant last{};
    const Duration q = 16ms;
    struct Case {
        Duration elapsed;
        double headroom_ms;
        Duration aim;
    };
    const Case cases[] = {
        {0ms, 0.0, 16ms},   // at least one period
        {5ms, 4.0, 16ms},   // 9 ms fits in the first period
        {10ms, 8.0, 32ms},  // 18 ms does not
        {15ms, 0.4, 16ms},  // within the 5 % tolerance of the first line
    };
    for (const Case& c : cases) EXPECT_EQ(aim_instant(last, last + c.elapsed, q, c.headroom_ms) - last, c.aim);
    // A zero period has no grid to step along, so the last instant comes back unchanged.
    EXPECT_EQ(aim_instant(last, last + 5ms, Duration::zero(), 1.0), last);
}

TEST(PhasePacing, LateMarksOnlyDuringContinuousRedraw) {
    const Duration p = 10ms;
    EXPECT_FALSE(late_marks(14ms, true, p).late);
    EXPECT_TRUE(late_marks(16ms, true, p).late);
    // The two marks exclude each other: 26 ms at a 10 ms period is very late and, as the next
    // check shows, no longer just late.
    EXPECT_TRUE(late_marks(26ms, true, p).very_late);
    EXPECT_FALSE(late_marks(26ms, true, p).late);
    EXPECT_FALSE(late_marks(26ms, false, p).very_late);
    EXPECT_FALSE(late_marks(std::nullopt, true, p).late);
}

TEST(PhasePacing, JudgeAnchorsOnBlockedAcquiresAndMeasuresThePhaseError) {
    LeadPredictor predictor;
    judge(predictor, 0.2f, 100.0, 16.0);
    EXPECT_FALSE(predictor.anchored) << "a free acquire never anchors";
    judge(predictor, 1.5f, 100.0, 16.0);
    EXPECT_TRUE(predictor.anchored);
    EXPECT_EQ(predictor.phase_error_ms, std::nullopt);
    // 133 - 100 = 33 ms, which is 2 x 16 + 1: the answer is the whole pulses and the remainder is
    // the phase error.
    EXPECT_EQ(judge(predictor, 1.5f, 133.0, 16.0), 2u);  // two pulses and 1 ms
    EXPECT_NEAR(*predictor.phase_error_ms, 1.0f, 1e-5);
    // The anchor moves to the acquire itself, not to the grid line at 132, so the next error is
    // measured from here.
    EXPECT_EQ(predictor.anchor_ms, 133.0);
    judge(predictor, 1.5f, 233.0, 16.0);  // beyond three periods: anchored afresh
    EXPECT_EQ(predictor.phase_error_ms, std::nullopt);
    EXPECT_EQ(predictor.anchor_ms, 233.0);
}

TEST(PhasePacing, NextAcquireLearnsFromBlockedAcquiresOnly) {
    const Instant start{};
    const Duration loop_period = 16'666'668ns;
    TargetPacing pacing;
    LeadPredictor predictor;
    AcquireContext context{loop_period, true, false, std::nullopt};
    // The slop line goes to stderr. Two free acquires follow but only the first prints, while both
    // slops are kept.
    testing::internal::CaptureStderr();
    note_next_acquire(pacing, predictor, {start, 0.25f, 0.0}, context);
    note_next_acquire(pacing, predictor, {start + 1ms, 0.4f, 1.0}, context);
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines, " [render] acquire slop measured: 0.250 ms (the acquire-first call's own cost, a free acquire; c3)\n");
    EXPECT_EQ(predictor.acquire_slop, (std::vector<float>{0.25f, 0.4f}));
    EXPECT_FALSE(pacing.last_acquire);
    EXPECT_FALSE(pacing.measured_period);
    EXPECT_FALSE(predictor.anchored);

    // Blocked acquires every 16.7 ms settle the period at their median, never above the loop's.
    for (int pulse = 0; pulse < 10; ++pulse)
        note_next_acquire(pacing, predictor, {start + pulse * 16'700us, 5.0f, pulse * 16.7}, context);
    ASSERT_TRUE(pacing.measured_period);
    // The gaps are 16.7 ms, slightly longer than the loop's 16.666668, so the median is capped at
    // the loop period.
    EXPECT_EQ(*pacing.measured_period, loop_period);
    EXPECT_TRUE(predictor.anchored);
    // The last judge is kept for the trace: one pulse on from the anchor a period before.
    ASSERT_TRUE(pacing.judge);
    EXPECT_EQ(pacing.judge->at, start + 9 * 16'700us);
    EXPECT_TRUE(pacing.judge->blocked);
    EXPECT_EQ(pacing.judge->grid_pulses, 1u);
    ASSERT_TRUE(pacing.judge->anchor_before && pacing.judge->anchor_after);
    EXPECT_NEAR(ms(pacing.judge->at - *pacing.judge->anchor_before), 16.7, 1e-3);
    EXPECT_EQ(*pacing.judge->anchor_after, pacing.judge->at);
    EXPECT_NEAR(pacing.judge->pulse_after_ms, ms(loop_period), 1e-9);
    // The reset also empties the history, so the ten pulses are run again before the missed-frame
    // checks.
    pacing.reset();
    EXPECT_FALSE(pacing.judge) << "a pacing reset clears the judge values";
    for (int pulse = 0; pulse < 10; ++pulse)
        note_next_acquire(pacing, predictor, {start + pulse * 16'700us, 5.0f, pulse * 16.7}, context);

    // An acquire a period after its aim is a missed frame, and the root's stand-in cost is pushed.
    const Instant aim = start + 200ms;
    pacing.aim = aim;
    predictor.last_cost = 4.0f;
    predictor.last_lead = 6.0f;
    const std::size_t costs = predictor.costs.size();
    // An acquire exactly at its aim is on time. It still uses the aim up, so the aim has to be set
    // again for the late case.
    note_next_acquire(pacing, predictor, {aim, 5.0f, 200.0}, context);
    EXPECT_EQ(pacing.missed_frames, 0u);
    EXPECT_FALSE(pacing.aim) << "the acquire takes the aim";
    pacing.aim = aim + 16ms;
    note_next_acquire(pacing, predictor, {aim + 16ms + loop_period, 5.0f, 233.0}, context);
    EXPECT_EQ(pacing.missed_frames, 1u);
    ASSERT_EQ(predictor.costs.size(), costs + 1);
    // The pushed cost is the lateness of 16.667 ms plus the last lead of 6, about 22.667 ms.
    EXPECT_NEAR(predictor.costs.values().back(), 16.666668f + 6.0f, 1e-3);

    // A free acquire later in the pass takes the pass's blocked instant.
    TargetPacing other;
    AcquireContext pass{loop_period, false, false, start + 300ms};
    note_next_acquire(other, predictor, {start + 301ms, 0.1f, 301.0}, pass);
    EXPECT_EQ(other.last_acquire, std::optional<Instant>(start + 300ms));
}

TEST(PhasePacing, SpinOnlyUnderASmallMeasuredTimerSlop) {
    // A margin of -1 stands for no spinning at all: a slop of 0 or of 2 ms gives none, and 1.5 is
    // capped at 1 ms.
    constexpr std::pair<float, double> kCases[] = {{0.0f, -1}, {2.0f, -1}, {0.5f, 0.5}, {1.5f, 1.0}};
    for (auto [slop, margin_ms] : kCases) {
        SampleRing ring(60);
        ring.push(slop);
        const auto margin = spin_margin(ring);
        if (margin_ms < 0) {
            EXPECT_EQ(margin, std::nullopt) << slop;
        } else {
            ASSERT_TRUE(margin) << slop;
            const double got_ms = std::chrono::duration<double, std::milli>(*margin).count();
            EXPECT_NEAR(got_ms, margin_ms, 1e-6);
        }
    }
    EXPECT_EQ(spin_margin(SampleRing(60)), std::nullopt);
}

TEST(PhasePacing, PhaseDueHoldsRecentTargetsUntilAPeriodLessTheLead) {
    const Instant start{};
    const Duration period = 16ms;
    TargetPacing recent, stale, never, covered;
    recent.last_acquire = start + 40ms;
    stale.last_acquire = start;  // 50 ms ago at 16 ms: more than three periods
    covered.last_acquire = start + 40ms;
    // Targets 3 and 0 share one pacing and are listed out of order, so the result also shows that
    // the list is sorted.
    const std::vector<PhaseCandidate> targets = {
        {TargetId{3}, &recent, false}, {TargetId{1}, &stale, false}, {TargetId{2}, &never, false},
        {TargetId{4}, &covered, true}, {TargetId{0}, &recent, false}};
    const auto due = phase_due_list(targets, start + 50ms, period, 4ms);
    // 40 + 16 - 4 = 52 ms for both. The stale target, the one never acquired and the one flagged
    // true are left out.
    EXPECT_EQ(due, (std::vector<PhaseDue>{{TargetId{0}, start + 52ms}, {TargetId{3}, start + 52ms}}));
    // The period less a 30 ms lead would be negative; it counts as zero, so the target is due at
    // its last acquire, already 10 ms past.
    EXPECT_EQ(phase_due_list(targets, start + 50ms, period, 30ms)[0].due, start + 40ms) << "a lead past the period";
}

}  // namespace
}  // namespace velmar::dashboard_gfx
