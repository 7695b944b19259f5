/*
 * Runs the thread that draws published frames. RenderLoop::run builds a Loop, which binds the host
 * and repeats one cycle until a shutdown command comes: wait for work or a deadline, take what was
 * posted in RenderShared, apply commands and stage updates, choose and draw windows, then publish
 * status, events and figures. Other threads meet the loop through RenderShared and its lock;
 * targets and pacing belong to the loop. A frame moves from its mailbox to the current frames, and
 * the records that only the replaced frame held go back to the pool.
 */
#include "dashboard/dashboard_gfx/exec/render_loop.hpp"

#include <algorithm>
#include <limits>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>

#include <fmt/format.h>

#include "dashboard/dashboard_gfx/diag/terminal_line.hpp"
#include "base/env.hpp"
#include "base/quoted.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_gfx/diag/pacing_trace.hpp"
#include "dashboard/dashboard_gfx/exec/frame_summary.hpp"
#include "dashboard/dashboard_gfx/exec/pacing.hpp"
#include "dashboard/dashboard_gfx/exec/phase_pacing.hpp"

namespace velmar::dashboard_gfx {
namespace {

// What the loop remembers of a window from one cycle to the next. last_drawn and last_reported
// hold frame identities: a current frame whose identity differs from last_drawn still has to be
// shown, and one that equals last_reported gets no second report.
struct LoopTarget {
    std::optional<std::uint64_t> last_drawn;
    std::optional<std::uint64_t> last_reported;
    bool needs_redraw = false;
    bool deferred_work = false;
    bool animating = false;  // the drawn scene still moves on its own
    std::optional<double> last_pose_ms;
    bool presented_once = false;
    bool readback_requested = false;
    TargetPacing pacing;
};

// What one wait collected, taken out of RenderShared in a single locked stretch, so the cycle can
// work through it without holding the lock. A window has at most one frame here, as its mailbox
// holds one.
struct Taken {
    std::vector<RenderCommand> commands;
    std::vector<StageUpdate> updates;
    std::map<TargetId, PublishedFrame> frames;
    bool timer = false;
    std::optional<float> overshoot_ms;  // how late the latest timed wait woke, at its worst
    std::vector<PhaseDue> due;
    std::array<std::uint32_t, 4> counts{};  // frames published, stage updates, wakes, commands
};

// Whether the frame just drawn still moves by itself: its scene has a running channel and, when
// it is the frame drawn before, the scene changed since that draw's time.
bool scene_moves(const PublishedFrame& frame, bool changed, std::optional<double> last_pose_ms, double pose_ms) {
    if (frame.kind != FrameKind::kStage || !frame.scene) return false;
    // A new frame whose only running channel is the fade-in's veil is not drawn again by itself:
    // the same picture would come again; the stage sends the veil's next step.
    if (!dashboard::scene_drawn_channel(*frame.scene, pose_ms)) return false;
    // A first draw has no earlier time to compare with and counts as moving. A redraw of the same
    // frame at 1016 ms after one at 1000 ms counts only if the scene changed between those times,
    // which ends the redraws once a motion has come to rest.
    return changed || !last_pose_ms || dashboard::scene_moved_between(*frame.scene, *last_pose_ms, pose_ms);
}

const char* reason_name(WakeReason reason) {
    switch (reason) {
    case WakeReason::kFresh: return "fresh";
    case WakeReason::kTimer: return "timer";
    case WakeReason::kLanded: return "landed";
    case WakeReason::kRetry: return "retry";
    }
    return "fresh";
}

// The value of a variable in the debug form of an optional text: None, or Some("...").
std::string optional_debug(const char* name) {
    const std::optional<std::string> value = env::get(name);
    return value ? "Some(" + velmar::quoted(*value) + ")" : std::string("None");
}

constexpr std::uint64_t kCpuCostsKept = 16;  // submissions whose GPU time may still arrive

#ifdef NDEBUG
constexpr bool kDebugAssertions = false;
#else
constexpr bool kDebugAssertions = true;
#endif

class Loop {
public:
    Loop(std::unique_ptr<RenderHost> host, std::shared_ptr<RenderShared> shared, WakeCallback wake,
         const std::vector<TargetId>& windows, std::shared_ptr<RetainedPool> pool, bool summary)
        : host_(std::move(host)), shared_(std::move(shared)), wake_(std::move(wake)), summary_wanted_(summary) {
        current_.pool = std::move(pool);
        // Indexing creates a blank entry for each starting window. The host must already hold a
        // target for each of them, since publish_status stops the program at an entry the host
        // does not know.
        for (TargetId window : windows) targets_[window];
    }

