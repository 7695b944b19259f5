#pragma once
// The vocabulary between the window shell and the application it drives: the wakes other threads
// post, the window commands the application queues, the notes the shell reports, the events a
// runner step takes and what a step asks of the wrapper, and the two interfaces the shell calls:
// `ShellApp` (the application, on the frame thread) and `RenderHandle` (its renderer).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/event_loop.hpp"
#include "platform/window.hpp"

namespace velmar::ui_shell_gfx {

using platform::WindowId;
using Instant = std::chrono::steady_clock::time_point;

// Wakes posted through the event loop from other threads (the waker's code).
enum class UserWake : std::uint8_t { kQuit = 0, kData, kPump, kRest, kSocket, kUsers, kCut, kNotice };
const char* user_wake_label(UserWake wake) noexcept;

// How a window's animation clock steps.
enum class ClockKind : std::uint32_t { kPaced = 0, kWall = 1, kFixed = 2 };

// Slot parameters of a window (the root's from the application's initialisation, others from
// their Open command).
struct SlotParams {
    ClockKind clock = ClockKind::kPaced;
    float fixed_step = 0.0f;  // seconds
    float frame_period = 1.0f / 60.0f;
    bool hidden_birth = false;
    bool no_show_guard = false;
};

struct RunnerSettings {
    bool pacing = false;
    double pace_lead_ms = 0.0;
    std::vector<std::string> deferrable_labels;
    bool pacing_override = false;
    bool snap = false;
    // The origin of the runner's milliseconds: the application's own clock, whose times its
    // frames and notices report. None: the instant the runner is built.
    std::optional<std::chrono::steady_clock::time_point> epoch;
};

// Window operations the application queues; the wrapper carries them out in order.
struct OpenWindow {
    platform::WindowAttributes attributes;
    std::uint64_t number = 0;  // the application's request number, echoed in ShellApp::windows
    SlotParams params;
    bool focus_on_show = false;
};
struct CloseWindow { WindowId window; };
struct RedrawWindow { WindowId window; };
struct DestroyWindow { WindowId window; };
struct FocusWindow { WindowId window; };
struct ExitLoop {};
using WindowCommand = std::variant<OpenWindow, CloseWindow, RedrawWindow, DestroyWindow, FocusWindow, ExitLoop>;

// A window event as a runner step takes it.
enum class RunnerKind : std::uint16_t {
    kKey = 0, kText = 1, kModifierKey = 2, kInputOther = 3, kPointerMoved = 4, kPointerLeft = 5, kFocusLost = 6,
    kPressed = 7, kReleased = 8, kWheel = 9, kLogicalResize = 11, kFileDropped = 12,
    kResized = 13, kRedraw = 14, kWake = 15, kNotice = 16, kWait = 17, kOccluded = 18, kFocused = 19,
    kCloseRequested = 20, kScaleChanged = 21, kModifiers = 22, kOther = 23,
    // The pointer came into the window (a tool window drops a gesture it lost outside).
    kPointerEntered = 24,
};
struct RunnerEvent {
    RunnerKind kind = RunnerKind::kOther;
    WindowId window = 0;
    float x = 0.0f, y = 0.0f;  // logical position, wheel lines or pixels, logical size (kind 11)
    std::uint32_t width = 0, height = 0;  // physical size (kind 13)
    std::uint32_t button = 0;
    bool flag = false;  // pressed, occluded, wheel line mode
    bool repeat = false;
    std::uint32_t modifiers = 0;
    std::string text;  // key name, typed text, dropped path
};

// The application's notes from the shell, in the order of their tags.
struct AnimationSummary {
    WindowId window = 0;
    std::uint32_t frames = 0;
    double wall = 0.0, advanced = 0.0, forgiven = 0.0;  // seconds
    double mean_interval = 0.0, longest_interval = 0.0;
    std::uint32_t multi_pulse_frames = 0;
    bool fixed = false;
    float pulse = 0.0f;  // the frame period, seconds
};
enum class ShellNoteTag : std::uint8_t {
    kStart = 0, kWait, kWindowEvent, kUserWake, kRedraw, kDeferred, kFrameNotice, kPhaseDue, kShowForced,
    kOccludedBirthShown, kRetryPulse, kIdleWait, kWakeLatency, kAnimationSummary, kFirstFrame, kStaleNotice,
};
struct ShellNote {
    ShellNoteTag tag = ShellNoteTag::kWait;
    WindowId window = 0;
    std::string label;     // start cause, event span label, wake label, redraw reason
    std::uint64_t count = 0;  // deferred count, frame notice state
    double millis = 0.0;   // wake latency
    std::optional<AnimationSummary> summary;
};
class ShellObserver {
public:
    virtual ~ShellObserver() = default;
    virtual void on_shell_note(const ShellNote& note) = 0;
};

// What one runner step asks of the wrapper.
struct StepOutcome {
    std::vector<std::pair<WindowId, std::string>> redraws;
    std::vector<WindowId> to_show;
    std::vector<std::pair<WindowId, std::uint8_t>> frame_notices;
    std::vector<WindowId> phase_due;
    std::vector<WindowId> forced_shows;
    std::vector<WindowId> occluded_birth_shows;
    std::vector<WindowId> retry_pulses;
    std::vector<std::pair<WindowId, double>> wake_latencies;
    std::vector<AnimationSummary> summaries;
    std::vector<WindowId> first_presents;
    std::vector<WindowId> stale_notices;
    std::uint64_t deferred = 0;
    bool requested = false;
    // Unset: leave the loop's wait as it is; a value: wait until it, or without deadline when empty.
    std::optional<std::optional<Instant>> wait_deadline;
    std::uint8_t frame_tail_mode = 0;
};

// A frame the application built for the renderer; its content is the renderer's business.
struct RenderFrame {
    virtual ~RenderFrame() = default;
};
// The painted records a paint-records notice carries; like a frame's, their content is the
// renderer's and the application's business.
struct NoticeRecords {
    virtual ~NoticeRecords() = default;
};
// What the renderer reports about a window's frame.
struct RenderNotice {
    WindowId window = 0;
    std::uint64_t serial = 0;
    double presented_ms = 0.0;  // on the runner's clock
    bool presented = false;
    bool visible = false;
    // The kind: 0, 1 and 6 frame reports (1 with a frame-time sample), 2 presented, 3 paint
    // records, 4 deck frame, 5 golden read-back, 7 visibility. The fields below belong to them.
    std::uint8_t tag = 0;
    std::uint64_t pending_work = 0;  // reports: render work still pending
    std::uint64_t failures = 0;      // reports: surfaces that could not be acquired
    std::uint32_t late = 0, very_late = 0;  // reports: frames that came 1.5 or 2.5 periods late
    float frame_ms = 0.0f;           // tag 1
    bool busy = false;               // tag 3: the painter still has work
    std::uint64_t deck_value = 0;    // tag 4
    std::shared_ptr<const NoticeRecords> records;  // tag 3
};
enum class TargetState : std::uint8_t { kLive, kParked };

// The renderer as the runner drives it: inline on the frame thread or on its own thread.
class RenderHandle {
public:
    virtual ~RenderHandle() = default;
    virtual bool is_threaded() const = 0;
    virtual void mark_target(WindowId window, TargetState state) = 0;
    virtual bool target_flag(WindowId window, bool animating) = 0;
    virtual void resize_target(WindowId window, std::uint32_t width, std::uint32_t height) = 0;
    virtual std::optional<Instant> target_frame_time(WindowId window) = 0;
    virtual std::vector<RenderNotice> take_notices() = 0;
    virtual void publish(WindowId window, std::unique_ptr<RenderFrame> frame) = 0;
};

struct FrameAnswer {
    std::unique_ptr<RenderFrame> frame;
    std::uint64_t serial = 0;
    bool animating = false;
    std::optional<double> time_ms;
};
enum class PresentState : std::uint8_t { kNone, kPresented, kFirstPresent };
struct NoticeAnswer {
    std::optional<bool> animating;
    PresentState present = PresentState::kNone;
    std::uint64_t serial = 0;
    double time_ms = 0.0;
    bool visible = false;
    std::uint8_t wake_mode = 0;
};
// What a posted wake means to the application.
struct WakeAnswer {
    enum class Kind : std::uint8_t { kNothing, kWindows, kPump, kNotice } kind = Kind::kNothing;
    std::vector<WindowId> windows;
};

// What the application's initialisation hands the shell's root runner.
struct RunnerSeed {
    SlotParams root;
    RunnerSettings settings;
    RenderHandle* render = nullptr;  // owned by the application, lives as long as it
};
struct InitContext {
    platform::Waker waker;
    std::shared_ptr<platform::Window> root;
};

// The application as the shell drives it (every call on the frame thread).
class ShellApp {
public:
    virtual ~ShellApp() = default;
    virtual RunnerSeed init(InitContext context) = 0;
    virtual bool initialised() const = 0;
    virtual std::vector<std::pair<WindowId, std::string>> tick(Instant now, bool animation_requested) = 0;
    virtual void input(WindowId window, const RunnerEvent& event) = 0;
    virtual FrameAnswer frame(WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) = 0;
    virtual NoticeAnswer frame_main(WindowId window, const RenderNotice& notice) = 0;
    virtual void frame_tail(WindowId window, std::uint8_t mode) = 0;
    virtual WakeAnswer user_event(UserWake wake, std::uint64_t value) = 0;
    virtual void pump() = 0;
    virtual void close_window(WindowId window) = 0;
    virtual void windows(std::uint64_t number, std::shared_ptr<platform::Window> window) = 0;
    virtual std::optional<Instant> next_deadline() const = 0;
    virtual std::vector<WindowCommand> take_window_commands() = 0;
    virtual void set_window_flags(WindowId window, bool frame_in_flight, bool may_frame) = 0;
    virtual void set_modifiers(std::uint32_t modifiers) = 0;
};

}  // namespace velmar::ui_shell_gfx
