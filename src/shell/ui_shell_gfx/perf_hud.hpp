#pragma once
// The frame timing report (DASH_PERF=1): a running account of how the frame thread spends its
// time, printed to standard error: a banner, a report every 120 frames (or after 2 s when frames
// are scarce) with the performance spans and counts gathered since, a detail line for every late
// or held frame with the two frames before it, 30 lines after a table level toggle, and the slow
// spans and slow resolves of the performance registry.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell_gfx/shell_tally.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::ui_shell_gfx {

// GPU times of a frame, which may arrive frames late.
struct GpuTimes {
    float gpu_ms = 0.0f;
    std::array<std::optional<float>, 3> extra{};
    std::uint8_t frames_back = 0;  // 0 this frame, 1 the previous, 2 the one before
};

struct FrameCounters {
    std::uint64_t packets_published = 0, packets_dropped = 0, publish_skipped = 0, alloc_record = 0;
    std::uint64_t show_forced = 0, show_occluded = 0, bodies_returned = 0, bodies_dropped = 0, mailboxes_dropped = 0;
    std::uint64_t packet_age = 0, present_to_publish = 0, presented_freed = 0, presented_stale = 0;
};

// One frame as the App times it; milliseconds.
struct FrameTimingRecord {
    std::optional<std::pair<float, float>> animation;  // advanced, wall
    std::optional<float> request_ms;                   // the frame answered a render request
    std::optional<GpuTimes> gpu;
    float prepare = 0, raster = 0, present = 0, acquire = 0;
    float interval = 0;
    float frame_period = 0;  // 1 or less means 16.666666
    float between = 0;
    float publish = 0, encode = 0;
    FrameCounters counters;  // cumulative
    std::string targets;     // the per-target list after "root {}, +{} other"
};

enum class FrameClass : std::uint8_t { kOnTime, kLate, kLost, kHeld };
FrameClass classify_frame(float interval, float frame_period, bool idle, std::optional<float> request_ms);

// The "start: ... /min" text of the idle account; every counter of the tally is reset to zero.
std::string idle_text(ShellTally& tally, std::uint64_t guard_refused, float between_ms);

std::string animation_summary_line(const AnimationSummary& summary, float frame_period);

class PerfHud {
public:
    using Sink = std::function<void(const std::string&)>;
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    // How many frames after a level toggle get a line each.
    static constexpr std::uint32_t kFollowFrames = 30;
    // Turns performance recording on and prints the banner. Lines go to standard error unless a
    // sink is given; the window's clock is the steady clock unless `now` is given.
    explicit PerfHud(bool threaded, ShellTally* tallies = nullptr, Sink sink = {}, Now now = {});

    void end_frame(const FrameTimingRecord& record, bool flat, std::uint64_t dashboards);
    void frame();  // a frame notice of a window other than the root
    void report();

    // The shell's notes the App hands on: a window frame's present code (0 or 1; others are not
    // counted), a hidden-born window shown by the time rule or on a visibility report (the
    // report's "show.forced" and "show.occluded"), and the time from a wake to its frame.
    void count_present(std::uint8_t code);
    void count_show_forced() { ++shows_forced_; }
    void count_occluded_birth() { ++occluded_births_; }
    void sample_wake_latency(float ms);
    std::uint64_t presents(std::uint8_t code) const { return code < presents_.size() ? presents_[code] : 0; }
    struct Samples {
        double sum = 0.0;
        float max = 0.0f;
        std::uint64_t count = 0;
    };
    const Samples& wake_latency() const { return wake_latency_; }
    // A frame report the renderer sent between frames: its frame time, when it carries one.
    void sample_frame_time(float ms) {
        frame_time_.sum += ms;
        frame_time_.max = std::max(frame_time_.max, ms);
        ++frame_time_.count;
    }
    const Samples& frame_time() const { return frame_time_; }
    // Frames that submitted no picture, and tool-window frames dropped as equal to the last one.
    void count_unsubmitted() { ++unsubmitted_; }
    void count_unchanged() { ++unchanged_; }
    std::uint64_t unsubmitted() const { return unsubmitted_; }
    std::uint64_t unchanged() const { return unchanged_; }

private:
    struct Stage {
        double sum = 0.0;
        float max = 0.0f;
        void add(float value) {
            sum += value;
            max = std::max(max, value);
        }
    };
    struct History {
        std::optional<FrameTimingRecord> record;
        std::vector<ui_shell::PerfMark> marks;
    };
    void print(const std::string& line) const { sink_(line); }
    std::string history_part(const History& history) const;
    std::string gpu_summary(double frames) const;

    bool threaded_;
    ShellTally* tallies_;
    Sink sink_;
    Now now_;
    bool flat_ = false;
    std::uint64_t dashboards_ = 0;
    std::chrono::steady_clock::time_point window_start_;
    std::uint32_t frames_ = 0;
    std::uint32_t notices_ = 0;
    Stage cpu_, between_, prepare_, encode_, raster_, present_, acquire_, publish_, gpu_, request_, interval_;
    // The extra GPU figures come only with some readings: each is averaged over its own frames.
    std::array<Stage, 3> gpu_extra_{};
    std::array<std::uint32_t, 3> gpu_extra_frames_{};
    std::uint64_t interval_count_ = 0, lost_ = 0, late_ = 0, held_ = 0;
    double anim_advanced_ = 0.0, anim_wall_ = 0.0;
    FrameCounters baseline_{}, last_counters_{};
    bool has_baseline_ = false;
    std::string last_targets_;
    History previous_, two_back_;
    std::uint32_t follow_left_ = 0, follow_index_ = 0;
    std::uint64_t guard_refused_total_ = 0;
    std::array<std::uint64_t, 2> presents_{};
    std::uint64_t shows_forced_ = 0, occluded_births_ = 0;  // cumulative, as the record's counters
    Samples wake_latency_;
    Samples frame_time_;
    std::uint64_t unsubmitted_ = 0, unchanged_ = 0;
};

}  // namespace velmar::ui_shell_gfx