    // Binds the host before other calls on it, because the GPU context has to be usable on this
    // thread. The phase choice comes next, since the host, the trace description and the summary
    // are all told of it. The method then stays in the cycles until one returns false, and takes
    // everything down in order.
    void run() {
        host_->bind_thread();
        clock_fixed_ = dashboard::clock_is_fixed();
        phase_ = phase_wanted(clock_fixed_);
        terminal_line(fmt::format("[render] phase: {} (experimental prediction requires DASH_PHASE_OFF=0; default uses vsync "
                           "backpressure; off under DASH_GOLDEN)",
                           phase_ ? "ON, acquire-first-and-hold" : "OFF (draw now)"));
        host_->set_phase(phase_);
        const std::string adapter = fmt::format("adapter={}; vsync={}; os=linux; arch=x86_64; debug_assertions={}",
                                                velmar::quoted(host_->adapter_name()), host_->vsync(), kDebugAssertions);
        std::string description =
            fmt::format("{}; phase={}; phase_override={}", adapter, phase_, optional_debug("DASH_PHASE_OFF"));
        if (const std::string untimed = host_->untimed_spans(); !untimed.empty())
            description += fmt::format("; untimed spans (blank): {}", untimed);
        trace_ = PacingTrace::arm(description);
        poller_ = host_->frame_poller();
        if (poller_) poller_->start(host_->gpu_completions());
        terminal_line(fmt::format("[render] gpu.frame meter: {} on {} (THE PACING RE-CUT c1; gpuframe)",
                           poller_ ? poller_->meter_name() : "Off", host_->backend_name()));
        terminal_line(fmt::format("[render] acquire slop: {:.2f} ms declared until the pass measures it; the wait spins its last "
                           "{:.1f} ms only under a measured timer slop below that (c3 THE DERIVED BUDGET)",
                           static_cast<double>(LeadPredictor::kDefaultAcquireSlopMs), 2.0));
        if (summary_wanted_) summary_.emplace(host_->gpu_clock_present(), phase_, clock_fixed_);
        while (cycle()) {
        }
        trace_ = PacingTrace{};  // saves a window the run cut short
        // The frames and the borrowed poller pointer go before the host that owns the poller.
        // Resetting the host here lets it free its GPU objects on the thread that bound the
        // context.
        current_.frames.clear();
        poller_ = nullptr;
        host_.reset();
    }

private:
    // One wait, take and draw; false once a shutdown arrived.
    bool cycle() {
        // The order of these three matters: finished GPU samples feed the predictor, the new lead
        // then sets when held windows are due, and the wait sleeps until those instants.
        take_gpu_samples();
        predict_lead();
        Taken taken = wait_and_take();
        // Taken straight after the wait, as the CPU cost of the root's frame is measured from
        // here: time asleep must not count, time spent on commands and updates does.
        wake_at_ = std::chrono::steady_clock::now();
        for (std::size_t index = 0; index < taken.counts.size(); ++index) counters_.taken[index] += taken.counts[index];
        // A shutdown in the batch ends the loop at once: the commands beside it are not applied
        // and the frames taken with it are not drawn.
        if (std::any_of(taken.commands.begin(), taken.commands.end(),
                        [](const RenderCommand& c) { return c.kind == RenderCommand::Kind::kShutdown; }))
            return false;
        if (taken.overshoot_ms) {
            predictor_.timer_slop.push(*taken.overshoot_ms);
            predictor_.latest_overshoot = taken.overshoot_ms;
        }
        std::uint64_t commands_run = 0;
        for (RenderCommand& command : taken.commands) {
            // Status goes out after each command, before the serial is announced below, so a
            // thread waiting for a serial finds the state that command left. With serials 7 and 9
            // in the batch, commands_run becomes 9; serials of 0 are not announced.
            apply(command);
            publish_status();
            commands_run = std::max(commands_run, command.serial);
        }
        if (commands_run) {
            {
                std::lock_guard guard(shared_->lock);
                shared_->commands_run = std::max(shared_->commands_run, commands_run);
            }
            shared_->settled.notify_all();
        }
        // Comparing the generation before and after shows whether images changed: updates that
        // leave it alone cause no redraw here, and several images in one cycle count as one
        // landing.
        const std::uint64_t images_before = host_->image_generation();
        for (const StageUpdate& update : taken.updates) stage_update(update);
        const bool landed = host_->image_generation() != images_before;
        if (landed)
            for (auto& [window, frame] : current_.frames) targets_[window].needs_redraw = true;

        // One instant serves the choices below. The due list is not carried over from the wait,
        // because the commands just applied may have reset pacing, changed the period or removed a
        // window.
        const Instant now = std::chrono::steady_clock::now();
        const std::vector<PhaseDue> due = phase_due(now);
        auto is_due = [&](TargetId window) {
            return std::any_of(due.begin(), due.end(), [&](const PhaseDue& entry) { return entry.window == window; });
        };
        // Three passes fill this list, and they exclude each other: windows with a newly taken
        // frame that are not held, windows without one that are not held, and held windows, for
        // which release decides. This keeps a window from being drawn for two reasons in one
        // cycle.
        std::vector<std::pair<TargetId, WakeReason>> draw;
        auto add = [&](TargetId window, WakeReason reason) {
            if (std::find(draw.begin(), draw.end(), std::pair{window, reason}) == draw.end()) draw.emplace_back(window, reason);
        };
        std::vector<TargetId> taken_windows;
        for (auto& [window, frame] : taken.frames) {
            // Noted before the target check: a frame for a window without a target is let go
            // undrawn, yet settle still counts it as done, so a thread waiting on that count is
            // not left hanging.
            taken_windows.push_back(window);
            if (!targets_.contains(window)) continue;
            // Only the value is moved from; the key stays in taken.frames, which is why the
            // contains tests below still find the window.
            count_recycled(replace_frame(current_, window, std::move(frame)));
            if (!is_due(window)) add(window, WakeReason::kFresh);
        }
        for (auto& [window, frame] : current_.frames) {
            if (taken.frames.contains(window) || is_due(window) || !host_->has_target(window)) continue;
            const AcquireState state = host_->acquire_state(window);
            if (std::holds_alternative<Withdrawn>(state)) continue;
            const LoopTarget& target = targets_[window];
            // A scene that moves by itself (the ring turning, a blend) is drawn again at every
            // timer wake: nothing on the frame thread publishes for it.
            const bool wanted = target.needs_redraw || target.deferred_work;
            // Retry is tested first, so a target whose retry instant has come is drawn even if
            // nothing else asks for it. A pending or deferred redraw waits for a timer wake or
            // landed images; a cycle woken just by another window's frame leaves it alone.
            if (const auto* retry = std::get_if<RetryAt>(&state); retry && retry->at <= now) {
                add(window, WakeReason::kRetry);
            } else if (taken.timer && (wanted || target.animating)) {
                add(window, WakeReason::kTimer);
            } else if (landed && wanted) {
                add(window, WakeReason::kLanded);
            }
        }
        for (const PhaseDue& entry : due)
            if (auto reason = release(entry, taken.frames.contains(entry.window), landed, now)) add(entry.window, *reason);

        // One scene time for all windows of the cycle, so an animation seen in two windows stands
        // at the same point in both.
        const double pose_time = dashboard::clock_now_ms();
        std::vector<TargetId> presented;
        for (auto [window, reason] : draw) {
            if (is_due(window)) aim(window);
            if (draw_target(window, pose_time, reason, is_due(window))) presented.push_back(window);
        }
        // Runs after the last window is drawn: taking a drawable may wait for a display refresh,
        // and between two draws that wait would delay the second window.
        if (phase_) acquire_next(presented);
        publish_status();
        post_events();
        // The root's trace sample, with the acquire that followed its present.
        const RenderFigures figures = host_->take_figures();
        // Taking the figures clears them on the host, so this one copy serves both the trace
        // sample and the shared totals. pending_trace_ is emptied as it is called, because it
        // refers to a frame that a later cycle may replace.
        if (pending_trace_) std::exchange(pending_trace_, nullptr)(figures);
        settle(taken_windows, figures);
        return true;
    }

