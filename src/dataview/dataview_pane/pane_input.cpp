// The pane's pointer, wheel and key handling and its two input overlays (the actions menu and
// the zoom popover). A press only arms; the release decides what the gesture meant.
#include <algorithm>
#include <cmath>
#include <limits>

#include "dataview/dataview_pane/pane.hpp"
#include "ui/ui_core/placement.hpp"

namespace velmar::dataview_pane {

using ui_paint::Point;
using ui_paint::Rect;

namespace {

// Edges included: a press on a button's border still arms it.
bool on(const Rect& rect, float x, float y) {
    // The width test comes first because the edges count as inside: without it a rect of no width
    // would still match a point lying exactly on it.
    return rect.width > 0.0f && x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

// A disabled button does not arm, so the press goes on to whatever is tested after it.
bool arms(const IconButton& button, float x, float y) { return button.enabled && on(button.rect, x, y); }

// Whole milliseconds, rounded down: 2.5 s gives 2500 and 0.0009 s gives 0. The range tests come
// before the cast, because converting a double that does not fit the integer type is undefined.
std::uint64_t clock_ms(double seconds) {
    const double ms = std::trunc(seconds * 1000.0);
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends up
    // as 0 along with zero and negative times.
    if (!(ms > 0.0)) return 0;
    // The literal rounds to 2^64 as a double, one more than the type can hold, so equality has to
    // saturate too.
    if (ms >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(ms);
}

}  // namespace

// The drawer's close button is not in this list; press, release and cancel each handle it
// separately.
std::array<IconButton*, 7> DataViewPane::buttons() {
    // The order a release looks for the armed button in.
    return {&reset_zoom_, &more_, &changes_, &zoom_button_, &badges_[0], &badges_[1], &badges_[2]};
}

// Undoes the pane's offset and then the zoom, as the table works in unzoomed units from its own
// corner. With the body at x 40 and a zoom of 2, a pointer at x 240 becomes 100.
Point DataViewPane::to_table_point(float x, float y) const {
    const Rect body = table_rect();
    return {(x - body.x) / zoom_.factor, (y - body.y) / zoom_.factor};
}

// A table must exist, nothing may stand in for the data area, and the mode must show the table.
// Typing, hovering and presses on the table all depend on this one test.
bool DataViewPane::table_takes_input() const {
    return active_ != ActiveTable::kNone && !area_replaced() && table_visible();
}

ui_core::MenuMetrics DataViewPane::menu_metrics() const {
    return {style_.bar_height + 6.0f, 8.0f, 4.0f, menu_width_};
}

Rect DataViewPane::zoom_popover_rect() const {
    constexpr float kWidth = 210.0f, kHeight = 54.0f, kMargin = 4.0f, kGap = 6.0f;
    const Rect& anchor = zoom_button_.rect;
    float y = anchor.y + anchor.height + kGap;
    // Opens below the button if it fits, otherwise above. In a pane from y 0 to 600, a button at y
    // 570 that is 20 high would put the bottom at 596 + 54 = 650, past the limit of 596, so y
    // becomes 570 - 6 - 54 = 510. The clamp then keeps the result within the pane.
    if (y + kHeight > rect.y + rect.height - kMargin) y = anchor.y - kGap - kHeight;
    return ui_core::clamp_into(rect, {anchor.x, y, kWidth, kHeight}, kMargin);
}

// The popover's place is worked out afresh on each call, so press and drag use the same track as
// the current layout.
void DataViewPane::set_zoom_from_slider(float x) {
    const Rect popover = zoom_popover_rect();
    set_zoom(slider_zoom(x, popover.x, popover.width));
}

// --- Overlays --------------------------------------------------------------------------------

bool DataViewPane::open_actions_menu(float x, float y, bool paste_ready) {
    if (menu_.open) {
        menu_.open = false;
        menu_.hovered.reset();
        menu_.scroll = 0.0f;
    }
    // The two overlays exclude each other, so opening the menu shuts the zoom popover and parks
    // its reset button, which must not stay hittable without it.
    zoom_open_ = false;
    reset_zoom_.rect = kParked;
    tooltip_ = TooltipState::kNone;
    menu_labels_.clear();
    if (!on(rect, x, y)) return false;
    const MenuGroups groups = actions_menu_groups(table_visible(), view_names_, paste_ready);
    menu_.set_items(groups, {x, y});
    dirty_ = true;
    return menu_.open;
}

// Clears both overlays whatever their state, and reports whether one was open so that a caller
// knows if the dismissal used up the input.
bool DataViewPane::dismiss_overlays() {
    const bool was_open = menu_.open || zoom_open_;
    menu_.open = false;
    menu_.hovered.reset();
    menu_labels_.clear();
    zoom_open_ = false;
    reset_zoom_.rect = kParked;
    if (was_open) dirty_ = true;
    return was_open;
}

// An empty result does not mean the menu stayed open: the click may have hit no entry, or an entry
// whose id has no action.
std::optional<PaneAction> DataViewPane::choose_menu_entry(float x, float y) {
    const std::optional<std::string> id = menu_.click({x, y}, menu_metrics(), overlay_host());
    if (!menu_.open) menu_labels_.clear();
    dirty_ = true;
    if (!id) return std::nullopt;
    std::optional<PaneAction> action = pane_action_for(*id);
    // The fit is asked of the table here, yet the action is still returned, so the caller sees it
    // like the other actions.
    if (action && action->kind == PaneAction::Kind::kFitColumns && active_ != ActiveTable::kNone)
        active_table_ref().ask_fit(table::FitAll{});
    return action;
}

// --- Press -----------------------------------------------------------------------------------

std::optional<table::TableEvent> DataViewPane::on_press(float x, float y, bool modifier) {
    // Each press starts from a clean slate, in case the release of an earlier gesture never
    // arrived. A held drawer is let go at the height it had reached. The tests below then run from
    // the topmost layer down, and the first one that takes the press ends the search.
    tooltip_ = TooltipState::kNone;
    menu_.hovered.reset();
    split_.drag.reset();
    release_drawer(std::nullopt);
    mode_control_.pressed.reset();
    for (IconButton* button : buttons()) button->pressed = false;
    drawer_close_.pressed = false;
    press_in_popover_ = false;
    const Point at{x, y};

    if (menu_.open) {
        menu_.press(at, menu_metrics(), overlay_host());
        return std::nullopt;
    }
    // The open popover takes every press. One outside it only closes it and arms nothing, so
    // pressing the zoom button again shuts the popover and the release does not reopen it.
    if (zoom_open_) {
        if (!on(zoom_popover_rect(), x, y)) {
            zoom_open_ = false;
            reset_zoom_.rect = kParked;
            dirty_ = true;
        } else if (arms(reset_zoom_, x, y)) {
            reset_zoom_.pressed = true;
        } else {
            // From here on moves drive the slider, even once the pointer has left the popover,
            // until release or cancel.
            press_in_popover_ = true;
            set_zoom_from_slider(x);
        }
        return std::nullopt;
    }
    if (toolbar_shown && mode_control_.press(at)) return std::nullopt;
    if (toolbar_shown && arms(more_, x, y)) {
        more_.pressed = true;
        return std::nullopt;
    }
    // The buttons outside the toolbar's own test. The changes button counts only while there is a
    // source, and the zoom reset is absent because it belongs to the open popover above.
    for (IconButton* button : {&changes_, &zoom_button_, &badges_[0], &badges_[1], &badges_[2]}) {
        if (button == &changes_ && !source_) continue;
        if (arms(*button, x, y)) {
            button->pressed = true;
            return std::nullopt;
        }
    }
    // Below 24 px the drawer does not paint its close button, so it must not arm either.
    if (drawer_body_.height >= 24.0f && arms(drawer_close_, x, y)) {
        drawer_close_.pressed = true;
        return std::nullopt;
    }
    if (drawer_.press(at, clock_ms(now_seconds()))) {
        // The divider or the header: the split holds the press and drags after 3 px.
        drawer_held_ = drawer_.press_state() != ui_splits::SplitPane::Press::None;
        // The height at the start of the gesture: settle_drawer compares with it afterwards and
        // counts a view change only if they differ.
        committed_drawer_height_ = drawer_height_;
        return std::nullopt;
    }
    if (mode_ == PaneMode::kSplit && !split_.locked && split_.press(at)) {
        // Remembers where the divider started, so that a press without movement is not counted as
        // a view change on release.
        committed_split_ = split_.fraction;
        return std::nullopt;
    }
    if (table_visible() && on(table_rect(), x, y)) {
        if (focused_ != 1) dirty_ = true;
        // Focus moves to the table even when it takes no input at the moment; the test below only
        // keeps the press from reaching it.
        focused_ = 1;
        if (!table_takes_input()) return std::nullopt;
        const Point point = to_table_point(x, y);
        // A press on a field of the open filter row puts its caret there: the table below gets none.
        if (strip_->press(point.x, point.y)) return std::nullopt;
        return active_table_ref().press(point.x, point.y, clock_ms(now_seconds()), modifier);
    }
    if (chart_visible() && on(chart_rect(), x, y)) {
        if (focused_ == 2) return std::nullopt;
        // Leaving the table, its filter row gives up the caret.
        if (focused_ == 1) strip_->blur();
        focused_ = 2;
        dirty_ = true;
        return std::nullopt;
    }
    // A press on nothing above takes the focus away from table and chart alike, and 0 stands for
    // neither.
    if (focused_ == 1) strip_->blur();
    if (focused_ != 0) dirty_ = true;
    focused_ = 0;
    return std::nullopt;
}

// --- Release ---------------------------------------------------------------------------------

DataViewPane::Release DataViewPane::on_release(float x, float y) {
    strip_->end_press();
    // Asking for a pressed menu as well as an open one keeps a release that belongs to the menu
    // away from the parts underneath.
    if (menu_.open || menu_.pressed) return {choose_menu_entry(x, y), std::nullopt};
    // The press and the moves have already set the zoom, so nothing is left to apply.
    if (std::exchange(press_in_popover_, false)) return {};

    if (toolbar_shown && mode_control_.pressed) {
        mode_control_.pressed.reset();
        // The segment under the release decides, not the one pressed. Released off the control,
        // nothing is chosen and the mode stays.
        if (const std::optional<std::size_t> segment = mode_control_.segment_at({x, y})) {
            const PaneMode chosen = static_cast<PaneMode>(*segment);
            mode_chosen_ = true;
            // Choosing the current mode is normally a no-op, but while a mode change is still
            // moving it goes through again.
            if (chosen != mode_ || !motion_.settled()) switch_mode(chosen);
            return {};
        }
    }

    IconButton* armed = nullptr;
    for (IconButton* button : buttons())
        if (button->pressed && !armed) armed = button;
    if (!armed && drawer_close_.pressed) armed = &drawer_close_;
    if (armed) {
        armed->pressed = false;
        dirty_ = true;
        // Sliding off before letting go cancels the click, as does a button disabled in the
        // meantime. The release is still used up.
        if (!armed->enabled || !on(armed->rect, x, y)) return {};
        if (armed == &reset_zoom_) {
            set_zoom(1.0f);
        } else if (armed == &more_) {
            return {PaneAction{PaneAction::Kind::kConfigure}, std::nullopt};
        } else if (armed == &changes_) {
            // Carries the wanted state, not the current one: with changes hidden it asks for true.
            // The pane's own flag is not touched here.
            if (source_) return {PaneAction{PaneAction::Kind::kShowChanges, !show_changes_}, std::nullopt};
        } else if (armed == &zoom_button_) {
            zoom_open_ = !zoom_open_;
            if (!zoom_open_) reset_zoom_.rect = kParked;
        } else if (armed == &drawer_close_) {
            close_messages();
        } else {
            // The remaining case is a badge, so its distance from the first one is the message
            // kind: &badges_[2] gives 2, the error messages. This needs the badges to keep the
            // order of MessageKind. A second click on the kind shown closes the drawer.
            const auto kind = static_cast<MessageKind>(armed - &badges_[0]);
            if (shown_kind_ == kind) {
                close_messages();
            } else {
                show_messages(kind);
            }
        }
        return {};
    }

    if (drawer_held_) {
        release_drawer(Point{x, y});
        return {};
    }
    if (split_.drag) {
        split_.drag.reset();
        // Counted once for the whole drag, and not at all if the divider ended where it began.
        if (split_.fraction != committed_split_) {
            committed_split_ = split_.fraction;
            ++view_changes_;
        }
        return {};
    }
    if (active_ == ActiveTable::kNone) return {};
    return {std::nullopt, active_table_ref().release()};
}

// --- Moves -----------------------------------------------------------------------------------

bool DataViewPane::pointer_move(float x, float y) {
    const bool tooltip_was_shown = tooltip_ == TooltipState::kShown;
    const Point at{x, y};
    if (menu_.open) {
        tooltip_ = TooltipState::kNone;
        return menu_.hover(at, menu_metrics(), overlay_host()) || tooltip_was_shown;
    }
    if (press_in_popover_) {
        tooltip_ = TooltipState::kNone;
        set_zoom_from_slider(x);
        return true;
    }
    if (zoom_open_) {
        tooltip_ = TooltipState::kNone;
        const bool hovered = reset_zoom_.enabled && on(reset_zoom_.rect, x, y);
        const bool changed = hovered != reset_zoom_.hovered;
        reset_zoom_.hovered = hovered;
        return changed || tooltip_was_shown;
    }

    if (drawer_held_) {
        tooltip_ = TooltipState::kNone;
        // The drawer follows the pointer once it travelled 3 px; below 24 px of lines it shuts.
        drawer_.pointer_move({x, y});
        return drawer_.press_state() == ui_splits::SplitPane::Press::Dragging;
    }
    bool changed = false;
    if (split_.drag) {
        tooltip_ = TooltipState::kNone;
    } else {
        changed |= hover_status(at);
    }
    if (toolbar_shown) changed |= mode_control_.hover(at);
    // Updates a button even when it is not allowed, so that a highlight goes out once its toolbar
    // or source is gone.
    const auto hover = [&](IconButton& button, bool allowed) {
        const bool hovered = allowed && button.enabled && on(button.rect, x, y);
        changed |= hovered != button.hovered;
        button.hovered = hovered;
    };
    hover(more_, toolbar_shown);
    hover(changes_, source_.has_value());
    hover(zoom_button_, true);
    for (IconButton& badge : badges_) hover(badge, true);
    hover(drawer_close_, drawer_body_.height >= 24.0f);

    if (split_.drag) {
        split_.drag_to(at);
        return true;
    }
    if (table_takes_input()) {
        table::Table& table = active_table_ref();
        const Point point = to_table_point(x, y);
        const bool inside = on(table_rect(), x, y);
        // The filter row's hover picks the field typing goes to; a held press drags its selection.
        if (focused_ == 1)
            changed |= strip_->pointer_move(inside ? point.x : -10000.0f, inside ? point.y : -10000.0f,
                                            clock_ms(now_seconds()));
        // Outside the body the table gets a far-off point instead of no call, which lets it drop
        // its own hover.
        changed |= table.pointer_move(inside ? point.x : -10000.0, inside ? point.y : -10000.0);
    }
    return changed;
}

// Ends a gesture that will get no release. A divider being dragged keeps the place it reached and
// counts as a view change; armed buttons do nothing.
void DataViewPane::cancel_gesture() {
    release_drawer(std::nullopt);
    if (split_.drag && split_.fraction != committed_split_) {
        committed_split_ = split_.fraction;
        ++view_changes_;
    }
    tooltip_ = TooltipState::kNone;
    menu_.hovered.reset();
    split_.drag.reset();
    mode_control_.pressed.reset();
    for (IconButton* button : buttons()) button->pressed = false;
    drawer_close_.pressed = false;
    press_in_popover_ = false;
    strip_->end_press();
    // Has to come last: with the slider or the divider still held, this far-off point would be
    // taken as a drag and move the zoom or the split.
    pointer_move(-10000.0f, -10000.0f);
}

// --- Cursor ----------------------------------------------------------------------------------

bool DataViewPane::pointer_over_clickable(float x, float y) const {
    if (menu_.open || zoom_open_) return false;
    if (mode_ == PaneMode::kSplit && motion_.settled() && (split_.drag || split_.hit_divider({x, y}))) return true;
    if (!table_takes_input()) return false;
    const table::Table& table = *active_table_ptr();
    // A resize under way keeps the hand wherever the pointer goes, out of the body too, so the
    // cursor does not flicker while the grip is dragged past the table's edge.
    if (!on(table_rect(), x, y) && !table.resizing_column()) return false;
    const Point point = to_table_point(x, y);
    return table.hand_cursor_at(point.x, point.y);
}

// Gives 1 over the drawer's divider or while the drawer is dragged, wherever the pointer is then,
// and otherwise 0.
int DataViewPane::hover_cursor(float x, float y) const {
    if (menu_.open) return 0;
    return drawer_.press_state() == ui_splits::SplitPane::Press::Dragging || drawer_.hit_divider({x, y}) ? 1 : 0;
}

bool DataViewPane::resize_hover(float x, float y) const {
    if (menu_.open) return false;
    if (mode_ == PaneMode::kSplit && !split_.locked && (split_.drag || split_.hit_divider({x, y}))) return true;
    const table::Table* table = active_table_ptr();
    return table && table->resizing_column();
}

// --- Wheel and keys --------------------------------------------------------------------------

bool DataViewPane::on_wheel(float delta, bool horizontal) {
    // An open menu keeps the wheel to itself, so the table does not scroll behind it even for a
    // horizontal turn, which is dropped.
    if (menu_.open) return !horizontal && menu_.scroll_by(delta, menu_metrics(), overlay_host());
    if (zoom_open_ || active_ == ActiveTable::kNone) return false;
    table::Table& table = active_table_ref();
    table.layout();
    constexpr float kEpsilon = 1.1920929e-7f;
    if (horizontal) {
        if (!table.settings.horizontal_scroll) return false;
        const float before = table.horizontal.offset;
        table.horizontal.scroll_by(delta);
        // Reports real movement, not the request, so a wheel turn that leaves the offset where it
        // was returns false.
        return std::abs(table.horizontal.offset - before) > kEpsilon;
    }
    const float before = table.vertical.offset;
    table.scroll_by(delta);
    return std::abs(table.vertical.offset - before) > kEpsilon;
}

// Closes one layer at a time: the popover, then the menu, then the key goes to the filter strip.
// False means none of them used it.
bool DataViewPane::on_escape() {
    if (zoom_open_) {
        zoom_open_ = false;
        reset_zoom_.rect = kParked;
        dirty_ = true;
        return true;
    }
    if (menu_.open) return dismiss_overlays();
    return filter_key(table::FilterKey::kEscape, input_clock_ms());
}

std::uint64_t DataViewPane::input_clock_ms() const { return clock_ms(now_seconds()); }

// Focus alone is not enough: a focused table or chart that is hidden at the moment does not claim
// the keyboard, nor does a pane that is not active.
bool DataViewPane::wants_keyboard() const {
    if (!pane_active) return false;
    return (focused_ == 1 && table_takes_input()) || (focused_ == 2 && chart_visible());
}

}  // namespace velmar::dataview_pane
