// The ring answers the pointer end to end: the real client on SDL's offscreen driver opens the
// mock arm's dashboards on its ring; SDL events pushed into the queue select the panel under the
// pointer, flip to the next one with the arrow key once it lies flat, step back out with Escape,
// and zoom the camera with the wheel.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/velmar_client/client_app.hpp"
#include "app/velmar_client/startup.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "shell/ui_shell_gfx/wrapper.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace ui = velmar::ui_shell_gfx;

namespace {

constexpr int kRingWidth = 800, kRingHeight = 500;
// The middle of the stage below the 48-pixel top bar, where the ring's front panel stands.
constexpr int kRingMidX = kRingWidth / 2, kRingMidY = 48 + (kRingHeight - 48) / 2;

struct RingSeen {
    std::optional<std::size_t> hovered;
    std::optional<std::size_t> selected;       // docked after the click
    std::optional<std::size_t> flipped;        // docked after the arrow key
    bool flat = false;
    bool docked_after_escape = true;
    std::optional<std::size_t> selected_after_escape{0};
    float distance_before = 0.0f, distance_after = 0.0f;
    std::size_t panels = 0;
    bool timed_out = false;
};

void push_ring_button(std::uint32_t window, bool down) {
    SDL_Event press{};
    press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    press.button.windowID = window;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    press.button.x = kRingMidX;
    press.button.y = kRingMidY;
    SDL_PushEvent(&press);
}

void push_ring_key(std::uint32_t window, SDL_Keycode key) {
    for (bool down : {true, false}) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = window;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
}

// Steps through the script as the client's state allows: every step waits for what the last one
// should have caused, so a slow machine only makes the run longer.
class RingDriver final : public ui::ShellApp {
public:
    RingDriver(std::unique_ptr<ClientApp> client, RingSeen& seen) : client_(std::move(client)), seen_(seen) {}

    ui::RunnerSeed init(ui::InitContext context) override {
        started_ = std::chrono::steady_clock::now();
        return client_->init(context);
    }
    bool initialised() const override { return client_->initialised(); }
    std::vector<std::pair<ui::WindowId, std::string>> tick(ui::Instant now, bool animating) override {
        auto redraws = client_->tick(now, animating);
        drive();
        return redraws;
    }
    void input(ui::WindowId window, const ui::RunnerEvent& event) override {
        client_->input(window, event);
        drive();
    }
    ui::FrameAnswer frame(ui::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        auto answer = client_->frame(window, width, height, scale, dt);
        ++frames_;
        return answer;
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
        client_->windows(number, std::move(window));
    }
    std::optional<ui::Instant> next_deadline() const override { return client_->next_deadline(); }
    std::vector<ui::WindowCommand> take_window_commands() override {
        auto commands = client_->take_window_commands();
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
    enum class Step { kWaitRing, kWaitHover, kWaitFlat, kWaitFlip, kWaitEscape, kWaitWheel };

    void drive() {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 30s) {
            seen_.timed_out = true;
            done_ = true;
            return;
        }
        App& app = client_->app();
        if (app.windows.empty() || !app.windows.front().viewer || app.windows.front().window_id == 0) return;
        auto* viewer = dynamic_cast<RootViewer*>(app.windows.front().viewer.get());
        if (!viewer) return;
        dashboard_view::Stage& stage = viewer->stage();
        const auto window = static_cast<std::uint32_t>(app.windows.front().window_id);
        switch (step_) {
        case Step::kWaitRing: {
            // The ring is laid once a few frames went by.
            if (frames_ < 3 || viewer->panel_count() < 2) return;
            seen_.panels = viewer->panel_count();
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.windowID = window;
            motion.motion.x = kRingMidX;
            motion.motion.y = kRingMidY;
            SDL_PushEvent(&motion);
            step_ = Step::kWaitHover;
            return;
        }
        case Step::kWaitHover:
            if (!stage.hovered_panel) return;
            seen_.hovered = stage.hovered_panel;
            push_ring_button(window, true);
            push_ring_button(window, false);
            step_ = Step::kWaitFlat;
            return;
        case Step::kWaitFlat:
            if (!stage.is_flat()) return;
            seen_.flat = true;
            seen_.selected = viewer->selected_index();
            push_ring_key(window, SDLK_RIGHT);
            step_ = Step::kWaitFlip;
            return;
        case Step::kWaitFlip:
            if (viewer->selected_index() == seen_.selected) return;
            seen_.flipped = viewer->selected_index();
            push_ring_key(window, SDLK_ESCAPE);
            step_ = Step::kWaitEscape;
            return;
        case Step::kWaitEscape: {
            // The zoom back out ends with the selection dropped by the frame step.
            if (stage.viewer().selected) return;
            seen_.docked_after_escape = stage.viewer().docked;
            seen_.selected_after_escape = stage.viewer().selected;
            seen_.distance_before = stage.viewer().distance;
            SDL_Event wheel{};
            wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.windowID = window;
            wheel.wheel.y = -3;
            wheel.wheel.preciseY = -3.0f;
            SDL_PushEvent(&wheel);
            step_ = Step::kWaitWheel;
            return;
        }
        case Step::kWaitWheel:
            if (stage.viewer().distance == seen_.distance_before) return;
            seen_.distance_after = stage.viewer().distance;
            done_ = true;
            return;
        }
    }

