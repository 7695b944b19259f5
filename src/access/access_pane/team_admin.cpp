/*
 * Keeps the state of the team administration pane and turns keys and clicks into queued actions.
 * Input handlers change the selection, the field texts, the focus or the prompt and raise dirty
 * flags; sync() later compares those flags and the recorded built_ values with the pane and the
 * directory, and rebuilds the rows whose inputs moved. List rows, detail rows and candidates are
 * therefore derived data that may lag behind the selection until the next sync(). Membership edits
 * do not touch teams_: they go onto actions_, and teams_ is replaced only in sync().
 */
#include "access/access_pane/team_admin.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "access/access/rows.hpp"
#include "access/access_pane/fingerprint.hpp"
#include "access/principals/directory.hpp"
#include "base/unicode.hpp"

namespace velmar::access_pane {
namespace {

// The add-people drop-down shows at most this many candidate rows.
constexpr std::size_t kShownCandidates = 6;
constexpr std::string_view kNoTeamsOfPerson = "Not a member of any team. Add them from a team's page.";

// Shared by the team list and a person's detail page, so a team reads the same in both.
TeamRow team_row(const access::Team& team) {
    return {team.id, team.name, member_count_text(team.members.size(), team.admin), team.admin};
}

}  // namespace

// A user the directory does not know counts as having no photo, like every state other than
// kPresent.
bool photo_ready(const principals::Directory& directory, const PrincipalId& who) {
    const principals::User* user = directory.get(who);
    return user && user->photo == principals::PhotoState::kPresent;
}

// Team 7 gives "team:7", while a person gives the bare id. A principal without a team id is taken
// to be a user.
std::string principal_key(const access::Principal& principal) {
    if (const std::optional<TeamId> team = principal.team_id()) return fmt::format("team:{}", *team);
    return principal.user_id()->id;
}

// Lowers only the team name, so the search must arrive in lower case already: "Ops" would match no
// team at all. An empty search matches every team.
bool team_filter(std::string_view search, const access::Team& team) {
    return search.empty() || unicode::to_lower(team.name).find(search) != std::string::npos;
}

// Only a count of exactly 1 is singular, so an empty team reads "0 members"; three administrators
// read "3 members · administrators".
std::string member_count_text(std::size_t count, bool administrators) {
    std::string text = count == 1 ? std::string("1 member") : fmt::format("{} members", count);
    if (administrators) text += " · administrators";
    return text;
}

// The prefix keeps the two kinds apart: team 5 is "t:5" and a person whose id is "5" is "u:5".
std::string row_key(const ListRow& row) {
    if (const auto* team = std::get_if<TeamRow>(&row)) return fmt::format("t:{}", team->team);
    return "u:" + std::get<PersonRow>(row).person.id;
}

// Points into teams_, so the result holds only until sync() replaces that vector. Null when no
// team has the id.
const access::Team* TeamAdminView::find_team(TeamId team) const {
    const auto found = std::ranges::find_if(teams_, [team](const access::Team& known) { return known.id == team; });
    return found == teams_.end() ? nullptr : &*found;
}

// Null for a selected person, for no selection and for a selected team that teams_ does not hold.
const access::Team* TeamAdminView::selected_team() const {
    const TeamId* team = std::get_if<TeamId>(&selection_);
    return team ? find_team(*team) : nullptr;
}

// The teams come first because the row builders and the candidate search all read teams_. The
// candidates come last, since rebuilding the detail may close the add-people field and withdraw
// the pending search.
void TeamAdminView::sync(const access::AccessPane& pane, const principals::Directory& directory) {
    // A different current user counts as a team change even at the same revision, because the
    // "you" mark in the member rows depends on it.
    const bool teams_changed = built_teams_rev_ != pane.rev_teams || current_user_ != directory.me_principal();
    if (teams_changed) {
        teams_ = pane.teams;
        is_admin_ = pane.is_admin;
        built_teams_rev_ = pane.rev_teams;
        current_user_ = directory.me_principal();
        // Must follow the assignment to teams_, which selected_team() searches. A team that has
        // vanished leaves nothing selected.
        if (std::holds_alternative<TeamId>(selection_) && !selected_team()) selection_ = std::monostate{};
    }
    const std::uint64_t fingerprint = directory_fingerprint(directory);
    // Names and photos in both sets of rows come from the directory, so a new fingerprint rebuilds
    // both.
    const bool names_changed = fingerprint != built_fingerprint_;
    if (list_dirty_ || built_mode_ != mode_ || teams_changed || names_changed) rebuild_list(directory);
    if (detail_dirty_ || teams_changed || names_changed || built_busy_rev_ != pane.rev_busy ||
        built_selection_ != selection_)
        rebuild_detail(pane, directory);
    built_fingerprint_ = fingerprint;
    // One search per edit of the query, done here because set_add_query() has no directory to
    // search.
    if (add_query_new_) {
        add_query_new_ = false;
        rebuild_candidates(directory);
    }
}

void TeamAdminView::rebuild_list(const principals::Directory& directory) {
    list_dirty_ = false;
    built_mode_ = mode_;
    list_rows_.clear();
    // Sorts a copy, so teams_ keeps the order the pane gave it, which is also the order on a
    // person's detail page.
    std::vector<access::Team> sorted = teams_;
    access::sort_teams(sorted);
    if (mode_ == ListMode::kTeams) {
        // Matched as typed, spaces included: "es " finds "tests run" but not "Tests".
        const std::string needle = unicode::to_lower(list_search_);
        for (const access::Team& team : sorted)
            if (team_filter(needle, team)) list_rows_.push_back(team_row(team));
        return;
    }
    for (access::PersonRow& person : access::people_rows(list_search_, teams_, directory)) {
        std::string teams_text;
        // Ids that teams_ does not hold are skipped. A person in Ops and Web reads "Ops · Web";
        // one with no team found reads "no teams".
        for (const TeamId team : person.teams)
            if (const access::Team* found = find_team(team))
                teams_text += (teams_text.empty() ? "" : " · ") + found->name;
        list_rows_.push_back(PersonRow{person.principal, person.display,
                                       teams_text.empty() ? std::string("no teams") : teams_text,
                                       photo_ready(directory, person.principal), person.admin});
    }
}

// Starts from a blank page and fills it for a team, a person or no selection. The values recorded
// first are the ones sync() compares to decide on the next rebuild.
void TeamAdminView::rebuild_detail(const access::AccessPane& pane, const principals::Directory& directory) {
    detail_dirty_ = false;
    built_busy_rev_ = pane.rev_busy;
    built_selection_ = selection_;
    // The branches below set only what applies to them, so all the rest is reset here; otherwise a
    // button or a section title of the previous selection would stay on the page.
    detail_rows_.clear();
    title_.clear(), subtitle_.clear(), section_.clear(), description_.clear();
    empty_detail_.clear();
    add_people_shown_ = delete_shown_ = detail_team_admin_ = detail_photo_ = false;
    admin_button_ = manager_button_ = {};

    // Both branches use this: one to mark administrators among a team's members, the other for the
    // admin button. It may be null, so every use tests it first.
    const access::Team* admins = access::admin_team(teams_);
    if (const access::Team* team = selected_team()) {
        title_ = team->name;
        detail_team_admin_ = team->admin;
        subtitle_ = "Team · " + member_count_text(team->members.size(), false) +
                    (team->can_manage ? " · you manage this team" : "");
        section_ = "MEMBERS";
        add_people_shown_ = team->can_manage;
        // The administrators' team gets no delete button even when can_delete is set.
        // open_delete_team() relies on this flag too.
        delete_shown_ = team->can_delete && !team->admin;
        // People still being added are listed at once, after the real members. The search in
        // `members` keeps two marks for one person from giving two rows: members a and b with two
        // adding marks for c give a, b, c.
        std::vector<PrincipalId> members = team->members;
        for (const access::BusyMark& mark : pane.busy)
            if (const auto* change = std::get_if<access::busy::MemberChange>(&mark.change))
                if (change->team == team->id && change->adding && !team->has_member(change->member) &&
                    std::ranges::find(members, change->member) == members.end())
                    members.push_back(change->member);
        for (const PrincipalId& member : members) {
            MemberRow row{member, directory.display_or_id(member), member.id, photo_ready(directory, member)};
            row.you = current_user_ == member;
            row.admin = admins && admins->has_member(member);
            row.manager = team->has_manager(member);
            if (const auto change = pane.member_change(team->id, member))
                row.pending = *change == access::Change::kAdding ? "adding…" : "removing…";
            // A row with a change under way cannot be removed, so release_remove() queues no
            // second change on top of it.
            row.removable = row.pending.empty() && team->can_manage;
            detail_rows_.push_back(std::move(row));
        }
        // Checked against `members`, so someone still being added may stay selected. After a
        // switch to another team the selection survives only if that team lists the same person.
        const bool member_listed = selected_member_ && std::ranges::find(members, *selected_member_) != members.end();
        if (!member_listed) selected_member_.reset();
        // The administrators' team has no manager button, nor has a member whose membership is
        // itself changing. While a manager change runs the button stays visible with "saving…",
        // and only the idle case enables it.
        if (selected_member_ && team->can_manage && !team->admin && !pane.member_change(team->id, *selected_member_)) {
            manager_button_.shown = true;
            if (pane.manager_change(team->id, *selected_member_)) {
                manager_button_.text = "saving…";
            } else {
                manager_button_.enabled = true;
                manager_button_.text = team->has_manager(*selected_member_) ? "Remove manager" : "Make manager";
            }
        }
        description_ = team->admin ? "Administrators manage every team and every resource."
                                   : "Members gain access to whatever the team is added to — channels, dashboards, skills.";
    } else if (const PrincipalId* person = std::get_if<PrincipalId>(&selection_)) {
        // Being an administrator means belonging to the administrators' team, so the title, the
        // button and its label all follow from membership there.
        const bool administrator = access::is_administrator(*person, teams_);
        title_ = directory.display_or_id(*person);
        detail_photo_ = photo_ready(directory, *person);
        subtitle_ = person->id + (administrator ? " · Admin" : "");
        section_ = "TEAMS";
        for (const access::Team& team : teams_)
            if (team.has_member(*person)) detail_rows_.push_back(team_row(team));
        if (detail_rows_.empty()) empty_detail_ = kNoTeamsOfPerson;
        // Shown only to those who may manage the administrators' team. A change already running
        // for this person there replaces the label and leaves the button without the enabling
        // step.
        if (admins && admins->can_manage) {
            admin_button_.shown = true;
            if (pane.member_change(admins->id, *person)) {
                admin_button_.text = "saving…";
            } else {
                admin_button_.enabled = true;
                admin_button_.text = administrator ? "Remove admin" : "Make admin";
            }
        }
    } else {
        // Reached with nothing selected, but also with a team id that teams_ lacks, since
        // select_team() accepts any id. That id is dropped here, and built_selection_ is set to
        // match so that the next sync() does not see a change and rebuild again.
        selection_ = std::monostate{};
        built_selection_ = selection_;
        empty_detail_ = "Select a team or a person";
    }
    // A page without the add-people field must not keep its text or its focus, or keys would go on
    // editing a field that is not shown.
    if (!add_people_shown_) clear_add_people();
}

void TeamAdminView::rebuild_candidates(const principals::Directory& directory) {
    // The highlight stays on its principal when the new matches still hold it.
    std::optional<std::string> highlighted;
    // Read before the list is cleared, because the highlight is only an index into it.
    if (candidate_highlight_ && *candidate_highlight_ < candidates_.size())
        highlighted = principal_key(access::Principal::user(candidates_[*candidate_highlight_]));
    candidates_.clear();
    candidate_highlight_.reset();
    const access::Team* team = selected_team();
    // A blank query or no selected team leaves the list empty, which also removes the highlight.
    if (!team || unicode::trim(add_text_).empty()) return;
    std::vector<access::Principal> members;
    for (const PrincipalId& member : team->members) members.push_back(access::Principal::user(member));
    for (access::Principal& found : access::search_principals(add_text_, false, true, teams_, directory, members)) {
        // The size before the push is the place this match is about to take. A highlighted person
        // who moves from place 1 to place 4 keeps the highlight; at place 6 or later the row is
        // not shown and the highlight is dropped.
        if (highlighted && candidates_.size() < kShownCandidates && principal_key(found) == *highlighted)
            candidate_highlight_ = candidates_.size();
        // candidates_ holds people only, so this search must yield no teams.
        candidates_.push_back(*found.user_id());
    }
}

// Stops at both ends instead of wrapping. With no highlight, down picks row 0 and up does nothing;
// with 9 matches, down stops at row 5, the last one shown.
void TeamAdminView::move_candidate_highlight(int step) {
    const std::size_t shown = std::min(candidates_.size(), kShownCandidates);
    if (shown == 0) return;
    if (step < 0) {
        if (candidate_highlight_ && *candidate_highlight_ > 0) --*candidate_highlight_;
    } else {
        candidate_highlight_ = candidate_highlight_ ? std::min(*candidate_highlight_ + 1, shown - 1) : 0;
    }
}

void TeamAdminView::clear_add_people() {
    if (focus_ == Focus::kAddPeople) focus_ = Focus::kNone;
    add_text_.clear();
    add_cursor_ = add_anchor_ = 0;
    candidates_.clear();
    candidate_highlight_.reset();
    // Without this the next sync() would still run a search for the query that was just cleared.
    add_query_new_ = false;
}

// The selection stays, so the detail page still shows the same team or person; only the member
// picked within it is dropped.
void TeamAdminView::set_mode(ListMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    selected_member_.reset();
    list_dirty_ = detail_dirty_ = true;
    touch();
}

// The id is looked up at the next rebuild, which clears the selection if there is no such team.
void TeamAdminView::select_team(TeamId team) {
    selection_ = team;
    detail_dirty_ = true;
    touch();
}

void TeamAdminView::select_list_row(std::size_t index) {
    if (index >= list_rows_.size()) return;
    if (const auto* team = std::get_if<TeamRow>(&list_rows_[index])) selection_ = team->team;
    else selection_ = std::get<PersonRow>(list_rows_[index]).person;
    // The arrow keys come through here as well, so walking the list takes the focus out of the
    // search field.
    focus_ = Focus::kNone;
    detail_dirty_ = true;
    touch();
}

// A member row picks that person within the team page. A team row, as found on a person's page,
// opens the team and turns the list to teams.
void TeamAdminView::select_detail_row(std::size_t index) {
    if (index >= detail_rows_.size()) return;
    focus_ = Focus::kNone;
    if (const auto* member = std::get_if<MemberRow>(&detail_rows_[index])) {
        selected_member_ = member->member;
    } else {
        selection_ = std::get<TeamRow>(detail_rows_[index]).team;
        set_mode(ListMode::kTeams);
    }
    detail_dirty_ = true;
    touch();
}

namespace {

// The start of the character before / after a byte offset of UTF-8 text.
std::size_t previous_boundary(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    // UTF-8 continuation bytes have 10 as their top two bits, which the mask tests. In "aé", the
    // bytes 61 C3 A9, offset 3 steps to 2, finds a continuation byte and ends at 1.
    --at;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}
std::size_t next_boundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    // The same walk forward: in "aé" offset 1 steps to 2, a continuation byte, and ends at 3, the
    // end of the text.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

}  // namespace

// Typed text replaces the selection of the focused field, and is ignored when no field has the
// focus.
void TeamAdminView::insert_text(std::string_view text) {
    if (focus_ == Focus::kNone || text.empty()) return;
    const bool list = focus_ == Focus::kListSearch;
    std::string edited = list ? list_search_ : add_text_;
    const FieldSpan selected = list ? list_selection() : add_selection();
    edited.replace(selected.start, selected.end - selected.start, text);
    if (list) type_list_search(edited);
    else set_add_query(edited);
    // The setters above leave the cursor at the end of the text, so it is placed again after them:
    // "x" typed at 1 in "abc" gives "axbc" with the cursor at 2, not 4.
    std::size_t& cursor = list ? list_cursor_ : add_cursor_;
    cursor = selected.start + text.size();
    (list ? list_anchor_ : add_anchor_) = cursor;
}

// `at` is a byte offset. It is clamped to the text and moved back to the start of its character,
// so that later edits split no character: in "aé" offset 2 becomes 1. Extending leaves the anchor
// alone, as it is the fixed end of the selection.
void TeamAdminView::place_cursor(Focus field, std::size_t at, bool extend) {
    if (field == Focus::kNone) return;
    const bool list = field == Focus::kListSearch;
    const std::string& text = list ? list_search_ : add_text_;
    at = std::min(at, text.size());
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    std::size_t& cursor = list ? list_cursor_ : add_cursor_;
    std::size_t& anchor = list ? list_anchor_ : add_anchor_;
    // A drag only extends the field it started in.
    if (extend && focus_ != field) return;
    focus_ = field;
    cursor = at;
    if (!extend) anchor = at;
    touch();
}

void TeamAdminView::edit_field(AdminKey key) {
    const bool list = focus_ == Focus::kListSearch;
    std::string edited = list ? list_search_ : add_text_;
    std::size_t& cursor = list ? list_cursor_ : add_cursor_;
    std::size_t& anchor = list ? list_anchor_ : add_anchor_;
    const FieldSpan selected = list ? list_selection() : add_selection();
    std::size_t at = std::min(cursor, edited.size());
    const auto move = [&](std::size_t to) { cursor = anchor = to; };
    switch (key) {
        // Home and End return without reaching the setters: the text is unchanged, so neither a
        // list rebuild nor a candidate search is due. key() does the touch().
        case AdminKey::kHome: return move(0);
        case AdminKey::kEnd: return move(edited.size());
        case AdminKey::kBackspace:
        case AdminKey::kDelete: {
            if (!selected.empty()) {
                edited.erase(selected.start, selected.end - selected.start);
                at = selected.start;
                break;
            }
            if (key == AdminKey::kBackspace) {
                // Backspace at the start and Delete at the end change nothing, so they return
                // before a setter marks the text as new.
                if (at == 0) return;
                const std::size_t from = previous_boundary(edited, at);
                edited.erase(from, at - from);
                at = from;
            } else {
                if (at >= edited.size()) return;
                edited.erase(at, next_boundary(edited, at) - at);
            }
            break;
        }
        default: return;
    }
    if (list) type_list_search(edited);
    else set_add_query(edited);
    // Comes last for the same reason as in insert_text(): the setters move the cursor to the end.
    cursor = anchor = at;
}

// Only marks the list; the rows keep showing the previous search until the next sync().
void TeamAdminView::type_list_search(std::string_view text) {
    list_search_ = text;
    list_cursor_ = list_anchor_ = list_search_.size();
    list_dirty_ = true;
    touch();
}

void TeamAdminView::set_add_query(std::string_view text) {
    add_text_ = text;
    add_cursor_ = add_anchor_ = add_text_.size();
    add_query_new_ = true;
    // A blank query closes the drop-down at once, without waiting for sync() to rebuild the
    // candidates.
    if (unicode::trim(add_text_).empty()) {
        candidates_.clear();
        candidate_highlight_.reset();
    }
    touch();
}

// An index beyond the candidates, or no selected team, queues nothing but still clears the field.
void TeamAdminView::choose_candidate(std::size_t index) {
    const access::Team* team = selected_team();
    if (team && index < candidates_.size()) actions_.push_back(access::action::AddMember{team->id, candidates_[index]});
    clear_add_people();
    touch();
}

void TeamAdminView::open_new_team() {
    if (!is_admin_) return;
    focus_ = Focus::kNone;
    prompt_ = {PromptMode::kCreate, 0, "New team",
               "Members gain access to whatever the team is added to — channels, dashboards, skills.", "", 0, 0, "", false};
    validate_prompt();
    touch();
}

void TeamAdminView::open_delete_team() {
    const access::Team* team = selected_team();
    // delete_shown_ already covers both the right to delete and the exception for administrators,
    // as of the last detail rebuild.
    if (!team || !delete_shown_) return;
    focus_ = Focus::kNone;
    // Keeps the team's id and not the pointer, since sync() may replace teams_ while the prompt is
    // open.
    prompt_ = {PromptMode::kDelete, team->id, "Delete " + team->name + "?",
               "Everything its " + member_count_text(team->members.size(), false) +
                   " reach through it — channels, dashboards, skills — they lose. This cannot be undone.",
               "", 0, 0, "", true};
    touch();
}

// Applies to the create prompt only; the delete prompt opens with its button enabled and has no
// name to check.
void TeamAdminView::validate_prompt() {
    if (prompt_.mode != PromptMode::kCreate) return;
    const auto name = access::validate_team_name(prompt_.input, teams_);
    prompt_.confirm_enabled = name.has_value();
    prompt_.error.clear();
    // A blank name only disables the button: "Enter a team name" would nag before any typing.
    if (name || unicode::trim(prompt_.input).empty()) return;
    // Blank names have returned by now, so every problem other than a slash is reported as a name
    // already in use.
    prompt_.error = name.error() == access::TeamNameProblem::kSlash ? "Team names can't contain '/'"
                                                                     : "A team with that name exists already";
}

// Works on the input in place, and validates after each edit so that the button and the error fit
// the current text.
void TeamAdminView::prompt_type(std::string_view text) {
    const FieldSpan selected = prompt_selection();
    prompt_.input.replace(selected.start, selected.end - selected.start, text);
    prompt_.cursor = prompt_.anchor = selected.start + text.size();
    validate_prompt();
    touch();
}

void TeamAdminView::prompt_edit(AdminKey key) {
    std::string& input = prompt_.input;
    const std::size_t at = std::min(prompt_.cursor, input.size());
    const FieldSpan selected = prompt_selection();
    const auto move = [&](std::size_t to) { prompt_.cursor = prompt_.anchor = to; };
    switch (key) {
        case AdminKey::kHome: move(0); break;
        case AdminKey::kEnd: move(input.size()); break;
        case AdminKey::kBackspace:
        case AdminKey::kDelete:
            if (!selected.empty()) {
                input.erase(selected.start, selected.end - selected.start);
                prompt_.cursor = selected.start;
            } else if (key == AdminKey::kBackspace && at > 0) {
                const std::size_t from = previous_boundary(input, at);
                input.erase(from, at - from);
                prompt_.cursor = from;
            } else if (key == AdminKey::kDelete && at < input.size()) {
                input.erase(at, next_boundary(input, at) - at);
            }
            // Collapses the selection. After Delete the cursor stays where it was, because the
            // removed bytes lie behind it.
            prompt_.anchor = prompt_.cursor;
            break;
        default: return;
    }
    validate_prompt();
    touch();
}

void TeamAdminView::prompt_place_cursor(std::size_t at, bool extend) {
    // Only the create prompt has a text field.
    if (prompt_.mode != PromptMode::kCreate) return;
    const std::string& input = prompt_.input;
    at = std::min(at, input.size());
    while (at > 0 && at < input.size() && (static_cast<unsigned char>(input[at]) & 0xC0) == 0x80) --at;
    prompt_.cursor = at;
    if (!extend) prompt_.anchor = at;
    touch();
}

// Button 1 confirms and any other value just closes. The prompt is emptied first, so it is closed
// even when the name no longer passes and nothing is queued.
void TeamAdminView::prompt_choose(int button) {
    const Prompt closing = std::exchange(prompt_, {});
    touch();
    if (button != 1) return;
    if (closing.mode == PromptMode::kCreate) {
        // Validated again: the list may have changed since the last edit.
        if (auto name = access::validate_team_name(closing.input, teams_))
            actions_.push_back(access::action::CreateTeam{std::move(*name)});
    } else if (closing.mode == PromptMode::kDelete) {
        actions_.push_back(access::action::DeleteTeam{closing.team});
    }
}

// A click counts when this button was armed and the release falls inside it. The exchange stands
// first in the condition so that armed_ is cleared in every case; with `inside` first, a release
// outside would leave the button armed.
void TeamAdminView::release_admin_button(bool inside) {
    const bool acts = std::exchange(armed_, Armed::kNone) == Armed::kAdmin && inside;
    touch();
    const PrincipalId* person = std::get_if<PrincipalId>(&selection_);
    const access::Team* admins = access::admin_team(teams_);
    // The button is not enabled while a change for this person runs, so a second click queues
    // nothing.
    if (!acts || !person || !admins || !admin_button_.enabled) return;
    if (admins->has_member(*person)) actions_.push_back(access::action::RemoveMember{admins->id, *person});
    else actions_.push_back(access::action::AddMember{admins->id, *person});
}

void TeamAdminView::release_manager_button(bool inside) {
    const bool acts = std::exchange(armed_, Armed::kNone) == Armed::kManager && inside;
    touch();
    const access::Team* team = selected_team();
    if (!acts || !team || !selected_member_ || !manager_button_.enabled) return;
    // The direction follows from teams_ at the moment of release, not from the label on the
    // button.
    if (team->has_manager(*selected_member_)) actions_.push_back(access::action::RemoveManager{team->id, *selected_member_});
    else actions_.push_back(access::action::AddManager{team->id, *selected_member_});
}

void TeamAdminView::release_remove(bool inside) {
    const bool acts = std::exchange(armed_, Armed::kNone) == Armed::kRemove && inside;
    touch();
    const access::Team* team = selected_team();
    // armed_row_ is an index, so it is checked against the rows as they are now, and the row must
    // still be a removable member.
    if (!acts || !team || armed_row_ >= detail_rows_.size()) return;
    const auto* member = std::get_if<MemberRow>(&detail_rows_[armed_row_]);
    if (member && member->removable) actions_.push_back(access::action::RemoveMember{team->id, member->member});
}

// Needs at least one row, which key() checks; otherwise the upper bound of the clamp would be -1.
void TeamAdminView::move_selection(int step) {
    std::ptrdiff_t at = -1;
    for (std::size_t index = 0; index < list_rows_.size(); ++index) {
        const ListRow& row = list_rows_[index];
        // The row is compared as a whole Selection, so a team row matches only a selected team and
        // a person row only a selected person.
        const bool selected = std::visit(
            [&](const auto& shown) {
                if constexpr (std::is_same_v<std::decay_t<decltype(shown)>, TeamRow>)
                    return selection_ == Selection{shown.team};
                else
                    return selection_ == Selection{shown.person};
            },
            row);
        if (selected) at = static_cast<std::ptrdiff_t>(index);
    }
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(list_rows_.size()) - 1;
    // A selection that is not in the list leaves `at` at -1, so down gives 0 and up gives -2,
    // clamped to 0: both pick the first row. At the last of 3 rows, down stays on 2.
    select_list_row(static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(at + step, 0, last)));
}

