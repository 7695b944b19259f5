// Input end to end: the real client on SDL's offscreen driver, its event loop and window shell,
// with a recording inspector pane in a real (hidden) tool window. SDL events pushed into the
// queue (pointer, buttons, wheel, keys with modifiers, typed text) must reach the pane as the
// commands they mean, and move the App's state: the pointer kept per window, the modifiers in
// the root driver, the redraw reasons.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>

#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/app/satellites.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

constexpr std::size_t kInspector = 3;

// What the run saw, read once the loop ended.
struct E2eSeen {
    std::vector<std::string> calls;
    std::vector<PaneKey> keys;
    std::vector<float> wheels;
    int entered = 0;
    float pointer_x = -1, pointer_y = -1;
    std::uint32_t modifiers_after_ctrl = 0;
    RedrawReasons inspector_redraws;
    bool inspector_hidden_at_birth = false;
    bool timed_out = false;
};

// Wraps the client: after its init it adds the inspector pane and asks for its window; once the
// window came it shows it and pushes the events; once the pane took them all it ends the loop.
class InputDriver final : public offscreen_client::ForwardingClient {
public:
    InputDriver(std::unique_ptr<ClientApp> client, E2eSeen& seen) : ForwardingClient(std::move(client)), seen_(seen) {}

    shell::RunnerSeed init(shell::InitContext context) override {
        shell::RunnerSeed seed = client_->init(context);
        App& app = client_->app();
        auto pane = std::make_unique<window_fakes::FakePane>();
        pane_ = pane.get();
        app.tool_panes[kInspector] = std::move(pane);
        SatelliteRequest request;
        request.kind = SatelliteRequestKind::kInspector;
        request_satellite(app, {"Event", std::pair{360.0f, 240.0f}, std::nullopt}, std::move(request));
        started_ = std::chrono::steady_clock::now();
        return seed;
    }

private:
    void seen_input(const shell::RunnerEvent& event) override {
        App& app = client_->app();
        // The modifiers the Control key left behind, read while the key is down.
        if (event.kind == shell::RunnerKind::kKey && event.text == "A" && app.root_driver)
            seen_.modifiers_after_ctrl = app.root_driver->modifiers;
    }
    void seen_window(const platform::Window* window) override {
        if (window) seen_.inspector_hidden_at_birth = !window->visible();
    }
    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        auto& record = app.satellites[kInspector];
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.timed_out = true;
            finish(app);
            return;
        }
        if (!record) return;
        if (!pushed_) {
            pushed_ = true;
            show_tool_window(app, kInspector);
            record->redraw.clear();
            push(static_cast<std::uint32_t>(record->window_id));
            return;
        }
        // Pointer move, press, release, wheel, Ctrl+A, the typed text and Return.
        if (pane_->pane_keys.size() >= 3 && !pane_->wheel_deltas.empty()) finish(app);
    }
    void push(std::uint32_t window) {
        offscreen_client::push_pointer_entered(window);
        offscreen_client::push_motion(window, 30, 40);
        for (bool down : {true, false}) offscreen_client::push_button(window, SDL_BUTTON_LEFT, down, 0, 0);
        offscreen_client::push_wheel(window, 1);
        offscreen_client::push_key(window, SDLK_a, KMOD_LCTRL, true);
        offscreen_client::push_key(window, SDLK_a, KMOD_LCTRL, false);
        offscreen_client::push_key(window, SDLK_LCTRL, KMOD_NONE, false);
        offscreen_client::push_text(window, "\xc3\xa9");  // é
        offscreen_client::push_key(window, SDLK_RETURN, KMOD_NONE, true);
    }
    void finish(App& app) {
        done_ = true;
        if (auto& record = app.satellites[kInspector]) {
            seen_.pointer_x = record->frame.pointer_x;
            seen_.pointer_y = record->frame.pointer_y;
            seen_.inspector_redraws = record->redraw;
        }
        seen_.calls = pane_->calls;
        seen_.keys = pane_->pane_keys;
        seen_.wheels = pane_->wheel_deltas;
        seen_.entered = pane_->entered;
    }

    E2eSeen& seen_;
    window_fakes::FakePane* pane_ = nullptr;
    std::chrono::steady_clock::time_point started_;
    bool pushed_ = false;
};

}  // namespace

TEST(WindowsInputEndToEnd, SdlEventsReachTheToolPaneAndTheApp) {
    E2eSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "windows e2e", 320, 200, "velmar-windows-e2e-", false,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<InputDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out);

    EXPECT_TRUE(seen.inspector_hidden_at_birth);
    EXPECT_EQ(seen.pointer_x, 30.0f);
    EXPECT_EQ(seen.pointer_y, 40.0f);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"move 30,40", "press 30,40", "release 30,40", "wheel 30,40"}));
    EXPECT_EQ(seen.wheels, (std::vector<float>{1.0f}));
    EXPECT_EQ(seen.entered, 1) << "the window's enter event reaches the pane";
    ASSERT_EQ(seen.keys.size(), 3u);
    EXPECT_EQ(seen.keys[0].kind, PaneKey::Kind::kSelectAll);  // Ctrl+A
    EXPECT_EQ(seen.keys[1].kind, PaneKey::Kind::kText);
    EXPECT_EQ(seen.keys[1].text, "\xc3\xa9");
    EXPECT_EQ(seen.keys[2], (PaneKey{PaneKey::Kind::kSubmit, false}));
    EXPECT_EQ(seen.modifiers_after_ctrl, 0x20u);
    // Every event asked the shown inspector for a redraw with the reason "input".
    EXPECT_GE(seen.inspector_redraws.size(), 6u);
    for (const std::string& reason : seen.inspector_redraws) EXPECT_EQ(reason, "input");
}
