/*
 * Turns each drawn frame's FrameResult and the caller's Extras into a stats record for a single
 * frame and folds it into the summary's window, which yields text when a line is due. The
 * constructor settles what the window is told about the GPU clock and phase tracking; between
 * calls only the window and the previous feed's time change. Feeds have to come in drawing order,
 * since the interval is the difference between successive after_draw times.
 */
#include "dashboard/dashboard_gfx/exec/frame_summary.hpp"

#include "dashboard/dashboard_gfx/exec/render_host.hpp"

namespace velmar::dashboard_gfx {

FrameSummary::FrameSummary(bool gpu_readable, bool phase_tracked, bool clock_fixed) : clock_fixed_(clock_fixed) {
    window_.gpu_readable = gpu_readable;
    window_.phase_tracked = phase_tracked;
}

std::optional<std::string> frame_summary_feed(FrameSummary& summary, const FrameResult& result,
                                              std::chrono::steady_clock::time_point after_draw,
                                              const FrameSummary::Extras& extras) {
    dashboard::RenderFrameStats stats;
    stats.frames = 1;
    stats.presented = result.presented ? 1 : 0;
    stats.unseen = result.presented ? 0 : 1;
    // The first frame has no predecessor, so its interval stays unset. last_ moves only after the
    // subtraction; the other way round every interval would be zero.
    if (summary.last_) stats.interval_ms = std::chrono::duration<float, std::milli>(after_draw - *summary.last_).count();
    summary.last_ = after_draw;
    stats.encode_ms = result.encode_ms;
    stats.present_ms = result.present_ms;
    if (result.live_channel && *result.live_channel < stats.live_channels.size()) stats.live_channels[*result.live_channel] = 1;
    if (result.gpu)
        stats.gpu = dashboard::GpuSample{result.gpu->bracket_ms, result.gpu->cylinder_ms, result.gpu->overlay_ms,
                                         result.gpu->lead_ms};
    stats.fence_counters = {result.gpu_frames_skipped, result.gpu_invalid_readings, result.gpu_overlong_passes};
    stats.timer_slop_ms = extras.timer_slop_ms;
    stats.gpu_frame_ms = extras.gpu_frame_ms;
    stats.phase_budget_ms = extras.budget_ms;
    stats.wakes = extras.taken;
    stats.bodies_returned = extras.returned;
    stats.bodies_dropped = extras.dropped;
    stats.parked = extras.skipped;
    stats.late = extras.late ? 1 : 0;
    stats.lost = extras.very_late ? 1 : 0;
    return dashboard::render_perf_summary(summary.window_, stats, summary.clock_fixed_);
}

}  // namespace velmar::dashboard_gfx
