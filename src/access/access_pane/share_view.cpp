/*
 * Turns the pane's access records and the directory into the rows and search results of a sharing
 * dialog, and turns presses, keys and menu choices into requests queued in outbox_. Input changes
 * local state or queues a request; sync then compares counters and rebuilds what is stale, so a
 * grant or an expanded team reaches rows_ only at a later sync. apply_look has to come before
 * typing, text wrapping or the level menu can work, because they need fonts. Rows are replaced as
 * a whole, so the open menu remembers its principal and not a row index.
 */
#include "access/access_pane/share_view.hpp"

#include <algorithm>
#include <tuple>

#include <fmt/core.h>

#include "access/access/rows.hpp"
#include "access/access_pane/choice_rows.hpp"
#include "access/access_pane/fingerprint.hpp"
#include "access/principals/directory.hpp"
#include "base/unicode.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::access_pane {
namespace {

// Gives a pointer into `teams`, so it holds only until that vector changes; sync assigns teams_
// anew when the team counter moves. An unknown id gives null, which callers have to handle.
const access::Team* share_team(const std::vector<access::Team>& teams, access::TeamId id) {
    const auto found = std::ranges::find_if(teams, [id](const access::Team& team) { return team.id == id; });
    return found == teams.end() ? nullptr : &*found;
}

std::string team_secondary(const access::Team& team) {
    return fmt::format("Team · {} members", team.members.size());
}

// Shared by the search field and same_principals, so both tell results apart by the same text id.
const ShareResultRows kResultRows{};

// The same results in the same order: per position the same kind and the same text id.
bool same_principals(const std::vector<access::Principal>& a, const std::optional<std::vector<access::Principal>>& b) {
    // No results and an empty result list count as the same, since both leave nothing to show.
    if (!b) return a.empty();
    if (a.size() != b->size()) return false;
    // The order of the tests matters: user_id() is read only once both entries are known not to be
    // teams. The text id alone would not do, because a person whose id is "team:7" would equal
    // team 7, and two principals of different kinds may share an id.
    for (std::size_t index = 0; index < a.size(); ++index)
        if (a[index].team_id().has_value() != (*b)[index].team_id().has_value() ||
            (!a[index].team_id() && a[index].user_id()->kind != (*b)[index].user_id()->kind) ||
            kResultRows.text_id(a[index]) != kResultRows.text_id((*b)[index]))
            return false;
    return true;
}

}  // namespace

std::string principal_text_id(const access::Principal& principal) {
    if (const auto team = principal.team_id()) return fmt::format("team:{}", *team);
    return principal.user_id()->id;
}

ui_edit::FieldStyle share_search_style() {
    ui_edit::FieldStyle style;
    style.font_size = 13.0f;
    style.line_height = 18.0f;
    style.height = 28.0f;
    style.padding = 8.0f;
    style.paint[0] = 4.0f;  // corner radius
    return style;
}

ui_edit::FieldStyle level_menu_style() {
    ui_edit::FieldStyle style;
    style.font_size = 14.0f;
    style.line_height = 20.0f;
    style.height = 30.0f;
    style.padding = 10.0f;
    style.paint = {13.0f, 18.0f, 12.0f, 17.0f};  // the list's filter field, when it has one
    return style;
}

ui_edit::TextField make_text_input(std::string placeholder, std::string_view initial, const ui_edit::FieldStyle& style,
                                   ui_paint::FontSystem& fonts) {
    return ui_edit::TextField(std::move(placeholder), initial, ui_edit::printable_char, style, fonts);
}

