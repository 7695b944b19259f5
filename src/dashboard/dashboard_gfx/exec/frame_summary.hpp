#pragma once
// DASH_PERF=1: the host frames' results folded into the "[perf] render" line every 120 frames,
// with the GPU clock's pass times and gpu.frame. Both executors feed one.
#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "dashboard/dashboard/scene/perf_summary.hpp"

namespace velmar::dashboard_gfx {

struct FrameResult;

class FrameSummary {
public:
    FrameSummary(bool gpu_readable, bool phase_tracked, bool clock_fixed);

    struct Extras {
        std::optional<float> timer_slop_ms, gpu_frame_ms, budget_ms;
        bool late = false, very_late = false;  // the frame's late marks
        // The loop's counters since the last drawn frame: frames published, stage updates,
        // wakes and commands taken; the bodies of replaced frames returned and dropped; the
        // frames of occluded targets skipped.
        std::array<std::uint32_t, 4> taken{};
        std::uint32_t returned = 0, dropped = 0, skipped = 0;
    };
private:
    friend std::optional<std::string> frame_summary_feed(FrameSummary& summary, const FrameResult& result,
                                                         std::chrono::steady_clock::time_point after_draw,
                                                         const Extras& extras);

    dashboard::RenderPerfWindow window_;
    std::optional<std::chrono::steady_clock::time_point> last_;
    bool clock_fixed_ = false;
};

// Adds one drawn frame to the summary: the line once 120 frames are in, nothing before.
std::optional<std::string> frame_summary_feed(FrameSummary& summary, const FrameResult& result,
                                              std::chrono::steady_clock::time_point after_draw,
                                              const FrameSummary::Extras& extras);

}  // namespace velmar::dashboard_gfx
