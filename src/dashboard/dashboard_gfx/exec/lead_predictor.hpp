#pragma once
// How early a phase-held frame starts before its deadline: a high percentile of recent whole
// frame costs (CPU plus GPU), the part of the timer's lateness that the final spin does not
// absorb, and the measured acquire slop; clamped between 1 ms and one period less 1 ms. The
// render loop feeds it (costs, timer overshoots, acquire costs) and asks once a cycle.
//
//   predictor.cpu_costs[submission] = cpu_ms;             // at submit
//   predictor.push_gpu_sample(submission, gpu_ms);         // from the GPU poller
//   const Prediction p = predictor.predict(period_ms);     // each cycle
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace velmar::dashboard_gfx {

// The last `capacity` samples, oldest dropped first.
class SampleRing {
public:
    explicit SampleRing(std::size_t capacity) : capacity_(capacity) {}
    void push(float value);
    std::size_t size() const noexcept { return values_.size(); }
    bool empty() const noexcept { return values_.empty(); }
    const std::deque<float>& values() const noexcept { return values_; }  // oldest first
    void clear() { values_.clear(); }

private:
    std::size_t capacity_;
    std::deque<float> values_;
};

std::optional<float> ring_max(const SampleRing& ring);
// The lower median for an even count.
std::optional<float> ring_median(const SampleRing& ring);

struct Prediction {
    float lead_ms = 0.0f;
    float slop_ms = 0.0f;  // the timer slop the spin leaves
    bool saturated = false;
};

class LeadPredictor {
public:
    static constexpr std::size_t kCostSamples = 60;
    static constexpr std::size_t kAcquireSamples = 8;
    static constexpr float kDefaultAcquireSlopMs = 0.3f;

    // Pairs a GPU time with the CPU cost recorded for the same frame; the frame's whole cost, or
    // nothing when the frame's CPU cost is unknown.
    std::optional<float> push_gpu_sample(std::uint64_t frame, float gpu_ms);
    Prediction predict(float period_ms);
    // A late acquire's stand-in cost, pushed among the measured ones.
    void push_cost(float cost_ms);

    std::map<std::uint64_t, float> cpu_costs;  // by submission number
    SampleRing costs{kCostSamples};
    SampleRing timer_slop{kCostSamples};
    std::vector<float> acquire_slop;  // free acquires' own costs, at most kAcquireSamples
    std::optional<float> last_gpu, last_cost, last_lead, latest_overshoot;
    std::uint32_t saturation_count = 0;

    // The vsync-grid judge, moved only by the root target's measurements.
    bool anchored = false;
    double anchor_ms = 0.0;
    std::optional<float> phase_error_ms;
};

}  // namespace velmar::dashboard_gfx