// The first counter ever given is only recorded, as there is no earlier one to differ from. Called
// with none, then 5, then 6 on the same fonts, only the 6 restyles. A call without a counter keeps
// the stored one.
void ShareView::apply_look(ui_paint::FontSystem& fonts, std::optional<std::uint64_t> look) {
    bool changed = fonts_ != &fonts;
    if (look && look != look_) {
        changed = changed || look_.has_value();
        look_ = look;
    }
    fonts_ = &fonts;
    // The first fonts make the field, so it needs no reshaping. The restyle is still needed: texts
    // set before there were fonts wrapped to no lines.
    if (!search_) {
        search_.emplace(kResultRows, make_text_input("Add people and teams", "", share_search_style(), fonts),
                        kShareSearchMetrics);
        restyle();
        return;
    }
    if (!changed) return;
    search_->field.restyle(fonts);
    list_.drop_labels();
    restyle();
    dirty_ = true;
}

void ShareView::restyle() {
    // The next sync builds the rows (their "via" widths are measured again) and the results anew.
    seen_rows_.reset();
    // An emptied list differs from any search result that holds entries, which gets sync past
    // same_principals to build results_ again.
    results_from_.clear();
    // layout_rows shapes an open menu's labels when their count differs from the entries, so
    // emptying them is what asks for new ones.
    menu_labels_.clear();
    prepare_texts();
    wrap_empty_text();
}

// Without fonts there are no lines yet; the restyle in apply_look wraps the text once they arrive.
// The floor of 80 keeps a very narrow or negative width from reaching the wrapping.
std::vector<std::string> ShareView::wrap_secondary(const std::string& text, float width) const {
    if (!fonts_ || text.empty()) return {};
    return wrap_lines(text, metrics_.secondary_size, metrics_.secondary_line, std::max(width, 80.0f), *fonts_);
}

// Works from the current item_, notice_ and metrics_, so it has to run after any of them changes.
// With a sheet 500 wide, padding 20 and inset 10, the description wraps at 500 - 40 - 20 = 440 and
// the notice at 420.
void ShareView::prepare_texts() {
    const ShareMetrics& m = metrics_;
    const float body = m.sheet_width - 2 * m.padding - 2 * m.inset;
    description_lines_ = item_ && item_->description ? wrap_secondary(*item_->description, body) : std::vector<std::string>{};
    // The notice's lines stand inside its box, one more inset in on each side.
    notice_lines_ = notice_ ? wrap_secondary(*notice_, body - 2 * m.inset) : std::vector<std::string>{};
}

void ShareView::wrap_empty_text() {
    const ShareMetrics& m = metrics_;
    empty_lines_ = wrap_secondary(empty_text_, m.sheet_width - 2 * m.padding - 2 * m.inset);
}

void ShareView::place_search(const ui_paint::Rect& rect, std::size_t result_rows) {
    if (!search_) return;
    search_->field.rect = {rect.x, rect.y, rect.width, rect.height};
    // Room for 0 rows still asks for 1, and room for 9 asks for 6.
    search_->set_max_rows(std::clamp<std::size_t>(result_rows, 1, kShareSearchMetrics.max_rows));
}

// Goes through level_labels, as the level menu does, so a row and its menu use the same word. It
// relies on getting a label for any level it is given, kNoLevel included, because front() needs an
// entry.
std::string ShareView::level_word(access::AccessLevel level) const {
    return level_labels({level}, item_ ? item_->editor_label : std::nullopt).front().first;
}

// Starts over for a new item, even when the same one is given again. Nothing of the former item's
// access may remain, so the list stays empty until sync takes a record with the new key.
void ShareView::set_item(ShareItem item) {
    // The key has to be copied before the item is moved from below.
    outbox_.push_back(access::action::Watch{item.key});
    item_ = std::move(item);
    open_ = true;
    dirty_ = true;
    expanded_.clear();
    close_menu();
    notice_.reset();
    access_.reset();
    // Emptied counters make the next sync take the pane's records even if the pane has not changed
    // since the last one.
    seen_item_.reset();
    seen_rows_.reset();
    seen_notice_.reset();
    rows_.clear();
    // rows_ has to be empty by now, since list_model copies it.
    list_.set_model(list_model(), {});
    ++row_records_;  // the pointer's hover and press on row parts name rows that are gone
    menu_labels_.clear();  // another item may name its levels otherwise
    footer_.reset();
    clear_search();
    set_search_focus(false);
    // Runs after item_ is replaced and notice_ is dropped, so the description is the new item's
    // and the old notice's lines go.
    prepare_texts();
    empty_text_.clear();
    empty_lines_.clear();
}