    // What the frame thread reads without asking this thread: the host's figures, the frames of
    // this cycle as done (after their events are in the ledger), and whether each window's frame
    // left work for another.
    void settle(const std::vector<TargetId>& taken_windows, const RenderFigures& figures) {
        {
            std::lock_guard guard(shared_->lock);
            shared_->figures += figures;
            if (gpu_reading_) shared_->gpu_reading = std::exchange(gpu_reading_, std::nullopt);
            for (auto& [window, target] : targets_) shared_->pending_work[window] = target.needs_redraw || target.deferred_work;
            // Counts frames taken, not frames drawn: one for an occluded window, or one held for a
            // later cycle, is done in this sense too.
            for (TargetId window : taken_windows) ++shared_->frames_done[window];
        }
        shared_->settled.notify_all();
    }

    // gpu.frame samples pair with the CPU cost recorded at their submit.
    void take_gpu_samples() {
        if (!poller_) return;
        poller_->poll_here();
        // A sample names the submission it measured, which may be a few frames back; draw_target
        // stored the CPU cost under the same number. Samples the predictor turns down do not raise
        // the maximum that the next drawn frame reports.
        for (const GpuFrameSample& sample : poller_->take_samples())
            if (predictor_.push_gpu_sample(sample.submission, sample.gpu_ms))
                gpu_frame_max_ = std::max(gpu_frame_max_.value_or(0.0f), sample.gpu_ms);
    }

    // The root target (the host's first) sets the period the lead is predicted for.
    void predict_lead() {
        const std::vector<TargetId> order = host_->targets();
        Duration period = period_;
        if (!order.empty())
            if (auto root = targets_.find(order.front()); root != targets_.end())
                period = target_period(root->second.pacing, period_);
        const Prediction prediction = predictor_.predict(static_cast<float>(ms(period)));
        const Duration predicted = duration_from_ms(std::max(prediction.lead_ms, 0.0f)).value_or(Duration::zero());
        lead_ = lead_override_.value_or(predicted);
        // The headroom is what the expected slop leaves of the lead: a lead of 6 ms with 1.5 ms of
        // slop gives 4.5, and an override of 1 ms with the same slop gives 0, not -0.5.
        headroom_ms_ = std::max(ms(lead_) - std::max(static_cast<double>(prediction.slop_ms), 0.0), 0.0);
    }

    // The list depends on the host's acquire states as well as on pacing, period and lead, so it
    // goes stale when one of them changes and callers build it anew. With phase off it is empty,
    // no window counts as held, and fresh frames are drawn without waiting for a due instant.
    std::vector<PhaseDue> phase_due(Instant now) const {
        if (!phase_) return {};
        std::vector<PhaseCandidate> candidates;
        for (const auto& [window, target] : targets_) {
            const bool occluded = host_->has_target(window) && std::holds_alternative<Withdrawn>(host_->acquire_state(window));
            candidates.push_back({window, &target.pacing, occluded});
        }
        return phase_due_list(candidates, now, period_, lead_);
    }

