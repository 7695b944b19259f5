#pragma once
// The window runner: turns the events, wakes and waits the wrapper receives into calls on the
// application and into a `StepOutcome` (windows to show and redraw, how long the loop may sleep).
// It owns one `WindowSlot` a window and the `ShowGuard` that keeps hidden-born windows invisible
// until their first frame is presented, or 500 ms have passed.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::ui_shell_gfx {

inline constexpr std::chrono::milliseconds kShowGuardDelay{500};

struct SlotClock {
    std::optional<Instant> start;
    std::optional<Instant> last;
    double advanced = 0.0, forgiven = 0.0;  // seconds
    std::uint32_t multi_pulse_frames = 0;
    std::uint32_t frames = 0;
    double interval_sum = 0.0, longest_interval = 0.0;
    bool ran = false;
    bool fixed = false;

    AnimationSummary summary(WindowId window, float pulse) const;
};

// Paced: steps by the wall time not yet advanced, forgiving stalls beyond 0.1 s; with snap the
// step is a whole number of frame periods.
double paced_advance(SlotClock& clock, Instant now, bool running, bool snap, float period);
double wall_clock_dt(std::optional<Instant> last, Instant now, bool running);
double fixed_advance(SlotClock& clock, Instant now, bool running, float step);

struct WindowSlot {
    bool in_flight = false;
    std::uint64_t in_flight_serial = 0;
    bool wake_pending = false;
    double wake_time = 0.0;
    bool deadline_armed = false;
    double deadline = 0.0;  // ms on the runner's clock
    bool deferred_wake = false;
    std::uint32_t has_size = 0;
    std::uint32_t last_width = 0, last_height = 0;
    float last_scale = 0.0f;
    SlotParams params;
    SlotClock clock;
    std::optional<Instant> wall_last;
    std::uint32_t width = 0, height = 0;
    float scale = 1.0f;
    bool animating = false;
    bool shown = false;
    bool hidden = false;
};

class ShowGuard {
public:
    // Modes: 2 releases at once (yes); otherwise the entry is (re)recorded, and modes 1 and 3
    // release it at once (yes), modes 0 and 4 only record (no).
    bool arm(WindowId window, std::uint8_t state, std::uint64_t serial, std::uint8_t mode, Instant now);
    bool release(WindowId window);
    bool release_if_presented(WindowId window, std::uint64_t presented_serial);
    std::vector<WindowId> take_overdue(Instant now, std::chrono::milliseconds delay = kShowGuardDelay);
    std::optional<Instant> next_due(Instant now, std::chrono::milliseconds delay = kShowGuardDelay) const;
    void forget(WindowId window) { entries_.erase(window); }

private:
    struct Entry {
        std::uint8_t state = 0;  // 0 or 1 pending, 2 released
        std::uint64_t serial = 0;
        Instant armed;
    };
    std::unordered_map<WindowId, Entry> entries_;
};

class Runner {
public:
    Runner(ShellApp& app, RenderHandle& render, RunnerSettings settings, Instant epoch);

    void add_window(WindowId window, SlotParams params, std::uint32_t width, std::uint32_t height, float scale, Instant now);
    void remove_window(WindowId window);
    // A Close: hidden again, not animating, not shown, no size.
    void reset_window(WindowId window);
    void forget_show_guard(WindowId window) { guard_.forget(window); }
    StepOutcome step(const RunnerEvent& event, Instant now);

    WindowSlot* slot(WindowId window);
    RenderHandle& render() { return render_; }
    const std::map<WindowId, WindowSlot>& slots() const { return slots_; }
    double millis(Instant at) const;

private:
    void frame(WindowId window, Instant now, StepOutcome& out);
    void drain_notices(StepOutcome& out);
    void wait_step(Instant now, StepOutcome& out);
    void close_summary(WindowId window, WindowSlot& slot, StepOutcome& out);
    void show(WindowId window, WindowSlot& slot, StepOutcome& out);

    ShellApp& app_;
    RenderHandle& render_;
    RunnerSettings settings_;
    Instant epoch_;
    ShowGuard guard_;
    std::map<WindowId, WindowSlot> slots_;
};

}  // namespace velmar::ui_shell_gfx