// A second call does nothing, so each opening stops its watch once. item_ and rows_ stay, because
// the sheet is still drawn while it fades out.
void ShareView::close() {
    if (!open_) return;
    open_ = false;
    dirty_ = true;
    outbox_.push_back(access::action::Watch{std::nullopt});
    close_menu();
    notice_.reset();
    set_search_focus(false);
}

// The steps build on each other: teams first, then the item's access, then the rows made from
// both, and last the search, which leaves out those in access_. Each has its own guard, so calling
// this with nothing changed costs little.
void ShareView::sync(const access::AccessPane& pane, const principals::Directory& directory) {
    if (seen_teams_ != pane.rev_teams) {
        seen_teams_ = pane.rev_teams;
        teams_ = pane.teams;
    }
    if (seen_item_ != pane.rev_item) {
        seen_item_ = pane.rev_item;
        // A record for another resource is never taken, even briefly.
        if (pane.item && item_ && pane.item->key == item_->key) access_ = pane.item;
        else access_.reset();
    }
    // Everything a row is built from has a counter here: access, pending requests, team names and
    // members, the directory's people, and which teams are expanded. A new source of row data
    // needs one too, or rows would keep old values.
    const auto counters = std::make_tuple(pane.rev_item, pane.rev_busy, pane.rev_teams,
                                          directory_fingerprint(directory), expansions_);
    if (seen_rows_ != counters) {
        seen_rows_ = counters;
        dirty_ = true;  // the rows are built again: the picture follows
        rows_.clear();
        admins_hint_.reset();
        empty_text_.clear();
        if (item_) {
            // Until the access record arrives nobody counts as a manager, so the search stays
            // hidden and the rows offer no changes.
            const bool manage = access_ && access_->can_manage;
            search_shown_ = manage;
            if (!manage) set_search_focus(false);
            if (access_) {
                // Sorted as a copy, which leaves the order in access_ as the pane gave it.
                std::vector<access::AccessEntry> entries = access_->entries;
                access::sort_access_rows(entries, directory.me_principal(), teams_, directory);
                // Members follow directly after their team's row. A collapsed team, or one missing
                // from teams_, adds just its own row.
                for (const access::AccessEntry& entry : entries) {
                    rows_.push_back(build_row(entry, std::nullopt, pane, directory));
                    const std::optional<access::TeamId> team_id = entry.principal.team_id();
                    if (!team_id || !expanded_.contains(*team_id)) continue;
                    if (const access::Team* team = share_team(teams_, *team_id))
                        for (const access::AccessEntry& member : access::team_entries(entry, *team))
                            rows_.push_back(build_row(member, team->id, pane, directory));
                }
                if (entries.empty())
                    empty_text_ = manage ? "No people or teams have been added — access is set by General access below."
                                         : "No people or teams have been added — access is set by General access "
                                           "below. Managed by administrators.";
                if (access::admin_team(pane.teams))
                    admins_hint_ = fmt::format("Admins always have access · {}", access::admin_count(pane.teams));
                // Two yes-or-no values are compared, so one rule lights either choice. With
                // organisation true, the kOrganisation option gives true == true and the other
                // false == true; with it false, the other gives false == false and is the one lit.
                for (GeneralAccessChoice& option : item_->options) {
                    option.selected = (option.code == access::GeneralAccess::kOrganisation) == access_->organisation;
                    option.enabled = manage;
                }
            }
        }
        // Also runs when the text was just emptied, so that old lines do not stay under a list
        // that now has rows.
        wrap_empty_text();
        list_.set_model(list_model(), rows_);
        list_.clear_selection();
        ++row_records_;
    }
    if (seen_notice_ != pane.rev_notice) {
        seen_notice_ = pane.rev_notice;
        // The footer carries the pane's message; notice_ is the dialog's own explanation, set by
        // release_member_remove, and the two do not affect each other.
        footer_ = pane.notice;
        dirty_ = true;
    }
    if (!search_) return;
    // A new query: the people and teams it names, but those who have access already. An empty
    // query (a focused, blank field) asks for nothing and shows no drop-down.
    const std::optional<std::string>& query = search_->query();
    if (!query || query->empty()) {
        // Forgetting the query lets the same text, typed again later, be searched again.
        asked_.reset();
        if (search_->results() && fonts_) search_->clear(*fonts_);
    } else if (query != asked_) {
        // Remembers the text searched for, so a sync with an unchanged query does not repeat the
        // search.
        asked_ = query;
        std::vector<access::Principal> leave_out;
        if (access_)
            for (const access::AccessEntry& entry : access_->entries) leave_out.push_back(entry.principal);
        search_->set_results(access::search_principals(*query, true, true, teams_, directory, leave_out));
    }
    // The rows shown follow the search's results: a pick takes one out.
    if (same_principals(results_from_, search_->results())) return;
    // A copy of what results_ is about to be built from, kept for the comparison at the next sync.
    results_from_ = search_->results().value_or(std::vector<access::Principal>{});
    results_.clear();
    for (const access::Principal& found : results_from_) {
        // A team missing from teams_ keeps the empty name and secondary text set here.
        ShareResult result{found, {}, {}};
        if (const auto team = found.team_id()) {
            if (const access::Team* known = share_team(teams_, *team)) {
                result.name = known->name;
                result.secondary = team_secondary(*known);
            }
        } else {
            result.name = directory.display_or_id(*found.user_id());
            result.secondary = found.user_id()->id;
        }
        result.avatar = principal_avatar_source(found, teams_, directory);
        results_.push_back(std::move(result));
    }
    dirty_ = true;
}

