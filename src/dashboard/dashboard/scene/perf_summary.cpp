/*
 * Sums per-frame render stats in a window and turns each full window into one log line.
 * `render_perf_summary` drives it: it accumulates the record, and once enough frames are in,
 * formats the line and resets the window for the next stretch. The smaller formatters each make
 * one cell of that line and decide what stands there when there were no readings.
 */
#include "dashboard/dashboard/scene/perf_summary.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "dashboard/dashboard/scene/process_clock.hpp"

namespace velmar::dashboard {
namespace {

// A NaN on either side keeps the old max.
void raise(float& max, float value) {
    if (value > max) max = value;
}

// `value` covers all of the record's frames, so the total takes it whole while the maximum sees
// the mean per frame: 30 ms over 3 frames adds 30 and offers 10. `frames` must not be 0.
void add_time(TotalMax& slot, float value, std::uint32_t frames) {
    slot.total += value;
    raise(slot.max, value / static_cast<float>(frames));
}

// A missing sample leaves the count alone too, so means cover only the frames that had one.
void add_sample(Statistic& slot, const std::optional<float>& sample) {
    if (!sample) return;
    slot.total += *sample;
    raise(slot.max, *sample);
    ++slot.count;
}

std::string mean_max(const Statistic& s) { return format_mean_max(s.total, s.max, s.count); }

std::string jitter_cell(const RenderPerfWindow& w) {
    if (w.jitter_count == 0) return "-";
    const double count = w.jitter_count;
    const double mean = w.jitter_sum / count;
    // The deviation is the root of the mean square less the squared mean: samples 1 and 3 give 10
    // / 2 - 2 * 2 = 1, so "1.00 (2)". Rounding can push nearly equal samples slightly below zero,
    // where the root would be NaN, hence the floor.
    const double deviation = std::sqrt(std::max(w.jitter_sum_squares / count - mean * mean, 0.0));
    return fmt::format("{:.2f} ({})", deviation, w.jitter_count);
}

std::string format_line(const RenderPerfWindow& w, bool clock_fixed) {
    // The floor of 1 keeps the means below from dividing by zero in an empty window.
    const auto frames = static_cast<float>(std::max<std::uint64_t>(w.frames, 1));
    std::string gpu = format_gpu_cell(w.gpu_readable, w.gpu.total, w.gpu.max, w.gpu.count);
    // The appended parts bring their own leading space and are empty when they have nothing to
    // report, so the cell needs no separators.
    gpu += format_pass_times(w.cyl, w.ovl);
    if (w.lead.count > 0) {
        gpu += fmt::format(" lead {:.2f}/{:.2f} ({})", w.lead.total / static_cast<float>(w.lead.count), w.lead.max,
                           w.lead.count);
    }
    gpu += format_fence_deltas(w.fence_base, w.fence_now);
    const std::string own = w.own > 0 ? fmt::format("{} (timer {} landed {} retry {})", w.own, w.own_timer,
                                                    w.own_landed, w.own_retry)
                                      : fmt::format("{}", w.own);
    std::string pulses = w.pulses_seen ? fmt::format("{}/{}", w.pulses[0], w.pulses[1]) : std::string("--");
    if (w.frozen > 0) pulses += fmt::format(" | frozen {}", w.frozen);
    pulses += format_live_channels(w.live_channels, kChannelCount);

    // The arguments follow the placeholders by position. Many share a type, so two swapped ones
    // would still compile and print under the wrong label.
    return fmt::format(
        "[perf] render {} frames ({} presented, {} unseen{}): interval {:.1f}/{:.1f} ms, {} lost, {} late | "
        "encode {:.2f}/{:.2f} | acquire {:.2f}/{:.2f} | present {:.2f}/{:.2f} (mean/max ms) | gpu {} | "
        "input.to_present {} | packet.age {} | packet.wait {} | phase.missed {} | phase.budget {} | "
        "edge.wait {} | phase.anchor.jitter {} | timer.slop max {} | gpu.frame {} | pose.lead {} | "
        "wake a {} b {} c {} d {} | bodies {} returned {} dropped | frames.own {} | frames.parked {} | pulses {}",
        w.frames, w.presented, w.unseen, clock_fixed ? ", clock: FIXED" : "", w.interval.total / frames,
        w.interval.max, w.lost, w.late, w.encode.total / frames, w.encode.max, w.acquire.total / frames,
        w.acquire.max, w.present.total / frames, w.present.max, gpu, mean_max(w.input_to_present),
        mean_max(w.packet_age), mean_max(w.packet_wait),
        w.phase_tracked ? fmt::format("{}", w.phase_missed) : std::string("--"),
        format_budget(w.phase_budget.total, w.phase_budget.max, w.phase_budget.count, w.budget_saturated),
        mean_max(w.edge_wait), jitter_cell(w),
        w.timer_slop_max ? fmt::format("{:.2f}", *w.timer_slop_max) : std::string("-"), mean_max(w.gpu_frame),
        mean_max(w.pose_lead), w.wakes[0], w.wakes[1], w.wakes[2], w.wakes[3], w.bodies_returned, w.bodies_dropped,
        own, w.parked, pulses);
}

// Clears the sums but keeps `gpu_readable` and `phase_tracked`, which accumulation does not set
// and which would otherwise fall back to their defaults. The last fence reading becomes the new
// base: after a window ending at 7, a reading of 9 reports 2.
void reset(RenderPerfWindow& w) {
    RenderPerfWindow fresh;
    fresh.gpu_readable = w.gpu_readable;
    fresh.phase_tracked = w.phase_tracked;
    fresh.fence_base = w.fence_now;
    fresh.fence_now = w.fence_now;
    w = fresh;
}

}  // namespace

// Counts use the same floors as `merge_stats`, so a merged record adds the same number of frames
// as its pieces would have added one by one.
void render_perf_accumulate(RenderPerfWindow& w, const RenderFrameStats& s) {
    const std::uint32_t n = std::max<std::uint32_t>(s.frames, 1);
    w.frames += n;
    w.presented += std::max<std::uint32_t>(s.presented, s.presented_byte);
    w.unseen += s.unseen;
    w.own += std::max<std::uint32_t>(s.own, s.own_byte);
    w.own_timer += s.own_timer;
    w.own_landed += s.own_landed;
    w.own_retry += s.own_retry;
    w.parked += s.parked;
    w.lost += s.lost;
    w.late += s.late;
    w.phase_missed += s.phase_missed;
    for (std::size_t wake = 0; wake < w.wakes.size(); ++wake) w.wakes[wake] += s.wakes[wake];
    w.bodies_returned += s.bodies_returned;
    w.bodies_dropped += s.bodies_dropped;
    w.pulses[0] += s.pulses[0];
    w.pulses[1] += s.pulses[1];
    w.frozen += s.frozen;
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) w.live_channels[channel] += s.live_channels[channel];

