/*
 * Collects a window of frame samples in memory and writes it as CSV from a separate thread. arm
 * decides from a path and a trigger whether anything is recorded; offer then watches for a long
 * enough run of presented spin frames, opens the window and calls save when it closes. save moves
 * the rows to the writer thread, which formats them with pacing_trace_text, so the thread that
 * offers samples does neither the formatting nor the file write. The path doubles as the mark that
 * a save is still owed: save empties it, and destroying or overwriting a trace saves an unfinished
 * window first.
 */
#include "dashboard/dashboard_gfx/diag/pacing_trace.hpp"
#include "dashboard/dashboard_gfx/diag/terminal_line.hpp"

#include <cstdio>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/env.hpp"
#include "base/thread_name.hpp"

namespace velmar::dashboard_gfx {
namespace {

constexpr const char* kComment =
    "# Root only; frame is capture index, seq is submission identity; blanks mean unavailable. next_acquire belongs "
    "to the following drawable. No GPU callback or scanout timestamps. Instrumentation adds CPU clock reads.";

// The names stand in the order in which row_text appends its cells; a column added or moved here
// needs the same change there, as nothing checks the two against each other.
constexpr const char* kHeader =
    "frame,serial,seq,reason,live,presented,unseen,refused,phase,flying,pulse_ms,budget_ms,wake_us,draw_us,"
    "after_draw_us,anchor_us,aim_us,pose_ms,acquire_start_us,acquire_end_us,finish_start_us,finish_end_us,"
    "submit_start_us,submit_end_us,register_start_us,register_end_us,present_start_us,present_end_us,"
    "next_acquire_start_us,next_acquire_end_us,next_acquired,width_px,height_px,acquire_kind,vsync,nominal_ms,"
    "judge_us,judge_anchor_before_us,judge_anchor_after_us,judge_pulse_before_ms,judge_pulse_after_ms,"
    "judge_blocked,judge_grid_pulses,encode_ms,rebuilds,deferred,flat_builds,lod_rasters,ladder_misses,ladder_landed";

constexpr const char* kWarmupText = "120 warm-up spin frames";
constexpr const char* kPhaseText = "phase engagement after warm-up; keeps 120 preceding attempts";

const char* flag(bool value) { return value ? "true" : "false"; }

// Whole microseconds from the origin, negative before it.
std::string micros(TraceInstant at, TraceInstant origin) {
    // The smaller instant is subtracted from the larger, so the cast truncates a positive duration
    // and the sign is put back afterwards: 1.5 us before the origin gives -1.
    const auto magnitude = at >= origin ? at - origin : origin - at;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(magnitude).count();
    return at >= origin ? fmt::format("{}", us) : fmt::format("-{}", us);
}

class Row {
public:
    explicit Row(TraceInstant origin) : origin_(origin) {}
    template <typename T>
    void cell(const T& value) { next() += fmt::format("{}", value); }
    // Written without quoting, so the value must hold no comma or line break, or the later columns
    // shift.
    void text(const std::string& value) { next() += value; }
    void boolean(bool value) { next() += flag(value); }
    void decimals(double value) { next() += fmt::format("{:.6f}", value); }
    void blank() { next(); }
    void instant(const std::optional<TraceInstant>& at) {
        std::string& out = next();
        if (at) out += micros(*at, origin_);
    }
    // An absent span still fills both its columns with blanks.
    void span(const std::optional<TraceSpan>& span) {
        instant(span ? std::optional(span->start) : std::nullopt);
        instant(span ? std::optional(span->end) : std::nullopt);
    }
    std::string take() { return std::move(line_); }
    std::size_t cells() const noexcept { return cells_; }

private:
    // Starts a cell: each one but the first puts a comma in front of itself. A caller that appends
    // nothing therefore leaves an empty cell, and the columns after it stay aligned.
    std::string& next() {
        if (cells_++ > 0) line_ += ',';
        return line_;
    }
    TraceInstant origin_;
    std::string line_;
    std::size_t cells_ = 0;
};

std::string row_text(std::size_t index, const TraceSample& sample, TraceInstant origin) {
    Row row(origin);
    row.cell(index);
    row.cell(sample.serial);
    if (sample.seq) row.cell(*sample.seq); else row.blank();
    row.text(sample.reason);
    row.text(sample.live.value_or(std::string{}));
    row.boolean(sample.presented);
    row.boolean(sample.unseen);
    row.boolean(sample.refused);
    row.boolean(sample.phase);
    row.boolean(sample.flying);
    row.decimals(sample.pulse_ms);
    row.decimals(sample.budget_ms);
    row.instant(sample.wake);
    row.instant(sample.draw);
    row.instant(sample.after_draw);
    row.instant(sample.anchor);
    row.instant(sample.aim);
    row.decimals(sample.pose_ms);
    row.span(sample.acquire);
    row.span(sample.finish);
    row.span(sample.submit);
    row.span(sample.reg);
    row.span(sample.present);
    row.span(sample.next_acquire);
    if (sample.next_acquired) row.boolean(*sample.next_acquired); else row.blank();
    row.cell(sample.width);
    row.cell(sample.height);
    row.text(sample.acquire_kind);
    row.boolean(sample.vsync);
    row.decimals(sample.nominal_ms);
    if (const auto& judge = sample.judge) {
        row.instant(judge->at);
        row.instant(judge->anchor_before);
        row.instant(judge->anchor_after);
        row.decimals(judge->pulse_before_ms);
        row.decimals(judge->pulse_after_ms);
        row.boolean(judge->blocked);
        if (judge->grid_pulses) row.cell(*judge->grid_pulses); else row.blank();
    } else {
        // One blank for each judge column: three instants, two pulses, blocked and grid_pulses.
        for (int cell = 0; cell < 7; ++cell) row.blank();
    }
    if (const auto& work = sample.work) {
        row.decimals(work->encode_ms);
        for (std::uint32_t count : {work->rebuilds, work->deferred, work->flat_builds, work->lod_rasters,
                                    work->ladder_misses, work->ladder_landed})
            row.cell(count);
    } else {
        // Seven again: encode_ms and the six counters.
        for (int cell = 0; cell < 7; ++cell) row.blank();
    }
    return row.take();
}

// An absent live compares unequal to "spin", so a frame without a scene channel breaks the run.
bool qualifying_spin(const TraceSample& sample) { return sample.presented && sample.live == "spin"; }

}  // namespace

std::string pacing_trace_text(const std::vector<TraceSample>& rows, const std::string& description,
                              const std::string& end_reason, TraceInstant origin) {
    std::string text = fmt::format("# pacing-trace-v1; {}; end={}; timestamps=monotonic_us; pose=scene_ms\n",
                                   description, end_reason);
    text += kComment;
    text += '\n';
    text += kHeader;
    text += '\n';
    // The frame column is the position among the kept rows, starting at 0; serial and seq are what
    // identify the frame outside the trace.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        text += row_text(index, rows[index], origin);
        text += '\n';
    }
    return text;
}

