#include "dashboard/dashboard_gfx/exec/render_loop.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include <fmt/format.h>

#include "base/env.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_gfx/exec/pacing.hpp"

namespace velmar::dashboard_gfx {
namespace {

struct LoopTarget {
    std::optional<std::uint64_t> last_drawn;
    std::optional<std::uint64_t> last_reported;
    bool needs_redraw = false;
    bool deferred_work = false;
    bool animating = false;
    bool presented_once = false;
    bool readback_requested = false;
    TargetPacing pacing;
};

struct Taken {
    std::vector<RenderCommand> commands;
    std::vector<StageUpdate> updates;
    std::map<TargetId, PublishedFrame> frames;
    bool timer = false;
};

class Loop {
public:
    Loop(std::unique_ptr<RenderHost> host, std::shared_ptr<RenderShared> shared, WakeCallback wake,
         const std::vector<TargetId>& windows, std::shared_ptr<RetainedPool> pool)
        : host_(std::move(host)), shared_(std::move(shared)), wake_(std::move(wake)) {
        current_.pool = std::move(pool);
        for (TargetId window : windows) targets_[window];
    }

    void run() {
        host_->bind_thread();
        const bool asked = phase_wanted(dashboard::clock_is_fixed());
        std::fputs("[render] phase: OFF (draw now) (experimental prediction requires DASH_PHASE_OFF=0; default uses "
                   "vsync backpressure; off under DASH_GOLDEN)\n",
                   stderr);
        if (asked) std::fputs("[render] phase: held presentation is not available in this build; drawing now\n", stderr);
        while (cycle()) {
        }
        current_.frames.clear();
        host_.reset();
    }

private:
    // One wait, take and draw; false once a shutdown arrived.
    bool cycle() {
        Taken taken = wait_and_take();
        if (std::any_of(taken.commands.begin(), taken.commands.end(),
                        [](const RenderCommand& c) { return c.kind == RenderCommand::Kind::kShutdown; }))
            return false;
        for (RenderCommand& command : taken.commands) {
            apply(command);
            publish_status();
        }
        const std::uint64_t images_before = host_->image_generation();
        for (const StageUpdate& update : taken.updates) stage_update(update);
        const bool landed = host_->image_generation() != images_before;
        if (landed)
            for (auto& [window, frame] : current_.frames) targets_[window].needs_redraw = true;

        std::vector<std::pair<TargetId, WakeReason>> draw;
        for (auto& [window, frame] : taken.frames) {
            if (!targets_.contains(window)) continue;
            replace_frame(current_, window, std::move(frame));
            draw.emplace_back(window, WakeReason::kFresh);
        }
        const Instant now = std::chrono::steady_clock::now();
        for (auto& [window, frame] : current_.frames) {
            if (taken.frames.contains(window) || !host_->has_target(window)) continue;
            const AcquireState state = host_->acquire_state(window);
            if (std::holds_alternative<Withdrawn>(state)) continue;
            const LoopTarget& target = targets_[window];
            const bool wanted = target.needs_redraw || target.deferred_work;
            if (const auto* retry = std::get_if<RetryAt>(&state); retry && retry->at <= now) {
                draw.emplace_back(window, WakeReason::kRetry);
            } else if (taken.timer && wanted) {
                draw.emplace_back(window, WakeReason::kTimer);
            } else if (landed && wanted) {
                draw.emplace_back(window, WakeReason::kLanded);
            }
        }
        const double pose_time = dashboard::clock_now_ms();
        for (auto [window, reason] : draw) draw_target(window, pose_time);
        publish_status();
        post_events();
        return true;
    }

