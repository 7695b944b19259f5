/*
 * Estimates how long before its deadline a frame must start, from bounded rings of recent
 * measurements. A GPU time is joined to the CPU cost stored under the same frame number, and the
 * sum enters the cost ring; predict then reads the rings and updates last_lead and the saturation
 * count. Until the cost ring is full it answers with half a period.
 */
#include "dashboard/dashboard_gfx/exec/lead_predictor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmar::dashboard_gfx {

void SampleRing::push(float value) {
    if (values_.size() >= capacity_) values_.pop_front();
    values_.push_back(value);
}

std::optional<float> ring_max(const SampleRing& ring) {
    if (ring.empty()) return std::nullopt;
    return *std::max_element(ring.values().begin(), ring.values().end());
}

std::optional<float> ring_median(const SampleRing& ring) {
    if (ring.empty()) return std::nullopt;
    std::vector<float> sorted(ring.values().begin(), ring.values().end());
    std::sort(sorted.begin(), sorted.end());
    return sorted[(sorted.size() - 1) / 2];
}

std::optional<float> LeadPredictor::push_gpu_sample(std::uint64_t frame, float gpu_ms) {
    const auto cpu = cpu_costs.find(frame);
    if (cpu == cpu_costs.end()) return std::nullopt;
    const float cpu_ms = cpu->second;
    // Each CPU cost is used once, so a second GPU sample for the same frame finds nothing and adds
    // no cost.
    cpu_costs.erase(cpu);
    const float gpu = std::max(gpu_ms, 0.0f);
    last_gpu = gpu;
    const float cost = gpu + cpu_ms;
    push_cost(cost);
    return cost;
}

void LeadPredictor::push_cost(float cost_ms) {
    costs.push(cost_ms);
    last_cost = cost_ms;
}

Prediction LeadPredictor::predict(float period_ms) {
    const float upper = std::max(period_ms - 1.0f, 1.0f);
    // The wait spins away up to 1 ms of a timer slop below 2 ms.
    float slop = ring_max(timer_slop).value_or(0.0f);
    // The remainder is what the spin cannot absorb: 1.5 ms leaves 0.5, 0.6 leaves 0, and 2.5
    // counts in full.
    if (slop > 0.0f && slop < 2.0f) slop -= std::min(slop, 1.0f);
    slop = std::max(slop, 0.0f);
    float acquire = kDefaultAcquireSlopMs;
    if (!acquire_slop.empty()) acquire = std::max(*std::min_element(acquire_slop.begin(), acquire_slop.end()), 0.0f);

    Prediction prediction;
    prediction.slop_ms = slop;
    if (costs.size() < kCostSamples) {
        prediction.lead_ms = std::min(upper, std::max(1.0f, period_ms * 0.5f));
        saturation_count = 0;
    } else {
        const std::size_t n = costs.size();
        std::vector<float> sorted(costs.values().begin(), costs.values().end());
        std::sort(sorted.begin(), sorted.end());
        // With the full ring of 60 the rank is 57, so the fourth-largest cost is taken.
        const auto rank = static_cast<std::size_t>(std::ceil(static_cast<double>(n) * 0.95));
        const float percentile = sorted[std::min(rank, n) - 1];
        // A spike above the percentile counts in full when new and fades out over the ring.
        float excess = 0.0f;
        for (std::size_t age = 0; age < n; ++age) {
            const float cost = costs.values()[n - 1 - age];
            // With a percentile of 6 ms, a 12 ms spike adds 6 when newest and 3 once 30 newer
            // costs have followed.
            const float weight = 1.0f - static_cast<float>(age) / static_cast<float>(kCostSamples);
            excess = std::max(excess, std::max(cost - percentile, 0.0f) * weight);
        }
        const float need = percentile + excess + slop + acquire;
        prediction.lead_ms = std::min(upper, std::max(1.0f, need));
        // Judged on the unclamped need, so it marks that the costs no longer fit into the period;
        // the count is the run of such predictions.
        prediction.saturated = need >= upper;
        if (!prediction.saturated)
            saturation_count = 0;
        else if (saturation_count < std::numeric_limits<std::uint32_t>::max())
            ++saturation_count;
    }
    last_lead = prediction.lead_ms;
    return prediction;
}

}  // namespace velmar::dashboard_gfx
