// The root viewer's deck: stepping it with the stage's frame, publishing its pages as the scene's
// deck cards, the rail's section picks and the pointer over a shown page.
#include <algorithm>
#include <cmath>

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/shared/wheel_turn.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/stage_render.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "dashboard/dashboard_gfx/exec/event_ledger.hpp"
#include "platform/event_loop.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "ui/ui_core/section_rail.hpp"

namespace velmar::velmar_client {

namespace {
// The tabs and the clocks settle in two or three passes; a pair that kept trading places would
// otherwise hold the frame.
constexpr int kHeaderPasses = 4;
}  // namespace

bool RootViewer::deck_covers() const { return deck_ && (deck_->current() != 0 || deck_->switching()); }

bool RootViewer::deck_busy() const {
    if (!deck_) return false;
    return deck_->animating(dashboard::clock_now_ms()) || deck_->pending().has_value() || deck_->wants_frame() ||
           deck_->page_owes_content() || deck_->page_busy();
}

void RootViewer::follow_deck_on_rail() {
    // The section the deck shows or goes to is lit; with the deck put away (F12) the dashboards
    // are what shows.
    dashboard_view::Chrome& chrome = stage_.chrome();
    if (!deck_ && !chrome.active_rail_entry) return;
    const std::uint64_t section = deck_ ? deck_->pending().value_or(deck_->current()) : 0;
    const std::optional<std::size_t> active = ui_core::section_rail_position(section, rail_assistant_.value_or(false));
    if (!active || chrome.active_rail_entry == active) return;
    chrome.active_rail_entry = active;
    stage_.mark_chrome_dirty();
}

bool RootViewer::shows_dashboard_section() const {
    // A switch still waiting for the stage's snapshot counts: the Dashboard entry takes it back.
    return !deck_ || (!deck_covers() && deck_->pending().value_or(0) == 0);
}

std::optional<FrameRect> RootViewer::room() const {
    if (shows_dashboard_section()) return std::nullopt;
    const float rail = rail_width();
    return FrameRect{rail, 0.0f, std::max(window_size_[0] - rail, 1.0f), std::max(window_size_[1], 1.0f)};
}

bool RootViewer::deck_key(const ui_shell_gfx::RunnerEvent& event) {
    using ui_shell_gfx::RunnerKind;
    if (!deck_ || deck_->keyboard_page() == 0 || (event.kind != RunnerKind::kKey && event.kind != RunnerKind::kText))
        return false;
    platform::Event key;
    key.kind = event.kind == RunnerKind::kKey ? platform::EventKind::kKey : platform::EventKind::kText;
    key.flag = event.flag;
    key.repeat = event.repeat;
    key.modifiers = event.modifiers;
    key.text = event.text;
    return deck_->key(key, *fonts_);
}

void RootViewer::step_deck(float width, float height, float scale) {
    if (!deck_) {
        if (std::exchange(stage_.chrome().page_header_end, 0.0f) != 0.0f) stage_.mark_chrome_dirty();
        return;
    }
    FontSystem& fonts = *fonts_;
    const float rail = rail_width();
    deck_->place(ui_paint::Rect{rail, 0.0f, std::max(width - rail, 1.0f), std::max(height, 1.0f)}, scale, fonts);
    // The page's header tabs share the top bar's row with the bar's own items: the clocks make
    // way for the tabs, and where the clocks then begin moves the centred tabs again. Settle it
    // within the frame: a strip left half way stays on screen until something else draws, and
    // the pointer's first move over it then slides the tabs from under the person's click.
    for (int pass = 0; pass < kHeaderPasses; ++pass) {
        deck_->set_header(HeaderMetrics{stage_.top_bar_slot()}, fonts);
        const float header_end = deck_->header_extent();
        if (std::abs(header_end - stage_.chrome().page_header_end) < 0.5f) break;
        stage_.chrome().page_header_end = header_end;
        stage_.mark_chrome_dirty();
    }
    deck_->tick(std::exchange(deck_elapsed_, 0.0f));
    // The renderer keeps this frame's picture as the Dashboard's card; its report starts the slide.
    if (deck_->take_snapshot_request()) snapshot_ask_ = true;
}

void RootViewer::set_covered(bool covered) {
    // The deck put away (F12) covers nothing, whatever section it still holds.
    stage_.set_paused(covered && deck_ != nullptr);
}

void RootViewer::attach_deck(Deck* deck) {
    deck_ = deck;
    // The deck's pages come back through the renderer's pool like the stage's records.
    if (deck_) deck_->set_record_pool(stage_.record_pool());
}

void RootViewer::publish_deck(dashboard::Scene& scene) {
    if (!deck_) return;
    FontSystem& fonts = *fonts_;
    const std::optional<DeckFrame> frame = deck_->frame(fonts);
    if (!frame) return;
    dashboard::Deck deck;
    deck.flight = frame->motion;
    // Retained lists the deck had to allocate afresh count among the frame's pending items.
    scene.stats.allocations += deck_->take_fresh_allocations();
    deck.card_radius = frame->corner_radius;
    for (const DeckCard& card : frame->cards) {
        dashboard::DeckCard out;
        out.values = {card.rect.x, card.rect.y, card.rect.width, card.rect.height};
        out.card_id = card.page;
        // A repainted page is a new handle, so the scene's signature moves with it.
        if (card.record) out.raster = deck_->page_raster(card.page);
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
    // The shown page's header (the Studio's section tabs) stands in the top bar and takes its
    // pointer there; the rest of the bar is the chrome's.
    const bool over_rail = !room_contains(*this, at[0], at[1]) ||
                           (at[1] < dashboard_view::kTopBarHeight && !deck_->header_hit(at[0], at[1]));
    switch (event.kind) {
    case RunnerKind::kPointerMoved:
        if (deck_->pointer_move(event.x, event.y, fonts)) return true;
        return over_rail ? std::nullopt : std::optional<bool>(false);
    case RunnerKind::kPressed:
        // An open pop-up of the page takes the press that closes it, over the rail too.
        if (event.button == 0 && deck_->popup_open()) return deck_->press(event.x, event.y, fonts, event.modifiers);
        if (over_rail) return std::nullopt;
        if (event.button == 0) return deck_->press(event.x, event.y, fonts, event.modifiers);
        return deck_->secondary_press(event.x, event.y, fonts);
    case RunnerKind::kReleased:
        if (deck_->release(fonts)) return true;
        return std::nullopt;
    case RunnerKind::kWheel:
        if (over_rail) return std::nullopt;
        return deck_->wheel(at[0], at[1], wheel_lines(event.y, event.flag, stage_.advance_scale()), event.modifiers, fonts);
    case RunnerKind::kPointerLeft: deck_->pointer_left(fonts); return std::nullopt;
    // A press the page still holds ends with the focus; the stage lets go of its own after.
    case RunnerKind::kFocusLost: deck_->pointer_reset(fonts); return std::nullopt;
    default: return std::nullopt;
    }
}

void RootViewer::absorb_ledger(const RenderLedger& ledger) {
    RenderLedger counted = ledger;
    counted.deck_value.reset();  // the deck's, not a statistic
    render_statistics_.add(counted);
    if (!ledger.deck_value || !deck_) return;
    const dashboard_gfx::PixelSize size = dashboard_gfx::deck_snapshot_size(*ledger.deck_value);
    deck_->snapshot_reported(size.width, size.height);
}

void RootViewer::layout_for(const ui_shell_gfx::NoticeRecords* records, bool busy) {
    const auto* painted = dynamic_cast<const StagePaintRecords*>(records);
    if (!painted) return;
    dashboard_view::RenderReport report;
    // Nothing to say (no raster, no miss, nothing owed) leaves the stage's report as it stands.
    if (!render_report(painted->frame, report) && !busy) return;
    report.host_requests = report.host_requests || busy;
    stage_.apply_render_report(report);
}

}  // namespace velmar::velmar_client