    std::unique_ptr<ClientApp> client_;
    RingSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    std::uint64_t frames_ = 0;
    Step step_ = Step::kWaitRing;
    bool done_ = false, exit_sent_ = false;
};

}  // namespace

TEST(RingInputEndToEnd, PointerKeysAndWheelDriveTheRing) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("VELMAR_LIVE", "0", 1);
    const auto home = std::filesystem::temp_directory_path() / ("velmar-ring-e2e-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);

    RingSeen seen;
    ClientObserver observer;
    std::atomic<bool> running = true;
    std::optional<platform::Waker> waker;
    std::mutex waker_lock;
    // The offscreen driver sleeps until a posted wake: a bounded pulse keeps the loop turning.
    std::thread pulse([&] {
        for (int beat = 0; beat < 2000 && running; ++beat) {
            std::this_thread::sleep_for(20ms);
            std::lock_guard lock(waker_lock);
            if (waker) waker->post(static_cast<std::uint32_t>(ui::UserWake::kNotice));
        }
    });
    // The ring's panels need the fonts: without them the client opens no viewer.
    auto fonts = std::make_shared<FontWarmup>();
    ui::ShellHooks hooks;
    hooks.start_ctl_pool = start_ctl_pool;
    hooks.warm_fonts = [fonts] { fonts->build(); };
    hooks.make_app = [&](ui::AppStart start) -> std::unique_ptr<ui::ShellApp> {
        {
            std::lock_guard lock(waker_lock);
            waker = start.waker;
        }
        return std::make_unique<RingDriver>(std::make_unique<ClientApp>(std::move(start), fonts, nullptr), seen);
    };
    const auto ran = ui::shell_run(window_attributes("ring e2e", kRingWidth, kRingHeight), observer, std::move(hooks));
    running = false;
    pulse.join();
    std::filesystem::remove_all(home);
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "panels " << seen.panels << ", hovered " << seen.hovered.has_value() << ", flat "
                                 << seen.flat << ", flipped " << seen.flipped.has_value();

    // The click selected the hovered panel and the zoom docked it flat.
    ASSERT_TRUE(seen.hovered);
    EXPECT_EQ(seen.selected, seen.hovered);
    // Right flips to the next dashboard on the ring, wrapping past the last.
    ASSERT_TRUE(seen.flipped);
    EXPECT_EQ(*seen.flipped, (*seen.selected + 1) % seen.panels);
    // Escape zoomed back out; the frame step dropped the selection.
    EXPECT_FALSE(seen.docked_after_escape);
    EXPECT_EQ(seen.selected_after_escape, std::nullopt);
    // Wheeling away moves the camera back.
    EXPECT_GT(seen.distance_after, seen.distance_before);
}