PacingTrace PacingTrace::arm(const std::string& description) {
    return arm(description, env::get("DASH_PACING_TRACE"), env::get("DASH_PACING_TRACE_TRIGGER"));
}

PacingTrace PacingTrace::arm(const std::string& description, std::optional<std::string> path,
                             std::optional<std::string> trigger, TraceInstant origin) {
    PacingTrace trace;
    // An unset and an empty path both give the default trace, whose offer returns at once.
    if (!path || path->empty()) return trace;
    // Any trigger other than "phase", including none, selects the warm-up window.
    trace.phase_trigger_ = trigger == "phase";
    trace.limit_ = trace.phase_trigger_ ? kPhaseLimit : kWarmupLimit;
    const char* trigger_text = trace.phase_trigger_ ? kPhaseText : kWarmupText;
    terminal_line(fmt::format("[pacing-trace] armed: {} ({}, up to {} root attempts)", *path, trigger_text, trace.limit_));
    trace.armed_ = true;
    trace.path_ = std::filesystem::path(*path);
    trace.description_ = fmt::format("{}; trigger={}", description, trigger_text);
    // Room for the whole window is taken now, so push_back does not reallocate in the middle of
    // the frames being timed.
    trace.rows_.reserve(trace.limit_);
    trace.origin_ = origin;
    return trace;
}

// The members already hold their defaults here, so the assignment's drop_save finds nothing to
// save or join.
PacingTrace::PacingTrace(PacingTrace&& other) noexcept { *this = std::move(other); }

