// Pointer input: which part a press goes to, drags of the splits and the composer handle, and
// what a release completes.
#include <algorithm>
#include <cmath>

#include "hub/hub_pane/pane.hpp"
#include "hub/hub_pane/pane_helpers.hpp"

namespace velmar::hub_pane {
namespace {

// The right and bottom edges count as inside, so on an edge two touching parts share, both match
// and the part tested first takes the pointer.
bool over(const Rect& rect, Point at) { return within(rect, at); }

// Split fractions no further apart than this count as equal, so pressing and releasing a divider
// without moving it reports no view change.
constexpr float kFractionEpsilon = 1.1920929e-7f;

}  // namespace

// Hover flags are saved first, then recomputed for the new point; the result compares old with new
// and adds what the dialogs, card, member list and transcript report.
bool HubPane::pointer_moved(Point at) {
    // With the mention list open, any real move counts as a change, while a repeated event at the
    // same point does not. This must be read before `last_pointer_` is overwritten.
    const bool popup = mentions_.open() && (at.x != last_pointer_.x || at.y != last_pointer_.y);
    last_pointer_ = at;
    const bool title_before = header_.title_hovered, close_before = header_.close_hovered;
    const bool notice_before = notice_close_hover_;
    const std::optional<Rect> title = header_.title_rect(middle_header_rect(), rail_shown());
    header_.title_hovered = has_rail_ && !mentions_.open() && title && over(*title, at);
    const std::optional<Rect> side = side_header_rect();
    const std::optional<Rect> close = side ? header_.close_rect(*side) : std::nullopt;
    header_.close_hovered = close && over(*close, at);
    const std::optional<Rect> rail = rail_rect();
    const bool dialogs = dialogs_.pointer_moved(at, rail && over(*rail, at), more_button_rect(), rect_);
    const std::optional<Rect> notice = notice_rect();
    if (dialogs_.any_open()) {
        // An open dialog takes the hover from everything beneath it. The parts are sent a point
        // far outside the pane, which clears their highlights without a separate call for leaving.
        rail_.pointer_move(-10000.0f, -10000.0f);
        (void)member_list_.pointer_move(-10000.0f, -10000.0f);
        if (TranscriptView* view = transcript_mut()) view->hover({-10000.0f, -10000.0f});
        notice_close_hover_ = false;
        header_.close_hovered = false;
        return true;
    }
    // A notice already on its way out, with its target at 0, no longer shows the hover.
    notice_close_hover_ = notice && notice_target_ == 1.0f && over(*notice, at);
    rail_.pointer_move(at.x, at.y);
    const bool card = card_.pointer_moved(at.x, at.y);
    const bool members = member_list_.pointer_move(at.x, at.y);
    // The question card and the notice float over the transcript: under them no item is hovered.
    bool item = false;
    if (TranscriptView* view = transcript_mut()) {
        const bool covered = (card_.showing() && over(card_.rect(), at)) || (notice && over(*notice, at));
        item = view->hover(covered ? Point{-10000.0f, -10000.0f} : at);
    }
    return dialogs || card || members || item || popup || title_before != header_.title_hovered ||
           close_before != header_.close_hovered || notice_before != notice_close_hover_;
}

// Parts are tried in a fixed order and the first to match ends the search, so the order decides
// who wins where rectangles overlap. `press_` remembers the winner for the drag and release that
// follow; only the transcript branch returns a value.
std::optional<TranscriptPress> HubPane::pointer_pressed(Point at) {
    last_pointer_ = at;
    press_ = Press::kNone;
    if (mentions_.open()) {
        const Rect rect = mention_rect();
        std::optional<std::size_t> row;
        if (over(rect, at)) {
            // The list has 4 px of padding above its first row. With rows of 24 and the list at y
            // 100, a press at 153 gives 49 / 24, row 2; one at 102 falls in the padding, gives -1
            // and is clamped to row 0.
            const float offset = std::floor((at.y - rect.y - 4) / metrics_.mention_row);
            row = static_cast<std::size_t>(std::clamp(offset, 0.0f, static_cast<float>(mentions_.rows().size() - 1)));
        }
        // Outside the list `row` stays empty, yet the press still ends here, so the click that
        // leaves the list does not also act on the part below it.
        if (std::optional<std::string> handle = mentions_.pick(row)) accept_mention(*handle);
        press_ = Press::kMentions;
        return std::nullopt;
    }
    if (fonts_ != nullptr) {
        // The dialogs see the press before the pane's own parts, and only `NotHandled` lets it
        // travel on. They need fonts, so they are passed over while `fonts_` is null.
        DialogAction action = dialogs_.pointer_pressed(at, more_button_rect(), rect_, removable_sections(), *fonts_);
        if (!std::holds_alternative<dialog_action::NotHandled>(action)) {
            apply(std::move(action));
            press_ = Press::kDialogs;
            return std::nullopt;
        }
    }
    // Dividers are tested ahead of the rail and the side panel they border, otherwise a press
    // meant to resize could land on a row.
    if (rail_shown() && rail_split_.press(at)) {
        press_ = Press::kRailSplit;
        return std::nullopt;
    }
    if (side_shown() && side_split_.press(at)) {
        press_ = Press::kSideSplit;
        return std::nullopt;
    }
    // The header toggles act on the press itself and leave `press_` at `kNone`, so the release has
    // nothing left to complete.
    if (const auto people = header_.people_rect(middle_header_rect()); has_side_panel_ && people && over(*people, at)) {
        toggle_side_panel();
        return std::nullopt;
    }
    if (const auto side = side_header_rect(); side && over(*side, at)) {
        toggle_side_panel();
        return std::nullopt;
    }
    if (const auto title = header_.title_rect(middle_header_rect(), rail_shown()); has_rail_ && title && over(*title, at)) {
        toggle_rail();
        return std::nullopt;
    }
    if (const auto rail = rail_rect(); rail && over(*rail, at)) {
        rail_.press(at.x, at.y);
        press_ = Press::kRail;
        return std::nullopt;
    }
    if (has_composer_ && over(handle_rect_, at)) {
        // Two heights are kept: the one on screen, from which the drag measures, and the user's
        // saved one, possibly none, against which `end_drags` decides whether anything changed.
        composer_drag_ = ComposerDrag{at.y, box_rect_.height, view_.composer_height};
        press_ = Press::kComposer;
        return std::nullopt;
    }
    if (has_composer_ && over(send_rect_, at)) {
        press_ = Press::kSend;
        return std::nullopt;
    }
    if (has_composer_ && over(inner_box(), at)) {
        const Rect inner = inner_box();
        // The composer works in coordinates relative to its inner box; `pointer_dragged` makes the
        // same subtraction.
        composer_.click(at.x - inner.x, at.y - inner.y);
        composer_selecting_ = true;
        press_ = Press::kComposerText;
        // The click may have moved the caret, and the mention list depends on where it stands.
        refresh_mentions();
        return std::nullopt;
    }
    if (card_.showing() && over(card_.rect(), at)) {
        card_.press(at.x, at.y);
        press_ = Press::kCard;
        return std::nullopt;
    }
    if (const auto notice = notice_rect(); notice && notice_target_ > 0.0f && over(*notice, at)) {
        // This only sets the target; the notice then fades over the following ticks.
        notice_target_ = 0.0f;
        notice_close_hover_ = false;
        return std::nullopt;
    }
    if (const auto side = side_rect(); side && over(*side, at)) {
        press_ = Press::kMembers;
        if (std::optional<principals::PrincipalId> key = member_list_.pointer_pressed(at.x, at.y)) {
            // A member is reported on the press, unlike a rail row, which waits for the release.
            outputs_.push_back(hub::HubPaneOutput{hub::HubPaneOutput::MemberPicked{std::move(*key)}});
        }
        return std::nullopt;
    }
    // No rectangle is tested here: whatever no earlier part claimed goes to the current view, if
    // there is one.
    TranscriptView* view = transcript_mut();
    if (view == nullptr) return std::nullopt;
    press_ = Press::kTranscript;
    // An event card's id or time is a link: it opens the inspector at once.
    const std::optional<std::uint64_t> opened = view->press(at);
    if (opened) outputs_.push_back(hub::HubPaneOutput{hub::HubPaneOutput::Inspect{*opened}});
    emit_item_states();
    return TranscriptPress{view->press_consumed(), opened};
}

// Drags follow `press_`, not the point, so a part keeps its drag after the pointer has left it.
// The point is stored because `pointer_released` receives none.
void HubPane::pointer_dragged(Point at) {
    last_pointer_ = at;
    // The prompt, an open menu and a selection in the name dialog's field follow the drag first.
    if (fonts_ != nullptr && dialogs_.pointer_dragged(at, more_button_rect(), rect_, *fonts_)) return;
    if (dialogs_.menu_open()) return;
    switch (press_) {
        case Press::kRailSplit:
            rail_split_.drag_to(at);
            lay_out_parts();
            break;
        case Press::kSideSplit:
            side_split_.drag_to(at);
            lay_out_parts();
            break;
        case Press::kComposer:
            // Dragging up enlarges the composer: from y 500 at height 80, moving to 470 gives 110.
            // The value is unclamped here; `end_drags` replaces it with the height actually laid
            // out.
            view_.composer_height = composer_drag_->start_height + (composer_drag_->start_y - at.y);
            lay_out_parts();
            break;
        case Press::kCard:
            (void)card_.pointer_moved(at.x, at.y);
            break;
        case Press::kComposerText: {
            const Rect inner = inner_box();
            composer_.drag(at.x - inner.x, at.y - inner.y);
            refresh_mentions();
            break;
        }
        case Press::kRail:
            rail_.pointer_move(at.x, at.y);
            break;
        case Press::kMembers:
            (void)member_list_.pointer_move(at.x, at.y);
            break;
        case Press::kTranscript:
            if (TranscriptView* view = transcript_mut()) view->drag(at);
            break;
        default:
            break;
    }
}

markdown::ViewClick HubPane::pointer_released() {
    const Point at = last_pointer_;
    // The press is cleared before anything else runs, so the early return for dialogs cannot leave
    // it pending.
    const Press press = std::exchange(press_, Press::kNone);
    DialogAction dialog = dialogs_.pointer_released(rect_);
    if (!std::holds_alternative<dialog_action::NotHandled>(dialog)) {
        apply(std::move(dialog));
        return {};
    }
    end_drags();
    markdown::ViewClick leftover;
    if (press == Press::kCard) {
        // Closing the card sends an answer with neither choice nor text; a choice goes out alone.
        const QuestionCard::Release done = card_.release(at.x, at.y);
        if (done.closed) answer(std::nullopt, std::nullopt);
        if (done.choice) answer(done.choice, std::nullopt);
    } else if (press == Press::kSend && over(send_rect_, at) && can_send()) {
        submit();
    } else if (press == Press::kTranscript) {
        if (TranscriptView* view = transcript_mut()) {
            view->drag(at);  // the view's release point is the last it heard of
            leftover = view->release();
            // A press the item's body answered (a run card's caret or header) opens no inspector;
            // nor does a click on a link, whose target goes back to the host.
            if (leftover.kind == markdown::ViewClick::Kind::kItem) {
                outputs_.push_back(hub::HubPaneOutput{hub::HubPaneOutput::Inspect{leftover.item}});
                // The item click has become an `Inspect` output, so the host is told only that the
                // click was used.
                leftover = {markdown::ViewClick::Kind::kConsumed, {}, 0};
            }
        }
    } else if (press == Press::kRail) {
        // The rail matches the release point against its pressed row; only a channel selection is
        // acted on here, and `take_rail_actions` below gathers the rest.
        if (std::optional<RailAction> action = rail_.click(at.x, at.y)) {
            if (const auto* select = std::get_if<rail_action::SelectChannel>(&*action)) set_selected(select->channel);
        }
    }
    take_rail_actions();
    emit_item_states();
    return leftover;
}

// Runs after a release and after a cancel alike, so a cancelled drag keeps the size it reached
// instead of going back.
void HubPane::end_drags() {
    if (rail_split_.drag) {
        rail_split_.drag.reset();
        if (std::abs(rail_split_.fraction - view_.rail_fraction) > kFractionEpsilon) {
            view_.rail_fraction = rail_split_.fraction;
            view_changed();
        }
    }
    if (side_split_.drag) {
        side_split_.drag.reset();
        // The split stores the share of its first part while the view state stores the side
        // panel's: a fraction of 0.75 is saved as 0.25.
        const float side = 1.0f - side_split_.fraction;
        if (std::abs(side - view_.side_fraction) > kFractionEpsilon) {
            view_.side_fraction = side;
            view_changed();
        }
    }
    composer_selecting_ = false;
    if (composer_drag_) {
        const std::optional<float> before = std::exchange(composer_drag_, std::nullopt)->start_user_height;
        // The drag keeps the height the user saw, within the clamp.
        if (view_.composer_height) view_.composer_height = box_rect_.height;
        if (view_.composer_height != before) view_changed();
    }
}

void HubPane::cancel_pointer() {
    dialogs_.cancel_pointer(rect_);
    if (press_ == Press::kCard) card_.cancel_press();
    // Releasing the rail at a point far outside it ends its press without choosing a row.
    if (press_ == Press::kRail) (void)rail_.click(-10000.0f, -10000.0f);
    member_list_.cancel_press();
    if (press_ == Press::kTranscript) {
        if (TranscriptView* view = transcript_mut()) view->cancel_pointer();
    }
    press_ = Press::kNone;
    end_drags();
}

bool HubPane::over_divider(Point at) const {
    if (dialogs_.any_open() || press_ != Press::kNone) return false;
    const auto near = [&](const Rect& divider) {
        // The distance is taken from the divider's left edge: at x 300 it matches from 295.5 to
        // 304.5.
        return at.y >= divider.y && at.y <= divider.y + divider.height && std::abs(at.x - divider.x) <= 4.5f;
    };
    return (rail_shown() && near(rail_divider_rect())) || (side_shown() && near(side_divider_rect()));
}

std::optional<RailChannelHit> HubPane::rail_row_at(Point at) {
    const std::optional<Rect> rail = rail_rect();
    if (!rail || !over(*rail, at)) return std::nullopt;
    return rail_.channel_at(at.x, at.y);
}

bool HubPane::open_context_menu(Point at) {
    if (dialogs_.any_open()) {
        dialogs_.close_all();
        // A dialog field may have held the caret, so closing it counts as an edit change.
        ++edit_revision_;
        return true;
    }
    const std::optional<Rect> rail = rail_rect();
    if (!rail || !over(*rail, at) || fonts_ == nullptr) return false;
    const std::optional<RailChannelHit> hit = rail_.channel_at(at.x, at.y);
    if (!hit) return false;
    // Channels without host items share this one empty list, which outlives the call.
    static const std::vector<hub::MenuExtra> kNoExtras;
    const auto extras = menu_extras_.find(hit->channel);
    (void)dialogs_.open_channel_menu(at, hit->channel, hit->name, hit->menu_flag,
                                     extras != menu_extras_.end() ? extras->second : kNoExtras, rect_, *fonts_);
    return true;
}

// The wheel goes to the first part under the pointer, whatever was pressed; an open dialog stops
// it altogether.
void HubPane::scroll(Point at, float delta) {
    if (dialogs_.any_open()) return;
    if (const auto rail = rail_rect(); rail && over(*rail, at)) {
        rail_.scroll(delta);
        return;
    }
    if (const auto side = side_rect(); side && over(*side, at)) {
        member_list_.scroll(delta);
        return;
    }
    if (has_composer_ && over(inner_box(), at)) {
        composer_.scroll_by(delta);
        return;
    }
    if (card_.showing() && over(card_.rect(), at)) {
        card_.scroll(delta);
        return;
    }
    if (!selected_ || !over(transcript_rect_, at)) return;
    if (auto it = views_.find(*selected_); it != views_.end()) it->second.scroll_by(delta);
}

}  // namespace velmar::hub_pane