    // Whether a held target is drawn this cycle, and why.
    std::optional<WakeReason> release(const PhaseDue& entry, bool taken, bool landed, Instant now) {
        auto target = targets_.find(entry.window);
        auto current = current_.frames.find(entry.window);
        if (target == targets_.end() || current == current_.frames.end()) return std::nullopt;
        if (!host_->has_target(entry.window)) no_target(entry.window);
        const AcquireState state = host_->acquire_state(entry.window);
        if (std::holds_alternative<Withdrawn>(state)) return std::nullopt;
        // A frame taken this cycle counts as fresh even when its identity equals the last one
        // drawn. One taken earlier and held back since is recognised by its identity, which
        // last_drawn does not carry yet.
        const bool fresh = taken || target->second.last_drawn != current->second.identity;
        Instant due = entry.due;
        const auto* retry = std::get_if<RetryAt>(&state);
        // A retry both postpones and forces the draw: with a due instant at 10 ms and a retry at
        // 12 ms the window is drawn from 12 ms on, even if its content has not changed. Without a
        // retry there must be another reason to draw.
        if (retry) {
            due = std::max(due, retry->at);
        } else if (!fresh && !target->second.needs_redraw && !target->second.animating &&
                   !(target->second.deferred_work && landed)) {
            return std::nullopt;
        }
        if (now < due) return std::nullopt;
        if (fresh) return WakeReason::kFresh;
        if (retry) return WakeReason::kRetry;
        if (target->second.needs_redraw || target->second.animating) return WakeReason::kTimer;
        return WakeReason::kLanded;
    }

    void aim(TargetId window) {
        TargetPacing& pacing = targets_[window].pacing;
        if (!pacing.last_acquire) return;
        pacing.aim = aim_instant(*pacing.last_acquire, std::chrono::steady_clock::now(), target_period(pacing, period_),
                                 headroom_ms_);
    }

    // After the cycle's presents: the next drawable of each presented window, in drawing order.
    void acquire_next(const std::vector<TargetId>& presented) {
        const std::vector<TargetId> order = host_->targets();
        AcquireContext context{period_, false, clock_fixed_, std::nullopt};
        for (TargetId window : presented) {
            const std::optional<AcquireSample> sample = host_->acquire_next(window);
            if (!sample) continue;
            const Instant at = std::chrono::steady_clock::now();
            context.root = !order.empty() && order.front() == window;
            note_next_acquire(targets_[window].pacing, predictor_, {at, sample->cost_ms, sample->clock_ms}, context);
        }
    }

    // Sleeps until something must be done, then empties the shared queues. Each turn works out the
    // due list and the deadline from scratch, so a wake that brought nothing needs no special
    // handling. The lock is released during the sleep, the idle work and the final spin, but held
    // from the last check to the emptying, so a post made under it cannot slip in between.
    Taken wait_and_take() {
        Taken taken;
        std::unique_lock guard(shared_->lock);
        for (;;) {
            const Instant now = std::chrono::steady_clock::now();
            const std::vector<PhaseDue> due = phase_due(now);
            auto due_of = [&](TargetId window) -> const PhaseDue* {
                for (const PhaseDue& entry : due)
                    if (entry.window == window) return &entry;
                return nullptr;
            };
            if (!shared_->commands.empty() || !shared_->updates.empty() || shared_->kick) break;
            bool framed = false;
            for (auto& [window, mailbox] : shared_->mailboxes) {
                std::lock_guard cell(mailbox->lock);
                // A frame for a held window does not end the wait; its due instant does, further
                // down. Otherwise each publish would wake the loop before the window may be drawn.
                framed = framed || (mailbox->pending.has_value() && !due_of(window));
            }
            if (framed) break;
            std::optional<Instant> deadline;
            auto earliest = [&](Instant at) { deadline = deadline ? std::min(*deadline, at) : at; };
            for (auto& [window, frame] : current_.frames) {
                if (!host_->has_target(window)) continue;
                const AcquireState state = host_->acquire_state(window);
                const LoopTarget& target = targets_[window];
                const auto* retry = std::get_if<RetryAt>(&state);
                if (const PhaseDue* held = due_of(window)) {
                    // A held frame waits for its due instant, never before its retry instant.
                    const bool undrawn = target.last_drawn != frame.identity;
                    if (std::holds_alternative<Withdrawn>(state) ||
                        !(mailbox_holds(window) || target.needs_redraw || undrawn))
                        continue;
                    earliest(retry ? std::max(held->due, retry->at) : held->due);
                    continue;
                }
                // A retry has its own instant; a plain redraw, say after a frame with pending
                // work, waits one frame period so that it does not run in a tight loop. Work that
                // is merely deferred sets no deadline of its own and rides on another wake.
                if (retry) {
                    earliest(retry->at);
                } else if (target.needs_redraw) {
                    earliest(saturating_add(now, period_));
                }
                // With vsync the present paces a moving scene; without it the frame period does,
                // or nothing would draw it.
                if (target.animating && !std::holds_alternative<Withdrawn>(state))
                    earliest(host_->vsync() ? now : saturating_add(now, period_));
            }
            if (deadline && *deadline <= now) {
                taken.timer = true;
                break;
            }
            // Nothing to draw yet: the host's deferred work goes first, a piece at a time, and
            // the wait starts again from whatever arrived meanwhile.
            if (idle_work_) {
                // The lock is dropped because posting threads would stall on it for as long as
                // this work takes. A false answer clears idle_work_, and the host is not asked
                // again until another frame is presented.
                guard.unlock();
                idle_work_ = host_->idle_work();
                guard.lock();
                continue;
            }
            if (!deadline) {
                shared_->wakeup.wait(guard);
                continue;
            }
            // Timers wake late by up to their slop: under a small measured slop the wait ends
            // early by it and spins the rest, so a held frame starts on time.
            const std::optional<Duration> margin = phase_ ? spin_margin(predictor_.timer_slop) : std::nullopt;
            // With a deadline 8 ms ahead and a margin of 0.5 ms the sleep is set to end at 7.5 ms.
            // Waking at 7.7 ms records an overshoot of 0.2 ms, measured from the early wake and
            // not from the deadline, and leaves 0.3 ms to spin.
            const Instant wake_at = margin ? *deadline - *margin : *deadline;
            if (shared_->wakeup.wait_until(guard, wake_at) != std::cv_status::timeout) continue;
            const float overshoot = static_cast<float>(std::max(ms(std::chrono::steady_clock::now() - wake_at), 0.0));
            taken.overshoot_ms = std::max(taken.overshoot_ms.value_or(0.0f), overshoot);
            if (!margin || std::chrono::steady_clock::now() >= *deadline) {
                taken.timer = true;
                break;
            }
            guard.unlock();
            while (std::chrono::steady_clock::now() < *deadline) std::this_thread::yield();
            guard.lock();
        }
        for (auto& [window, mailbox] : shared_->mailboxes) {
            std::lock_guard cell(mailbox->lock);
            // Mailboxes of held windows are emptied too; their frames become current and wait
            // there for the due instant.
            if (mailbox->pending) {
                taken.frames.emplace(window, std::move(*mailbox->pending));
                mailbox->pending.reset();
            }
        }
        taken.commands.assign(std::make_move_iterator(shared_->commands.begin()),
                              std::make_move_iterator(shared_->commands.end()));
        shared_->commands.clear();
        taken.updates.assign(shared_->updates.begin(), shared_->updates.end());
        shared_->updates.clear();
        shared_->kick = false;
        taken.counts = {shared_->frames_posted, shared_->updates_posted, shared_->wakes, shared_->commands_posted};
        shared_->frames_posted = shared_->updates_posted = shared_->wakes = shared_->commands_posted = 0;
        return taken;
    }

