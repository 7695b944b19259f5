#include "app/velmar_client/app/tick.hpp"

#include <algorithm>
#include <iterator>

#include "base/clock.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace {

void fold_into(OptionalInstant& wake, OptionalInstant candidate) {
    if (candidate && (!wake || *candidate < *wake)) wake = candidate;
}

std::int64_t wall_millis(const Clock& clock) { return static_cast<std::int64_t>(epoch_millis(clock.wall_now())); }

constexpr std::string_view kUnixTimerMarks[] = {"live.hub.due", "run.due", "wire.due"};
constexpr std::string_view kJobMarks[] = {"data.due", "run.job.due", "team.job.due", "asset.job.due"};
constexpr RedrawTarget kCaretTargets[] = {RedrawTarget::kAssistant, RedrawTarget::kAgentCreator, RedrawTarget::kEditor,
                                          RedrawTarget::kTeams,     RedrawTarget::kRoot,         RedrawTarget::kBrowser,
                                          RedrawTarget::kRoot,      RedrawTarget::kRoot};
static_assert(std::size(kCaretTargets) == kCaretFieldCount, "every caret field redraws its window");

}  // namespace

OptionalInstant fold_deadline(std::span<const OptionalInstant> candidates) {
    OptionalInstant earliest;
    for (const OptionalInstant& candidate : candidates) fold_into(earliest, candidate);
    return earliest;
}

void expire_sticky_repaints(std::span<StickyRepaint> flags, Instant now) {
    for (StickyRepaint& flag : flags) {
        if (!flag.set || !flag.since) continue;
        if (std::chrono::duration_cast<std::chrono::milliseconds>(now - *flag.since) >= kStickyRepaintHold) flag.set = false;
    }
}

OptionalInstant FrameTicker::next_deadline(Instant now, TickPorts& ports) const {
    const auto period = effective_frame_period(frame_period_);
    const FoldCandidates candidates = ports.fold_candidates(now, period);
    OptionalInstant fold = fold_deadline(candidates);
    if (pump_owed_) fold_into(fold, now + period);
    return fold;
}