AvatarSubject principal_avatar_source(const access::Principal& principal, std::span<const access::Team> teams,
                                      const principals::Directory& directory) {
    if (const auto team = principal.team_id()) {
        // A team that is not in `teams` gets the ordinary badge, as nothing shows it to be the
        // administrators'.
        const auto known = std::ranges::find(teams, *team, &access::Team::id);
        return AvatarSubject::team(known != teams.end() && known->admin);
    }
    const access::PrincipalId& who = *principal.user_id();
    // May be null for someone the directory does not hold; the avatar then has no photo.
    const principals::User* user = directory.get(who);
    return AvatarSubject::person(who, directory.display_or_id(who),
                                 user != nullptr && user->photo == principals::PhotoState::kPresent);
}

// Builds one row: `member_of` is none for an entry of the item itself, or the expanded team a
// member is listed under. It reads teams_, access_ and expanded_, so sync has to refresh those
// first.
ShareRow ShareView::build_row(const access::AccessEntry& entry, std::optional<access::TeamId> member_of,
                              const access::AccessPane& pane, const principals::Directory& directory) const {
    ShareRow row;
    row.principal = entry.principal;
    row.level = entry.level;
    const bool manage = access_ && access_->can_manage;
    if (const auto team_id = entry.principal.team_id()) {
        row.key = fmt::format("t:{}", *team_id);
        if (const access::Team* team = share_team(teams_, *team_id)) {
            row.name = team->name;
            row.secondary = team_secondary(*team);
            // Only a row of the item itself can expand, so the list goes one level deep. An empty
            // team gets no expander.
            if (!member_of) {
                row.team = team->id;
                row.toggle = !team->members.empty();
                row.expanded = expanded_.contains(team->id);
            }
        } else {
            row.name = access::principal_display_name(entry.principal, teams_, directory);
        }
    } else {
        const access::PrincipalId& who = *entry.principal.user_id();
        row.key = "u:" + who.id;
        row.is_me = directory.me_principal() == who;
        row.name = directory.display_or_id(who);
        row.secondary = who.id;
    }
    row.avatar = principal_avatar_source(entry.principal, teams_, directory);
    row.level_text = level_word(entry.level);
    // A top-level entry without a level is marked custom and, by the level_cell rule below, gets
    // no level menu.
    row.custom = entry.level == access::AccessLevel::kNoLevel && !member_of;
    if (member_of) {
        row.member = true;
        // The team prefix keeps keys apart when someone has access directly and through teams:
        // "u:ann" for the direct row, "v:7:u:ann" under team 7 and "v:9:u:ann" under team 9.
        row.key = fmt::format("v:{}:{}", *member_of, row.key);
        row.team = *member_of;
        if (const access::Team* team = share_team(teams_, *member_of)) {
            row.via = "via " + team->name;
            if (fonts_) row.via_width = ui_paint::text_width(*row.via, 13.0f, 18.0f, *fonts_) + 16.0f;
        }
        row.remove_button = manage;
    }
    // The user's own row has no level menu, so managers cannot lower or remove their own access
    // from it. Member rows have none because their level comes from the team.
    row.level_cell = entry.level != access::AccessLevel::kNoLevel && !member_of && manage && !row.is_me;
    row.pending = item_ && pane.access_busy(item_->key, entry.principal);
    return row;
}

