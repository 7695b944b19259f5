// A run card end to end: the real client on SDL's offscreen driver is taken to the Hub by the
// rail's Hub button and a click on the offline workspace's commentary channel shows its run card
// open; a click on the card's header closes it, and the transcript eases it shut (the card is seen
// between its heights before it settles closed); a second click opens it again.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "hub/hub/offline.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t kCommentaryChannel = 101;  // the offline workspace's channel with a run card

struct RunCardSeen {
    std::string stuck;
    bool seen_between = false;
};

class RunCardDriver final : public offscreen_client::ForwardingClient {
public:
    RunCardDriver(std::unique_ptr<ClientApp> client, RunCardSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    HubHost* hub_page() const {
        Deck* deck = root_deck(client_->app());
        if (!deck || deck->current() != 1u) return nullptr;
        return dynamic_cast<HubHost*>(&deck->page(1));
    }
    const hub_pane::TranscriptView* transcript() const {
        const HubHost* page = hub_page();
        return page ? page->pane().transcript() : nullptr;
    }
    // The shown channel's run card: its index in the transcript view, once measured.
    std::optional<std::size_t> run_card() const {
        const hub_pane::TranscriptView* view = transcript();
        if (!view) return std::nullopt;
        for (std::size_t index = 0; index < view->items().size(); ++index)
            if (view->items()[index].kind == hub::offline_kind::kRun && !std::isnan(view->items()[index].height))
                return index;
        return std::nullopt;
    }
    float card_top(std::size_t card) const {
        const hub_pane::TranscriptView& view = *transcript();
        return view.view().rect().y + view.view().tops()[card] - view.scroll();
    }
    float shown_height(std::size_t card) const { return transcript()->view().displayed_height(card); }
    float closed_height(std::size_t card) const { return transcript()->items()[card].body->min_height(); }
    float open_height(std::size_t card) const { return transcript()->items()[card].height; }
    bool card_in_sight() const {
        const std::optional<std::size_t> card = run_card();
        if (!card) return false;
        const ui_paint::Rect area = transcript()->view().rect();
        return card_top(*card) >= area.y && card_top(*card) + 36.0f <= area.y + area.height;
    }
    ui_paint::Point in_window(float x, float y) const {
        const ui_paint::Point origin = root_deck(client_->app())->page_origin();
        return {origin.x + x, origin.y + y};
    }

    // The commentary channel's row in the page's rail, found by asking the pane what lies under
    // points down the rail.
    std::optional<ui_paint::Point> channel_row() const {
        hub_pane::HubPane& pane = const_cast<hub_pane::HubPane&>(hub_page()->pane());
        const std::optional<ui_paint::Rect> rail = pane.rail_rect();
        if (!rail) return std::nullopt;
        for (float y = rail->y + rail->height - 4.0f; y > rail->y; y -= 4.0f) {
            const ui_paint::Point at{rail->x + 80.0f, y};
            const std::optional<hub_pane::RailChannelHit> hit = pane.rail_row_at(at);
            if (hit && hit->channel == kCommentaryChannel) return at;
        }
        return std::nullopt;
    }
    void click_header(std::uint32_t window) const {
        const std::size_t card = *run_card();
        const ui_paint::Point at = in_window(transcript()->view().rect().x + 120.0f, card_top(card) + 12.0f);
        offscreen_client::push_left_click(window, static_cast<int>(at.x), static_cast<int>(at.y));
    }
    std::string describe() const {
        const hub_pane::TranscriptView* view = transcript();
        if (!hub_page()) return "no hub page";
        if (!view) return "no transcript";
        const std::optional<std::size_t> card = run_card();
        if (!card) return std::to_string(view->items().size()) + " items, no measured run card";
        return "card top " + std::to_string(card_top(*card)) + ", shown " + std::to_string(shown_height(*card)) +
               " of " + std::to_string(closed_height(*card)) + " to " + std::to_string(open_height(*card));
    }

    void build_script() {
        RootViewer& viewer = *dynamic_cast<RootViewer*>(windows_of(client_->app()).front().viewer.get());
        dashboard_view::Stage& stage = viewer.stage();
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
             [this] { return hub_page() && !root_deck(client_->app())->motion() && channel_row(); }},
            {"a click on the commentary channel shows its run card open",
             [this](std::uint32_t window) {
                 const ui_paint::Point row = *channel_row();
                 const ui_paint::Point at = in_window(row.x, row.y);
                 offscreen_client::push_left_click(window, static_cast<int>(at.x), static_cast<int>(at.y));
             },
             [this] {
                 if (!card_in_sight()) return false;
                 const std::size_t card = *run_card();
                 if (open_height(card) <= closed_height(card) || shown_height(card) < open_height(card) - 0.5f) return false;
                 // The header is pressed only once the transcript has stopped moving it: a loaded
                 // machine may still be scrolling the newly shown channel.
                 const float top = card_top(card);
                 steady_ = top == last_top_ ? steady_ + 1 : 0;
                 last_top_ = top;
                 return steady_ >= 5;
             }},
            {"a click on the card's header closes it, easing",
             [this](std::uint32_t window) {
                 click_header(window);
                 clicked_at_ = std::chrono::steady_clock::now();
             },
             [this] {
                 const std::optional<std::size_t> card = run_card();
                 if (!card) return false;
                 const float shown = shown_height(*card);
                 if (shown > closed_height(*card) + 0.5f && shown < open_height(*card) - 0.5f) seen_.seen_between = true;
                 // A press that fell before the window took it is pressed again, while nothing moved.
                 if (!seen_.seen_between && shown >= open_height(*card) - 0.5f &&
                     std::chrono::steady_clock::now() - clicked_at_ > std::chrono::seconds(3)) {
                     click_header(static_cast<std::uint32_t>(windows_of(client_->app()).front().window_id));
                     clicked_at_ = std::chrono::steady_clock::now();
                 }
                 return shown <= closed_height(*card) + 0.01f;
             }},
            {"a second click opens it again",
             [this](std::uint32_t window) { click_header(window); },
             [this] {
                 const std::optional<std::size_t> card = run_card();
                 return card && shown_height(*card) >= open_height(*card) - 0.01f;
             }},
        };
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = std::string(script_.current("the start")) + " (" + describe() + ")";
            done_ = true;
            return;
        }
        if (windows_of(app).empty() || !windows_of(app).front().viewer || windows_of(app).front().window_id == 0) return;
        auto* viewer = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        if (!viewer || !root_deck(app) || frames_ < 3 || viewer->panel_count() < 2) return;
        if (script_.steps.empty() && ++settling_ < 60) return;  // the opening fade has settled
        if (script_.steps.empty()) build_script();
        // Redraws keep the offscreen loop turning while the deck slides and the card eases.
        windows_of(app).front().redraw.emplace_back("input");
        if (script_.advance(static_cast<std::uint32_t>(windows_of(app).front().window_id))) done_ = true;
    }

    RunCardSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    offscreen_client::ScriptRun script_;
    int settling_ = 0;
    float last_top_ = -1.0f;  // the run card's top at the last look, while waiting for it to hold still
    int steady_ = 0;          // looks in a row that found it where it was
    std::chrono::steady_clock::time_point clicked_at_{};
};

}  // namespace

TEST(DeckHubRunCardEndToEnd, AClickOnTheHeaderEasesTheCardShutAndOpen) {
    RunCardSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "hub run card e2e", 1000, 700, "velmar-hub-run-card-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<RunCardDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at: " << seen.stuck;
    EXPECT_TRUE(seen.seen_between) << "the card went from open to closed without a step between";
}
