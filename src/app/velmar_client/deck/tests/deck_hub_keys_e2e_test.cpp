// The Hub page's composer end to end: the real client on SDL's offscreen driver is taken to the
// Hub by the rail's Hub button; SDL text and key events pushed into its queue then type, move the
// caret (with and without Shift), delete, cut and select all, each step waiting for the composer's
// text its keys should leave.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

class HubKeysDriver final : public offscreen_client::ForwardingClient {
public:
    HubKeysDriver(std::unique_ptr<ClientApp> client, std::string& stuck)
        : ForwardingClient(std::move(client)), stuck_(stuck), started_(std::chrono::steady_clock::now()) {}

private:
    const HubHost* hub_page() const {
        const Deck* deck = root_deck(client_->app());
        if (!deck || deck->current() != 1u) return nullptr;
        return dynamic_cast<const HubHost*>(&deck->page(1));
    }
    bool composer_reads(std::string_view text) const {
        const HubHost* page = hub_page();
        return page && page->pane().composer_text() == text;
    }

    void build_script() {
        RootViewer& viewer = *dynamic_cast<RootViewer*>(windows_of(client_->app()).front().viewer.get());
        dashboard_view::Stage& stage = viewer.stage();
        const auto taps = [](std::vector<std::pair<SDL_Keycode, Uint16>> keys) {
            return [keys = std::move(keys)](std::uint32_t window) {
                for (const auto& [code, mod] : keys) offscreen_client::push_key_tap(window, code, mod);
            };
        };
        script_.steps = {
            {"the rail's Hub button shows the hub",
             [&stage](std::uint32_t window) {
                 const dashboard_view::RailLayout rail = stage.chrome().rail_layout(stage.chrome_view(1.0f));
                 const auto& entries = stage.chrome().rail_entries;
                 const auto at = std::ranges::find(entries, std::string("Hub"), &dashboard_view::RailEntry::label);
                 const dashboard_view::Rect& hub = rail.items.at(static_cast<std::size_t>(at - entries.begin()));
                 offscreen_client::push_left_click(window, static_cast<int>(hub.x + hub.width / 2),
                                                   static_cast<int>(hub.y + hub.height / 2));
             },
             // Shown and settled: the deck covers the stage once its slide has ended.
             [this] { return composer_reads("") && !root_deck(client_->app())->motion(); }},
            {"typing fills the composer",
             [](std::uint32_t window) { offscreen_client::push_text(window, "hello world"); },
             // The frame's caret blink finds the composer's caret through the deck.
             [this] { return composer_reads("hello world") && hub_page()->caret_focus().has_value(); }},
            {"Home then Delete takes the first letter", taps({{SDLK_HOME, KMOD_NONE}, {SDLK_DELETE, KMOD_NONE}}),
             [this] { return composer_reads("ello world"); }},
            {"End, Shift+Left five times and Ctrl+X cut the last word",
             taps({{SDLK_END, KMOD_NONE},
                   {SDLK_LEFT, KMOD_LSHIFT},
                   {SDLK_LEFT, KMOD_LSHIFT},
                   {SDLK_LEFT, KMOD_LSHIFT},
                   {SDLK_LEFT, KMOD_LSHIFT},
                   {SDLK_LEFT, KMOD_LSHIFT},
                   {SDLK_x, KMOD_LCTRL}}),
             [this] { return composer_reads("ello "); }},
            {"Ctrl+A then Backspace empties it", taps({{SDLK_a, KMOD_LCTRL}, {SDLK_BACKSPACE, KMOD_NONE}}),
             [this] { return composer_reads(""); }},
        };
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            const Deck* deck = root_deck(app);
            stuck_ = std::string(script_.current("the start")) + " (deck " +
                     (deck ? std::to_string(deck->current()) + " pending " + std::to_string(deck->pending().value_or(99)) : "none") +
                     ", composer '" + (hub_page() ? hub_page()->pane().composer_text() : std::string("-")) + "')";
            done_ = true;
            return;
        }
        if (windows_of(app).empty() || !windows_of(app).front().viewer || windows_of(app).front().window_id == 0) return;
        auto* viewer = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        // The rail lays its entries out once the mock's dashboards stand on the stage.
        if (!viewer || !root_deck(app) || frames_ < 3 || viewer->panel_count() < 2) return;
        if (script_.steps.empty() && ++settling_ < 60) return;  // the opening fade has settled
        if (script_.steps.empty()) build_script();
        // Redraws keep the offscreen loop turning while the deck slides.
        windows_of(app).front().redraw.emplace_back("input");
        if (script_.advance(static_cast<std::uint32_t>(windows_of(app).front().window_id))) done_ = true;
    }

    std::string& stuck_;
    std::chrono::steady_clock::time_point started_;
    offscreen_client::ScriptRun script_;
    int settling_ = 0;
};

}  // namespace

TEST(DeckHubKeysEndToEnd, TheHubComposerTakesTheEditingKeys) {
    std::string stuck;
    const auto ran = offscreen_client::run_offscreen_client(
        "hub keys e2e", 800, 500, "velmar-hub-keys-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<HubKeysDriver>(std::move(client), stuck); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(stuck.empty()) << "stuck at: " << stuck;
}
