#pragma once
// The real client in SDL's offscreen driver for end-to-end input runs: a shell app that hands
// every call to a ClientApp and gives the test a `drive` step after each tick, input and wake, and
// the run itself (environment, a pulse that keeps the offscreen loop turning, the shell).
//
//   struct Driver final : ForwardingClient { using ForwardingClient::ForwardingClient; void drive() override {...} };
//   auto ran = run_offscreen_client("title", 800, 500, "prefix-", true,
//                                   [&](auto client) { return std::make_unique<Driver>(std::move(client)); });
//   run_offscreen_client_in(home, "title", 800, 500, true, make_driver);   // over a kept data folder
//   ScriptRun script{{{"F12 hides the deck", send_f12, [&] { return !deck_shown(); }}}};
//   if (script.advance(window)) done_ = true;                               // in drive()
#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <expected>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/velmar_client/client_app.hpp"
#include "app/velmar_client/startup.hpp"
#include "shell/ui_shell_gfx/wrapper.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client::offscreen_client {

namespace shell = velmar::ui_shell_gfx;

class ForwardingClient : public shell::ShellApp {
public:
    explicit ForwardingClient(std::unique_ptr<ClientApp> client) : client_(std::move(client)) {}

    shell::RunnerSeed init(shell::InitContext context) override { return client_->init(context); }
    bool initialised() const override { return client_->initialised(); }
    std::vector<std::pair<shell::WindowId, std::string>> tick(shell::Instant now, bool animating) override {
        auto redraws = client_->tick(now, animating);
        drive();
        return redraws;
    }
    void input(shell::WindowId window, const shell::RunnerEvent& event) override {
        client_->input(window, event);
        seen_input(event);
        drive();
    }
    shell::FrameAnswer frame(shell::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        ++frames_;
        return client_->frame(window, width, height, scale, dt);
    }
    shell::NoticeAnswer frame_main(shell::WindowId window, const shell::RenderNotice& notice) override {
        return client_->frame_main(window, notice);
    }
    void frame_tail(shell::WindowId window, std::uint8_t mode) override { client_->frame_tail(window, mode); }
    shell::WakeAnswer user_event(shell::UserWake wake, std::uint64_t value) override {
        auto answer = client_->user_event(wake, value);
        drive();
        return answer;
    }
    void pump() override { client_->pump(); }
    void close_window(shell::WindowId window) override { client_->close_window(window); }
    void windows(std::uint64_t number, std::shared_ptr<platform::Window> window) override {
        seen_window(window.get());
        client_->windows(number, std::move(window));
    }
    std::optional<shell::Instant> next_deadline() const override { return client_->next_deadline(); }
    std::vector<shell::WindowCommand> take_window_commands() override {
        auto commands = client_->take_window_commands();
        if (done_ && !exit_sent_) {
            exit_sent_ = true;
            commands.emplace_back(shell::ExitLoop{});
        }
        return commands;
    }
    void set_window_flags(shell::WindowId window, bool in_flight, bool may_frame) override {
        client_->set_window_flags(window, in_flight, may_frame);
    }
    void set_modifiers(std::uint32_t modifiers) override { client_->set_modifiers(modifiers); }

protected:
    // The test's step; set `done_` to end the loop.
    virtual void drive() = 0;
    virtual void seen_input(const shell::RunnerEvent&) {}
    virtual void seen_window(const platform::Window*) {}

    // Ends the run once `limit` has passed since `started`, noting in `seen` the step it stopped at.
    template <typename Seen, typename Step>
    bool out_of_time(Seen& seen, Step step, std::chrono::steady_clock::time_point started,
                     std::chrono::steady_clock::duration limit) {
        if (std::chrono::steady_clock::now() - started <= limit) return false;
        seen.timed_out = true;
        seen.step_at_timeout = static_cast<int>(step);
        done_ = true;
        return true;
    }

    std::unique_ptr<ClientApp> client_;
    std::uint64_t frames_ = 0;  // frames of any window
    bool done_ = false;

private:
    bool exit_sent_ = false;
};

// A move to (x, y) pushed into SDL's queue for `window`; the point may lie outside the window, as
// SDL reports a drag that left it.
inline void push_motion(std::uint32_t window, int x, int y) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
}

// The pointer coming into `window`.
inline void push_pointer_entered(std::uint32_t window) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_ENTER;
    event.window.windowID = window;
    SDL_PushEvent(&event);
}

// `window` losing the keyboard focus to another window.
inline void push_focus_lost(std::uint32_t window) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = window;
    SDL_PushEvent(&event);
}

// A wheel turn of `steps` notches in `window` (negative: towards the user).
inline void push_wheel(std::uint32_t window, int steps) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = window;
    wheel.wheel.y = steps;
    wheel.wheel.preciseY = static_cast<float>(steps);
    SDL_PushEvent(&wheel);
}

