#include "access/access_pane/share_pointer.hpp"

namespace velmar::access_pane {
namespace {

bool inside(const ui_paint::Rect& rect, ui_paint::Point at) {
    return at.x >= rect.x && at.x < rect.x + rect.width && at.y >= rect.y && at.y < rect.y + rect.height;
}

using Parts = std::vector<std::pair<ui_paint::Rect, std::size_t>>;

std::optional<std::size_t> hit_index(const Parts& hits, ui_paint::Point at) {
    for (const auto& [rect, index] : hits)
        if (inside(rect, at)) return index;
    return std::nullopt;
}

SharePart share_part(RowPart part) {
    switch (part) {
        case RowPart::kLevelCell: return SharePart::kLevelCell;
        case RowPart::kRemoveButton: return SharePart::kRemove;
        case RowPart::kToggle: return SharePart::kToggle;
    }
    return SharePart::kNone;
}

// A row part where the list has it now: its row may have moved since the press.
bool over_row_part(const ShareView& view, RowPart part, const std::string& key, ui_paint::Point at) {
    const std::optional<ui_paint::Rect> rect = view.cell_rect(part, key);
    return rect && inside(*rect, at);
}

// The rectangle a pressed part has in the latest paint, for "still over it".
bool over_part(const ShareView& view, const ShareHits& hits, SharePart part, std::size_t index, const std::string& key,
               ui_paint::Point at) {
    switch (part) {
        case SharePart::kNone: return false;
        case SharePart::kClose: return inside(hits.close, at);
        case SharePart::kDone: return inside(hits.done, at);
        case SharePart::kOpenTeam: return inside(hits.open_team, at);
        case SharePart::kOption: return hit_index(hits.options, at) == index;
        case SharePart::kLevelCell: return over_row_part(view, RowPart::kLevelCell, key, at);
        case SharePart::kToggle: return over_row_part(view, RowPart::kToggle, key, at);
        case SharePart::kRemove: return over_row_part(view, RowPart::kRemoveButton, key, at);
        case SharePart::kResult: return hit_index(hits.results, at) == index;
        case SharePart::kAddButton: {
            // The search field follows its held "Add" and knows whether the pointer is still on it.
            const ShareSearch* search = view.search();
            return search && search->button_pressed() && search->button_row() == index && search->button_hot();
        }
    }
    return false;
}

}  // namespace

SharePointer::SharePointer() : sheet_(ui_frames::FloatWindow::new_centered("", 520.0f, 400.0f)) {
    // The sheet never animates here (the dialog fades itself), so it is simply shown.
    sheet_.animate = false;
    sheet_.open();
}

namespace {
bool row_part(SharePart part) {
    return part == SharePart::kLevelCell || part == SharePart::kToggle || part == SharePart::kRemove;
}
}  // namespace

void SharePointer::follow(const ShareView& view) {
    // A result or its "Add" stays lit only while the search field still tracks it: a new result
    // list starts with nothing hovered, and the old index would name someone else.
    if (hover_.part == SharePart::kResult || hover_.part == SharePart::kAddButton) {
        const ShareSearch* search = view.search();
        const bool tracked = search && search->results() &&
                             (hover_.part == SharePart::kResult
                                  ? search->hovered() == hover_.index
                                  : search->button_row() == hover_.index);
        if (!tracked) hover_ = {};
    }
    if (std::exchange(row_records_, view.row_records()) == view.row_records()) return;
    if (row_part(armed_)) {
        armed_ = SharePart::kNone;
        key_.clear();
    }
    if (row_part(hover_.part)) hover_ = {};
}

ShareHover SharePointer::part_at(const ShareView& view, const ShareHits& hits, ui_paint::Point at) const {
    // An open menu or result list covers what lies under it.
    if (view.level_menu() && inside(hits.menu, at)) return {};  // the menu's list lights its own rows
    if (const ShareSearch* search = view.search(); search && view.search_shown() && search->results()) {
        // The drop-down's rows and their "Add" as the search field tracked them (`hover_search`).
        if (const auto button = search->button_row(); button && search->button_hot()) return {SharePart::kAddButton, *button};
        if (const auto result = search->hovered()) return {SharePart::kResult, *result};
    }
    if (inside(hits.close, at)) return {SharePart::kClose};
    if (view.notice() && inside(hits.open_team, at)) return {SharePart::kOpenTeam};
    if (inside(hits.done, at)) return {SharePart::kDone};
    if (const auto option = hit_index(hits.options, at)) return {SharePart::kOption, *option};
    if (const std::optional<RowPartAt> cell = view.cell_at(at.x, at.y))
        return {share_part(cell->part), view.row_index(cell->key).value_or(0), false, cell->key};
    return {};
}

bool SharePointer::pointer_down(ShareView& view, const ShareHits& hits, ui_paint::Point at) {
    follow(view);
    armed_ = SharePart::kNone;
    hover_ = {};
    if (!view.is_open()) return false;
    view.count_input();
    key_.clear();
    const auto arm = [&](SharePart part, std::size_t index = 0, std::string key = {}) {
        armed_ = part;
        index_ = index;
        key_ = key;
        hover_ = {part, index, true, std::move(key)};
        return true;
    };
    // The menu picks on the press, as a combo box's list does; a press outside it closes it
    // picking nothing and goes on.
    if (view.level_menu() && view.press_menu(at.x, at.y)) return true;
    if (view.notice()) {
        if (inside(hits.open_team, at)) return arm(SharePart::kOpenTeam);
        if (!inside(hits.notice, at)) view.dismiss_notice();
    }
    if (view.search_shown()) {
        // The search field places its caret; "Add" adds on the release over it; a press anywhere
        // else on a result adds it at once.
        if (view.press_search(at.x, at.y)) {
            const ShareSearch* search = view.search();
            if (search && search->button_pressed() && search->button_row())
                return arm(SharePart::kAddButton, *search->button_row());
            return true;
        }
        if (view.search() && view.search()->results()) view.dismiss_search();
    }
    if (inside(hits.close, at)) return arm(SharePart::kClose);
    if (!inside(hits.sheet, at)) {
        view.close();
        return true;
    }
    // The title band moves the sheet, its edges resize it.
    if (sheet_.press(hits.sheet, at) == ui_frames::PressResult::DragStarted) return true;
    view.set_search_focus(false);
    if (inside(hits.done, at)) return arm(SharePart::kDone);
    if (const auto option = hit_index(hits.options, at)) return arm(SharePart::kOption, *option);
    if (const std::optional<RowPartAt> cell = view.cell_at(at.x, at.y))
        return arm(share_part(cell->part), view.row_index(cell->key).value_or(0), cell->key);
    // Off every part the list's table takes the press (a row selects, empty space clears).
    if (inside(view.list().rect(), at)) view.list().press(at);
    return true;
}

void SharePointer::pointer_up(ShareView& view, const ShareHits& hits, ui_paint::Point at) {
    follow(view);
    const SharePart armed = std::exchange(armed_, SharePart::kNone);
    const std::string key = std::exchange(key_, {});
    view.count_input();
    sheet_.end_drag();
    view.release_menu();
    view.list().release();
    view.hover_search(at.x, at.y);
    hover_ = view.is_open() ? part_at(view, hits, at) : ShareHover{};
    if (!view.is_open() || armed == SharePart::kNone) return;
    const bool over = over_part(view, hits, armed, index_, key, at);
    // A row part acts on its row, found again by key: the rows may have been rebuilt since.
    const std::optional<std::size_t> row = view.row_index(key);
    switch (armed) {
        case SharePart::kNone: break;
        case SharePart::kClose:
        case SharePart::kDone:
            if (over) view.close();
            break;
        case SharePart::kOpenTeam:
            if (over) view.release_open_team();
            break;
        case SharePart::kResult:
        case SharePart::kAddButton:
            // The field lets go of its "Add" only now: what lies under the pointer follows that.
            view.release_search(at.x, at.y);
            view.hover_search(at.x, at.y);
            hover_ = part_at(view, hits, at);
            break;
        case SharePart::kOption:
            // The selected option again sends nothing.
            if (over && view.item() && index_ < view.item()->options.size() && !view.item()->options[index_].selected)
                view.set_general_access(view.item()->options[index_].code);
            break;
        case SharePart::kLevelCell:
            if (over && row) view.open_level_menu(*row);
            break;
        case SharePart::kRemove:
            if (over && row) view.release_member_remove(*row);
            break;
        case SharePart::kToggle:
            if (over && row && view.rows()[*row].toggle && view.rows()[*row].team) view.toggle_team(*view.rows()[*row].team);
            break;
    }
    if (!view.is_open()) hover_ = {};
}

bool SharePointer::pointer_move(ShareView& view, const ShareHits& hits, ui_paint::Point at, ui_paint::Rect host) {
    follow(view);
    if (!view.is_open()) return std::exchange(hover_, ShareHover{}) != ShareHover{};
    // The open menu's row under the pointer becomes its highlight.
    view.move_menu(at.x, at.y);
    bool moved = false;
    if (sheet_.drag.kind != ui_frames::DragState::Kind::None) moved = sheet_.drag_to(host.x, host.y, at.x, at.y);
    const bool list_moved = view.list().pointer_move(at);
    view.hover_search(at.x, at.y);
    const ShareHover next = armed_ != SharePart::kNone
                                ? ShareHover{armed_, index_, over_part(view, hits, armed_, index_, key_, at), key_}
                                : part_at(view, hits, at);
    moved = std::exchange(hover_, next) != next || list_moved || moved;
    // While the menu is open every move repaints: it follows the pointer.
    if (view.level_menu()) moved = true;
    if (moved) view.mark_dirty();
    return moved;
}

bool SharePointer::pointer_left(ShareView& view) {
    const bool list_moved = view.list().pointer_left();
    const bool search_moved = view.leave_search();
    const bool dragging = sheet_.drag.kind != ui_frames::DragState::Kind::None;
    sheet_.end_drag();
    armed_ = SharePart::kNone;
    key_.clear();
    return std::exchange(hover_, ShareHover{}) != ShareHover{} || dragging || list_moved || search_moved;
}

std::optional<ui_frames::CursorKind> SharePointer::cursor_at(const ShareView& view, const ShareHits& hits,
                                                             ui_paint::Point at) const {
    if (!view.is_open() || hits.sheet.width <= 0.0f) return std::nullopt;
    return sheet_.cursor_at(hits.sheet, at);
}

PickerPointer::PickerPointer() : sheet_(ui_frames::FloatWindow::new_centered("", 520.0f, 300.0f)) {
    sheet_.animate = false;  // the picker fades itself
    sheet_.open();
}

PickerHover PickerPointer::part_at(const AudiencePicker& picker, const PickerHits& hits, ui_paint::Point at) const {
    using Part = PickerHover::Part;
    if (inside(hits.close, at)) return {Part::kClose};
    for (std::size_t index = 0; index < hits.choices.size(); ++index)
        if (inside(hits.choices[index], at) && index < picker.choices().size() && picker.choices()[index].enabled)
            return {Part::kChoice, index};
    if (picker.teams_shown())
        for (std::size_t index = 0; index < hits.teams.size(); ++index)
            if (inside(hits.teams[index], at)) return {Part::kTeam, index};
    return {};
}

bool PickerPointer::pointer_down(AudiencePicker& picker, const PickerHits& hits, ui_paint::Point at) {
    close_armed_ = false;
    if (!picker.is_open()) return false;
    if (inside(hits.close, at)) {
        close_armed_ = true;
        return true;
    }
    if (!inside(hits.sheet, at)) {
        picker.dismiss();  // backing out keeps the item to its owner
        hover_ = {};
        return true;
    }
    if (sheet_.press(hits.sheet, at) == ui_frames::PressResult::DragStarted) return true;
    for (std::size_t index = 0; index < hits.choices.size(); ++index)
        if (inside(hits.choices[index], at)) picker.press_choice(index);
    for (std::size_t index = 0; index < hits.teams.size(); ++index)
        if (inside(hits.teams[index], at)) picker.press_team(index);
    return true;
}

void PickerPointer::pointer_up(AudiencePicker& picker, const PickerHits& hits, ui_paint::Point at) {
    sheet_.end_drag();
    const bool close_armed = std::exchange(close_armed_, false);
    if (!picker.is_open()) {
        hover_ = {};
        return;
    }
    if (close_armed) {
        if (inside(hits.close, at)) picker.dismiss();
        hover_ = picker.is_open() ? part_at(picker, hits, at) : PickerHover{};
        return;
    }
    // The picker checks the release lands on the item that was pressed.
    std::size_t choice = hits.choices.size(), team = hits.teams.size();
    for (std::size_t index = 0; index < hits.choices.size(); ++index)
        if (inside(hits.choices[index], at)) choice = index;
    for (std::size_t index = 0; index < hits.teams.size(); ++index)
        if (inside(hits.teams[index], at)) team = index;
    if (choice < hits.choices.size()) picker.release_choice(choice);
    else if (team < hits.teams.size()) picker.release_team(team);
    else picker.release_choice(hits.choices.size());  // elsewhere: ends the press, picks nothing
    hover_ = picker.is_open() ? part_at(picker, hits, at) : PickerHover{};
}

bool PickerPointer::pointer_move(const AudiencePicker& picker, const PickerHits& hits, ui_paint::Point at, ui_paint::Rect host) {
    if (!picker.is_open()) return std::exchange(hover_, PickerHover{}) != PickerHover{};
    if (sheet_.drag.kind != ui_frames::DragState::Kind::None) return sheet_.drag_to(host.x, host.y, at.x, at.y);
    const PickerHover next = part_at(picker, hits, at);
    return std::exchange(hover_, next) != next;
}

bool PickerPointer::pointer_left(AudiencePicker& picker) {
    picker.drop_press();
    const bool dragging = sheet_.drag.kind != ui_frames::DragState::Kind::None;
    sheet_.end_drag();
    close_armed_ = false;
    return std::exchange(hover_, PickerHover{}) != PickerHover{} || dragging;
}

std::optional<ui_frames::CursorKind> PickerPointer::cursor_at(const AudiencePicker& picker, const PickerHits& hits,
                                                              ui_paint::Point at) const {
    if (!picker.is_open() || hits.sheet.width <= 0.0f) return std::nullopt;
    return sheet_.cursor_at(hits.sheet, at);
}

bool AudiencePicker::pointer_down(float x, float y) {
    return pointer_ && pointer_->pointer_down(*this, *hits_, {x, y});
}

void AudiencePicker::pointer_up(float x, float y) {
    if (pointer_) pointer_->pointer_up(*this, *hits_, {x, y});
}

bool AudiencePicker::pointer_move(float x, float y) {
    return pointer_ && pointer_->pointer_move(*this, *hits_, {x, y}, *host_);
}

bool AudiencePicker::pointer_left() { return pointer_ && pointer_->pointer_left(*this); }

std::optional<ui_frames::CursorKind> AudiencePicker::cursor_at(float x, float y) const {
    if (!pointer_) return std::nullopt;
    return pointer_->cursor_at(*this, *hits_, {x, y});
}

}  // namespace velmar::access_pane
