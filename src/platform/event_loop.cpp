#include "platform/event_loop.hpp"

#include <SDL2/SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/display_connection.hpp"

namespace velmar::platform {

namespace {

// The wake code a quit signal travels under; posted by the signal watcher, not by callers.
constexpr std::uint32_t kQuitSignalCode = 0xFFFFFFFFu;

int g_signal_pipe[2] = {-1, -1};

// The loop that quit signals go to: the latest one created (one a process in the client).
std::mutex g_signal_target_lock;
Waker g_signal_target;

// While set, a quit signal ends the process at once (start-up, before the loop serves events).
std::atomic<bool> g_quit_ends_process{false};

extern "C" void on_quit_signal(int signal_number) {
    if (g_quit_ends_process.load(std::memory_order_relaxed)) {
        static constexpr char kLine[] = "[app] quit signal during start-up -- ending now\n";
        [[maybe_unused]] auto said = ::write(2, kLine, sizeof kLine - 1);
        // Ends the process as the signal's default would, so its parent sees which one it was.
        ::signal(signal_number, SIG_DFL);
        ::raise(signal_number);
        return;
    }
    const char byte = 1;
    const int saved = errno;
    [[maybe_unused]] auto written = ::write(g_signal_pipe[1], &byte, 1);
    errno = saved;
}

float window_scale(SDL_Window* window) {
    int logical_w = 0, logical_h = 0, drawable_w = 0, drawable_h = 0;
    SDL_GetWindowSize(window, &logical_w, &logical_h);
    SDL_GL_GetDrawableSize(window, &drawable_w, &drawable_h);
    if (logical_w <= 0 || drawable_w <= 0) return 1.0f;
    return static_cast<float>(drawable_w) / static_cast<float>(logical_w);
}

std::uint32_t modifier_bits(Uint16 mod) {
    std::uint32_t bits = 0;
    if (mod & KMOD_SHIFT) bits |= kModShift;
    if (mod & KMOD_CTRL) bits |= kModControl;
    if (mod & KMOD_ALT) bits |= kModAlt;
    return bits;
}

}  // namespace

struct Waker::State {
    std::mutex mutex;
    bool alive = true;
    Uint32 event_type = 0;
    int event_fd = -1;
    std::uint32_t last_modifiers = 0;
};

void Waker::post(std::uint32_t code, std::uint64_t value) const {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    if (!state_->alive) return;
    SDL_Event event{};
    event.type = state_->event_type;
    event.user.code = static_cast<Sint32>(code);
    event.user.data1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
    SDL_PushEvent(&event);
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(state_->event_fd, &one, sizeof one);
}

namespace {

// Whether SDL_VIDEODRIVER (a comma-separated list) names the driver, in any letter case.
bool driver_requested(std::string_view driver) {
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view list = hint ? hint : "";
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        if (name.size() == driver.size() && SDL_strncasecmp(name.data(), driver.data(), name.size()) == 0) return true;
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return false;
}

// The handler may only write a byte; this thread turns the byte into a wake, until the loop's
// stop descriptor turns readable.
void watch_quit_signals(int stop_fd) {
    pollfd watched[2] = {{g_signal_pipe[0], POLLIN, 0}, {stop_fd, POLLIN, 0}};
    while (true) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[1].revents != 0) return;
        char byte = 0;
        const auto got = ::read(g_signal_pipe[0], &byte, 1);
        if (got == 1) {
            std::lock_guard lock(g_signal_target_lock);
            g_signal_target.post(kQuitSignalCode);
        } else if (!(got < 0 && (errno == EINTR || errno == EAGAIN))) {
            return;
        }
    }
}

}  // namespace

EventLoop::EventLoop() : state_(std::make_shared<Waker::State>()) {}

