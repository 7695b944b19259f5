#include "access/access_pane/team_admin_paint.hpp"

namespace velmar::access_pane {
namespace {

using ui_paint::Rect;

template <class Rows>
std::optional<std::size_t> row_at(const Rows& rows, ui_paint::Point at) {
    for (const auto& [rect, index] : rows)
        if (admin_hit(rect, at)) return index;
    return std::nullopt;
}

// The byte offset in the prompt's input text nearest to the pointer.
std::size_t prompt_offset(const TeamAdminHits& hits, ui_paint::Point at) {
    return offset_at(hits.prompt_input_stops, at.x - hits.prompt_input.x - hits.prompt_input_inset);
}

// The byte offset in a field's text nearest to the pointer.
std::size_t field_offset(const TeamAdminHits& hits, Focus field, ui_paint::Point at) {
    const bool list = field == Focus::kListSearch;
    const ui_paint::Rect& rect = list ? hits.list_search : hits.add_field;
    return offset_at(list ? hits.list_search_stops : hits.add_field_stops, at.x - rect.x - hits.field_text_inset);
}

}  // namespace

AdminHover TeamAdminPointer::part_at(const TeamAdminHits& hits, ui_paint::Point at) const {
    // The add-people list lies over the view.
    if (const auto row = row_at(hits.candidates, at)) return {AdminPart::kCandidate, *row};
    for (const auto& [rect, part] : {std::pair{&hits.segments[0], AdminPart::kTeamsSegment},
                                     std::pair{&hits.segments[1], AdminPart::kPeopleSegment},
                                     std::pair{&hits.new_team, AdminPart::kNewTeam},
                                     std::pair{&hits.delete_team, AdminPart::kDeleteTeam},
                                     std::pair{&hits.admin, AdminPart::kAdmin},
                                     std::pair{&hits.manager, AdminPart::kManager}})
        if (admin_hit(*rect, at)) return {part};
    if (const auto row = row_at(hits.list_rows, at)) return {AdminPart::kListRow, *row};
    if (const auto row = row_at(hits.removes, at)) return {AdminPart::kRemove, *row};
    if (const auto row = row_at(hits.detail_rows, at)) return {AdminPart::kDetailRow, *row};
    return {};
}

bool TeamAdminPointer::over_armed(const TeamAdminHits& hits, ui_paint::Point at) const {
    const AdminHover under = part_at(hits, at);
    return under.part == armed_ && (under.index == pressed_row_ || (armed_ != AdminPart::kRemove &&
                                                                     armed_ != AdminPart::kCandidate));
}

bool TeamAdminPointer::press(TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at,
                             TeamAdminPainter* painter) {
    armed_ = AdminPart::kNone;
    hover_ = {};
    selecting_ = Focus::kNone;
    selecting_prompt_ = false;
    const auto arm = [&](AdminPart part, std::size_t row = 0) {
        armed_ = part;
        pressed_row_ = row;
        hover_ = {part, row, true};
        return true;
    };
    // The prompt is modal: a press goes to its buttons only, and they act on the release.
    if (view.prompt().mode != PromptMode::kNone) {
        for (std::size_t index = 0; index < hits.prompt_buttons.size(); ++index)
            if (admin_hit(hits.prompt_buttons[index], at)) return arm(AdminPart::kPromptButton, index);
        // In the input the cursor goes where the press is, and a held press selects from there.
        if (admin_hit(hits.prompt_input, at)) {
            view.prompt_place_cursor(prompt_offset(hits, at), false);
            selecting_prompt_ = true;
            return true;
        }
        if (painter) painter->prompt_press(at);
        return true;
    }
    // The add-people list lies over the view: it takes the press first. A person is added on the
    // release over the row that was pressed.
    if (const auto row = row_at(hits.candidates, at)) return arm(AdminPart::kCandidate, *row);
    const auto select_in = [&](Focus field) {
        // The cursor goes where the press is; holding the press and moving selects from there.
        view.place_cursor(field, field_offset(hits, field, at), false);
        selecting_ = field;
        return true;
    };
    if (admin_hit(hits.add_field, at)) return select_in(Focus::kAddPeople);
    // The panel's own lines ("No matches", "Keep typing…") are the list's too: they keep it open.
    if (admin_hit(hits.candidates_box, at)) return true;
    // Anywhere else an open add-people list closes first.
    if (view.candidates_open()) view.clear_add_search();
    if (view.prompt().mode == PromptMode::kNone && admin_hit(hits.divider, at)) {
        dragging_divider_ = true;
        return true;
    }
    for (std::size_t index = 0; index < hits.segments.size(); ++index)
        if (admin_hit(hits.segments[index], at)) return arm(index == 0 ? AdminPart::kTeamsSegment : AdminPart::kPeopleSegment);
    if (admin_hit(hits.list_search, at)) return select_in(Focus::kListSearch);
    if (admin_hit(hits.new_team, at)) return arm(AdminPart::kNewTeam);
    if (const auto row = row_at(hits.list_rows, at)) {
        view.select_list_row(*row);
        return true;
    }
    if (admin_hit(hits.delete_team, at)) return arm(AdminPart::kDeleteTeam);
    if (admin_hit(hits.admin, at)) {
        view.press_admin_button();
        return arm(AdminPart::kAdmin);
    }
    if (admin_hit(hits.manager, at)) {
        view.press_manager_button();
        return arm(AdminPart::kManager);
    }
    if (const auto row = row_at(hits.removes, at)) {
        // The remove button lies in the detail table: a press there leaves the fields too.
        view.set_focus(Focus::kNone);
        view.press_remove(*row);
        return arm(AdminPart::kRemove, *row);
    }
    if (const auto row = row_at(hits.detail_rows, at)) {
        view.select_detail_row(*row);
        return true;
    }
    view.set_focus(Focus::kNone);
    return admin_hit(hits.bounds, at);
}

void TeamAdminPointer::release(TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at,
                               TeamAdminPainter* painter) {
    const AdminPart armed = std::exchange(armed_, AdminPart::kNone);
    dragging_divider_ = false;
    selecting_ = Focus::kNone;
    selecting_prompt_ = false;
    if (painter) painter->prompt_release();
    hover_ = view.prompt().mode != PromptMode::kNone ? prompt_part_at(view, hits, at) : part_at(hits, at);
    switch (armed) {
        case AdminPart::kTeamsSegment:
            if (admin_hit(hits.segments[0], at)) view.set_mode(ListMode::kTeams);
            break;
        case AdminPart::kPeopleSegment:
            if (admin_hit(hits.segments[1], at)) view.set_mode(ListMode::kPeople);
            break;
        case AdminPart::kNewTeam:
            if (admin_hit(hits.new_team, at)) view.open_new_team();
            break;
        case AdminPart::kDeleteTeam:
            if (admin_hit(hits.delete_team, at)) view.open_delete_team();
            break;
        case AdminPart::kAdmin: view.release_admin_button(admin_hit(hits.admin, at)); break;
        case AdminPart::kManager: view.release_manager_button(admin_hit(hits.manager, at)); break;
        // Inside the same remove button that was pressed: the row under the release must match.
        case AdminPart::kRemove: view.release_remove(row_at(hits.removes, at) == pressed_row_); break;
        case AdminPart::kCandidate:
            if (row_at(hits.candidates, at) == pressed_row_) view.choose_candidate(pressed_row_);
            break;
        case AdminPart::kPromptButton: {
            const Prompt& prompt = view.prompt();
            const bool over = pressed_row_ < hits.prompt_buttons.size() && admin_hit(hits.prompt_buttons[pressed_row_], at);
            // A faded "Create team" answers no click.
            const bool faded = prompt.mode == PromptMode::kCreate && pressed_row_ == 1 && !prompt.confirm_enabled;
            if (prompt.mode != PromptMode::kNone && over && !faded) view.prompt_choose(static_cast<int>(pressed_row_));
            break;
        }
        case AdminPart::kListRow:
        case AdminPart::kDetailRow:
        case AdminPart::kNone: break;
    }
}

bool TeamAdminPointer::move(TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at,
                            TeamAdminPainter& painter) {
    if (dragging_divider_) return painter.drag_divider(at.x);
    if (selecting_ != Focus::kNone) {
        const FieldSpan before = selecting_ == Focus::kListSearch ? view.list_selection() : view.add_selection();
        view.place_cursor(selecting_, field_offset(hits, selecting_, at), true);
        return (selecting_ == Focus::kListSearch ? view.list_selection() : view.add_selection()) != before;
    }
    // The prompt lies over the view: the move goes to it, its window's drag or its buttons.
    if (view.prompt().mode != PromptMode::kNone) {
        if (painter.prompt_drag(at)) return true;
        if (selecting_prompt_) {
            const FieldSpan before = view.prompt_selection();
            view.prompt_place_cursor(prompt_offset(hits, at), true);
            return view.prompt_selection() != before;
        }
        const AdminHover next = armed_ == AdminPart::kPromptButton
                                    ? AdminHover{armed_, pressed_row_, prompt_part_at(view, hits, at).is(armed_, pressed_row_)}
                                    : prompt_part_at(view, hits, at);
        return std::exchange(hover_, next) != next;
    }
    AdminHover next =
        armed_ != AdminPart::kNone ? AdminHover{armed_, pressed_row_, over_armed(hits, at)} : part_at(hits, at);
    // A disabled button ("saving…") takes no hover.
    if ((next.part == AdminPart::kAdmin && !view.admin_button().enabled) ||
        (next.part == AdminPart::kManager && !view.manager_button().enabled))
        next = {};
    return std::exchange(hover_, next) != next;
}

AdminHover TeamAdminPointer::prompt_part_at(const TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at) {
    const Prompt& prompt = view.prompt();
    for (std::size_t index = 0; index < hits.prompt_buttons.size(); ++index) {
        // A faded "Create team" takes no hover, as it takes no click.
        const bool faded = prompt.mode == PromptMode::kCreate && index == 1 && !prompt.confirm_enabled;
        if (!faded && admin_hit(hits.prompt_buttons[index], at)) return {AdminPart::kPromptButton, index};
    }
    return {};
}

bool TeamAdminPointer::wheel(const TeamAdminView& view, TeamAdminPainter& painter, ui_paint::Point at, float delta) const {
    if (view.prompt().mode != PromptMode::kNone) return false;
    return painter.scroll(at, delta);
}

bool TeamAdminPointer::pointer_left() {
    const bool dragged = std::exchange(dragging_divider_, false);
    selecting_ = Focus::kNone;
    selecting_prompt_ = false;
    armed_ = AdminPart::kNone;
    return std::exchange(hover_, AdminHover{}) != AdminHover{} || dragged;
}

bool TeamAdminPointer::resize_cursor_at(const TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at) const {
    return dragging_divider_ || (view.prompt().mode == PromptMode::kNone && admin_hit(hits.divider, at));
}

}  // namespace velmar::access_pane
