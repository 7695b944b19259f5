// Input end to end: the real client on SDL's offscreen driver, its event loop and window shell,
// with a recording inspector pane in a real (hidden) tool window. SDL events pushed into the
// queue (pointer, buttons, wheel, keys with modifiers, typed text) must reach the pane as the
// commands they mean, and move the App's state: the pointer kept per window, the modifiers in
// the root driver, the redraw reasons.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/velmar_client/client_app.hpp"
#include "app/velmar_client/startup.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/windows/input_dispatch.hpp"
#include "app/velmar_client/windows/satellites.hpp"
#include "shell/ui_shell_gfx/wrapper.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace ui = velmar::ui_shell_gfx;

namespace {

// Runs the real client inside a wrapping ShellApp that forwards the shell's calls and uses some of
// them to advance a small script. The script waits for the tool window, shows it, queues one batch
// of SDL events and ends the loop once the pane has recorded the last of them. Results are copied
// into a struct owned by the test, since the client and its pane belong to the driver and not to
// the test. A second thread posts wakes so that the loop keeps turning, and the expectations run
// after that thread is joined. The constant is the slot shared by the App's tool panes and
// satellites, so both lookups must use it.
constexpr std::size_t kInspector = 3;

// What the run saw, read once the loop ended.
struct E2eSeen {
    std::vector<std::string> calls;
    std::vector<PaneKey> keys;
    std::vector<float> wheels;
    // Starts at -1, which no pushed event carries, so a pointer that was never recorded can't pass
    // for a real position.
    float pointer_x = -1, pointer_y = -1;
    std::uint32_t modifiers_after_ctrl = 0;
    RedrawReasons inspector_redraws;
    bool inspector_hidden_at_birth = false;
    bool timed_out = false;
};

// The modifiers travel in the event itself, as pushing an event doesn't change SDL's own keyboard
// state. SDL_PushEvent copies the event, so the local may go out of scope.
void push_key(std::uint32_t window, SDL_Keycode key, Uint16 mod, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

// Wraps the client: after its init it adds the inspector pane and asks for its window; once the
// window came it shows it and pushes the events; once the pane took them all it ends the loop.
class InputDriver final : public ui::ShellApp {
public:
    // Takes over the client but only refers to `seen`, which therefore has to outlive the loop.
    InputDriver(std::unique_ptr<ClientApp> client, E2eSeen& seen) : client_(std::move(client)), seen_(seen) {}

    ui::RunnerSeed init(ui::InitContext context) override {
        // The client goes first: the App is changed only after its own init has run.
        ui::RunnerSeed seed = client_->init(context);
        App& app = client_->app();
        auto pane = std::make_unique<window_fakes::FakePane>();
        // The App owns the pane from the next line on; this raw pointer is for reading the records
        // and is good only while the pane stays in its slot.
        pane_ = pane.get();
        app.tool_panes[kInspector] = std::move(pane);
        SatelliteRequest request;
        request.kind = SatelliteRequestKind::kInspector;
        request_satellite(app, {"Event", std::pair{360.0f, 240.0f}, std::nullopt}, std::move(request));
        // Taken after init, so a slow start of the client doesn't use up the script's 20 seconds.
        started_ = std::chrono::steady_clock::now();
        return seed;
    }
    bool initialised() const override { return client_->initialised(); }
    std::vector<std::pair<ui::WindowId, std::string>> tick(ui::Instant now, bool animating) override {
        // The client ticks before the script looks, so drive() sees the state this tick produced;
        // input() and user_event() keep the same order.
        auto redraws = client_->tick(now, animating);
        drive();
        return redraws;
    }
    void input(ui::WindowId window, const ui::RunnerEvent& event) override {
        client_->input(window, event);
        App& app = client_->app();
        // The modifiers the Control key left behind, read while the key is down.
        if (event.kind == ui::RunnerKind::kKey && event.text == "A" && app.root_driver)
            seen_.modifiers_after_ctrl = app.root_driver->modifiers;
        drive();
    }
    ui::FrameAnswer frame(ui::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        return client_->frame(window, width, height, scale, dt);
    }
    ui::NoticeAnswer frame_main(ui::WindowId window, const ui::RenderNotice& notice) override {
        return client_->frame_main(window, notice);
    }
    void frame_tail(ui::WindowId window, std::uint8_t mode) override { client_->frame_tail(window, mode); }
    ui::WakeAnswer user_event(ui::UserWake wake, std::uint64_t value) override {
        auto answer = client_->user_event(wake, value);
        drive();
        return answer;
    }
    void pump() override { client_->pump(); }
    void close_window(ui::WindowId window) override { client_->close_window(window); }
    void windows(std::uint64_t number, std::shared_ptr<platform::Window> window) override {
        // Has to be read before the client receives the window, both because the pointer is moved
        // away and because the script shows the window later.
        if (window) seen_.inspector_hidden_at_birth = !window->visible();
        client_->windows(number, std::move(window));
    }
    std::optional<ui::Instant> next_deadline() const override { return client_->next_deadline(); }
    std::vector<ui::WindowCommand> take_window_commands() override {
        auto commands = client_->take_window_commands();
        // The exit follows the client's own commands and is sent once, however often the shell
        // asks again.
        if (done_ && !exit_sent_) {
            exit_sent_ = true;
            commands.emplace_back(ui::ExitLoop{});
        }
        return commands;
    }
    void set_window_flags(ui::WindowId window, bool in_flight, bool may_frame) override {
        client_->set_window_flags(window, in_flight, may_frame);
    }
    void set_modifiers(std::uint32_t modifiers) override { client_->set_modifiers(modifiers); }

private:
    // Called from tick, input and user_event, so it must be cheap to repeat: it returns at once
    // when there is nothing to do, and pushed_ and done_ let each stage happen a single time.
    void drive() {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        auto& record = app.satellites[kInspector];
        // Checked before the slot is looked at, so a window that never arrives ends the run too.
        if (std::chrono::steady_clock::now() - started_ > 20s) {
            seen_.timed_out = true;
            finish(app);
            return;
        }
        if (!record) return;
        if (!pushed_) {
            pushed_ = true;
            show_tool_window(app, kInspector);
            // Drops the reasons left by opening and showing the window; the test requires that all
            // remaining ones are "input".
            record->redraw.clear();
            push(static_cast<std::uint32_t>(record->window_id));
            return;
        }
        // Pointer move, press, release, wheel, Ctrl+A, the typed text and Return.
        if (pane_->pane_keys.size() >= 3 && !pane_->wheel_deltas.empty()) finish(app);
    }
    // Only the motion carries a position. The buttons and the wheel leave theirs at zero, so the
    // expected "press 30,40" proves that the client uses the pointer it kept for this window.
    void push(std::uint32_t window) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = window;
        motion.motion.x = 30;
        motion.motion.y = 40;
        SDL_PushEvent(&motion);
        for (bool down : {true, false}) {
            SDL_Event press{};
            press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            press.button.windowID = window;
            press.button.button = SDL_BUTTON_LEFT;
            press.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&press);
        }
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.windowID = window;
        // Both the whole and the precise amount say one step, so the two fields agree.
        wheel.wheel.y = 1;
        wheel.wheel.preciseY = 1.0f;
        SDL_PushEvent(&wheel);
        // No press of Control is queued: the modifier comes from the A events alone. The release
        // of Control then carries KMOD_NONE, so the text and Return follow without a modifier.
        push_key(window, SDLK_a, KMOD_LCTRL, true);
        push_key(window, SDLK_a, KMOD_LCTRL, false);
        push_key(window, SDLK_LCTRL, KMOD_NONE, false);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.windowID = window;
        // Two UTF-8 bytes and the terminator, which checks that a character longer than one byte
        // arrives whole.
        SDL_strlcpy(text.text.text, "\xc3\xa9", sizeof text.text.text);  // é
        SDL_PushEvent(&text);
        push_key(window, SDLK_RETURN, KMOD_NONE, true);
    }
    void finish(App& app) {
        done_ = true;
        // After a timeout the slot may still be empty; the pointer then keeps its -1.
        if (auto& record = app.satellites[kInspector]) {
            seen_.pointer_x = record->frame.pointer_x;
            seen_.pointer_y = record->frame.pointer_y;
            seen_.inspector_redraws = record->redraw;
        }
        seen_.calls = pane_->calls;
        seen_.keys = pane_->pane_keys;
        seen_.wheels = pane_->wheel_deltas;
    }