    Taken wait_and_take() {
        Taken taken;
        std::unique_lock guard(shared_->lock);
        for (;;) {
            if (!shared_->commands.empty() || !shared_->updates.empty() || shared_->kick) break;
            bool framed = false;
            for (auto& [window, mailbox] : shared_->mailboxes) {
                std::lock_guard cell(mailbox->lock);
                framed = framed || mailbox->pending.has_value();
            }
            if (framed) break;
            const Instant now = std::chrono::steady_clock::now();
            std::optional<Instant> deadline;
            auto earliest = [&](Instant at) { deadline = deadline ? std::min(*deadline, at) : at; };
            for (auto& [window, frame] : current_.frames) {
                if (!host_->has_target(window)) continue;
                const AcquireState state = host_->acquire_state(window);
                const LoopTarget& target = targets_[window];
                if (const auto* retry = std::get_if<RetryAt>(&state)) {
                    earliest(retry->at);
                } else if (target.needs_redraw) {
                    earliest(saturating_add(now, period_));
                }
                if (host_->vsync() && target.animating && !std::holds_alternative<Withdrawn>(state)) earliest(now);
            }
            if (!deadline) {
                shared_->wakeup.wait(guard);
                continue;
            }
            if (*deadline <= now) {
                taken.timer = true;
                break;
            }
            if (shared_->wakeup.wait_until(guard, *deadline) == std::cv_status::timeout) {
                taken.timer = true;
                break;
            }
        }
        for (auto& [window, mailbox] : shared_->mailboxes) {
            std::lock_guard cell(mailbox->lock);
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
            host_->remove_target(command.window);
            targets_.erase(command.window);
            replace_frame(current_, command.window, std::nullopt);
            std::lock_guard guard(shared_->lock);
            shared_->status.erase(command.window);
            shared_->records.erase(command.window);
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
            if (command.flag) {
                host_->set_acquire_state(command.window, Withdrawn{});
            } else if (std::holds_alternative<Withdrawn>(host_->acquire_state(command.window))) {
                host_->set_acquire_state(command.window, RetryAt{std::chrono::steady_clock::now()});
            }
            break;
        case Kind::kFramePeriod:
            if (command.duration) {
                host_->set_frame_period(*command.duration);
                for (auto& [window, target] : targets_) target.pacing.reset();
                period_ = *command.duration;
            }
            break;
        case Kind::kLeadOverride:
            lead_override_ = dashboard::clock_is_fixed() ? std::nullopt : command.duration;
            break;
        case Kind::kShutdown:
            break;
        }
    }

    void stage_update(const StageUpdate& update) {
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

    void draw_target(TargetId window, double pose_time) {
        auto current = current_.frames.find(window);
        if (current == current_.frames.end()) return;
        const PublishedFrame& frame = current->second;
        LoopTarget& target = targets_[window];
        const bool changed = target.last_drawn != frame.identity;
        const AcquireState before = host_->acquire_state(window);
        if (std::holds_alternative<Withdrawn>(before)) {
            if (changed) events_.push_back(surface_state_event(window, true));
            target.last_drawn = frame.identity;
            return;
        }
        std::optional<FrameResult> result = host_->frame(window, frame, pose_time);
        target.last_drawn = frame.identity;
        const bool presented = result && result->presented;
        target.needs_redraw = !presented || result->pending_work;
        target.deferred_work = result && result->deferred_work;
        target.animating = frame.animating;
        const AcquireState after = host_->acquire_state(window);
        if (std::holds_alternative<Settled>(before) && !std::holds_alternative<Settled>(after))
            events_.push_back(surface_state_event(window, std::holds_alternative<Withdrawn>(after)));
        if (target.readback_requested) {
            std::string pixels = presented ? host_->take_readback(window).value_or(std::string{}) : std::string{};
            events_.push_back(readback_event(window, std::move(pixels)));
            target.readback_requested = false;
        }
        if (presented && target.last_reported != frame.identity &&
            (frame.kind == FrameKind::kSheet || frame.carry_over)) {
            events_.push_back(frame_report(window, frame.identity, !target.presented_once));
            target.last_reported = frame.identity;
        }
        if (presented) target.presented_once = true;
    }

    void publish_status() {
        std::lock_guard guard(shared_->lock);
        for (auto& [window, target] : targets_) {
            if (!host_->has_target(window)) no_target(window);
            TargetStatus& status = shared_->status[window];
            const bool blocked = !std::holds_alternative<Settled>(host_->acquire_state(window));
            if (blocked != status.published_blocked) {
                status.blocked = status.published_blocked = blocked;
                if (!blocked) status.occluded_mark = false;
            }
            shared_->records[window] = host_->target_records(window);
        }
    }

    void post_events() {
        if (events_.empty()) return;
        bool call_wake = false;
        {
            std::lock_guard guard(shared_->lock);
            const bool urgent = std::any_of(events_.begin(), events_.end(), [](const RenderEvent& e) { return e.urgent(); });
            shared_->ledger.extend(std::move(events_));
            if (urgent && !shared_->wake_pending) call_wake = shared_->wake_pending = true;
        }
        events_.clear();
        if (call_wake && wake_) wake_();
    }

    std::unique_ptr<RenderHost> host_;
    std::shared_ptr<RenderShared> shared_;
    WakeCallback wake_;
    std::map<TargetId, LoopTarget> targets_;
    CurrentFrames current_;
    std::vector<RenderEvent> events_;
    Duration period_ = kDefaultFramePeriod;
    std::optional<Duration> lead_override_;
};

}  // namespace

bool phase_wanted(bool clock_fixed) { return !clock_fixed && env::equals("DASH_PHASE_OFF", "0"); }

void RenderLoop::run(std::unique_ptr<RenderHost> host, std::shared_ptr<RenderShared> shared, WakeCallback wake,
                     std::vector<TargetId> windows, std::shared_ptr<RetainedPool> pool, bool /*summary*/) {
    Loop loop(std::move(host), std::move(shared), std::move(wake), windows, std::move(pool));
    loop.run();
}

}  // namespace velmar::dashboard_gfx
