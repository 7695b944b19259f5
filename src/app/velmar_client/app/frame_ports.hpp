#pragma once
// What the frame loop asks of the App and its neighbours at each wake: the deadline sources, the
// timers' owners and the pump's steps. The App answers through these so that the tick and the
// pump run in tests over fakes and a fixed clock.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velmar::velmar_client {

using Instant = std::chrono::steady_clock::time_point;
using OptionalInstant = std::optional<Instant>;

// The fold's sources, in the order that breaks ties.
enum class FoldSource : std::uint8_t { kPersist = 0, kUsers, kControl, kAsset, kTeam, kData, kAgent, kWire, kHub };
inline constexpr std::size_t kFoldSourceCount = 9;
using FoldCandidates = std::array<OptionalInstant, kFoldSourceCount>;

// Timers kept in Unix milliseconds by their owners.
enum class UnixTimer : std::uint8_t { kHub = 0, kRun, kWire };
// Live services whose pump the tick schedules on their pools, in the tick's order.
enum class ServiceJob : std::uint8_t { kData = 0, kAgent, kTeam, kAsset };
inline constexpr std::size_t kServiceJobCount = 4;
// Text fields whose caret the frame loop blinks, in the tick's order: the tool windows', the
// Share room's search, the dashboard browser's search and the root window's prompts.
enum class CaretField : std::uint8_t { kAssistant = 0, kAgentCreator, kEditor, kTeams, kShare, kBrowser, kPrompt, kStudio };
inline constexpr std::size_t kCaretFieldCount = 8;

// Where a redraw reason goes: the root window or a satellite.
enum class RedrawTarget : std::uint8_t { kRoot = 0, kBrowser, kAssistant, kAgentCreator, kInspector, kEditor, kTeams };

// A dashboard window's sticky repaint flag: set with its instant, cleared 500 ms later.
struct StickyRepaint {
    bool set = false;
    OptionalInstant since;
};

// What every outcome step of the pump asks of the App: the wall clock, redraw reasons and lines.
class StepPorts {
public:
    virtual ~StepPorts() = default;
    virtual std::uint64_t now_ms() = 0;
    virtual void redraw(RedrawTarget target, std::string_view reason) = 0;
    virtual void say(std::string_view line) = 0;
};

class TickPorts {
public:
    virtual ~TickPorts() = default;
    virtual FoldCandidates fold_candidates(Instant now, std::chrono::nanoseconds period) = 0;
    virtual void pump() = 0;
    virtual void redraw(RedrawTarget target, std::string_view reason) = 0;
    // The root browser holds a pending preview row and the root owes no frame.
    virtual bool preview_pending() = 0;
    // Some window wants the 530 ms pulse; `pulse_fired` marks every window that does.
    virtual bool wants_pulse() = 0;
    virtual void pulse_fired() = 0;
    virtual std::optional<std::int64_t> unix_due(UnixTimer timer) = 0;
    // The minute whose clocks the root viewer shows, when it shows clocks.
    virtual std::optional<std::uint64_t> clocks_minute() = 0;
    // None also when the service is not on its live arm.
    virtual std::optional<std::int64_t> job_due(ServiceJob job) = 0;
    virtual void schedule_job(ServiceJob job) = 0;
    // The focused field's key while the caret blinks there; none when it does not blink.
    virtual std::optional<std::uint64_t> caret_owner(CaretField field) = 0;
    virtual void show_caret(CaretField field, bool visible) = 0;
    virtual std::span<StickyRepaint> sticky_repaints() = 0;
    // The viewer settle: each dashboard window's settle end on the process clock, in window
    // order (none while it is not settling); `settle_due` draws that window again. `clock_at`
    // turns a process-clock time into the instant it stands for.
    virtual std::size_t dashboard_window_count() { return 0; }
    virtual std::optional<double> settle_end(std::size_t window, double clock_ms) {
        (void)window, (void)clock_ms;
        return std::nullopt;
    }
    virtual void settle_due(std::size_t window) { (void)window; }
    virtual double process_clock_ms() { return 0.0; }
    virtual OptionalInstant clock_at(double clock_ms) {
        (void)clock_ms;
        return std::nullopt;
    }
    // A golden run still has steps to come: its own deadline keeps the loop awake, and the
    // pulse and the blinks add none.
    virtual bool golden_pending() { return false; }
    // While the inspector window shows its data view: the seconds until the view's busy
    // indicator next changes visibly, none while it rests.
    virtual std::optional<double> inspector_pulse_wait() { return std::nullopt; }
};

}  // namespace velmar::velmar_client