    void apply(RenderCommand& command) {
        using Kind = RenderCommand::Kind;
        switch (command.kind) {
        case Kind::kAdd:
            host_->add_target(command.window, std::move(command.handle));
            targets_[command.window] = LoopTarget{};
            break;
        case Kind::kRemove: {
            // The window's current frame goes with it, and the shared entries are erased so that
            // no state of a removed window stays readable. targets_ must lose its entry too, since
            // publish_status runs right after this command and stops the program for an entry the
            // host lacks.
            host_->remove_target(command.window);
            targets_.erase(command.window);
            count_recycled(replace_frame(current_, command.window, std::nullopt));
            std::lock_guard guard(shared_->lock);
            shared_->status.erase(command.window);
            shared_->records.erase(command.window);
            shared_->previews.erase(command.window);
            shared_->pending_work.erase(command.window);
            break;
        }
        case Kind::kResize:
            if (!host_->has_target(command.window)) no_target(command.window);
            if (host_->resize_target(command.window, command.size)) targets_[command.window].pacing.reset();
            break;
        case Kind::kVsync:
            host_->set_vsync(command.flag);
            for (auto& [window, target] : targets_) target.pacing.reset();
            break;
        case Kind::kOccluded:
            // Withdrawn keeps the window out of drawing; showing it again turns that into a retry
            // due now, which draws it even if nothing changed. A target already waiting on a retry
            // keeps its instant when the window is reported visible.
            if (command.flag) {
                host_->set_acquire_state(command.window, Withdrawn{});
            } else if (std::holds_alternative<Withdrawn>(host_->acquire_state(command.window))) {
                host_->set_acquire_state(command.window, RetryAt{std::chrono::steady_clock::now()});
            }
            break;
        case Kind::kFramePeriod:
            // A command without a duration changes nothing. Otherwise the host, the pacing of each
            // window and the nominal period change together, since timing learnt at the old rate
            // does not fit the new one.
            if (command.duration) {
                host_->set_frame_period(*command.duration);
                for (auto& [window, target] : targets_) target.pacing.reset();
                period_ = *command.duration;
            }
            break;
        case Kind::kLeadOverride:
            // No duration means a return to the predicted lead, and under the fixed clock an
            // override is dropped. The value takes effect at the next cycle's predict_lead.
            lead_override_ = dashboard::clock_is_fixed() ? std::nullopt : command.duration;
            break;
        case Kind::kShutdown:
            break;
        }
    }

    void stage_update(const StageUpdate& update) {
        // Read-back requests travel in the same queue but set a flag that draw_target answers
        // after its next draw. An unknown window is answered at once with an empty picture, so the
        // asker still gets an event.
        if (update.kind != kUpdateReadback) {
            host_->apply_stage_update(update);
            return;
        }
        const TargetId window{update.id};
        auto target = targets_.find(window);
        if (target == targets_.end()) {
            events_.push_back(readback_event(window, {}));
            return;
        }
        host_->request_readback(window);
        target->second.readback_requested = true;
    }