// Returns whether the key was used. An open prompt takes every key, even those it ignores, so
// nothing behind it reacts.
bool TeamAdminView::key(AdminKey key) {
    if (prompt_.mode != PromptMode::kNone) {
        switch (key) {
            case AdminKey::kEscape: prompt_choose(0); break;
            case AdminKey::kEnter:
                // The default button: "Create team" when it may act, "Cancel" in the delete prompt.
                if (prompt_.mode == PromptMode::kDelete) prompt_choose(0);
                else if (prompt_.confirm_enabled && !unicode::trim(prompt_.input).empty()) prompt_choose(1);
                break;
            case AdminKey::kBackspace:
            case AdminKey::kDelete:
            case AdminKey::kHome:
            case AdminKey::kEnd: prompt_edit(key); break;
            default: break;
        }
        return true;
    }
    bool handled = true;
    switch (key) {
        // Each press undoes one layer: the drop-down with its text, then the focus, the list
        // search and the selection. Only when none is left does the key count as unhandled.
        case AdminKey::kEscape:
            if (candidates_open()) clear_add_people();
            else if (focus_ != Focus::kNone) focus_ = Focus::kNone;
            else if (!list_search_.empty()) type_list_search("");
            else if (!std::holds_alternative<std::monostate>(selection_)) {
                selection_ = std::monostate{};
                detail_dirty_ = true;
            } else handled = false;
            break;
        case AdminKey::kUp:
        case AdminKey::kDown:
            // With the add-people field focused the arrows belong to the candidates; without any
            // they go unhandled and do not move the list selection.
            if (focus_ == Focus::kAddPeople) {
                if (candidates_.empty()) handled = false;
                else move_candidate_highlight(key == AdminKey::kUp ? -1 : 1);
            } else if (list_rows_.empty()) {
                handled = false;
            } else {
                move_selection(key == AdminKey::kUp ? -1 : 1);
            }
            break;
        case AdminKey::kTab:
            // Tab goes from the list search to the add-people field if that is shown, and from
            // anywhere else to the list search.
            focus_ = focus_ == Focus::kListSearch && add_people_shown_ ? Focus::kAddPeople : Focus::kListSearch;
            break;
        case AdminKey::kEnter:
            // In the add-people field Enter is used up even without a highlight, and then adds
            // nobody.
            handled = focus_ == Focus::kAddPeople;
            if (handled && candidate_highlight_ && *candidate_highlight_ < candidates_.size())
                choose_candidate(*candidate_highlight_);
            break;
        case AdminKey::kBackspace:
        case AdminKey::kDelete:
        case AdminKey::kHome:
        case AdminKey::kEnd:
            handled = focus_ != Focus::kNone;
            if (handled) edit_field(key);
            break;
        default:
            // While a field has the focus, the remaining keys count as handled although they
            // change nothing.
            handled = focus_ != Focus::kNone;
            break;
    }
    // Covers the branches that change only the focus, the highlight or the cursor and do not call
    // touch() themselves.
    if (handled) touch();
    return handled;
}

}  // namespace velmar::access_pane