std::expected<std::unique_ptr<EventLoop>, PlatformError> EventLoop::create() {
    // The loop turns SIGINT and SIGTERM into a close of the root window itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return std::unexpected(PlatformError{SDL_GetError()});
    std::unique_ptr<EventLoop> loop(new EventLoop());
    loop->state_->event_type = SDL_RegisterEvents(1);
    loop->state_->event_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (loop->state_->event_type == static_cast<Uint32>(-1) || loop->state_->event_fd < 0)
        return std::unexpected(PlatformError{"no user event slot or eventfd"});
    const std::string driver = loop->driver();
    loop->own_wait_ = driver == "offscreen" || driver == "dummy";
    // SDL falls back to a windowless driver when no display answers; a client nobody can see
    // is no use, so only a run that names that driver gets one.
    if (loop->own_wait_ && !driver_requested(driver))
        return std::unexpected(PlatformError{
            "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset or unreachable); "
            "SDL_VIDEODRIVER=offscreen runs without one"});
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);

    if (g_signal_pipe[0] < 0 && ::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction action {};
        action.sa_handler = on_quit_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }
    if (g_signal_pipe[0] >= 0) {
        loop->stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (loop->stop_fd_ >= 0) loop->signal_watcher_ = std::thread(watch_quit_signals, loop->stop_fd_);
    }
    {
        std::lock_guard lock(g_signal_target_lock);
        g_signal_target = loop->waker();
    }
    return loop;
}

void EventLoop::end_process_on_quit_signal(bool ends) { g_quit_ends_process.store(ends); }

EventLoop::~EventLoop() {
    if (signal_watcher_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(stop_fd_, &one, sizeof one);
        signal_watcher_.join();
    }
    if (stop_fd_ >= 0) ::close(stop_fd_);
    {
        std::lock_guard lock(state_->mutex);
        state_->alive = false;
    }
    if (state_->event_fd >= 0) ::close(state_->event_fd);
    forget_display_connection();
    SDL_Quit();
}

std::string EventLoop::driver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

bool EventLoop::drain(std::vector<Event>& out) {
    const std::size_t before = out.size();
    SDL_Event raw;
    while (SDL_PollEvent(&raw)) {
        Event event;
        switch (raw.type) {
        case SDL_WINDOWEVENT: {
            event.window = raw.window.windowID;
            SDL_Window* window = SDL_GetWindowFromID(raw.window.windowID);
            switch (raw.window.event) {
            case SDL_WINDOWEVENT_CLOSE: event.kind = EventKind::kCloseRequested; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                event.kind = EventKind::kResized;
                int width = 0, height = 0;
                if (window) SDL_GL_GetDrawableSize(window, &width, &height);
                event.width = static_cast<std::uint32_t>(std::max(width, 0));
                event.height = static_cast<std::uint32_t>(std::max(height, 0));
                event.scale = window ? window_scale(window) : 1.0f;
                break;
            }
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                event.kind = EventKind::kScaleChanged;
                event.scale = window ? window_scale(window) : 1.0f;
                break;
            case SDL_WINDOWEVENT_EXPOSED: event.kind = EventKind::kRedraw; break;
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_MINIMIZED:
                event.kind = EventKind::kOccluded;
                event.flag = true;
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                event.kind = EventKind::kOccluded;
                event.flag = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: event.kind = EventKind::kFocusGained; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: event.kind = EventKind::kFocusLost; break;
            case SDL_WINDOWEVENT_ENTER: event.kind = EventKind::kPointerEntered; break;
            case SDL_WINDOWEVENT_LEAVE: event.kind = EventKind::kPointerLeft; break;
            case SDL_WINDOWEVENT_MOVED: event.kind = EventKind::kMoved; break;
            default: event.kind = EventKind::kOther; break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            event.kind = EventKind::kKey;
            event.window = raw.key.windowID;
            event.flag = raw.type == SDL_KEYDOWN;
            event.repeat = raw.key.repeat != 0;
            event.text = SDL_GetKeyName(raw.key.keysym.sym);
            const std::uint32_t modifiers = modifier_bits(raw.key.keysym.mod);
            if (modifiers != state_->last_modifiers) {
                state_->last_modifiers = modifiers;
                Event change;
                change.kind = EventKind::kModifiers;
                change.window = raw.key.windowID;
                change.modifiers = modifiers;
                out.push_back(std::move(change));
            }
            event.modifiers = modifiers;
            break;
        }
        case SDL_TEXTINPUT:
            event.kind = EventKind::kText;
            event.window = raw.text.windowID;
            event.text = raw.text.text;
            break;
        case SDL_MOUSEMOTION: {
            event.kind = EventKind::kPointerMoved;
            event.window = raw.motion.windowID;
            SDL_Window* window = SDL_GetWindowFromID(raw.motion.windowID);
            const float scale = window ? window_scale(window) : 1.0f;
            event.x = static_cast<float>(raw.motion.x) * scale;
            event.y = static_cast<float>(raw.motion.y) * scale;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            event.kind = EventKind::kButton;
            event.window = raw.button.windowID;
            event.flag = raw.type == SDL_MOUSEBUTTONDOWN;
            // SDL counts left 1, middle 2, right 3; the client counts from 0 with right as 1.
            event.code = raw.button.button == SDL_BUTTON_LEFT    ? 0
                         : raw.button.button == SDL_BUTTON_RIGHT ? 1
                         : raw.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                  : raw.button.button - 1u;
            break;
        case SDL_MOUSEWHEEL:
            event.kind = EventKind::kWheel;
            event.window = raw.wheel.windowID;
            event.flag = true;  // SDL reports wheel clicks as lines
            event.x = raw.wheel.preciseX;
            event.y = raw.wheel.preciseY;
            // SDL's wheel event carries no modifiers; Shift with the wheel turns it sideways.
            event.modifiers = modifier_bits(static_cast<Uint16>(SDL_GetModState()));
            break;
        case SDL_DROPFILE:
            event.kind = EventKind::kFileDropped;
            event.window = raw.drop.windowID;
            if (raw.drop.file) {
                event.text = raw.drop.file;
                SDL_free(raw.drop.file);
            }
            break;
        default:
            if (raw.type == state_->event_type) {
                const auto code = static_cast<std::uint32_t>(raw.user.code);
                if (code == kQuitSignalCode) {
                    event.kind = EventKind::kQuitSignal;
                } else {
                    event.kind = EventKind::kWake;
                    event.code = code;
                    event.value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(raw.user.data1));
                }
            } else {
                continue;  // device events, the system's own quit, clipboard updates
            }
        }
        out.push_back(std::move(event));
    }
    return out.size() > before;
}