    // True when the frame was presented.
    bool draw_target(TargetId window, double pose_time, WakeReason reason, bool flying) {
        auto current = current_.frames.find(window);
        if (current == current_.frames.end()) return false;
        const PublishedFrame& frame = current->second;
        LoopTarget& target = targets_[window];
        const bool changed = target.last_drawn != frame.identity;
        const AcquireState before = host_->acquire_state(window);
        // An occluded window is not drawn, but its frame is noted as drawn, so the same frame is
        // not announced twice. When the window shows again, the retry set by the occlusion command
        // draws it.
        if (std::holds_alternative<Withdrawn>(before)) {
            ++counters_.skipped;
            if (changed) events_.push_back(surface_state_event(window, true));
            target.last_drawn = frame.identity;
            return false;
        }
        const Instant draw_at = std::chrono::steady_clock::now();
        std::optional<Duration> since_previous;
        if (previous_frame_at_) since_previous = draw_at - *previous_frame_at_;
        const LateMarks marks = late_marks(since_previous, previous_continuous_, period_);
        previous_frame_at_ = draw_at;
        prepare_frame(*host_, window, host_->target_size(window).value_or(PixelSize{1, 1}), frame);
        std::optional<FrameResult> result = host_->frame(window, frame, pose_time);
        idle_work_ = idle_work_ || (result && result->presented);
        const Instant after_draw = std::chrono::steady_clock::now();
        const double end_ms = dashboard::clock_now_ms();
        if (result) note_live_channel(*result, frame, pose_time);
        // The root frame's CPU cost, from the cycle's wake to its submission less the time the
        // frame waited for its drawable, waits for the GPU time of the same submission;
        // submissions 16 or more behind it have had theirs.
        if (result && result->submission && is_root(window)) {
            // Woken at 100 ms, submitted at 106 ms and having waited 2 ms for the drawable, the
            // frame costs 4 ms. Where the result gives no present span, the end of the draw call
            // stands for the submission.
            const Instant submitted = result->present_span ? result->present_span->first : after_draw;
            const std::uint64_t number = *result->submission;
            predictor_.cpu_costs[number] =
                static_cast<float>(std::max(ms(submitted - wake_at_) - static_cast<double>(result->acquire_ms), 0.0));
            // When submission 40 is stored, the costs of 24 and earlier go and 25 to 40 stay,
            // which bounds the map even if GPU samples never come.
            std::erase_if(predictor_.cpu_costs, [number](const auto& entry) { return entry.first + kCpuCostsKept <= number; });
        }
        // The lambda holds a reference to the frame inside current_, so it has to run before
        // replace_frame can touch that entry; cycle calls it after the draws of the same cycle.
        // The result is captured by copy because the local one ends with this method.
        if (trace_.armed() && is_root(window))
            pending_trace_ = [this, window, &frame, result, reason, flying, draw_at, after_draw,
                              pose_time](const RenderFigures& figures) {
                offer_trace(window, frame, result, figures, reason, flying, draw_at, after_draw, pose_time);
            };
        if (summary_ && result) summarise(*result, after_draw, marks);
        if (result && result->gpu && is_root(window)) gpu_reading_ = result->gpu;
        target.last_drawn = frame.identity;
        const bool presented = result && result->presented;
        // Without a presented picture the screen is out of date, so the window asks again; the
        // wait then paces the attempt by the retry instant or by one period.
        target.needs_redraw = !presented || result->pending_work;
        target.deferred_work = result && result->deferred_work;
        target.animating = scene_moves(frame, changed, target.last_pose_ms, pose_time);
        target.last_pose_ms = pose_time;
        // Continuous drawing: the target still wants a redraw, its scene moves by itself (this loop
        // redraws it without a new frame) or an image landed. A flat frame, sheet or docked page,
        // is not continuous by itself: the viewer publishes one only when its scene changes, so
        // the first frame after an idle flat one would be marked late for the user's pause.
        previous_continuous_ = target.needs_redraw || target.animating || reason == WakeReason::kLanded;
        const dashboard::RenderFrameStats stats = frame_stats(target, result, reason, marks, since_previous);
        if (result) {
            for (RenderEvent& carried : frame_result_events(*result, window, stats)) events_.push_back(std::move(carried));
        } else {
            events_.push_back({window, stats});
        }
        counters_ = {};  // the frame's packets carry them
        const AcquireState after = host_->acquire_state(window);
        if (std::holds_alternative<Settled>(before) && !std::holds_alternative<Settled>(after))
            events_.push_back(surface_state_event(window, std::holds_alternative<Withdrawn>(after)));
        if (target.readback_requested) {
            // A draw that was not presented answers the request with an empty picture instead of
            // keeping it open, so the asker is not left waiting.
            std::string pixels = presented ? host_->take_readback(window).value_or(std::string{}) : std::string{};
            events_.push_back(readback_event(window, std::move(pixels)));
            target.readback_requested = false;
        }
        // Sheets are reported as a matter of course, stage frames only when they ask through
        // carry_over. Redraws keep the identity and are not reported again. presented_once is read
        // here before it is set below, so the flag sent is true when this is the target's first
        // presented frame.
        if (presented && target.last_reported != frame.identity &&
            (frame.kind == FrameKind::kSheet || frame.carry_over)) {
            events_.push_back(frame_report(window, pose_time, end_ms, frame.identity, !target.presented_once));
            target.last_reported = frame.identity;
        }
        if (presented) target.presented_once = true;
        take_gpu_samples();
        return presented;
    }