    // An interval that is not above 0 adds no time, yet its frames are already counted and still
    // divide the mean.
    if (s.interval_ms > 0.0f) add_time(w.interval, s.interval_ms, n);
    add_time(w.encode, s.encode_ms, n);
    add_time(w.acquire, s.acquire_ms, n);
    add_time(w.present, s.present_ms, n);

    if (s.gpu) {
        add_sample(w.gpu, s.gpu->gpu_ms);
        add_sample(w.cyl, s.gpu->cyl_ms);
        add_sample(w.ovl, s.gpu->ovl_ms);
        add_sample(w.lead, s.gpu->lead_ms);
    }
    add_sample(w.input_to_present, s.input_to_present_ms);
    add_sample(w.packet_age, s.packet_age_ms);
    add_sample(w.packet_wait, s.packet_wait_ms);
    add_sample(w.phase_budget, s.phase_budget_ms);
    add_sample(w.edge_wait, s.edge_wait_ms);
    add_sample(w.gpu_frame, s.gpu_frame_ms);
    add_sample(w.pose_lead, s.pose_lead_ms);
    // Sum, sum of squares and count are enough for the deviation, so no single sample has to be
    // kept.
    if (s.anchor_jitter_ms) {
        const double jitter = *s.anchor_jitter_ms;
        w.jitter_sum += jitter;
        w.jitter_sum_squares += jitter * jitter;
        ++w.jitter_count;
    }
    // The first slop is taken as it is, and an empty slot prints as a dash, which tells "no
    // sample" from a slop of 0.
    if (s.timer_slop_ms) {
        if (!w.timer_slop_max) {
            w.timer_slop_max = *s.timer_slop_ms;
        } else {
            raise(*w.timer_slop_max, *s.timer_slop_ms);
        }
    }
    // The latest totals are stored, not added; the line prints their distance from `fence_base`.
    w.fence_now = s.fence_counters;
    // Once seen, both marks hold until the window is reset.
    w.pulses_seen = w.pulses_seen || s.pulses_byte != 0;
    w.budget_saturated = w.budget_saturated || s.budget_saturated != 0;
}