// Queues the grant at the item's default level. If the item offers no level to grant, nothing is
// queued, but the search is still cleared.
void ShareView::add_principal(const access::Principal& principal) {
    if (item_) {
        const access::AccessLevel level = access::default_grant_level(item_->levels);
        if (level != access::AccessLevel::kNoLevel)
            outbox_.push_back(access::action::Grant{item_->key, principal, level});
    }
    // Comes last because `principal` may refer into results_, which this empties.
    clear_search();
}

void ShareView::clear_search() {
    asked_.reset();
    results_.clear();
    results_from_.clear();
    if (search_ && fonts_) search_->clear(*fonts_);
}

void ShareView::set_search_focus(bool focus) {
    // Focus is refused while the search is hidden, so typing cannot reach a field the user does
    // not see.
    search_focus_ = focus && search_shown_;
    if (search_) search_->set_focus(search_focus_);
}

void ShareView::dismiss_search() {
    set_search_focus(false);
    if (!search_text().empty()) clear_search();
}

// Callers have to check search_ first. This only updates the query; the matching people and teams
// are looked up at the next sync.
void ShareView::refresh_query() {
    search_->refresh_query();
    dirty_ = true;
}

void ShareView::type(std::string_view text) {
    // Counted before the checks below, so text typed while the dialog is open counts even when the
    // search does not take it.
    count_input();
    if (!open_ || !search_focus_ || !search_ || !fonts_) return;
    search_->field.insert_text(text, *fonts_);
    refresh_query();
}

bool ShareView::press_search(float x, float y) {
    if (!open_ || !search_shown_ || !search_ || !fonts_) return false;
    using Kind = ui_lists::SearchOutcome<access::Principal>::Kind;
    ui_lists::SearchOutcome<access::Principal> outcome = search_->press(x, y, *fonts_);
    switch (outcome.kind) {
        // Leaves the press to whoever asks next, with nothing to repaint.
        case Kind::NotHandled: return false;
        case Kind::FieldPressed: set_search_focus(true); break;
        case Kind::Consumed: break;
        case Kind::Picked: add_principal(*outcome.result); break;
    }
    dirty_ = true;
    return true;
}

void ShareView::release_search(float x, float y) {
    if (!search_) return;
    // The field gets the release even after the dialog has closed, so that it can let go of a held
    // button; the pick itself counts only while open.
    ui_lists::SearchOutcome<access::Principal> outcome = search_->release(x, y);
    if (outcome.result && open_) add_principal(*outcome.result);
}

void ShareView::hover_search(float x, float y) {
    if (search_) search_->hover(x, y);
}

