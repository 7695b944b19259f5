#pragma once
// The body of the "Teams & people" window, its state and rules: a list column of teams or people,
// a detail column for the selected team (its members) or person (their teams), and the changes a
// user may ask for, written as `AccessAction`s that the host hands to `AccessPane::submit`. The
// view never calls a backend; it rebuilds from the pane model and the directory in `sync`.
//
//   view.sync(pane, directory);                      // after any change of either, and after input
//   view.select_list_row(0);
//   view.press_manager_button(); view.release_manager_button(true);
//   for (AccessAction& action : view.take_actions()) pane.submit(action);
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "access/access/pane.hpp"
#include "base/unicode.hpp"

namespace velmar::principals {
class Directory;
}

namespace velmar::access_pane {

using access::PrincipalId;
using access::TeamId;

enum class ListMode : std::uint8_t { kTeams = 0, kPeople = 1 };
enum class Focus : std::uint8_t { kNone = 0, kListSearch, kAddPeople };
enum class PromptMode : std::uint8_t { kNone = 0, kCreate, kDelete };
enum class AdminKey : std::uint8_t {
    kEnter, kEscape, kUp, kDown, kTab, kBackspace, kDelete, kHome, kEnd
};

// A field's selected bytes, [start, end); empty when start == end.
struct FieldSpan {
    std::size_t start = 0, end = 0;
    bool empty() const { return start == end; }
    friend bool operator==(const FieldSpan&, const FieldSpan&) = default;
};

// Nothing, a person, or a team.
using Selection = std::variant<std::monostate, PrincipalId, TeamId>;

struct TeamRow {
    TeamId team = 0;
    std::string name;
    std::string detail;  // "3 members", "2 members · administrators"
    bool admin = false;
    friend bool operator==(const TeamRow&, const TeamRow&) = default;
};
struct PersonRow {
    PrincipalId person;
    std::string name;
    std::string detail;  // the person's non-administrator teams joined by " · ", or "no teams"
    bool photo = false;
    bool admin = false;
    friend bool operator==(const PersonRow&, const PersonRow&) = default;
};
struct MemberRow {
    PrincipalId member;
    std::string name;
    std::string detail;  // the principal id
    bool photo = false;
    bool you = false;
    bool admin = false;
    bool manager = false;
    bool removable = false;
    std::string pending;  // "adding…", "removing…" or empty
    friend bool operator==(const MemberRow&, const MemberRow&) = default;
};
using ListRow = std::variant<TeamRow, PersonRow>;
using DetailRow = std::variant<MemberRow, TeamRow>;

struct AdminButton {
    bool shown = false;
    bool enabled = false;
    std::string text;
};

struct Prompt {
    PromptMode mode = PromptMode::kNone;
    TeamId team = 0;  // delete mode
    std::string title, message, input;
    std::size_t cursor = 0;  // byte offset of the input's cursor, on a character boundary
    std::size_t anchor = 0;  // the selection's fixed end; the selection lies between it and the cursor
    std::string error;       // shown under the input; empty for a blank name
    bool confirm_enabled = false;
};

// "1 member", "0 members", "2 members · administrators".
std::string member_count_text(std::size_t count, bool administrators);
// The row key the tables select by: "t:<id>" or "u:<principal id>".
std::string row_key(const ListRow& row);

// The directory holds the principal's photo.
bool photo_ready(const principals::Directory& directory, const PrincipalId& who);
// The key by which the search drop-downs tell principals apart: "team:" and the team number in
// decimal for a team, the id text for a user or an agent.
std::string principal_key(const access::Principal& principal);
// Keeps a team for the list search: an empty search keeps all, else the lower-cased name must
// contain the search text as given.
bool team_filter(std::string_view search, const access::Team& team);

class TeamAdminView {
public:
    // Rebuilds what changed since the last call from the model and the directory.
    void sync(const access::AccessPane& pane, const principals::Directory& directory);

    void set_mode(ListMode mode);
    void select_team(TeamId team);
    // A row of the list column activated (by pointer or keys).
    void select_list_row(std::size_t index);
    // A row of the detail column activated: a member becomes the selected member; a team of a
    // person's teams is opened in Teams mode.
    void select_detail_row(std::size_t index);

    // Typed text into the focused field at its cursor, in place of its selection (the list search
    // rebuilds the rows, the add-people field refreshes its query); nothing without a focused field.
    void insert_text(std::string_view text);
    // A press (extend false) or a drag (true) in a field at byte offset `at`: the field takes the
    // focus and its cursor; a drag keeps the selection's other end where the press left it.
    void place_cursor(Focus field, std::size_t at, bool extend);
    // Replace a field's whole text; its cursor goes to the end.
    void type_list_search(std::string_view text);
    // The add-people field's text; its trimmed form is the candidate query.
    void set_add_query(std::string_view text);
    void choose_candidate(std::size_t index);
    // The add-people list shows (its rows, or "No matches") while the field holds a query.
    bool candidates_open() const { return add_people_shown_ && !unicode::trim(add_text_).empty(); }
    // Empties the add-people field, closes its list and drops its focus.
    void clear_add_search() {
        clear_add_people();
        touch();
    }
    // The keyboard highlight of the add-people drop-down: Up and Down move it over the shown rows.
    std::optional<std::size_t> candidate_highlight() const { return candidate_highlight_; }

