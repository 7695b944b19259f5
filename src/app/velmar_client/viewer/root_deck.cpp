// The root viewer's deck: stepping it with the stage's frame, publishing its pages as the scene's
// deck cards, the rail's section picks and the pointer over a shown page.
#include <algorithm>
#include <cmath>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

namespace {

// The page's header sits in the top bar's row, in the bar's own text size.
constexpr HeaderMetrics kDeckHeader{{dashboard_view::kTopBarHeight, 0.0f, 16.0f, 22.0f, 0.0f}};

}  // namespace

bool RootViewer::deck_covers() const { return deck_ && (deck_->current() != 0 || deck_->switching()); }

bool RootViewer::deck_busy() const {
    if (!deck_) return false;
    return deck_->animating(dashboard::clock_now_ms()) || deck_->pending().has_value() || deck_->wants_frame() ||
           deck_->page_owes_content() || deck_->page_busy();
}

bool RootViewer::take_pick(std::uint8_t kind) {
    const auto found = std::find_if(deck_picks_.begin(), deck_picks_.end(),
                                    [kind](const auto& pick) { return pick.first == kind; });
    if (found == deck_picks_.end()) return false;
    deck_picks_.erase(found);
    return true;
}

bool RootViewer::serve_deck_picks() {
    if (!deck_) return false;
    bool taken = false;
    // Dashboards (1, 0) and the sections (2, k) are the deck's; the rest wait for the App.
    const auto ours = [](const std::pair<std::uint8_t, std::uint64_t>& pick) { return pick.first == 1 || pick.first == 2; };
    for (const auto& [kind, number] : deck_picks_) {
        if (kind == 1) taken = deck_->go_to_section(0) || taken;
        else if (kind == 2) taken = deck_->go_to_section(number) || taken;
    }
    std::erase_if(deck_picks_, ours);
    return taken;
}

void RootViewer::follow_deck_on_rail() {
    if (!deck_) return;
    // The rail's first three entries are the Dashboards and the deck's pages in order.
    const std::size_t active = static_cast<std::size_t>(deck_->pending().value_or(deck_->current()));
    dashboard_view::Chrome& chrome = stage_.chrome();
    if (active >= 3 || chrome.active_rail_entry == active) return;
    chrome.active_rail_entry = active;
    stage_.mark_chrome_dirty();
}

void RootViewer::publish_deck(dashboard::Scene& scene, float width, float height, float scale) {
    if (!deck_) return;
    FontSystem& fonts = *fonts_;
    const float rail = rail_width();
    deck_->place(ui_paint::Rect{rail, 0.0f, std::max(width - rail, 1.0f), std::max(height, 1.0f)}, scale, fonts);
    deck_->set_header(kDeckHeader, fonts);
    deck_->tick(std::exchange(deck_elapsed_, 0.0f));
    // The live stage stands in for the Dashboard's picture: the page slides in over it.
    if (deck_->take_snapshot_request())
        deck_->snapshot_reported(static_cast<std::uint32_t>(std::lround(width * scale)),
                                 static_cast<std::uint32_t>(std::lround(height * scale)));
    const std::optional<DeckFrame> frame = deck_->frame(fonts);
    if (!frame) {
        deck_handles_.clear();
        return;
    }
    dashboard::Deck deck;
    deck.flight = frame->motion;
    deck.value = frame->corner_radius;
    for (const DeckCard& card : frame->cards) {
        dashboard::DeckCard out;
        out.values = {card.rect.x, card.rect.y, card.rect.width, card.rect.height};
        out.card_id = card.page;
        // A repainted page is a new handle, so the scene's signature moves with it.
        if (card.record) out.raster = deck_handles_[card.page].of(card.record);
        deck.cards.push_back(std::move(out));
    }
    scene.deck = std::move(deck);
}

std::optional<bool> RootViewer::deck_input(const ui_shell_gfx::RunnerEvent& event) {
    using ui_shell_gfx::RunnerKind;
    if (!deck_covers()) return std::nullopt;
    FontSystem& fonts = *fonts_;
    // A wheel event carries its steps where others carry the pointer.
    const std::array<float, 2> at =
        event.kind == RunnerKind::kWheel ? pointer_.value_or(std::array<float, 2>{-1.0f, -1.0f})
                                         : std::array<float, 2>{event.x, event.y};
    const bool over_rail = at[0] < rail_width() || at[1] < dashboard_view::kTopBarHeight;
    switch (event.kind) {
    case RunnerKind::kPointerMoved:
        if (deck_->pointer_move(event.x, event.y, fonts)) return true;
        return over_rail ? std::nullopt : std::optional<bool>(false);
    case RunnerKind::kPressed:
        if (over_rail) return std::nullopt;
        if (event.button == 0) return deck_->press(event.x, event.y, fonts);
        return deck_->secondary_press(event.x, event.y, fonts);
    case RunnerKind::kReleased:
        if (deck_->release(fonts)) return true;
        return std::nullopt;
    case RunnerKind::kWheel:
        if (over_rail) return std::nullopt;
        return deck_->wheel(at[0], at[1], event.y, event.modifiers, fonts);
    case RunnerKind::kPointerLeft: deck_->pointer_left(fonts); return std::nullopt;
    default: return std::nullopt;
    }
}

}  // namespace velmar::velmar_client
