#pragma once
// The renderer's per-frame timings folded into a window that, every 120 frames, becomes one
// "[perf] render" line and starts over. The cell formatters are shared with the window shell's
// performance overlay, so their texts live here once.
//
//   if (auto line = render_perf_summary(window, stats)) std::fputs(line->c_str(), stderr);
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "dashboard/dashboard/scene/motion.hpp"

namespace velmar::dashboard {

struct GpuSample {
    float gpu_ms = 0.0f;
    std::optional<float> cyl_ms;  // the cylinder pass
    std::optional<float> ovl_ms;  // the overlay pass
    std::optional<float> lead_ms;
    bool operator==(const GpuSample&) const = default;
};

// Cumulative counters: the latest values, not increments.
struct FenceCounters {
    std::uint32_t skipped = 0, refused = 0, inverted = 0;
    bool operator==(const FenceCounters&) const = default;
};

// One report of the renderer, covering `frames` frames (at least one). Times in ms.
struct RenderFrameStats {
    std::uint32_t frames = 0;
    std::uint32_t presented = 0;
    std::uint8_t presented_byte = 0;
    std::uint32_t unseen = 0;
    std::uint32_t own = 0;
    std::uint8_t own_byte = 0;
    std::uint32_t own_timer = 0, own_landed = 0, own_retry = 0;
    std::uint32_t parked = 0;
    float interval_ms = 0.0f, encode_ms = 0.0f, acquire_ms = 0.0f, present_ms = 0.0f;  // totals
    std::uint32_t lost = 0, late = 0;
    std::optional<GpuSample> gpu;
    FenceCounters fence_counters;
    std::optional<float> input_to_present_ms, packet_age_ms, packet_wait_ms, phase_budget_ms, edge_wait_ms,
        anchor_jitter_ms, timer_slop_ms, gpu_frame_ms, pose_lead_ms;
    std::uint32_t phase_missed = 0;
    std::array<std::uint32_t, 4> wakes{};  // a, b, c, d
    std::uint32_t bodies_returned = 0, bodies_dropped = 0;
    std::array<std::uint32_t, 2> pulses{};
    std::uint8_t pulses_byte = 0;
    std::uint32_t frozen = 0;  // frames rendered while the scene was frozen
    std::array<std::uint32_t, kChannelCount> live_channels{};
    std::uint8_t budget_saturated = 0;
    bool operator==(const RenderFrameStats&) const = default;
};

struct TotalMax {
    float total = 0.0f, max = 0.0f;
};
struct Statistic {
    float total = 0.0f, max = 0.0f;
    std::uint32_t count = 0;
};

struct RenderPerfWindow {
    std::optional<float> timer_slop_max;
    std::uint64_t frames = 0, presented = 0, unseen = 0, own = 0, own_timer = 0, own_landed = 0, own_retry = 0,
                  parked = 0;
    TotalMax interval, encode, acquire, present;
    Statistic gpu, cyl, ovl, lead, input_to_present, packet_age, packet_wait, phase_budget, edge_wait, gpu_frame,
        pose_lead;
    FenceCounters fence_base, fence_now;
    std::uint64_t phase_missed = 0;
    std::array<std::uint64_t, 4> wakes{};
    std::uint64_t bodies_returned = 0, bodies_dropped = 0, lost = 0, late = 0;
    std::array<std::uint64_t, 2> pulses{};
    std::uint64_t frozen = 0;
    std::array<std::uint64_t, kChannelCount> live_channels{};
    double jitter_sum = 0.0, jitter_sum_squares = 0.0;
    std::uint32_t jitter_count = 0;
    bool gpu_readable = false;   // set by the renderer; survives the reset
    bool phase_tracked = false;  // set by the renderer; survives the reset
    bool pulses_seen = false;
    bool budget_saturated = false;
};

inline constexpr std::uint64_t kPerfSummaryFrames = 120;

void render_perf_accumulate(RenderPerfWindow& window, const RenderFrameStats& stats);
// Accumulates; once the window covers 120 frames, gives its line and starts a new window.
// `clock_fixed` names the process clock's arm in the line.
std::optional<std::string> render_perf_summary(RenderPerfWindow& window, const RenderFrameStats& stats,
                                               bool clock_fixed);
std::optional<std::string> render_perf_summary(RenderPerfWindow& window, const RenderFrameStats& stats);

std::string format_mean_max(float total, float max, std::uint32_t count);
std::string format_mean_max_or_empty(float total, float max, std::uint32_t count);
std::string format_gpu_cell(bool readable, float total, float max, std::uint32_t count);
std::string format_pass_times(const Statistic& cyl, const Statistic& ovl);
std::string format_fence_deltas(const FenceCounters& base, const FenceCounters& now);
std::string format_budget(float total, float max, std::uint32_t count, bool saturated);
std::string format_live_channels(const std::array<std::uint64_t, kChannelCount>& counts, std::size_t len);

}  // namespace velmar::dashboard
