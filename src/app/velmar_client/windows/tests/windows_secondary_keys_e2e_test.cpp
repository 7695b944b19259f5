// The keyboard vocabulary in a dashboard window of its own, end to end: the real client on SDL's
// offscreen driver pops its first dashboard out, and SDL key events pushed into that window reach
// the same shortcuts as the main window's: F12 there puts the main window's deck away and brings
// it back, Y there opens no gallery, and Ctrl+S there saves the window's docked dashboard.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "app/velmar_client/app/satellites.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

struct SecondaryKeysSeen {
    std::string stuck;                // the step the run timed out at; empty when it ran through
    std::string caption;              // the popped-out dashboard's
    std::vector<std::string> lines;
    bool save_filed = false;          // Ctrl+S there filed a save of its dashboard
    bool gallery_after_y = true, main_prompt_after_y = true, main_deck_hidden_after_y = false;
};

class SecondaryKeysDriver final : public offscreen_client::ForwardingClient {
public:
    SecondaryKeysDriver(std::unique_ptr<ClientApp> client, SecondaryKeysSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    RootViewer* viewer_at(std::size_t index) {
        App& app = client_->app();
        return index < windows_of(app).size() ? dynamic_cast<RootViewer*>(windows_of(app)[index].viewer.get()) : nullptr;
    }

    void build_script() {
        App& app = client_->app();
        RootViewer& root = *viewer_at(0);
        RootInput& input = *client_->root_input();
        const auto key = [](SDL_Keycode code, Uint16 mod = KMOD_NONE) {
            return [code, mod](std::uint32_t window) { offscreen_client::push_key_tap(window, code, mod); };
        };
        script_.steps = {
            {"F12 there puts the main window's deck away", key(SDLK_F12),
             [&input, &root] { return !input.keys().deck_shown && root.deck() == nullptr; }},
            // Y does nothing there; the save queued behind it shows the window heard both.
            {"Y there opens no gallery, Ctrl+S there saves its dashboard",
             [key](std::uint32_t window) {
                 key(SDLK_y)(window);
                 key(SDLK_s, KMOD_LCTRL)(window);
             },
             [this, &app, &input] {
                 // Filed for the window's dashboard, then taken by the persistence host.
                 if (!seen_.save_filed || pending_persist_request_of(app)) return false;
                 seen_.gallery_after_y = input.gallery().on();
                 seen_.main_prompt_after_y = input.prompt().open();
                 seen_.main_deck_hidden_after_y = !input.keys().deck_shown;
                 return true;
             }},
            {"F12 there brings the deck back", key(SDLK_F12),
             [&input, &root, &app] { return input.keys().deck_shown && root.deck() == root_deck(app); }},
        };
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (!capturing_) {
            say_of(app) = [this](std::string_view line) { seen_.lines.emplace_back(line); };
            capturing_ = true;
        }
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = !popped_ ? "the pop-out" : script_.current("the window");
            done_ = true;
            return;
        }
        if (const auto& filed = pending_persist_request_of(app);
            filed && filed->kind == PersistRequest::Kind::kSave && filed->panel_id == popped_id_)
            seen_.save_filed = true;
        RootViewer* root = viewer_at(0);
        if (!root || !client_->root_input() || root->panel_count() < 2 || ++ticks_ < 10) return;
        if (!popped_) {
            seen_.caption = root->panel_caption(0);
            popped_id_ = root->panel_id(0);
            SatelliteRequest request;
            request.kind = SatelliteRequestKind::kPopOut;
            request.panel_id = popped_id_;
            request_satellite(app, {root->panel_caption(0), std::pair{900.0f, 600.0f}, std::nullopt}, std::move(request));
            popped_ = true;
            return;
        }
        RootViewer* own = viewer_at(1);
        if (!own || windows_of(app)[1].window_id == 0 || !own->selected_index()) return;
        const auto window = static_cast<std::uint32_t>(windows_of(app)[1].window_id);
        if (script_.steps.empty()) {
            build_script();
            // On the top bar, over no pane that would take the keys first.
            offscreen_client::push_motion(window, 300, 20);
        }
        if (script_.advance(window)) done_ = true;
    }

    SecondaryKeysSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    offscreen_client::ScriptRun script_;
    std::uint64_t ticks_ = 0, popped_id_ = 0;
    bool popped_ = false, capturing_ = false;
};

}  // namespace

TEST(DashboardWindowKeysEndToEnd, APoppedOutWindowsKeysReachTheShortcuts) {
    SecondaryKeysSeen seen;
    // The persistence host writes its lines to the standard error stream.
    testing::internal::CaptureStderr();
    const auto ran = offscreen_client::run_offscreen_client(
        "dashboard window keys e2e", 1200, 760, "velmar-window-keys-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<SecondaryKeysDriver>(std::move(client), seen); });
    const std::string stderr_text = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ran) << ran.error();
    std::string said;
    for (const std::string& line : seen.lines) said += line + "\n";
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at: " << seen.stuck << "\n" << said;
    EXPECT_FALSE(seen.gallery_after_y) << "Y in another window than the main one opens no gallery";
    EXPECT_FALSE(seen.main_prompt_after_y);
    EXPECT_TRUE(seen.main_deck_hidden_after_y) << "keys in that window leave the main deck as F12 put it";
    EXPECT_EQ(std::ranges::count(seen.lines, std::string("[persist] nothing selected to save")), 0) << said;
    EXPECT_NE(stderr_text.find("[persist] '" + seen.caption + "'"), std::string::npos)
        << "the host answers the save of the window's dashboard";
}