    void open_new_team();
    void open_delete_team();
    void prompt_type(std::string_view text);
    // Backspace, Delete, Home and End in the prompt's input.
    void prompt_edit(AdminKey key);
    // A press (extend false) or a drag (true) in the prompt's input at byte offset `at`.
    void prompt_place_cursor(std::size_t at, bool extend);
    FieldSpan prompt_selection() const {
        return span(prompt_.anchor, std::min(prompt_.cursor, prompt_.input.size()), prompt_.input.size());
    }
    // The prompt's buttons: 0 "Cancel", 1 "Create team" / "Delete".
    void prompt_choose(int button);

    // Buttons act on a release over the button that was pressed.
    void press_admin_button() { armed_ = Armed::kAdmin; }
    void release_admin_button(bool inside);
    void press_manager_button() { armed_ = Armed::kManager; }
    void release_manager_button(bool inside);
    void press_remove(std::size_t detail_row) { armed_ = Armed::kRemove, armed_row_ = detail_row; }
    void release_remove(bool inside);

    // Keys with no prompt open, by focus; false when the host may use the key (Escape closes it).
    bool key(AdminKey key);
    void set_focus(Focus focus) { focus_ = focus; }

    std::vector<access::AccessAction> take_actions() { return std::exchange(actions_, {}); }

    ListMode mode() const { return mode_; }
    const Selection& selection() const { return selection_; }
    const std::optional<PrincipalId>& selected_member() const { return selected_member_; }
    Focus focus() const { return focus_; }
    const std::vector<ListRow>& list_rows() const { return list_rows_; }
    const std::vector<DetailRow>& detail_rows() const { return detail_rows_; }
    const std::vector<PrincipalId>& candidates() const { return candidates_; }
    const std::string& list_search() const { return list_search_; }
    const std::string& add_query() const { return add_text_; }
    // The fields' cursors, as byte offsets into their texts.
    std::size_t list_cursor() const { return std::min(list_cursor_, list_search_.size()); }
    std::size_t add_cursor() const { return std::min(add_cursor_, add_text_.size()); }
    // The fields' selections, between their anchors and their cursors.
    FieldSpan list_selection() const { return span(list_anchor_, list_cursor(), list_search_.size()); }
    FieldSpan add_selection() const { return span(add_anchor_, add_cursor(), add_text_.size()); }
    const Prompt& prompt() const { return prompt_; }
    bool can_create() const { return is_admin_; }
    bool add_people_shown() const { return add_people_shown_; }
    bool delete_shown() const { return delete_shown_; }
    const AdminButton& admin_button() const { return admin_button_; }
    const AdminButton& manager_button() const { return manager_button_; }
    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    const std::string& section() const { return section_; }
    const std::string& description() const { return description_; }
    // The text the detail column shows instead of rows ("Select a team or a person", ...).
    const std::string& empty_detail() const { return empty_detail_; }
    // The selected team is an administrators team (its badge shows a shield).
    bool detail_team_admin() const { return detail_team_admin_; }
    // The selected person's photo is ready: their header badge shows it.
    bool detail_photo() const { return detail_photo_; }
    std::uint64_t generation() const { return generation_; }

private:
    enum class Armed : std::uint8_t { kNone, kAdmin, kManager, kRemove };
    const access::Team* find_team(TeamId team) const;
    const access::Team* selected_team() const;
    void rebuild_list(const principals::Directory& directory);
    void rebuild_detail(const access::AccessPane& pane, const principals::Directory& directory);
    void rebuild_candidates(const principals::Directory& directory);
    void clear_add_people();
    void validate_prompt();
    void move_selection(int step);
    void move_candidate_highlight(int step);
    // Backspace, Delete, Home and End in the focused field.
    void edit_field(AdminKey key);
    static FieldSpan span(std::size_t anchor, std::size_t cursor, std::size_t size) {
        anchor = std::min(anchor, size);
        return {std::min(anchor, cursor), std::max(anchor, cursor)};
    }
    void touch() { ++generation_; }

    ListMode mode_ = ListMode::kTeams;
    Selection selection_;
    std::optional<PrincipalId> selected_member_;
    std::string list_search_;
    std::string add_text_;
    std::size_t list_cursor_ = 0, add_cursor_ = 0;
    std::size_t list_anchor_ = 0, add_anchor_ = 0;  // the selection's fixed ends
    bool add_query_new_ = false;
    Focus focus_ = Focus::kNone;
    std::vector<access::Team> teams_;
    bool is_admin_ = false;
    std::optional<PrincipalId> current_user_;
    std::vector<ListRow> list_rows_;
    std::vector<DetailRow> detail_rows_;
    std::vector<PrincipalId> candidates_;
    std::optional<std::size_t> candidate_highlight_;
    std::string title_, subtitle_, section_, description_, empty_detail_ = "Select a team or a person";
    bool add_people_shown_ = false, delete_shown_ = false, detail_team_admin_ = false, detail_photo_ = false;
    AdminButton admin_button_, manager_button_;
    Prompt prompt_;
    Armed armed_ = Armed::kNone;
    std::size_t armed_row_ = 0;
    std::vector<access::AccessAction> actions_;
    std::uint64_t generation_ = 0;

    // What the rows were last built from.
    std::optional<std::uint64_t> built_teams_rev_;
    std::uint64_t built_busy_rev_ = 0;
    std::uint64_t built_fingerprint_ = 0;
    bool list_dirty_ = true, detail_dirty_ = true;
    ListMode built_mode_ = ListMode::kTeams;
    Selection built_selection_;
};

}  // namespace velmar::access_pane