// `button` pressed or let go at (x, y) in `window`; `clicks` is SDL's count of quick presses
// (0 leaves it unset, as a press that no double click is read from).
inline void push_button(std::uint32_t window, std::uint8_t button, bool down, int x, int y, int clicks = 0) {
    SDL_Event press{};
    press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    press.button.windowID = window;
    press.button.button = button;
    press.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    press.button.clicks = static_cast<Uint8>(clicks);
    press.button.x = x;
    press.button.y = y;
    SDL_PushEvent(&press);
}

// The left button pressed or let go at (x, y) in `window`.
inline void push_left_button(std::uint32_t window, bool down, int x, int y) {
    push_button(window, SDL_BUTTON_LEFT, down, x, y);
}

// A move to (x, y) and `clicks` clicks of `button` there, pushed into SDL's queue for `window`.
inline void push_click(std::uint32_t window, int x, int y, std::uint8_t button, int clicks = 1) {
    push_motion(window, x, y);
    for (int click = 1; click <= clicks; ++click)
        for (bool down : {true, false}) push_button(window, button, down, x, y, click);
}

inline void push_left_click(std::uint32_t window, int x, int y) { push_click(window, x, y, SDL_BUTTON_LEFT); }

// Text typed into `window`, as the system's text input hands it over.
inline void push_text(std::uint32_t window, const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
}

// A key pressed or let go in `window`, with the modifier bits SDL reports for it.
inline void push_key(std::uint32_t window, SDL_Keycode key, Uint16 mod, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

// A key pressed and let go in `window`.
inline void push_key_tap(std::uint32_t window, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    for (bool down : {true, false}) push_key(window, key, mod, down);
}

// One step of a scripted run: what it sends to the window, and the state it waits for.
struct ScriptStep {
    const char* name;
    std::function<void(std::uint32_t window)> send;
    std::function<bool()> reached;
};

// Steps run one a drive: the next is sent once the one sent has reached its state.
struct ScriptRun {
    std::vector<ScriptStep> steps;
    std::size_t step = 0;
    bool sent = false;

    // True once the last step has been reached.
    bool advance(std::uint32_t window) {
        if (sent) {
            if (!steps[step].reached()) return false;
            sent = false;
            if (++step == steps.size()) return true;
        }
        steps[step].send(window);
        sent = true;
        return false;
    }
    // The step under way, or `otherwise` before the first and after the last.
    const char* current(const char* otherwise) const { return step < steps.size() ? steps[step].name : otherwise; }
};

using MakeDriver = std::function<std::unique_ptr<shell::ShellApp>(std::unique_ptr<ClientApp>)>;

// Runs the client on the mock arm over the data folder `home`, which it leaves as the run left it
// (a second run over it starts where the first one quit), until the loop ends.
inline std::expected<void, std::string> run_offscreen_client_in(const std::filesystem::path& home, const char* title,
                                                                double width, double height, bool with_fonts,
                                                                const MakeDriver& make_driver) {
    using namespace std::chrono_literals;
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // For this run only: later tests of the same program read their own environment.
    const test_support::ScopedEnv mock_arm{"VELMAR_LIVE", "0"};
    const test_support::ScopedEnv data_home{"XDG_DATA_HOME", home.string()};

    ClientObserver observer;
    std::atomic<bool> running = true;
    std::optional<platform::Waker> waker;
    std::mutex waker_lock;
    // The offscreen driver sleeps until a posted wake: a bounded pulse keeps the loop turning.
    std::thread pulse([&] {
        for (int beat = 0; beat < 6000 && running; ++beat) {
            std::this_thread::sleep_for(20ms);
            std::lock_guard lock(waker_lock);
            if (waker) waker->post(static_cast<std::uint32_t>(shell::UserWake::kNotice));
        }
    });
    auto fonts = with_fonts ? std::make_shared<FontWarmup>() : nullptr;
    shell::ShellHooks hooks;
    hooks.start_build_pool = start_build_pool;
    hooks.start_ctl_pool = start_ctl_pool;
    if (fonts) hooks.warm_fonts = [fonts] { fonts->build(); };
    hooks.make_app = [&](shell::AppStart start) -> std::unique_ptr<shell::ShellApp> {
        {
            std::lock_guard lock(waker_lock);
            waker = start.waker;
        }
        return make_driver(std::make_unique<ClientApp>(std::move(start), fonts, nullptr));
    };
    auto ran = shell::shell_run(window_attributes(title, width, height), observer, std::move(hooks));
    running = false;
    pulse.join();
    if (!ran) return std::unexpected(ran.error());
    return {};
}

// Runs the client on the mock arm in a fresh data folder (named from `prefix`) until the driver
// ends the loop. `with_fonts` warms the fonts as the program does: without them no viewer opens.
inline std::expected<void, std::string> run_offscreen_client(const char* title, double width, double height,
                                                             const std::string& prefix, bool with_fonts,
                                                             const MakeDriver& make_driver) {
    const auto home = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    auto ran = run_offscreen_client_in(home, title, width, height, with_fonts, make_driver);
    std::filesystem::remove_all(home);
    return ran;
}

}  // namespace velmar::velmar_client::offscreen_client