void EventLoop::poll(std::vector<Event>& out) { drain(out); }

std::expected<void, PlatformError> EventLoop::wait(std::optional<Clock::time_point> deadline,
                                                   std::vector<Event>& out) {
    if (drain(out)) return {};
    while (true) {
        int timeout_ms = -1;
        if (deadline) {
            const auto left = *deadline - Clock::now();
            if (left <= Clock::duration::zero()) return {};
            // Round up: waking a little early would only wait again.
            timeout_ms = static_cast<int>(std::min<std::int64_t>(
                std::chrono::ceil<std::chrono::milliseconds>(left).count(), 24 * 3600 * 1000));
        }
        const int display = own_wait_ ? -1 : display_connection();
        if (own_wait_ || display >= 0) {
            // Every posted wake rings the eventfd. The offscreen drivers have no other event
            // source (what they make is made on this thread and already queued); on X11 the
            // display connection rings for the system's events. SDL's own wait hears a posted
            // wake only through a message it sends itself over that connection, and under load
            // such a wake was seen to sit unheard until the wait's deadline (14 s): a render
            // thread's frame report left so keeps the window's next frames from being asked for.
            pollfd entries[2] = {{state_->event_fd, POLLIN, 0}, {display, POLLIN, 0}};
            const int ready = ::poll(entries, display >= 0 ? 2 : 1, timeout_ms);
            if (ready < 0) {
                // A signal (the quit handler's) only cuts the wait short; anything else means
                // a broken descriptor or no memory, which a retry would only spin on.
                if (errno == EINTR) {
                    if (drain(out)) return {};
                    continue;
                }
                return std::unexpected(PlatformError{std::string("poll: ") + std::strerror(errno)});
            }
            if (entries[0].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] auto got = ::read(state_->event_fd, &count, sizeof count);
            }
            if (drain(out)) return {};
            if (ready == 0) return {};  // the deadline passed
            // A connection that broke leaves the waiting to SDL, which reports the loss.
            if (entries[1].revents & (POLLERR | POLLHUP | POLLNVAL)) forget_display_connection();
        } else {
            // A null event only peeks, so the queue keeps its order for drain().
            if (SDL_WaitEventTimeout(nullptr, timeout_ms)) {
                drain(out);
                std::uint64_t count = 0;
                [[maybe_unused]] auto read = ::read(state_->event_fd, &count, sizeof count);
                return {};
            }
            if (drain(out)) return {};
            // Without a deadline SDL returns only for an event or an error, and waiting again
            // after an error would spin on it. With one, an error looks like the timeout.
            if (!deadline) return std::unexpected(PlatformError{std::string("wait: ") + SDL_GetError()});
            if (Clock::now() >= *deadline) return {};
        }
    }
}

}  // namespace velmar::platform