bool ShareView::leave_search() {
    if (!search_) return false;
    // Far off every row: the release there adds nothing (whatever it names is dropped), and the
    // hover after it forgets the row the held button pinned.
    constexpr float kFar = -10000.0f;
    // Has to be read before the release below ends the hold.
    const bool held = search_->button_pressed();
    bool changed = search_->hover(kFar, kFar);
    std::ignore = search_->release(kFar, kFar);
    // The hover stands first in the condition so that it always runs; after a true `changed` it
    // would be skipped and the pinned row would stay lit.
    changed = search_->hover(kFar, kFar) || changed || held;
    if (changed) dirty_ = true;
    return changed;
}

void ShareView::toggle_team(access::TeamId team) {
    // erase gives 0 when the team was not expanded, and then it is added.
    if (!expanded_.erase(team)) expanded_.insert(team);
    // Moves sync's row counters; the rows themselves change at the next sync.
    ++expansions_;
}

void ShareView::open_level_menu(std::size_t row) {
    if (row >= rows_.size() || !rows_[row].level_cell || !item_ || !fonts_) return;
    std::vector<std::pair<std::string, access::AccessLevel>> entries = level_labels(item_->levels, item_->editor_label);
    entries.emplace_back("Remove access", access::AccessLevel::kNoLevel);
    LevelCombo& box = menu_->box;
    // The row's own level is the current entry, lit at the opening; else nothing is lit yet.
    box.current.reset();
    // Stops before the last entry, which is "Remove access": with two levels, entries 0 and 1 are
    // compared and entry 2 is not.
    for (std::size_t index = 0; index + 1 < entries.size(); ++index)
        if (entries[index].second == rows_[row].level) box.current = index;
    menu_->source.entries = std::move(entries);
    box.option_count = menu_->source.entries.size();
    // 1 at the button height of 28; a height of 35 gives 1.25.
    box.scale = metrics_.button_height / 28.0f;
    // Kept as a principal because a sync may replace rows_ while the menu is open.
    menu_target_ = rows_[row].principal;
    menu_labels_.clear();
    // Needs menu_target_, and sets the anchor that open_list then opens from.
    place_menu();
    const ui_paint::Rect host = last_host_.value_or(ui_paint::Rect{});
    box.open_list(*fonts_, {host.x, host.y, host.width, host.height});
    dirty_ = true;
}

// Called at the opening and at each layout while open, so the list follows its row. If the row is
// gone or its cell is not placed, the anchor stays where it was.
void ShareView::place_menu() {
    LevelCombo& box = menu_->box;
    if (!menu_target_) return;
    for (const ShareRow& row : rows_) {
        // The same principal may also appear as a team member; that row has no level cell and is
        // passed over. For a cell at x 400 and 80 wide, the right edge is 480, so the anchor
        // starts at 480 - 220 = 260.
        if (row.principal != *menu_target_ || !row.level_cell) continue;
        // A box of the level cell's size ending at the row's right edge less the inset; the list
        // is wider than the cell and keeps its right edge.
        if (const std::optional<ui_paint::Rect> cell = cell_rect(RowPart::kLevelCell, row.key); cell && cell->width > 0.0f)
            box.anchor = {cell->x + cell->width - kLevelMenuWidth, cell->y, kLevelMenuWidth, cell->height};
        break;
    }
    const ui_paint::Rect host = last_host_.value_or(ui_paint::Rect{});
    box.place_list({host.x, host.y, host.width, host.height});
}

bool ShareView::press_menu(float x, float y) {
    LevelCombo& box = menu_->box;
    const ui_lists::ComboList* list = box.list();
    if (!list || !fonts_) return false;
    // Worked out before the press, which may close the list that `list` points to.
    const bool inside = x >= list->frame.x && x <= list->frame.x + list->frame.width && y >= list->frame.y &&
                        y <= list->frame.y + list->frame.height;
    dirty_ = true;
    if (const ui_lists::ComboPick pick = box.press(x, y, *fonts_); pick.picked && pick.value) {
        apply_menu_choice(*pick.value);
    } else if (!box.is_open()) {
        menu_target_.reset();
    }
    return inside;
}