    // The frame's performance packet: what it cost, why it was drawn and how late it came.
    dashboard::RenderFrameStats frame_stats(LoopTarget& target, const std::optional<FrameResult>& result, WakeReason reason,
                                            LateMarks marks, std::optional<Duration> since_previous) {
        dashboard::RenderFrameStats stats;
        stats.frames = 1;
        stats.presented = result && result->presented ? 1 : 0;
        stats.unseen = result ? 0 : 1;
        // own marks a draw the loop chose by itself: a timer draw sets own and own_timer, a fresh
        // one sets neither.
        stats.own = reason == WakeReason::kFresh ? 0 : 1;
        stats.own_timer = reason == WakeReason::kTimer ? 1 : 0;
        stats.own_landed = reason == WakeReason::kLanded ? 1 : 0;
        stats.own_retry = reason == WakeReason::kRetry ? 1 : 0;
        if (since_previous) stats.interval_ms = static_cast<float>(ms(*since_previous));
        if (result) {
            stats.encode_ms = result->encode_ms;
            stats.present_ms = result->present_ms;
        }
        stats.late = marks.late ? 1 : 0;
        stats.lost = marks.very_late ? 1 : 0;
        // Exchanged for zero, so a missed frame is counted in one packet and not again in the
        // next.
        stats.phase_missed = std::exchange(target.pacing.missed_frames, 0);
        stats.timer_slop_ms = predictor_.latest_overshoot;
        stats.gpu_frame_ms = std::exchange(gpu_frame_max_, std::nullopt);  // since the last drawn frame
        stats.wakes = counters_.taken;
        stats.bodies_returned = counters_.returned;
        stats.bodies_dropped = counters_.dropped;
        stats.parked = counters_.skipped;
        if (result && result->live_channel && *result->live_channel < stats.live_channels.size())
            stats.live_channels[*result->live_channel] = 1;
        return stats;
    }

    bool is_root(TargetId window) const {
        const std::vector<TargetId> order = host_->targets();
        return !order.empty() && order.front() == window;
    }

    // `figures` are the host's work counters of the cycle that drew the frame.
    void offer_trace(TargetId window, const PublishedFrame& frame, const std::optional<FrameResult>& result,
                     const RenderFigures& figures, WakeReason reason, bool flying, Instant draw_at, Instant after_draw,
                     double pose_time) {
        TraceSample sample;
        sample.seq = result ? result->submission : std::nullopt;
        // Caps the 64-bit counts: 4294967301 becomes 4294967295, where a plain cast would wrap it
        // to 5.
        const auto count = [](std::uint64_t value) {
            return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
        };
        if (result)
            sample.work = TraceWork{.encode_ms = result->encode_ms,
                                    .rebuilds = figures.rebuilds,
                                    .deferred = figures.deferred,
                                    .flat_builds = figures.flat_builds,
                                    .lod_rasters = figures.lod_rasters,
                                    .ladder_misses = count(figures.rung_misses),
                                    .ladder_landed = count(figures.rungs_landed)};
        sample.wake = wake_at_;
        sample.draw = draw_at;
        sample.after_draw = after_draw;
        TargetPacing& pacing = targets_[window].pacing;
        sample.anchor = pacing.last_acquire;
        // The judgement is taken out of the pacing, so it appears in one sample and a later frame
        // without a new acquire does not show it again.
        if (std::optional<JudgeValues> judged = std::exchange(pacing.judge, std::nullopt))
            sample.judge = TraceJudge{judged->at,           judged->anchor_before, judged->anchor_after,
                                      judged->pulse_before_ms, judged->pulse_after_ms, judged->blocked,
                                      judged->grid_pulses};
        // The aim was set for this draw only if the window was held; otherwise the pacing may
        // still carry an older one.
        if (flying) sample.aim = pacing.aim;
        if (result && result->present_span) sample.present = TraceSpan{result->present_span->first, result->present_span->second};
        sample.reason = reason_name(reason);
        sample.nominal_ms = ms(period_);
        sample.pulse_ms = ms(target_period(pacing, period_));
        sample.budget_ms = ms(lead_);
        sample.pose_ms = pose_time;
        sample.serial = frame.identity;
        if (auto size = host_->target_size(window)) {
            sample.width = size->width;
            sample.height = size->height;
        }
        if (frame.scene)
            if (auto live = dashboard::scene_live_channel(*frame.scene, pose_time)) sample.live = std::string(*live);
        sample.presented = result && result->presented;
        sample.refused = !result;
        sample.phase = phase_;
        sample.vsync = host_->vsync();
        sample.flying = flying;
        trace_.offer(sample);
    }

