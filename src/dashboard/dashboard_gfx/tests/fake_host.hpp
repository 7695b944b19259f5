/*
 * Plays a scripted host whose FakeState is shared with the test. A frame announces itself, waits
 * at the gate, reads the scripted outcome, updates its target and then records the draw. The lock
 * guards FakeState alone: targets, vsync, phase and the image count are plain members of the host,
 * so calls on it have to come from one thread at a time. A test that opens a gate must do so under
 * the lock and then notify changed, or the waiting thread may sleep on.
 */
#pragma once
// A render host without a GPU: it keeps targets, sizes and acquire states, counts frames, and
// answers each frame as a script says (presented, occluded, failed acquire, or blocked on a gate
// so a test can hold the render thread inside a frame).
#include <condition_variable>
#include <map>
#include <mutex>

#include "base/panic.hpp"
#include "dashboard/dashboard_gfx/exec/render_host.hpp"

namespace velmar::dashboard_gfx::test {

enum class Outcome { kPresent, kOccluded, kAcquireFails };

struct FakeState {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<TargetId, std::uint64_t>> drawn;  // (window, identity)
    std::vector<std::string> resizes;
    // Stays in force until the test changes it. A frame reads it after the gate opens, so it can
    // still be switched while that frame is held.
    Outcome next = Outcome::kPresent;
    bool gate_closed = false;
    bool in_frame = false;
    bool throw_in_frame = false;
    std::optional<float> acquire_cost_ms;  // answers next-drawable acquires when set
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> draw_times;  // (when, identity)
    std::vector<std::chrono::steady_clock::time_point> acquires;
    std::vector<TargetId> removed;
    int idle_pieces = 0;  // pieces of deferred work the host holds for idle moments
    bool idle_gate_closed = false;  // holds the render thread inside a piece of it
    bool in_idle = false;
    std::vector<std::string> sequence;  // "frame <identity>" and "idle", in order

    template <class P>
    bool wait_for(P predicate) {
        // The predicate runs with the lock held, so it reads the fields directly and must not lock
        // again. False means ten seconds went by without it coming true.
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), predicate);
    }
};

class FakeHost final : public RenderHost {
public:
    FakeHost(std::shared_ptr<FakeState> state, std::vector<TargetId> windows) : state_(std::move(state)) {
        for (TargetId window : windows) targets_[window] = {};
    }
    void bind_thread() override {}
    void release_thread() override {}
    // Does one piece per call and says whether more remain. With idle_pieces at 2 the first call
    // returns true and the second false; a third returns false at once and adds nothing to
    // sequence.
    bool idle_work() override {
        std::unique_lock guard(state_->lock);
        if (state_->idle_pieces == 0) return false;
        state_->in_idle = true;
        state_->changed.notify_all();
        // The piece is counted off only after the gate opens, so a held piece still shows in
        // idle_pieces.
        state_->changed.wait(guard, [&] { return !state_->idle_gate_closed; });
        state_->in_idle = false;
        --state_->idle_pieces;
        state_->sequence.push_back("idle");
        state_->changed.notify_all();
        return state_->idle_pieces > 0;
    }
    std::string adapter_name() const override { return "fake adapter"; }
    std::uint32_t max_texture_side() const override { return 8192; }
    bool gpu_clock_present() const override { return false; }
    std::vector<TargetId> targets() const override {
        std::vector<TargetId> out;
        for (auto& [window, target] : targets_) out.push_back(window);
        return out;
    }
    void add_target(TargetId window, std::shared_ptr<platform::Window>) override {
        if (targets_.contains(window)) panic("target " + debug_form(window) + " already exists");
        targets_[window] = {};
    }
    void remove_target(TargetId window) override {
        targets_.erase(window);
        // The removal is recorded even when the window had no target, since erase accepts an
        // absent key.
        std::lock_guard guard(state_->lock);
        state_->removed.push_back(window);
    }
    bool has_target(TargetId window) const override { return targets_.contains(window); }
    bool resize_target(TargetId window, PixelSize size) override {
        Target& target = find(window);
        // A zero side is raised to 1 before the comparison: 0 by 50 is stored and recorded as
        // 1x50, and asking for 0 by 50 again returns false and records nothing.
        size = {std::max(size.width, 1u), std::max(size.height, 1u)};
        if (target.size == size) return false;
        target.size = size;
        std::lock_guard guard(state_->lock);
        state_->resizes.push_back(std::to_string(size.width) + "x" + std::to_string(size.height));
        return true;
    }
    std::optional<PixelSize> target_size(TargetId window) const override {
        auto entry = targets_.find(window);
        if (entry == targets_.end()) return std::nullopt;
        return entry->second.size;
    }
    std::vector<RecordSummary> target_records(TargetId window) const override {
        auto entry = targets_.find(window);
        return entry == targets_.end() ? std::vector<RecordSummary>{} : entry->second.records;
    }
    void set_phase(bool on) override { phase_ = on; }
    std::optional<AcquireSample> acquire_next(TargetId) override {
        std::lock_guard guard(state_->lock);
        // Needs both the phase switched on and a scripted cost; otherwise no acquire is recorded.
        if (!phase_ || !state_->acquire_cost_ms) return std::nullopt;
        state_->acquires.push_back(std::chrono::steady_clock::now());
        state_->changed.notify_all();
        return AcquireSample{*state_->acquire_cost_ms, 0.0};
    }
    bool vsync() const override { return vsync_; }
    void set_vsync(bool on) override { vsync_ = on; }
    void set_frame_period(Duration period) override { period_ = period; }
    AcquireState acquire_state(TargetId window) const override {
        auto entry = targets_.find(window);
        if (entry == targets_.end()) no_target(window);
        return entry->second.state;
    }
    void set_acquire_state(TargetId window, AcquireState state) override { find(window).state = state; }
    void request_readback(TargetId window) override { find(window).readback = true; }
    std::optional<std::string> take_readback(TargetId window) override {
        Target& target = find(window);
        auto pixels = std::move(target.pixels);
        // Moving from an optional leaves it engaged, so without the reset a second take would
        // answer with a moved-from string instead of nullopt.
        target.pixels.reset();
        return pixels;
    }
    void apply_stage_update(const StageUpdate& update) override {
        if (update.kind == 1 || update.kind == 2) ++image_generation_;
    }
    std::uint64_t image_generation() const override { return image_generation_; }

