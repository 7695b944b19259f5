#pragma once
// The process's one event loop over the windowing system. It gathers window and input events,
// the wakes that other threads post through a `Waker`, and quit signals (SIGINT, SIGTERM), and
// sleeps until one of them arrives or a deadline passes: an idle client costs no CPU.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/error.hpp"
#include "platform/window.hpp"

namespace velmar::platform {

enum class EventKind : std::uint8_t {
    kWake,            // posted through a Waker: code and value
    kQuitSignal,      // the process was asked to end (SIGINT, SIGTERM, the system's quit)
    kCloseRequested,  // window
    kResized,         // window, width and height in physical pixels
    kScaleChanged,    // window, scale
    kRedraw,          // window: the system asks for its content again
    kOccluded,        // window, flag: hidden, minimised (true) or visible again (false)
    kFocusGained,
    kFocusLost,
    kMoved,
    kKey,            // key name, pressed, repeat
    kText,           // text typed or committed by the input method
    kPointerMoved,   // x, y in physical pixels
    kPointerEntered,
    kPointerLeft,
    kButton,         // button (0 the primary), pressed
    kWheel,          // x, y: lines when line_mode, else pixels
    kFileDropped,    // path
    kModifiers,      // modifiers: Shift 0x4, Control 0x20, Alt 0x100
    kOther,
};

inline constexpr std::uint32_t kModShift = 0x4;
inline constexpr std::uint32_t kModControl = 0x20;
inline constexpr std::uint32_t kModAlt = 0x100;

struct Event {
    EventKind kind = EventKind::kOther;
    WindowId window = 0;
    std::uint32_t code = 0;    // wake code; button number
    std::uint64_t value = 0;   // wake value
    float x = 0.0f;            // pointer position or wheel deltas
    float y = 0.0f;
    std::uint32_t width = 0;   // resize
    std::uint32_t height = 0;
    float scale = 1.0f;
    bool flag = false;         // pressed, occluded, line mode
    bool repeat = false;
    std::uint32_t modifiers = 0;
    std::string text;          // key name, typed text or dropped path
};

// Posts wakes to the event loop from any thread. Copies share one channel; posting after the
// loop has ended does nothing.
class Waker {
public:
    Waker() = default;
    void post(std::uint32_t code, std::uint64_t value = 0) const;
    explicit operator bool() const noexcept { return static_cast<bool>(state_); }

    struct State;

private:
    friend class EventLoop;
    explicit Waker(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the windowing system's video layer; one loop per process, on the main thread.
    static std::expected<std::unique_ptr<EventLoop>, PlatformError> create();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    Waker waker() const { return Waker(state_); }
    // Appends the pending events; when there are none, sleeps until one arrives or the
    // deadline passes (without a deadline, until an event arrives). Fails only when the wait
    // itself cannot be made (the system's wait refused for a reason other than a signal).
    std::expected<void, PlatformError> wait(std::optional<Clock::time_point> deadline, std::vector<Event>& out);
    // Appends the pending events without sleeping.
    void poll(std::vector<Event>& out);
    // SIGINT and SIGTERM reach the loop as a quit event. While a program is still starting (its
    // loop serves no events yet) it may ask that they end the process at once instead.
    static void end_process_on_quit_signal(bool ends);
    // The video driver in use ("x11", "wayland", "offscreen", ...).
    std::string driver() const;

private:
    EventLoop();
    bool drain(std::vector<Event>& out);
    std::shared_ptr<Waker::State> state_;
    bool own_wait_ = false;  // the driver cannot block on its own (offscreen, dummy)
    int stop_fd_ = -1;  // ends the signal watcher
    std::thread signal_watcher_;
};

}  // namespace velmar::platform
