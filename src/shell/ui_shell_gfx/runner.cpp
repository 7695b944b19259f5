/*
 * Decides when each window draws, how far its animation moves per frame and when a window born
 * hidden may appear. Events enter through step(), which dispatches them and returns the redraws,
 * shows, summaries and wait deadline for the caller to act on. A frame goes from the app to the
 * renderer; its notices are read at once in the unthreaded mode, and at the next notice or wait
 * step in the threaded one. The window slots carry the state between these steps, and the show
 * guard lets each armed window be released once.
 */
#include "shell/ui_shell_gfx/runner.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "base/panic.hpp"

namespace velmar::ui_shell_gfx {

namespace {

double seconds(Instant::duration span) { return std::chrono::duration<double>(span).count(); }

// About 30 years: beyond it the nanosecond clock would overflow.
bool deadline_fits(double millis) { return std::isfinite(millis) && millis < 1e12; }

// Keeps the earliest of the instants offered; an empty deadline takes the first one.
void fold(std::optional<Instant>& deadline, Instant at) {
    if (!deadline || at < *deadline) deadline = at;
}

}  // namespace

AnimationSummary SlotClock::summary(WindowId window, float pulse) const {
    AnimationSummary out;
    out.window = window;
    out.frames = frames;
    out.wall = interval_sum;
    out.advanced = advanced;
    out.forgiven = forgiven;
    out.mean_interval = frames > 0 ? interval_sum / frames : 0.0;
    out.longest_interval = longest_interval;
    out.multi_pulse_frames = multi_pulse_frames;
    out.fixed = fixed;
    out.pulse = pulse;
    return out;
}

namespace {

// Setting `last` along with `start` makes the first booked interval run from this frame, not from
// an earlier animation.
void restart(SlotClock& clock, Instant now) {
    clock = SlotClock{};
    clock.start = now;
    clock.last = now;
    clock.ran = true;
}

// `step` has to be the value handed to the caller, since paced_advance subtracts the booked sum
// from the elapsed time to find what is still owed.
void book_frame(SlotClock& clock, Instant now, double step) {
    clock.advanced += step;
    ++clock.frames;
    if (clock.last) {
        const double interval = seconds(now - *clock.last);
        clock.interval_sum += interval;
        clock.longest_interval = std::max(clock.longest_interval, interval);
    }
    clock.last = now;
}

}  // namespace

// Returns the seconds the animation moves in this frame. The frame that starts the clock returns
// 0, and every frame while not running restarts it, so idle time never counts as animation time.
double paced_advance(SlotClock& clock, Instant now, bool running, bool snap, float period) {
    if (!running || !clock.start) {
        restart(clock, now);
        return 0.0;
    }
    const double lag = seconds(now - *clock.start) - clock.advanced - clock.forgiven;
    double step = lag;
    // A stall moves the animation by at most 0.1 s and the rest is written off for good: a lag of
    // 0.25 books 0.15 as forgiven and steps 0.1. Without the booking the next frames would race to
    // catch up.
    if (lag > 0.1) {
        clock.forgiven += lag - 0.1;
        step = 0.1;
    }
    // The clock can be ahead of the wall, because snapping below always moves at least one pulse.
    // It then stands still until time has caught up.
    if (lag < 0.0) {
        step = 0.0;
    } else if (snap && period > 0.0f) {
        const double pulse = period;
        // Whole pulses only, and a second one only from a lag of 2.5 pulses. With a period of
        // 0.01, a lag of 0.026 gives floor(2.1) = 2 pulses, a step of 0.02; the remaining 0.006
        // stays in the lag for the next frame. A lag of 0.003 still gives one full pulse.
        const double pulses = std::max(std::floor(step / pulse - 0.5), 1.0);
        step = std::min(pulse * pulses, 0.1);
        if (pulses > 1.0) ++clock.multi_pulse_frames;
    }
    book_frame(clock, now, step);
    return step;
}

// Unlike paced_advance this keeps no account: whatever exceeds 0.1 s is simply lost, and nothing
// is carried to the next frame.
double wall_clock_dt(std::optional<Instant> last, Instant now, bool running) {
    if (!running || !last) return 0.0;
    return std::min(seconds(now - *last), 0.1);
}

// Moves by the same step whatever time has passed; `now` serves only the interval statistics.
double fixed_advance(SlotClock& clock, Instant now, bool running, float step) {
    if (!running || !clock.start) {
        restart(clock, now);
        // Set after restart(), which replaces the whole clock and would wipe the mark.
        clock.fixed = true;
        return 0.0;
    }
    book_frame(clock, now, step);
    clock.fixed = true;
    return step;
}

// Starts or replaces the window's entry, which also restarts its delay. State 0 waits for any
// present, state 1 for a present of at least `serial`, and state 2 is released. Modes 1, 2 and 3
// release at once and return true, so the caller must show the window; other modes leave it
// waiting.
bool ShowGuard::arm(WindowId window, std::uint8_t state, std::uint64_t serial, std::uint8_t mode, Instant now) {
    if (mode == 2) {
        entries_[window] = Entry{2, serial, now};
        return true;
    }
    entries_[window] = Entry{state, serial, now};
    if (mode == 1 || mode == 3) {
        entries_[window].state = 2;
        return true;
    }
    return false;
}

// True only for the call that makes the change to state 2, so a caller that shows the window on
// true does so once per arming.
bool ShowGuard::release(WindowId window) {
    auto found = entries_.find(window);
    if (found == entries_.end() || found->second.state == 2) return false;
    found->second.state = 2;
    return true;
}

bool ShowGuard::release_if_presented(WindowId window, std::uint64_t presented_serial) {
    auto found = entries_.find(window);
    if (found == entries_.end() || found->second.state == 2) return false;
    // A present of an earlier frame does not count: armed with serial 7, a present of 6 leaves the
    // window waiting and 7 or later releases it.
    if (found->second.state == 1 && presented_serial < found->second.serial) return false;
    found->second.state = 2;
    return true;
}

// The fallback for windows whose present never came. Each is marked released here, so it is
// reported once, and the list is sorted to give an order independent of the container.
std::vector<WindowId> ShowGuard::take_overdue(Instant now, std::chrono::milliseconds delay) {
    std::vector<WindowId> overdue;
    for (auto& [window, entry] : entries_) {
        if (entry.state != 2 && entry.armed + delay <= now) {
            entry.state = 2;
            overdue.push_back(window);
        }
    }
    std::sort(overdue.begin(), overdue.end());
    return overdue;
}

std::optional<Instant> ShowGuard::next_due(Instant now, std::chrono::milliseconds delay) const {
    std::optional<Instant> due;
    for (const auto& [window, entry] : entries_)
        if (entry.state != 2) fold(due, entry.armed + delay);
    // An overdue entry yields `now`, so the wait ends at once instead of aiming at a past instant.
    if (due && *due < now) due = now;
    return due;
}

Runner::Runner(ShellApp& app, RenderHandle& render, RunnerSettings settings, Instant epoch)
    : app_(app), render_(render), settings_(std::move(settings)), epoch_(epoch) {}

// Milliseconds since epoch_, the scale in which slot deadlines are kept; wait_step adds epoch_ to
// turn one back into an instant.
double Runner::millis(Instant at) const { return std::chrono::duration<double, std::milli>(at - epoch_).count(); }

WindowSlot* Runner::slot(WindowId window) {
    auto found = slots_.find(window);
    return found == slots_.end() ? nullptr : &found->second;
}

void Runner::add_window(WindowId window, SlotParams params, std::uint32_t width, std::uint32_t height, float scale,
                        Instant now) {
    WindowSlot fresh;
    fresh.params = params;
    fresh.hidden = params.hidden_birth;
    fresh.width = width;
    fresh.height = height;
    fresh.scale = scale;
    slots_[window] = fresh;
    // Armed before any frame exists, so even a window that never draws becomes overdue. The first
    // published frame arms it again with its serial.
    if (params.hidden_birth && !params.no_show_guard) guard_.arm(window, 0, 0, 4, now);
}

void Runner::remove_window(WindowId window) {
    slots_.erase(window);
    guard_.forget(window);
}

// Puts the slot back to its state before the first frame: the next published picture counts as the
// first of a hidden window and arms the guard again, and clearing has_size keeps a resize to the
// same size from being skipped.
void Runner::reset_window(WindowId window) {
    if (WindowSlot* found = slot(window)) {
        found->hidden = true;
        found->animating = false;
        found->shown = false;
        found->has_size = 0;
    }
}

void Runner::show(WindowId window, WindowSlot& slot, StepOutcome& out) {
    slot.shown = true;
    out.to_show.push_back(window);
    out.redraws.emplace_back(window, "show");
}

// Runs of fewer than three frames give no summary, but the clock is cleared either way so that the
// next animation starts from a fresh one.
void Runner::close_summary(WindowId window, WindowSlot& slot, StepOutcome& out) {
    if (!slot.clock.start) return;
    if (slot.clock.frames >= 3) out.summaries.push_back(slot.clock.summary(window, slot.params.frame_period));
    slot.clock = SlotClock{};
}

StepOutcome Runner::step(const RunnerEvent& event, Instant now) {
    StepOutcome out;
    switch (event.kind) {
    case RunnerKind::kResized: {
        WindowSlot* found = slot(event.window);
        if (!found) break;
        if (event.width == 0 || event.height == 0) {
            found->has_size = 0;
            render_.mark_target(event.window, TargetState::kParked);
            break;
        }
        // A repeated resize is dropped only if size and scale are unchanged, the window has
        // already published a picture and its target flag holds; otherwise the target is set up
        // again and a frame drawn.
        if (found->has_size == 1 && found->last_width == event.width && found->last_height == event.height &&
            found->scale == found->last_scale && !found->hidden && render_.target_flag(event.window, true))
            break;
        render_.mark_target(event.window, TargetState::kLive);
        found->has_size = 1;
        found->last_width = event.width;
        found->last_height = event.height;
        found->last_scale = found->scale;
        render_.resize_target(event.window, event.width, event.height);
        found->width = event.width;
        found->height = event.height;
        RunnerEvent logical;
        logical.kind = RunnerKind::kLogicalResize;
        logical.window = event.window;
        // The app works in logical units: 1500 pixels at scale 1.5 become 1000. It gets them
        // before frame() asks it for a picture, so that picture can use the new size.
        logical.x = static_cast<float>(event.width) / found->scale;
        logical.y = static_cast<float>(event.height) / found->scale;
        app_.input(event.window, logical);
        frame(event.window, now, out);
        break;
    }
    case RunnerKind::kRedraw:
        if (slot(event.window)) frame(event.window, now, out);
        break;
    case RunnerKind::kWake: {
        WindowSlot* found = slot(event.window);
        if (!found) break;
        // With a frame in flight the wake is only remembered. Several such wakes fold into one
        // flag, which drain_notices settles when the frame completes, or frame() clears by
        // drawing.
        if (render_.is_threaded() && found->in_flight) {
            found->deferred_wake = true;
            ++out.deferred;
        } else {
            out.redraws.emplace_back(event.window, "wake");
        }
        break;
    }
    case RunnerKind::kNotice: drain_notices(out); break;
    case RunnerKind::kOccluded: {
        WindowSlot* found = slot(event.window);
        if (!found) break;
        if (event.flag) {
            // Forgetting the size makes the next resize go through in full, even with unchanged
            // dimensions.
            found->has_size = 0;
            render_.mark_target(event.window, TargetState::kParked);
        } else {
            render_.mark_target(event.window, TargetState::kLive);
            if (!render_.is_threaded()) out.redraws.emplace_back(event.window, "occluded");
        }
        break;
    }
    case RunnerKind::kFocused:
        if (!slot(event.window)) break;
        render_.mark_target(event.window, TargetState::kLive);
        if (!render_.is_threaded()) out.redraws.emplace_back(event.window, "focus");
        // The app hears it too: a window given the keyboard back lights its caret again.
        app_.input(event.window, event);
        break;
    case RunnerKind::kWait: wait_step(now, out); break;
    default: app_.input(event.window, event); break;
    }
    return out;
}

void Runner::wait_step(Instant now, StepOutcome& out) {
    // Must come first: the notices clear in_flight and arm the deadlines that the loops below
    // read.
    drain_notices(out);
    const bool threaded = render_.is_threaded();
    std::optional<Instant> deadline;
    bool requested = false;
    for (auto& [window, slot] : slots_) {
        if (!render_.target_flag(window, slot.animating)) {
            (void)render_.target_frame_time(window);
            continue;
        }
        const std::optional<Instant> frame_time = render_.target_frame_time(window);
        if (threaded) {
            // Such a window needs no redraw yet: its notice or its armed deadline will bring the
            // next one.
            if (slot.in_flight || slot.deadline_armed || frame_time) continue;
        } else if (frame_time && *frame_time > now) {
            // The target is not ready before frame_time, so the wait is shortened to that instant
            // instead of drawing now.
            out.retry_pulses.push_back(window);
            fold(deadline, *frame_time);
            continue;
        }
        out.redraws.emplace_back(window, "anim");
        requested = true;
    }
    for (auto& [window, label] : app_.tick(now, requested)) {
        WindowSlot* found = slot(window);
        const bool deferrable = std::find(settings_.deferrable_labels.begin(), settings_.deferrable_labels.end(), label) !=
                                settings_.deferrable_labels.end();
        // The same deferral as for a wake event, limited to the labels named in the settings;
        // other labels are redrawn at once.
        if (deferrable && found && threaded && found->in_flight) {
            found->deferred_wake = true;
            ++out.deferred;
        } else {
            out.redraws.emplace_back(window, std::move(label));
        }
    }
    for (WindowId window : guard_.take_overdue(now)) {
        out.forced_shows.push_back(window);
        out.to_show.push_back(window);
        // The show is still reported when the slot is gone, which is why this does not go through
        // show().
        if (WindowSlot* found = slot(window)) found->shown = true;
        out.redraws.emplace_back(window, "show");
    }
    if (auto due = guard_.next_due(now)) fold(deadline, *due);
    const double now_ms = millis(now);
    for (auto& [window, slot] : slots_) {
        if (!slot.deadline_armed) continue;
        // The deadline stays armed until frame() clears it, so the loop above does not add an
        // "anim" redraw for the same window.
        if (slot.deadline <= now_ms) {
            out.phase_due.push_back(window);
            out.redraws.emplace_back(window, "wake");
        } else {
            // A NaN passes through std::max here because it is the first argument, and so reaches
            // the check below.
            const double at_ms = std::max(slot.deadline, 0.0);
            if (!deadline_fits(at_ms)) {
                // A deadline past any clock (or not a number) would stop the loop; drop it instead.
                log::warn("ui_shell_gfx", "[ui-shell] animation deadline {} ms of window {} is no duration -- ignored", at_ms, window);
                slot.deadline_armed = false;
                continue;
            }
            fold(deadline, epoch_ + std::chrono::duration_cast<Instant::duration>(std::chrono::duration<double, std::milli>(at_ms)));
        }
    }
    if (auto own = app_.next_deadline()) fold(deadline, *own);
    out.wait_deadline = deadline;
    out.requested = requested;
}

void Runner::frame(WindowId window, Instant now, StepOutcome& out) {
    WindowSlot* found = slot(window);
    if (!found) return;
    // This frame answers whatever wake or deadline was waiting, so both are cleared before the app
    // runs.
    found->deferred_wake = false;
    found->deadline_armed = false;
    const bool wake_pending = found->wake_pending;
    const double wake_time = found->wake_time;
    found->wake_pending = false;

    // `animating` is still the previous frame's answer here, so the frame in which an animation
    // begins gets 0 and movement starts with the following one.
    double dt = 0.0;
    switch (found->params.clock) {
    case ClockKind::kPaced: dt = paced_advance(found->clock, now, found->animating, settings_.snap, found->params.frame_period); break;
    case ClockKind::kWall: dt = wall_clock_dt(found->wall_last, now, found->animating); break;
    case ClockKind::kFixed: dt = fixed_advance(found->clock, now, found->animating, found->params.fixed_step); break;
    }
    found->wall_last = now;

    FrameAnswer answer = app_.frame(window, found->width, found->height, found->scale, static_cast<float>(dt));
    // Looked up again after the call into the app; the app must not remove this window during its
    // own frame.
    found = slot(window);
    VELMAR_ASSERT(found, "the slot stood a line ago");
    found->animating = answer.animating;

    const bool threaded = render_.is_threaded();
    const bool has_frame = static_cast<bool>(answer.frame);
    bool first_hidden = false;
    if (has_frame) {
        // The first published picture ends the hidden state, though the window is shown only once
        // the guard releases it.
        if (found->hidden) {
            found->hidden = false;
            first_hidden = true;
        }
        render_.publish(window, std::move(answer.frame));
    }
    const double w = answer.time_ms ? *answer.time_ms : millis(now);
    std::uint8_t mode = 0;

    if (!threaded) {
        if (!has_frame) {
            if (!found->animating) close_summary(window, *found, out);
            app_.frame_tail(window, 0);
            out.frame_tail_mode = 0;
            return;
        }
        if (wake_pending) out.wake_latencies.emplace_back(window, std::max(w - wake_time, 0.0));
        bool presented = false, visible = false;
        // The notices may belong to other windows as well, so each is credited to its own slot.
        // They can start an animation but not stop one.
        for (const RenderNotice& notice : render_.take_notices()) {
            const NoticeAnswer reply = app_.frame_main(notice.window, notice);
            WindowSlot* target = slot(notice.window);
            if (target && reply.animating) target->animating = target->animating || *reply.animating;
            if (reply.present == PresentState::kFirstPresent) out.first_presents.push_back(notice.window);
            if (notice.window == window) {
                presented = presented || reply.present != PresentState::kNone;
                visible = visible || reply.visible;
            }
        }
        found = slot(window);
        VELMAR_ASSERT(found, "the slot stands");
        bool released = false;
        // A first picture already presented or reported visible is released on the spot; with
        // neither, the entry waits for a present of this serial or for the delay.
        if (first_hidden) released = guard_.arm(window, 1, answer.serial, presented ? 2 : visible ? 1 : 0, now);
        else if (presented) released = guard_.release_if_presented(window, answer.serial);
        else if (visible) released = guard_.release(window);
        if (released) {
            if (!presented && visible) out.occluded_birth_shows.push_back(window);
            show(window, *found, out);
        }
        if (presented) {
            if (!found->animating) close_summary(window, *found, out);
            mode = 2;
        } else {
            mode = visible ? 1 : 0;
        }
    } else {
        if (has_frame && wake_pending) out.wake_latencies.emplace_back(window, std::max(w - wake_time, 0.0));
        if (has_frame) {
            // Only the newest serial is tracked. If an earlier frame is still on its way, its
            // notice will count as older and will not end the flight.
            found->in_flight = true;
            found->in_flight_serial = answer.serial;
            found->deferred_wake = false;
            found->deadline_armed = false;
        }
        if (!found->animating) close_summary(window, *found, out);
        // The result is not known yet, so mode 4 leaves the entry waiting for drain_notices or the
        // delay.
        if (first_hidden) guard_.arm(window, 1, answer.serial, 4, now);
        mode = 4;
    }
    app_.frame_tail(window, mode);
    out.frame_tail_mode = mode;
}

void Runner::drain_notices(StepOutcome& out) {
    const bool threaded = render_.is_threaded();
    for (const RenderNotice& notice : render_.take_notices()) {
        const WindowId window = notice.window;
        // The window may have been removed while its frame was under way.
        if (!slot(window)) {
            out.stale_notices.push_back(window);
            continue;
        }
        const NoticeAnswer reply = app_.frame_main(window, notice);
        WindowSlot* found = slot(window);
        VELMAR_ASSERT(found, "checked above");
        if (reply.animating) found->animating = found->animating || *reply.animating;
        if (reply.present != PresentState::kNone) {
            const std::uint64_t m = reply.serial;
            const double t = reply.time_ms;
            // With serial 8 in flight, a notice for 8 or 9 completes it and one for 7 is older.
            // Without a flight neither holds, and the notice is reported as 2.
            const bool completes = found->in_flight && m >= found->in_flight_serial;
            const bool older = found->in_flight && m < found->in_flight_serial;
            out.frame_notices.emplace_back(window, older ? 1 : found->in_flight ? 0 : 2);
            if (reply.present == PresentState::kFirstPresent) out.first_presents.push_back(window);
            bool took_deferred = false;
            if (threaded && completes && settings_.pacing && !settings_.pacing_override &&
                (found->animating || found->deferred_wake)) {
                found->deadline_armed = true;
                // One period after the present, less the lead: t = 1000, a period of 0.016 s and a
                // lead of 1.5 ms give 1000 + 16 - 4 = 1012. The redraw made at that time also
                // serves the deferred wake, so its flag can be cleared.
                found->deadline = t + found->params.frame_period * 1000.0 - (settings_.pace_lead_ms + 2.5);
                found->in_flight = false;
                found->deferred_wake = false;
            } else if (completes) {
                found->in_flight = false;
                // Read before it is cleared, since the wake decision below depends on it.
                took_deferred = found->deferred_wake;
                found->deferred_wake = false;
            }
            if (guard_.release_if_presented(window, m)) show(window, *found, out);
            if (found->deadline_armed) {
                if (older) {
                    found->wake_pending = true;
                    found->wake_time = t;
                }
            } else {
                // A deferred wake always leads to a redraw once its frame completes. A running
                // animation adds one only in wake mode 1, and not for an older notice, as the
                // newer frame is still to report.
                const bool wake = reply.wake_mode == 1 ? (took_deferred || (found->animating && !older)) : took_deferred;
                if (wake) {
                    if (older) {
                        found->wake_pending = true;
                        found->wake_time = t;
                    }
                    out.redraws.emplace_back(window, "wake");
                }
            }
        } else {
            // Nothing was presented, yet a visibility report is enough to show a waiting window,
            // whatever serial it was armed with.
            if (reply.visible && guard_.release(window)) {
                out.occluded_birth_shows.push_back(window);
                show(window, *found, out);
            }
            if (reply.wake_mode == 2) out.redraws.emplace_back(window, "wake");
        }
    }
}

}  // namespace velmar::ui_shell_gfx