PacingTrace& PacingTrace::operator=(PacingTrace&& other) noexcept {
    if (this == &other) return *this;
    // Must come first: it saves this trace's own open window and joins its writer. Assigning over
    // a std::thread that is still joinable would end the process.
    drop_save();
    // Disarming the source and taking its path keep its destructor from saving the same window a
    // second time.
    armed_ = std::exchange(other.armed_, false);
    path_ = std::exchange(other.path_, std::nullopt);
    description_ = std::move(other.description_);
    phase_trigger_ = other.phase_trigger_;
    limit_ = other.limit_;
    rows_ = std::move(other.rows_);
    spin_count_ = other.spin_count_;
    engaged_ = other.engaged_;
    done_ = other.done_;
    origin_ = other.origin_;
    writer_ = std::move(other.writer_);
    return *this;
}

PacingTrace::~PacingTrace() { drop_save(); }

void PacingTrace::drop_save() {
    // A window that has been saved has no path left and is skipped. A phase trace that never
    // engaged still holds up to 120 recent rows and saves them under its own reason; a warm-up
    // trace that never engaged has no rows, so save writes nothing.
    if (armed_ && path_) save(phase_trigger_ && !engaged_ ? "shutdown-before-phase" : "shutdown-partial");
    wait_for_writer();
}

void PacingTrace::wait_for_writer() {
    if (writer_.joinable()) writer_.join();
}

void PacingTrace::offer(const TraceSample& sample) {
    if (!armed_ || done_) return;
    if (engaged_) {
        rows_.push_back(sample);
        const bool at_limit = rows_.size() >= limit_;
        // A frame that was not presented does not end the window, whatever its live says. The
        // frame that ends it is already in the rows.
        const bool spin_ended = sample.presented && sample.live != "spin";
        if (at_limit || spin_ended) {
            done_ = true;
            // When both conditions hold on one frame, the limit is the reason given.
            save(at_limit ? "limit" : "spin-ended");
        }
        return;
    }
    if (!phase_trigger_) {
        // One frame that is not a presented spin frame starts the count again from zero.
        spin_count_ = qualifying_spin(sample) ? spin_count_ + 1 : 0;
        if (spin_count_ >= kSpinFrames) engaged_ = true;  // the engaging frame itself is not kept
        return;
    }
    // Tested before this frame is counted, so 120 qualifying frames must already lie behind it; a
    // flying frame that is itself the 120th does not engage. Those 120 rows are kept and this one
    // is added, which leaves 720 - 120 = 600 rows from the engaging frame on.
    if (spin_count_ == kSpinFrames && sample.flying && sample.live == "spin") {
        engaged_ = true;
    } else if (rows_.size() >= kSpinFrames) {
        // Until the trigger, the rows slide: the oldest goes before the new one is added, so no
        // more than 120 are held.
        rows_.erase(rows_.begin());
    }
    // The count stops at 120 so that the equality test above still holds after a longer spin.
    spin_count_ = qualifying_spin(sample) ? std::min(spin_count_ + 1, kSpinFrames) : 0;
    rows_.push_back(sample);
}

void PacingTrace::save(const std::string& reason) {
    if (!path_) return;
    // The path is spent even if there turn out to be no rows, so a later call returns at the top.
    const std::filesystem::path path = std::move(*path_);
    path_.reset();
    if (rows_.empty()) return;
    std::vector<TraceSample> rows = std::move(rows_);
    rows_.clear();
    // writer_ must not be joinable when the new thread is assigned to it.
    wait_for_writer();
    try {
        // Everything is captured by value or moved in, so the writer never reads the trace, which
        // may be moved while it runs.
        writer_ = std::thread([path, rows = std::move(rows), description = description_, reason, origin = origin_] {
            set_current_thread_name("dashboard-trace-writer");
            const std::string text = pacing_trace_text(rows, description, reason, origin);
            // Written beside the target and renamed over it, so an interrupted run leaves no half file.
            if (auto written = replace_file_atomically(path, text); !written) {
                terminal_line(fmt::format("[pacing-trace] could not write {}: {}", path.string(),
                          written.error().code.message()));
                return;
            }
            terminal_line(fmt::format("[pacing-trace] saved {} rows ({}): {}", rows.size(), reason, path.string()));
        });
    } catch (const std::system_error& error) {
        terminal_line(fmt::format("[pacing-trace] could not start writer: {}", error.what()));
    }
}

}  // namespace velmar::dashboard_gfx