OptionalInstant FrameTicker::tick(Instant now, bool animating, TickPorts& ports) {
    animating_ = animating;
    next_wake_.reset();
    const auto period = effective_frame_period(frame_period_);

    // The pump runs only once a deadline armed by an earlier tick has passed, at most once here.
    OptionalInstant fold = next_deadline(now, ports);
    if (pump_due_ && *pump_due_ <= now && fold) {
        ui_shell::perf_mark("live.pump.due", 1);
        ports.pump();
        fold = next_deadline(now, ports);
    }
    // A later deadline armed before must not hide an earlier one asked for since (a command's
    // time-out must not hold back a deferred walk); a source asking for the next frame every tick
    // is not pushed forward either, as the one armed before is the earlier.
    if (!fold) pump_due_.reset();
    else if (!pump_due_ || *pump_due_ <= now || *fold < *pump_due_) pump_due_ = fold;

    const OptionalInstant preview = ports.preview_pending() ? OptionalInstant(now + period) : std::nullopt;
    if (preview_due_ && *preview_due_ <= now && preview) {
        ui_shell::perf_mark("live.preview.due", 1);
        ports.redraw(RedrawTarget::kRoot, "deadline");
    }
    if (!preview) preview_due_.reset();
    else if (!preview_due_ || *preview_due_ <= now) preview_due_ = preview;

    // An animation or a golden step to come keeps the loop awake by itself; the blink timers
    // would only add wakes.
    const bool free = !animating && !ports.golden_pending();
    if (free && ports.wants_pulse()) {
        const Instant fresh = clock_.now();
        if (!pulse_due_ || *pulse_due_ <= fresh) {
            pulse_due_ = fresh + kPulsePeriod;
            ports.pulse_fired();
        }
    } else {
        pulse_due_.reset();
    }

    OptionalInstant wake = free ? pulse_due_ : std::nullopt;
    fold_into(wake, pump_due_);
    fold_into(wake, preview_due_);
    settle_viewers(wake, ports);

    blink_carets(clock_.now(), free, wake, ports);

    pump_owed_ = false;
    std::int64_t now_ms = wall_millis(clock_);
    fire_unix_timer(UnixTimer::kHub, now, now_ms, wake, ports);

    if (const auto minute = ports.clocks_minute()) {
        const auto boundary = static_cast<std::int64_t>((*minute + 1) * 60'000);
        now_ms = wall_millis(clock_);
        if (now_ms < boundary) {
            fold_into(wake, clock_.now() + std::chrono::milliseconds(boundary - now_ms));
        } else {
            // The pump rebuilds the rows and asks for the frame that shows them ("damage"): a
            // frame asked for here would only draw the old minute once more.
            if (clocks_memo_ != boundary) {
                clocks_memo_ = boundary;
                ui_shell::perf_mark("clocks.due", 1);
            }
            // Owed until the pump has moved the minute.
            owe_pump(now, wake);
        }
    }

    fire_unix_timer(UnixTimer::kRun, now, wall_millis(clock_), wake, ports);
    run_service_jobs(wall_millis(clock_), wake, ports);
    fire_unix_timer(UnixTimer::kWire, now, wall_millis(clock_), wake, ports);
    pulse_inspector(wake, ports);

    expire_sticky_repaints(ports.sticky_repaints(), now);
    next_wake_ = wake;
    return wake;
}

void FrameTicker::owe_pump(Instant now, OptionalInstant& wake) {
    pump_owed_ = true;
    const Instant next = now + effective_frame_period(frame_period_);
    if (!pump_due_ || *pump_due_ > next) pump_due_ = next;
    fold_into(wake, pump_due_);
}

void FrameTicker::fire_unix_timer(UnixTimer timer, Instant now, std::int64_t now_ms, OptionalInstant& wake,
                                  TickPorts& ports) {
    const auto due = ports.unix_due(timer);
    if (!due) return;
    if (*due - now_ms <= 0) {
        // The wire slot's due time (an offline publication, a feed command timing out) is met
        // when the pump steps it, not when a window draws: it asks for one frame and keeps the
        // pump owed until the pump moved it.
        const bool asked = timer == UnixTimer::kWire && wire_memo_ == *due;
        if (!asked) {
            ui_shell::perf_mark(kUnixTimerMarks[static_cast<std::size_t>(timer)], 1);
            ports.redraw(RedrawTarget::kRoot, "deadline");
        }
        if (timer == UnixTimer::kWire) {
            wire_memo_ = *due;
            owe_pump(now, wake);
        }
    } else if (!animating_) {
        fold_into(wake, clock_.now() + std::chrono::milliseconds(*due - now_ms));
    }
}

void FrameTicker::run_service_jobs(std::int64_t now_ms, OptionalInstant& wake, TickPorts& ports) {
    for (std::size_t index = 0; index < kServiceJobCount; ++index) {
        const auto job = static_cast<ServiceJob>(index);
        const auto due = ports.job_due(job);
        if (!due) {
            job_memo_[index].reset();
            continue;
        }
        if (*due <= now_ms) {
            // One pump per distinct due time, however many ticks see it.
            if (job_memo_[index] == *due) continue;
            job_memo_[index] = *due;
            ui_shell::perf_mark(kJobMarks[index], 1);
            ports.schedule_job(job);
        } else {
            job_memo_[index].reset();
            fold_into(wake, clock_.now() + std::chrono::milliseconds(*due - now_ms));
        }
    }
}

void FrameTicker::settle_viewers(OptionalInstant& wake, TickPorts& ports) {
    const double clock = ports.process_clock_ms();
    const std::size_t count = ports.dashboard_window_count();
    if (settle_ends_.size() != count) settle_ends_.resize(count);
    for (std::size_t window = 0; window < count; ++window) {
        std::optional<double>& end = settle_ends_[window];
        if (end && clock >= *end) {
            ui_shell::perf_mark("live.settle.due", 1);
            ports.settle_due(window);
        }
        end = ports.settle_end(window, clock);
        if (end) fold_into(wake, ports.clock_at(*end));
    }
}

void FrameTicker::pulse_inspector(OptionalInstant& wake, TickPorts& ports) {
    const double clock = ports.process_clock_ms();
    if (inspector_pulse_.pending && clock >= inspector_pulse_.at) {
        inspector_pulse_ = {};
        ui_shell::perf_mark("live.settle.due", 1);
        ports.redraw(RedrawTarget::kInspector, "deadline");
        return;
    }
    const std::optional<double> wait = ports.inspector_pulse_wait();
    inspector_pulse_ = {.pending = wait.has_value(), .at = clock + std::max(wait.value_or(0.0), 0.0) * 1000.0};
    if (inspector_pulse_.pending) fold_into(wake, ports.clock_at(inspector_pulse_.at));
}

void FrameTicker::blink_carets(Instant now, bool free, OptionalInstant& wake, TickPorts& ports) {
    for (std::size_t index = 0; index < kCaretFieldCount; ++index) {
        const auto field = static_cast<CaretField>(index);
        CaretBlink& blink = blinks_[index];
        const auto owner = ports.caret_owner(field);
        const bool changed = owner ? blink.step(now, *owner) : blink.stop();
        if (changed) {
            ports.show_caret(field, blink.visible());
            ports.redraw(kCaretTargets[index], "deadline");
        }
        if (free && owner) fold_into(wake, blink.next_toggle());
    }
}

}  // namespace velmar::velmar_client