bool ShareView::move_menu(float x, float y) {
    if (!menu_->box.is_open()) return false;
    dirty_ = true;
    return menu_->box.pointer_move(x, y);
}

void ShareView::release_menu() { menu_->box.release(); }

bool ShareView::scroll_menu(float delta) {
    ui_lists::ComboList* list = menu_->box.list();
    if (!list || delta == 0.0f) return false;
    // One wheel line is three of the dialog's 40-pixel rows, as over the list.
    const float before = list->rows.offset();
    dirty_ = true;
    // A positive delta lowers the offset: with 40-high rows, one line takes it from 200 to 80. At
    // the end of the travel the offset stays and the result is false.
    return list->rows.scroll_by(delta * -3.0f * metrics_.row_height) != before;
}

void ShareView::apply_menu_choice(std::size_t entry) {
    menu_->box.close_list();
    // The target is taken out before the checks, so a choice that is turned down leaves none
    // behind.
    const auto target = std::exchange(menu_target_, std::nullopt);
    const auto& entries = menu_->source.entries;
    if (!item_ || !target || entry >= entries.size()) return;
    const access::AccessLevel level = entries[entry].second;
    if (level == access::AccessLevel::kNoLevel) outbox_.push_back(access::action::RemoveAccess{item_->key, *target});
    else outbox_.push_back(access::action::Grant{item_->key, *target, level});
}

void ShareView::set_general_access(access::GeneralAccess code) {
    if (!item_ || !access_ || !access_->can_manage) return;
    // The options' selected flags are not touched here; they follow the access record when sync
    // rebuilds the rows.
    outbox_.push_back(access::action::SetGeneralAccess{item_->key, code});
}

// Acts on member rows alone, since build_row gives no other row a remove button; their `team` is
// the one the access comes from.
void ShareView::release_member_remove(std::size_t row) {
    if (!open_ || row >= rows_.size() || !rows_[row].remove_button || !rows_[row].team) return;
    const access::TeamId team = *rows_[row].team;
    const access::Team* known = share_team(teams_, team);
    notice_ = rows_[row].name + "'s access comes from " + (known ? known->name : std::string()) +
              ". Change the team's membership to remove it.";
    // Kept for release_open_team, and meaningful only while notice_ is set.
    notice_team_ = team;
    prepare_texts();
}

void ShareView::release_open_team() {
    if (!notice_) return;
    outbox_.push_back(access::action::OpenTeam{notice_team_});
    notice_.reset();
}

// Keys go to the innermost open thing first: the level menu, then the focused search, then the
// dialog. While open it takes every key, even one that does nothing, so none falls through to the
// host.
bool ShareView::on_key(ShareKey key) {
    if (!open_) return false;
    ++input_count_;
    if (LevelCombo& box = menu_->box; box.is_open()) {
        dirty_ = true;
        switch (key) {
            case ShareKey::kEscape: close_menu(); break;
            case ShareKey::kUp: box.move_highlight(-1); break;
            case ShareKey::kDown: box.move_highlight(1); break;
            case ShareKey::kEnter:
                // With nothing lit the menu closes choosing nothing.
                if (const ui_lists::ComboPick pick = box.pick_highlighted(); pick.picked && pick.value)
                    apply_menu_choice(*pick.value);
                else close_menu();
                break;
            default: break;
        }
        return true;
    }
    dirty_ = true;
    // The search's editing keys act only while it has the focus.
    const bool editing = search_focus_ && search_ && fonts_;
    switch (key) {
        case ShareKey::kUp:
            if (editing) search_->select_prev();
            break;
        case ShareKey::kDown:
            if (editing) search_->select_next();
            break;
        case ShareKey::kEnter:
            // With the search focused, Enter adds the selected result, or does nothing when none
            // is selected; it closes the dialog only without that focus.
            if (!search_focus_) close();
            else if (editing)
                if (std::optional<access::Principal> picked = search_->take_selected()) add_principal(*picked);
            break;
        case ShareKey::kEscape:
            // Each Escape undoes one layer: first the search's results, then the notice, then the
            // dialog.
            if (search_ && search_->results()) dismiss_search();
            else if (notice_) {
                notice_.reset();
                seen_rows_.reset();  // the rows are built again at the next sync
            } else close();
            break;
        case ShareKey::kTab:
            if (search_shown_) set_search_focus(!search_focus_);
            break;
        case ShareKey::kBackspace:
        case ShareKey::kDelete:
            if (!editing) break;
            if (key == ShareKey::kBackspace) search_->field.edit.backspace(*fonts_);
            else search_->field.edit.delete_forward(*fonts_);
            refresh_query();
            break;
        case ShareKey::kLeft:
        case ShareKey::kRight:
        case ShareKey::kHome:
        case ShareKey::kEnd:
            // Moving the caret leaves the text as it is, so the query is not refreshed as it is
            // after a deletion.
            if (!editing) break;
            search_->field.edit.motion(key == ShareKey::kLeft    ? ui_edit::Motion::Left
                                       : key == ShareKey::kRight ? ui_edit::Motion::Right
                                       : key == ShareKey::kHome  ? ui_edit::Motion::Home
                                                                 : ui_edit::Motion::End,
                                       false, *fonts_);
            break;
    }
    return true;
}

