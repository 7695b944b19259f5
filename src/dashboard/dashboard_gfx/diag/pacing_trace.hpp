#pragma once
// An optional recorder of the render loop's root-window frames: with DASH_PACING_TRACE naming a
// file, the loop offers one sample per drawn root frame; the trace keeps a triggered window of
// them and, when the window ends or the loop shuts down, a writer thread saves them as CSV
// ("# pacing-trace-v1; ..." preamble, one comment line, a 50-column header, one row per frame).
// The trace never changes pacing.
//
//   PacingTrace trace = PacingTrace::arm(description);   // loop start
//   if (trace.armed()) trace.offer(sample);              // each drawn root frame
//   // dropping the trace saves what an unfinished window kept
#include <chrono>
#include <cstdint>
#include <vector>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace velmar::dashboard_gfx {

using TraceInstant = std::chrono::steady_clock::time_point;

struct TraceSpan {
    TraceInstant start, end;
};

// The host frame's work counters; absent when the frame was not drawn.
struct TraceWork {
    float encode_ms = 0.0f;
    std::uint32_t rebuilds = 0, deferred = 0, flat_builds = 0, lod_rasters = 0, ladder_misses = 0, ladder_landed = 0;
};

// What the vsync judge saw for the frame.
struct TraceJudge {
    TraceInstant at;
    std::optional<TraceInstant> anchor_before, anchor_after;
    double pulse_before_ms = 0.0, pulse_after_ms = 0.0;
    bool blocked = false;
    std::optional<std::uint32_t> grid_pulses;
};

struct TraceSample {
    std::optional<std::uint64_t> seq;  // the submission number after the frame
    std::optional<TraceWork> work;
    std::optional<TraceJudge> judge;
    std::optional<TraceInstant> wake, draw, after_draw, anchor, aim;
    std::optional<TraceSpan> acquire, finish, submit, reg, present, next_acquire;
    std::string acquire_kind;  // "guard", "late" or empty
    std::string reason;        // "fresh", "timer", "landed" or "retry"
    double nominal_ms = 0.0, pulse_ms = 0.0, budget_ms = 0.0, pose_ms = 0.0;
    std::uint64_t serial = 0;
    std::uint32_t width = 0, height = 0;
    std::optional<std::string> live;  // the scene channel running in the frame, e.g. "spin"
    bool presented = false, unseen = false, refused = false, phase = false, vsync = false, flying = false;
    std::optional<bool> next_acquired;
};

class PacingTrace {
public:
    static constexpr std::size_t kWarmupLimit = 600;
    static constexpr std::size_t kPhaseLimit = 720;
    static constexpr std::uint32_t kSpinFrames = 120;

    // Reads DASH_PACING_TRACE and DASH_PACING_TRACE_TRIGGER; unarmed without a path.
    static PacingTrace arm(const std::string& description);
    // The same with the two values given, for callers that read them elsewhere.
    static PacingTrace arm(const std::string& description, std::optional<std::string> path,
                           std::optional<std::string> trigger, TraceInstant origin = std::chrono::steady_clock::now());

    PacingTrace() = default;
    PacingTrace(PacingTrace&&) noexcept;
    PacingTrace& operator=(PacingTrace&&) noexcept;
    ~PacingTrace();  // saves an unfinished window and waits for the writer

    bool armed() const noexcept { return armed_; }
    bool engaged() const noexcept { return engaged_; }
    bool done() const noexcept { return done_; }
    std::size_t kept() const noexcept { return rows_.size(); }
    std::size_t limit() const noexcept { return limit_; }

    void offer(const TraceSample& sample);
    // Hands the rows to the writer thread; once per trace, nothing without rows.
    void save(const std::string& reason);
    // Waits for a writer started by `save`.
    void wait_for_writer();

private:
    void drop_save();

    bool armed_ = false;
    std::optional<std::filesystem::path> path_;
    std::string description_;
    bool phase_trigger_ = false;
    std::size_t limit_ = kWarmupLimit;
    std::vector<TraceSample> rows_;
    std::uint32_t spin_count_ = 0;
    bool engaged_ = false;
    bool done_ = false;
    TraceInstant origin_{};
    std::thread writer_;
};

// The file's text for the rows (preamble, comment, header, rows), as the writer saves it.
std::string pacing_trace_text(const std::vector<TraceSample>& rows, const std::string& description,
                              const std::string& end_reason, TraceInstant origin);

}  // namespace velmar::dashboard_gfx
