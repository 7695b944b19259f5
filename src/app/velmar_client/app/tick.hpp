#pragma once
// The App's clock: every wake of the event loop runs one tick, which fires the timers that are
// due (a timer only marks a window, arms the pump or schedules a service's pump; it never does
// the work itself) and folds the next wake deadline. With nothing pending the deadline is none
// and the event loop sleeps until an event arrives.
//
//     FrameTicker ticker(system_clock_source());
//     const OptionalInstant wake = ticker.tick(now, animating, ports);
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/velmar_client/app/caret_blink.hpp"
#include "app/velmar_client/app/frame_ports.hpp"

namespace velmar {
class Clock;
}

namespace velmar::velmar_client {

inline constexpr std::chrono::nanoseconds kDefaultFramePeriod{16'667'000};
inline constexpr std::chrono::nanoseconds kPulsePeriod{530'000'000};
inline constexpr std::chrono::milliseconds kStickyRepaintHold{500};

// Zero means the display did not say: one 60 Hz frame.
constexpr std::chrono::nanoseconds effective_frame_period(std::chrono::nanoseconds period) {
    return period.count() == 0 ? kDefaultFramePeriod : period;
}

// The earliest present candidate; of equal ones the first in source order.
OptionalInstant fold_deadline(std::span<const OptionalInstant> candidates);

// Clears each sticky flag whose instant lies 500 whole milliseconds or more behind `now`.
void expire_sticky_repaints(std::span<StickyRepaint> flags, Instant now);

class FrameTicker {
public:
    explicit FrameTicker(const Clock& clock) : clock_(clock) {}

    // One wake: fires what is due and returns the next wake deadline (none when idle).
    OptionalInstant tick(Instant now, bool animating, TickPorts& ports);

    // The App's own fold: the earliest deadline its sources report.
    OptionalInstant next_deadline(Instant now, TickPorts& ports) const;

    void set_frame_period(std::chrono::nanoseconds period) { frame_period_ = period; }
    OptionalInstant pump_due() const { return pump_due_; }
    OptionalInstant pulse_due() const { return pulse_due_; }
    bool inspector_pulse_pending() const { return inspector_pulse_.pending; }
    OptionalInstant next_wake() const { return next_wake_; }
    bool animating() const { return animating_; }
    const CaretBlink& caret(CaretField field) const { return blinks_[static_cast<std::size_t>(field)]; }

private:
    void fire_unix_timer(UnixTimer timer, Instant now, std::int64_t now_ms, OptionalInstant& wake, TickPorts& ports);
    // Arms the pump a frame period ahead (or sooner) and keeps the fold non-empty until it ran.
    void owe_pump(Instant now, OptionalInstant& wake);
    void run_service_jobs(std::int64_t now_ms, OptionalInstant& wake, TickPorts& ports);
    void blink_carets(Instant now, bool free, OptionalInstant& wake, TickPorts& ports);
    // A window whose settle ended since the last tick is drawn again ("live.settle.due"); a
    // settling one folds its end into the wake.
    void settle_viewers(OptionalInstant& wake, TickPorts& ports);
    // The inspector's data view breathes while it waits; each visible step draws its window.
    void pulse_inspector(OptionalInstant& wake, TickPorts& ports);

    const Clock& clock_;
    std::chrono::nanoseconds frame_period_{0};
    bool animating_ = false;
    OptionalInstant next_wake_, pump_due_, preview_due_, pulse_due_;
    std::array<std::optional<std::int64_t>, kServiceJobCount> job_memo_{};
    // The clocks' boundary already marked, and the publication whose frame was asked for: the
    // ticks until the pump moves them ask for nothing more (each frame brings another tick).
    std::optional<std::int64_t> clocks_memo_;
    std::optional<std::int64_t> wire_memo_;
    std::array<CaretBlink, kCaretFieldCount> blinks_{};
    std::vector<std::optional<double>> settle_ends_;  // per dashboard window, as the last tick saw it
    // The inspector's next visible pulse step, on the process clock.
    struct InspectorPulse {
        bool pending = false;
        double at = 0.0;  // milliseconds
    };
    InspectorPulse inspector_pulse_;
    // A due timer whose work only the pump does (the clocks' minute, the offline feed's
    // publication) counts as a source until the pump did it: a redraw alone would be asked for
    // again at every wake.
    bool pump_owed_ = false;
};

}  // namespace velmar::velmar_client