std::optional<std::string> render_perf_summary(RenderPerfWindow& window, const RenderFrameStats& stats,
                                               bool clock_fixed) {
    // The record is added before the test, so the frame that fills the window belongs to its line.
    // A record of several frames can carry the window past the limit, and the line prints the
    // count reached.
    render_perf_accumulate(window, stats);
    if (window.frames < kPerfSummaryFrames) return std::nullopt;
    std::string line = format_line(window, clock_fixed);
    reset(window);
    return line;
}

// Asks the process clock whether it is fixed; the overload above takes the answer as an argument
// and does not depend on that state.
std::optional<std::string> render_perf_summary(RenderPerfWindow& window, const RenderFrameStats& stats) {
    return render_perf_summary(window, stats, clock_is_fixed());
}

// A total of 6 with maximum 4 over 3 samples gives "2.00/4.00 (3)"; no samples give a dash instead
// of a division by zero.
std::string format_mean_max(float total, float max, std::uint32_t count) {
    if (count == 0) return "-";
    return fmt::format("{:.2f}/{:.2f} ({})", total / static_cast<float>(count), max, count);
}

std::string format_mean_max_or_empty(float total, float max, std::uint32_t count) {
    if (count == 0) return {};
    return format_mean_max(total, max, count);
}

// A dash means the GPU times cannot be read at all, "(no readings)" that they can but none arrived
// in this window.
std::string format_gpu_cell(bool readable, float total, float max, std::uint32_t count) {
    if (!readable) return "-";
    if (count == 0) return "(no readings)";
    return fmt::format("{:.2f}/{:.2f} ms ({})", total / static_cast<float>(count), max, count);
}

std::string format_pass_times(const Statistic& cyl, const Statistic& ovl) {
    std::string out;
    for (const auto& [name, s] : {std::pair{"cyl", cyl}, std::pair{"ovl", ovl}}) {
        if (s.count > 0) out += fmt::format(" {} {:.2f}/{:.2f} ({})", name, s.total / static_cast<float>(s.count), s.max, s.count);
    }
    return out;
}

std::string format_fence_deltas(const FenceCounters& base, const FenceCounters& now) {
    // The counters are unsigned, so one that went backwards is reported as 0: from 10 to 3 a plain
    // subtraction would wrap to 4294967289.
    auto delta = [](std::uint32_t b, std::uint32_t n) { return n > b ? n - b : 0u; };
    const std::uint32_t skipped = delta(base.skipped, now.skipped);
    const std::uint32_t refused = delta(base.refused, now.refused);
    const std::uint32_t inverted = delta(base.inverted, now.inverted);
    if (skipped == 0 && refused == 0 && inverted == 0) return {};
    return fmt::format(" [{} skipped, {} refused, {} inverted]", skipped, refused, inverted);
}

// Without samples the cell is a dash even when `saturated` is set.
std::string format_budget(float total, float max, std::uint32_t count, bool saturated) {
    if (count == 0) return "-";
    const std::string cell = format_mean_max(total, max, count);
    return saturated ? fmt::format("{} SATURATED", cell) : cell;
}

std::string format_live_channels(const std::array<std::uint64_t, kChannelCount>& counts, std::size_t len) {
    std::string out;
    // `len` is capped at the channel count, so a larger value cannot read past the array or the
    // names. Channels with a count of 0 are left out; 12 at index 3 gives " | live.desc.sel 12".
    for (std::size_t channel = 0; channel < std::min(len, kChannelCount); ++channel) {
        if (counts[channel] != 0) out += fmt::format(" | live.desc.{} {}", kChannelNames[channel], counts[channel]);
    }
    return out;
}

}  // namespace velmar::dashboard