    // DASH_PERF=1: one "[perf] render" line every 120 drawn frames.
    void summarise(const FrameResult& result, Instant after_draw, LateMarks marks) {
        // The GPU maximum is read here but not cleared: frame_stats runs afterwards and takes it
        // for the packet.
        FrameSummary::Extras extras{predictor_.latest_overshoot, gpu_frame_max_, static_cast<float>(ms(lead_)),
                                    marks.late, marks.very_late};
        extras.taken = counters_.taken;
        extras.returned = counters_.returned;
        extras.dropped = counters_.dropped;
        extras.skipped = counters_.skipped;
        if (auto line = frame_summary_feed(*summary_, result, after_draw, extras)) terminal_line(*line);
    }

    // The caller must hold shared_->lock, since this walks the shared map of mailboxes. The
    // mailbox's own lock is taken inside it, the same nesting as in wait_and_take; two threads
    // that nest them in opposite orders can block each other.
    bool mailbox_holds(TargetId window) const {
        auto mailbox = shared_->mailboxes.find(window);
        if (mailbox == shared_->mailboxes.end()) return false;
        std::lock_guard cell(mailbox->second->lock);
        return mailbox->second->pending.has_value();
    }

    void publish_status() {
        std::lock_guard guard(shared_->lock);
        for (auto& [window, target] : targets_) {
            if (!host_->has_target(window)) no_target(window);
            TargetStatus& status = shared_->status[window];
            const bool blocked = !std::holds_alternative<Settled>(host_->acquire_state(window));
            // Compared with the value last published from here, so blocked and the occlusion mark
            // are left as they stand while the host's answer stays the same.
            if (blocked != status.published_blocked) {
                status.blocked = status.published_blocked = blocked;
                if (!blocked) status.occluded_mark = false;
            }
            // The list is copied only when it moved: most cycles it did not.
            auto& [signature, records] = shared_->records[window];
            if (const std::uint64_t now = host_->records_signature(window); now != signature) {
                signature = now;
                records = host_->target_records(window);
            }
            shared_->previews[window] = host_->target_previews(window);
        }
    }

    void post_events() {
        if (events_.empty()) return;
        bool call_wake = false;
        {
            std::lock_guard guard(shared_->lock);
            // Events that are not urgent wait in the ledger until someone reads them. While
            // wake_pending is set no second wake is sent, so a burst of urgent events costs one
            // call.
            const bool urgent = std::any_of(events_.begin(), events_.end(), [](const RenderEvent& e) { return e.urgent(); });
            shared_->ledger.extend(std::move(events_));
            if (urgent && !shared_->wake_pending) call_wake = shared_->wake_pending = true;
        }
        events_.clear();
        // Called after the lock is released, because the callback may run code that takes the same
        // lock.
        if (call_wake && wake_) wake_();
    }

    std::unique_ptr<RenderHost> host_;
    std::shared_ptr<RenderShared> shared_;
    WakeCallback wake_;
    std::map<TargetId, LoopTarget> targets_;
    // Holds the frames on display and those waiting for their due instant; the pool inside is
    // shared with whoever passed it to the loop.
    CurrentFrames current_;
    std::vector<RenderEvent> events_;
    Duration period_ = kDefaultFramePeriod;
    std::optional<Duration> lead_override_;
    bool phase_ = false;
    bool clock_fixed_ = false;
    LeadPredictor predictor_;
    Duration lead_{};
    double headroom_ms_ = 0.0;
    bool summary_wanted_ = false;
    std::optional<FrameSummary> summary_;
    GpuFramePoller* poller_ = nullptr;  // the host's
    std::optional<float> gpu_frame_max_;  // this cycle's largest gpu.frame sample
    Instant wake_at_{};
    bool idle_work_ = false;  // the host may have work for an idle moment (asked after a present)
    PacingTrace trace_;
    // The late marks compare each target frame with the loop's previous one, when that one was
    // part of continuous redrawing.
    std::optional<Instant> previous_frame_at_;
    bool previous_continuous_ = false;
    std::optional<GpuReading> gpu_reading_;  // the root target's newest, for the frame thread
    std::function<void(const RenderFigures&)> pending_trace_;    // the root frame's trace sample, offered at the cycle's end
    // The loop's counters since the last drawn frame, carried by that frame's packets.
    struct Counters {
        std::array<std::uint32_t, 4> taken{};  // frames published, stage updates, wakes, commands
        std::uint32_t returned = 0, dropped = 0, skipped = 0;
    } counters_;
    void count_recycled(RecycleCounts counts) {
        counters_.returned += static_cast<std::uint32_t>(counts.returned);
        counters_.dropped += static_cast<std::uint32_t>(counts.dropped);
    }
};

}  // namespace

// Phase is off by default: an unset variable or a value other than "0" gives false, and a fixed
// clock gives false whatever the variable says.
bool phase_wanted(bool clock_fixed) { return !clock_fixed && env::equals("DASH_PHASE_OFF", "0"); }

// Returns after the shutdown command, with the host already destroyed. The calling thread becomes
// the host's owner, so no other thread may still have it bound.
void RenderLoop::run(std::unique_ptr<RenderHost> host, std::shared_ptr<RenderShared> shared, WakeCallback wake,
                     std::vector<TargetId> windows, std::shared_ptr<RetainedPool> pool, bool summary) {
    Loop loop(std::move(host), std::move(shared), std::move(wake), windows, std::move(pool), summary);
    loop.run();
}

}  // namespace velmar::dashboard_gfx
