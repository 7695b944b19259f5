// How the browser answers the pointer, the wheel and the keys, and how it animates. Presses
// arm, releases fire: a button acts only when press and release hit the same control.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "dashboard/dashboard_browser/browser.hpp"

namespace velmar::dashboard_browser {

namespace {

bool inside(const Rect& rect, float x, float y) { return ui_paint::contains(rect, Point{x, y}); }

// A press or drag anywhere in the search field goes to the one row it shows, whatever the height.
float row_middle(const Rect& field, float line) { return field.y + kSearchInset + line * 0.5f; }

// The check box takes presses on its label too, at the box's centre.
Point box_centre(const Rect& box) { return {box.x + box.width * 0.5f, box.y + box.height * 0.5f}; }

}  // namespace

// Only `open_` falls at once: tick() goes on moving the sheet after that, so the closing can still
// be animated. Presses and the pane's drag are dropped here, so nothing armed before the close can
// fire after a reopening.
void Browser::close_browser() {
    open_ = false;
    sheet_.close();
    versions_pane_.end_drag();
    clear_presses();
}

// Arms whichever control is hit and returns whether the browser took the press. The tests run from
// the sheet's chrome inwards and the first hit wins, so their order decides where areas touch or
// overlap.
bool Browser::press(const Rect& host, float x, float y) {
    if (!open_) return false;
    versions_pane_.end_drag();
    // Dropped before refresh(), because place_sheet() carries a drag it finds over into the
    // divider it rebuilds.
    divider_.drag.reset();
    refresh(host);
    const BrowserLayout placed = layout(host);
    const Point at{x, y};

    // In a window of its own, the title and the edges are not left to the sheet: the press is
    // recorded in `native_drag_` as a move, or as a resize with the hit edge's directions. It has
    // to come before sheet_.press(), which could otherwise start the sheet's own drag.
    if (window_hosted) {
        const ui_frames::WindowHit hit = sheet_.hit_test(placed.frame, at);
        if (hit.kind == ui_frames::WindowHit::Kind::Title) {
            native_drag_ = NativeDrag{NativeDrag::Kind::kMove, 0, 0};
            return true;
        }
        if (hit.kind == ui_frames::WindowHit::Kind::Edge) {
            native_drag_ = NativeDrag{NativeDrag::Kind::kResize, hit.horizontal, hit.vertical};
            return true;
        }
    }
    switch (sheet_.press(placed.frame, at)) {
        case ui_frames::PressResult::Outside: return false;
        case ui_frames::PressResult::ClosePressed: close_pressed_ = true; return true;
        case ui_frames::PressResult::DragStarted: return true;
        case ui_frames::PressResult::Inside: break;
    }
    // Being hit is not enough: the press is taken only if it left a drag under way. Otherwise it
    // goes on to the controls below.
    if (placed.divider && divider_.press(at) && divider_.drag) return true;
    if (inside(placed.search, x, y)) {
        search_.press(placed.search, x, row_middle(placed.search, search_.edit.line_height()), fonts_);
        search_drag_ = true;
        phase_ = 0.0f;
        // The count feeds caret_owner(), so a click gives the caret a new identity even when the
        // query stays the same.
        ++search_clicks_;
        return true;
    }
    if (inside(placed.check_row, x, y)) {
        just_mine_.press(box_centre(placed.check_box));
        return true;
    }
    // A disabled Restore button takes no press. The point then falls through to the later tests
    // and at worst reaches the final return.
    if (restore_button_.enabled && inside(restore_button_.rect, x, y)) {
        restore_button_.pressed = true;
        return true;
    }
    if (!versions_pane_.collapsed() && inside(versions_area_, x, y)) {
        // The list is synced and given its area before it sees the point, since it answers from
        // its own rows and rectangle.
        sync_versions_list();
        versions_list_.rect = versions_area_;
        if (std::optional<table::TableEvent> event = versions_list_.press(x, y, 0, false)) on_versions_event(*event);
        return true;
    }
    if (versions_pane_.press(at, 0.0)) return true;
    if (inside(list_rect_, x, y)) {
        list_.rect = list_rect_;
        if (std::optional<table::TableEvent> event = list_.press(x, y, 0, false)) on_table_event(*event);
        return true;
    }
    if (inside(load_button_.rect, x, y)) {
        load_button_.pressed = true;
        return true;
    }
    for (std::size_t index = 0; index < action_buttons_.size(); ++index) {
        PressButton& button = action_buttons_[index];
        if (!inside(button.rect, x, y)) continue;
        button.pressed = true;
        // The index is the RowAction's value, because refresh_hit_rects() stores each rectangle
        // under that value. release() relies on it when it casts back.
        action_pressed_ = index;
        return true;
    }
    // A press on bare sheet is still taken, so that it does not reach whatever lies behind the
    // browser.
    return true;
}

// Fires what press() armed. It calls sync_search() and not refresh(), so the list areas and button
// rectangles are those of the last refresh, while `placed` is computed anew.
void Browser::release(const Rect& host, float x, float y) {
    if (!open_) return;
    sync_search();
    const BrowserLayout placed = layout(host);
    const Point at{x, y};
    // The flag is cleared whatever comes of the release. Only a release that the sheet accepts at
    // this point closes the browser; nothing else can be armed, as press() returned right after
    // setting it.
    if (std::exchange(close_pressed_, false)) {
        if (sheet_.release(at)) close_browser();
        else sheet_.end_drag();
        return;
    }
    sheet_.end_drag();
    // Ending a divider drag uses up the release, so no control under the pointer fires at the end
    // of it.
    if (std::exchange(divider_.drag, std::nullopt)) return;

    search_drag_ = false;
    list_.rect = list_rect_;
    if (std::optional<table::TableEvent> event = list_.release()) on_table_event(*event);
    versions_list_.rect = versions_area_;
    if (std::optional<table::TableEvent> event = versions_list_.release()) on_versions_event(*event);
    const bool on_check = inside(placed.check_row, x, y);
    // A release on the label is moved to the box's centre, as the press was, so pressing on the
    // box and letting go on the text still counts. Elsewhere the true point goes in and ends the
    // press.
    if (just_mine_.click(on_check ? box_centre(placed.check_box) : at)) rebuild();

    if (action_pressed_) {
        PressButton& button = action_buttons_[*action_pressed_];
        button.pressed = false;
        const bool same = inside(button.rect, x, y);
        // `action_pressed_` is emptied here even when the release misses the button, so the next
        // release cannot fire it again.
        const auto action = static_cast<RowAction>(*std::exchange(action_pressed_, std::nullopt));
        if (same && selected_) {
            // Indexed by the RowAction's value: the entries must stay in the order of that enum,
            // or a button would queue another button's command.
            constexpr std::array<BrowserCommand::Kind, 6> kCommands = {
                BrowserCommand::Kind::kOpen,     BrowserCommand::Kind::kMakeCopy, BrowserCommand::Kind::kRename,
                BrowserCommand::Kind::kDescribe, BrowserCommand::Kind::kShare,    BrowserCommand::Kind::kDelete};
            queue(kCommands[static_cast<std::size_t>(action)]);
        }
    }
    // A press on the header's collapse button leaves the pane without a press under way; its
    // release still belongs to the pane.
    const bool on_toggle = versions_pane_.collapse_button && versions_pane_.collapse_button->pressed;
    if (on_toggle || versions_pane_.press_state() != ui_splits::SplitPane::Press::None) {
        const ui_splits::SplitPaneEvent event = versions_pane_.click(at);
        if (event.kind == ui_splits::SplitPaneEvent::Kind::CollapseToggled) refresh_versions();
    }
    if (std::exchange(restore_button_.pressed, false)) {
        // The conditions are tested again at the release, since the picked version or the
        // selection may have changed since the press. With version 7 the latest, a pick of 3
        // queues a restore of 3, and a pick of 7 queues nothing.
        const std::optional<std::uint32_t> picked = versions_.pending();
        const bool over = restore_button_.enabled && inside(restore_button_.rect, x, y);
        if (over && selected_ && picked && *picked < versions_.latest())
            queue(BrowserCommand::Kind::kRestore, *picked);
    }
    // The exchange stands first in the condition, so the button comes up even if the pointer has
    // left it or nothing is selected.
    if (std::exchange(load_button_.pressed, false) && inside(load_button_.rect, x, y) && selected_)
        queue(BrowserCommand::Kind::kLoadData);
}

// Returns whether something needs repainting. Drags come first and exclude one another and all
// hovering: the sheet's, then the divider's, then the search field's text selection.
bool Browser::pointer_move(const Rect& host, float x, float y) {
    if (!open_) return false;
    refresh(host);
    const Point at{x, y};
    if (sheet_.drag.kind != ui_frames::DragState::Kind::None) {
        sheet_.drag_to(host.x, host.y, x, y);
        return true;
    }
    if (divider_.drag) {
        // The split keeps the list and the preview wide enough; the preview takes what it leaves.
        if (layout(host).divider) {
            divider_.drag_to(at);
            // The width is what must be kept: place_sheet() rebuilds the divider from
            // `preview_width_` each time, so a change made in the split alone would be lost at the
            // next refresh. On a sheet too narrow for a divider the width stays as it was.
            preview_width_ = divider_.second_rect().width;
        }
        return true;
    }
    if (search_drag_) {
        search_.drag_to(search_rect_, x, row_middle(search_rect_, search_.edit.line_height()), fonts_);
        return true;
    }
    const BrowserLayout placed = layout(host);
    // `|=` evaluates its right side even when `changed` is already true. With `||` the later
    // controls would be skipped and keep a stale hover.
    bool changed = false;
    list_.rect = list_rect_;
    changed |= list_.pointer_move(x, y);
    if (!versions_pane_.collapsed()) {
        sync_versions_list();
        versions_list_.rect = versions_area_;
        changed |= versions_list_.pointer_move(x, y);
    }
    const bool close_hover = inside(placed.close, x, y);
    // Storing the new state and comparing it with the old reports only the crossing of the edge,
    // not each move inside the button.
    changed |= std::exchange(sheet_.close_button.hovered, close_hover) != close_hover;
    const ui_core::ToggleHover toggle =
        just_mine_.hover(inside(placed.check_row, x, y) ? box_centre(placed.check_box) : at);
    changed |= toggle.changed;
    for (PressButton& button : action_buttons_) {
        const bool over = inside(button.rect, x, y);
        changed |= std::exchange(button.hovered, over) != over;
    }
    changed |= versions_pane_.pointer_move(at);
    changed |= versions_pane_.hover(at);
    const bool restore_hover = restore_button_.enabled && inside(restore_button_.rect, x, y);
    changed |= std::exchange(restore_button_.hovered, restore_hover) != restore_hover;
    const bool load_hover = inside(load_button_.rect, x, y);
    changed |= std::exchange(load_button_.hovered, load_hover) != load_hover;
    return changed;
}

bool Browser::wheel(const Rect& host, float x, float y, float lines) {
    if (!open_) return false;
    sync_search();
    place_sheet(host);
    if (!inside(layout(host).frame, x, y)) return false;
    if (!versions_pane_.collapsed() && inside(versions_area_, x, y)) {
        sync_versions_list();
        versions_list_.rect = versions_area_;
        // The sign turns the wheel's direction into the list's: 2 lines scroll by -80, -1 line by
        // 40.
        versions_list_.scroll_by(-40.0f * lines);
    } else {
        // The main list takes the wheel everywhere else on the sheet, over the preview and the
        // bars too.
        list_.rect = list_rect_;
        list_.scroll_by(-40.0f * lines);
    }
    return true;
}

void Browser::leave() {
    list_.pointer.reset();
    // The event that a release may return is dropped on purpose here: a pointer that leaves must
    // not fire a cell action.
    list_.release();
    versions_list_.pointer.reset();
    versions_list_.release();
    for (PressButton& button : action_buttons_) button.hovered = false;
    sheet_.close_button.hovered = false;
    just_mine_.button.hovered = just_mine_.button.pressed = false;
    versions_pane_.clear_hover();
    versions_pane_.clear_press();
    restore_button_.hovered = load_button_.hovered = false;
    // The window keeps the pointer while its button is held, so the divider's release still comes
    // here: only losing the focus ends that drag.
    const std::optional<float> dragging = divider_.drag;
    clear_presses();
    divider_.drag = dragging;
    sheet_.end_drag();
}

void Browser::blur() {
    leave();
    divider_.drag.reset();
    versions_pane_.end_drag();
}

// Asks the sheet alone. The dividers, column edges and links have their own queries below.
std::optional<ui_frames::CursorKind> Browser::cursor_at(const Rect& host, float x, float y) const {
    if (!open_) return std::nullopt;
    return sheet_.cursor_at(layout(host).frame, {x, y});
}

bool Browser::over_divider(float x, float y) const {
    if (!open_) return false;
    // While the drag lasts the answer stays true even where the pointer has run ahead of the
    // divider, so the cursor does not flicker.
    return versions_pane_.press_state() == ui_splits::SplitPane::Press::Dragging || versions_pane_.hit_divider({x, y});
}

// Covers the divider beside the preview and the column edges of both tables; the versions pane's
// divider is over_divider()'s. Not const, because it refreshes the layout and sets the tables'
// rectangles before asking them.
bool Browser::over_resizer(const Rect& host, float x, float y) {
    if (!open_) return false;
    if (divider_.drag) return true;
    refresh(host);
    // A column edge counts while the pointer rests on it, not only once its drag has begun.
    list_.rect = list_rect_;
    if (list_.hand_cursor_at(x, y)) return true;
    if (!versions_pane_.collapsed()) {
        sync_versions_list();
        versions_list_.rect = versions_area_;
        if (versions_list_.hand_cursor_at(x, y)) return true;
    }
    return layout(host).divider && divider_.hit_divider({x, y});
}

bool Browser::over_link(const Rect& host, float x, float y) {
    if (!open_ || !inside(list_rect_, x, y)) return false;
    (void)host;
    list_.rect = list_rect_;
    // The cells answer as they would a press: the version link on its text, the owner's avatar
    // cell on a row shared with the user.
    const auto code = list_.cell_hit_at(x, y).code;
    return code == kVersionLinkAction || code == kOwnerAction;
}

// Up, Down and Enter work on the list while the other editing keys go to the search field, so both
// can be used without moving a focus. An edit here reaches `query_` at the next sync_search().
// Returns true only when Escape has closed the browser.
bool Browser::key(BrowserKey key, bool extend, bool command) {
    sync_search();
    switch (key) {
        case BrowserKey::kEnter: open_selected(); break;
        case BrowserKey::kSpace: insert_text(" "); break;
        case BrowserKey::kDown: move_selection(1); break;
        case BrowserKey::kUp: move_selection(-1); break;
        case BrowserKey::kLeft: search_.edit.motion(ui_edit::Motion::Left, extend, fonts_); break;
        case BrowserKey::kRight: search_.edit.motion(ui_edit::Motion::Right, extend, fonts_); break;
        case BrowserKey::kHome: search_.edit.motion(ui_edit::Motion::Home, extend, fonts_); break;
        case BrowserKey::kEnd: search_.edit.motion(ui_edit::Motion::End, extend, fonts_); break;
        case BrowserKey::kBackspace: search_.edit.backspace(fonts_); break;
        case BrowserKey::kDelete: search_.edit.delete_forward(fonts_); break;
        case BrowserKey::kEscape:
            // Escape works in two steps: the first closes an expanded versions pane, and only when
            // there was nothing to collapse does the browser close.
            if (collapse_versions()) return false;
            close_browser();
            return true;
        case BrowserKey::kA:
            if (command) search_.edit.select_all(fonts_);
            else insert_text(extend ? "A" : "a");
            break;
    }
    return false;
}

std::uint64_t Browser::caret_owner() const {
    const std::uint64_t query = std::hash<std::string_view>{}(query_);
    // The odd multiplier spreads a small click count over the high bits before it is mixed with
    // the query's hash. The final `| 1u` keeps the result from being zero: a hash of 0x10 with no
    // clicks gives 0x11.
    return (query ^ (static_cast<std::uint64_t>(search_clicks_) * 0x9E3779B97F4A7C15ull)) | 1u;
}

bool Browser::tick(float dt) {
    // The sheet ticks even when the browser is closed, to finish its way out.
    bool moved = sheet_.tick(dt);
    if (open_) {
        phase_ = std::fmod(phase_ + dt, kBlinkPeriod);
        moved |= list_.animate(dt);
        moved |= versions_list_.animate(dt);
        moved |= versions_pane_.tick(dt);
    }
    // Stays true until the sheet has reached its target, so the caller keeps asking for frames
    // even after a step that moved nothing.
    return moved || sheet_.progress != sheet_.target;
}

}  // namespace velmar::dashboard_browser