    std::unique_ptr<ClientApp> client_;
    E2eSeen& seen_;
    window_fakes::FakePane* pane_ = nullptr;
    std::chrono::steady_clock::time_point started_;
    bool pushed_ = false, done_ = false, exit_sent_ = false;
};

}  // namespace

TEST(WindowsInputEndToEnd, SdlEventsReachTheToolPaneAndTheApp) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("VELMAR_LIVE", "0", 1);
    // The process id keeps parallel runs apart, so the remove_all at the end deletes only this
    // run's directory.
    const auto home = std::filesystem::temp_directory_path() / ("velmar-windows-e2e-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);

    E2eSeen seen;
    ClientObserver observer;
    std::atomic<bool> running = true;
    std::optional<platform::Waker> waker;
    // The pulse starts before make_app has supplied the waker, so both threads touch the optional
    // under this lock and the pulse skips its beats until it is filled.
    std::mutex waker_lock;
    // The offscreen driver sleeps until a posted wake: a bounded pulse keeps the loop turning.
    std::thread pulse([&] {
        for (int beat = 0; beat < 1000 && running; ++beat) {
            std::this_thread::sleep_for(20ms);
            std::lock_guard lock(waker_lock);
            if (waker) waker->post(static_cast<std::uint32_t>(ui::UserWake::kNotice));
        }
    });
    ui::ShellHooks hooks;
    hooks.start_ctl_pool = start_ctl_pool;
    hooks.make_app = [&](ui::AppStart start) -> std::unique_ptr<ui::ShellApp> {
        {
            std::lock_guard lock(waker_lock);
            // Copied before `start` is moved into the client below.
            waker = start.waker;
        }
        return std::make_unique<InputDriver>(std::make_unique<ClientApp>(std::move(start), nullptr, nullptr), seen);
    };
    // Blocks until the driver's ExitLoop, which is why the hooks may capture this function's
    // locals by reference.
    const auto ran = ui::shell_run(window_attributes("windows e2e", 320, 200), observer, std::move(hooks));
    // Stopping and joining come before the first ASSERT: a failed one returns from the test, and
    // destroying a thread that is still joinable terminates the process.
    running = false;
    pulse.join();
    std::filesystem::remove_all(home);
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out);

    EXPECT_TRUE(seen.inspector_hidden_at_birth);
    EXPECT_EQ(seen.pointer_x, 30.0f);
    EXPECT_EQ(seen.pointer_y, 40.0f);
    // The exact list also rules out repeats: one call for each of the four pointer events, in
    // queue order.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"move 30,40", "press 30,40", "release 30,40", "wheel 30,40"}));
    EXPECT_EQ(seen.wheels, (std::vector<float>{1.0f}));
    ASSERT_EQ(seen.keys.size(), 3u);
    EXPECT_EQ(seen.keys[0].kind, PaneKey::Kind::kSelectAll);  // Ctrl+A
    EXPECT_EQ(seen.keys[1].kind, PaneKey::Kind::kText);
    EXPECT_EQ(seen.keys[1].text, "\xc3\xa9");
    EXPECT_EQ(seen.keys[2], (PaneKey{PaneKey::Kind::kSubmit, false}));
    // This is the root driver's own bit for Control, not SDL's: KMOD_LCTRL is 0x40.
    EXPECT_EQ(seen.modifiers_after_ctrl, 0x20u);
    // Every event asked the shown inspector for a redraw with the reason "input".
    EXPECT_GE(seen.inspector_redraws.size(), 5u);
    // An empty set would pass this loop, so the size check above has to stay with it.
    for (const std::string& reason : seen.inspector_redraws) EXPECT_EQ(reason, "input");
}