std::shared_ptr<ShareRowModel> ShareView::list_model() const {
    auto model = std::make_shared<ShareRowModel>(
        std::vector<table::Grouping<ShareRow>>{},
        std::vector<table::TableColumn<ShareRow>>{
            {"id", [](const ShareRow& row) { return std::optional(table::TableValue::text(row_key(row))); }}});
    // Member rows go in at the root as well, in the order of rows_, so the table is flat.
    for (const ShareRow& row : rows_) model->push_row(table::kRootNode, row);
    model->build_caches();
    return model;
}

void ShareView::layout_rows(const ui_paint::Theme& theme, float scale, ui_paint::Rect list, std::size_t first,
                            const PhotoLookup& photos, ui_paint::FontSystem& fonts) {
    metrics_.scale = scale;
    // Comes before the menu is placed, because place_menu reads the level cell's rectangle from
    // this layout.
    list_.layout(share_row_style(theme, photos, fonts), table::table_palette_for_theme(theme), fonts, list, first, scale);
    // The search field takes this look's fonts.
    if (search_) search_->field.prepare(fonts);
    // The level menu's labels are shaped once for its entries.
    if (menu_->box.is_open()) place_menu();
    // Only the counts are compared, so code that changes the entries has to empty menu_labels_, as
    // open_level_menu does; another menu with as many entries would otherwise keep the old words.
    if (menu_->box.is_open() && menu_labels_.size() != menu_->source.entries.size()) {
        menu_labels_.clear();
        for (const auto& entry : menu_->source.entries) {
            ui_paint::TextBuffer& label = menu_labels_.emplace_back(metrics_.title_size, metrics_.title_line);
            label.set_text(entry.first, ui_paint::TextAttrs{});
            label.shape(fonts);
        }
    }
}

// The index is good until the rows are next rebuilt; the key is what to keep across a sync.
std::optional<std::size_t> ShareView::row_index(const std::string& key) const {
    const auto found = std::ranges::find(rows_, key, &ShareRow::key);
    if (found == rows_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - rows_.begin());
}

ShareView::Motion ShareView::animate(float dt) {
    // Taking dirty_ and clearing it in one step makes each change ask for a repaint once.
    Motion motion = step_sheet(sheet_progress_, open_, dt, std::exchange(dirty_, false));
    // The list and the menu's scrollbar are each stepped on every call, and either one keeps the
    // frames coming after the sheet has settled.
    if (list_.animate(dt)) motion.animating = motion.repaint = true;
    // The open menu's scrollbar flashes in while the pointer is over it.
    if (ui_lists::ComboList* menu = menu_->box.list(); menu && menu->rows.tick(dt)) motion.animating = motion.repaint = true;
    return motion;
}

}  // namespace velmar::access_pane