    std::optional<FrameResult> frame(TargetId window, const PublishedFrame& frame, double) override {
        Target& target = find(window);
        Outcome outcome;
        {
            std::unique_lock guard(state_->lock);
            state_->in_frame = true;
            state_->changed.notify_all();
            // The wait gives up the lock only while the gate is closed. With the gate open the
            // lock is held from setting in_frame to clearing it, so a test can see in_frame as
            // true only when it holds the frame here.
            state_->changed.wait(guard, [&] { return !state_->gate_closed; });
            state_->in_frame = false;
            // Checked before the outcome is applied or the draw recorded, so a broken frame leaves
            // the target's state as it was and adds nothing to drawn.
            if (state_->throw_in_frame) panic("the fake host broke");
            outcome = state_->next;
        }
        std::optional<FrameResult> result;
        if (outcome == Outcome::kOccluded) {
            target.state = Withdrawn{};
        } else if (outcome == Outcome::kAcquireFails) {
            target.state = RetryAt{std::chrono::steady_clock::now() + period_};
        } else {
            target.state = Settled{};
            result = FrameResult{.presented = true};
            // Only a presented frame replaces the records. An occluded or failed one keeps the
            // last presented set, and a pending readback request stays up for a later frame.
            target.records.clear();
            for (const PanelEntry& panel : frame.panels) target.records.push_back({panel.id, frame.identity});
            if (target.readback) target.pixels = "rgba";
            target.readback = false;
        }
        // Occluded and failed frames are recorded as well, so drawn and draw_times gain one entry
        // each per frame whatever its outcome.
        std::lock_guard guard(state_->lock);
        state_->drawn.emplace_back(window, frame.identity);
        state_->sequence.push_back("frame " + std::to_string(frame.identity));
        state_->draw_times.emplace_back(std::chrono::steady_clock::now(), frame.identity);
        state_->changed.notify_all();
        return result;
    }

private:
    struct Target {
        PixelSize size;
        AcquireState state = Settled{};
        std::vector<RecordSummary> records;
        bool readback = false;
        std::optional<std::string> pixels;
    };
    Target& find(TargetId window) {
        auto entry = targets_.find(window);
        // Relies on no_target not returning, as the next line would otherwise dereference the end
        // iterator.
        if (entry == targets_.end()) no_target(window);
        return entry->second;
    }

    // Shared ownership lets the test go on reading the state after the host has been handed over
    // or destroyed.
    std::shared_ptr<FakeState> state_;
    std::map<TargetId, Target> targets_;
    bool vsync_ = true;
    bool phase_ = false;
    Duration period_{16'666'668};
    std::uint64_t image_generation_ = 0;
};

}  // namespace velmar::dashboard_gfx::test
