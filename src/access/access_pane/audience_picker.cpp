/*
 * Runs the "Who can see this?" picker: a press is remembered, and a release on the same row either
 * ends the picker with an audience or, for "A team…", opens the team list. sync() brings in the
 * teams from the pane and can take the team choice away again while the picker is open. Closing by
 * any route goes through finish(), so a result is there whenever an open picker closes.
 */
#include "access/access_pane/audience_picker.hpp"

#include "access/access_pane/choice_rows.hpp"

namespace velmar::access_pane {

namespace {

struct ChoiceText {
    const char* title;
    const char* subtitle;
    const char* icon;
};
// The order is fixed: build_rows, sync and release_choice refer to these rows by index, with 1 as
// the team choice and 0 as the fallback.
constexpr ChoiceText kChoices[] = {
    {"Just me", "Only you and Administrators, until you share it", "lock"},
    {"A team…", "Pick a team", "users"},
    {"Everyone in the organisation", "Anyone signed in can find it", "buildings"},
};

}  // namespace

AudiencePicker::AudiencePicker() { build_rows(); }

void AudiencePicker::build_rows() {
    std::vector<AudienceChoice> built;
    for (std::size_t index = 0; index < std::size(kChoices); ++index) {
        AudienceChoice& choice = built.emplace_back(AudienceChoice{kChoices[index].title, kChoices[index].subtitle,
                                                                   kChoices[index].icon});
        // Keeps the selection across a rebuild. On the call from the constructor `choices_` is
        // still empty, so nothing is selected until open().
        if (index < choices_.size()) choice.selected = choices_[index].selected;
    }
    // "A team…" offers a pick only while there is a team besides the administrators'.
    built[1].enabled = !teams_.empty();
    if (teams_.empty()) built[1].subtitle = "There are no teams yet";
    choices_ = std::move(built);
    relabel();
}

void AudiencePicker::relabel() {
    title_ = "Who can see this?";
    item_line_ = item_name_.empty() ? std::string() : "Who can see " + item_name_ + "?";
    ++labels_;
    if (open_) dirty_ = true;  // a closed picker has nothing to repaint
}

void AudiencePicker::open(std::string item_name) {
    open_ = true;
    item_name_ = std::move(item_name);
    relabel();
    teams_shown_ = false;
    pressed_.reset();
    // Drops the answer of the previous round, so it cannot be taken for this one's.
    result_.reset();
    for (AudienceChoice& choice : choices_) choice.selected = false;
    select(0);
    dirty_ = true;
}

void AudiencePicker::select(std::size_t choice) {
    for (std::size_t index = 0; index < choices_.size(); ++index) choices_[index].selected = index == choice;
}

void AudiencePicker::sync(const access::AccessPane& pane) {
    // The pane's counter stands in for comparing lists; an unchanged value costs nothing and
    // causes no repaint.
    if (seen_teams_ == pane.rev_teams) return;
    seen_teams_ = pane.rev_teams;
    team_records_ = picker_teams(pane.teams);
    teams_.clear();
    for (const access::Team& team : team_records_) teams_.push_back({team.id, team.name, member_note(team.members.size())});
    choices_[1].enabled = !teams_.empty();
    choices_[1].subtitle = teams_.empty() ? "There are no teams yet" : "Pick a team";
    // The last team vanished while the list was showing, so the picker returns to the choices with
    // "Just me" selected.
    if (teams_.empty() && teams_shown_) {
        teams_shown_ = false;
        select(0);
    }
    dirty_ = true;
}

void AudiencePicker::press_choice(std::size_t choice) {
    pressed_.reset();
    // A disabled choice is not remembered as pressed, so its release finds no match and does
    // nothing.
    if (open_ && choice < choices_.size() && choices_[choice].enabled) pressed_ = Pressed{false, choice};
}

void AudiencePicker::press_team(std::size_t row) {
    pressed_.reset();
    if (open_ && teams_shown_ && row < teams_.size()) pressed_ = Pressed{true, row};
}

void AudiencePicker::release_choice(std::size_t choice) {
    // The press is used up whatever the outcome. Pressing row 2 and releasing on row 0 therefore
    // chooses nothing.
    if (std::exchange(pressed_, std::nullopt) != Pressed{false, choice}) return;
    switch (choice) {
        case 0: finish({Audience::Kind::kJustMe}); break;
        case 1:
            teams_shown_ = true;
            select(1);
            dirty_ = true;
            break;
        default: finish({Audience::Kind::kEveryone}); break;
    }
}

void AudiencePicker::release_team(std::size_t row) {
    // The row is checked again because sync() may have shortened the list between press and
    // release.
    if (std::exchange(pressed_, std::nullopt) != Pressed{true, row} || row >= teams_.size()) return;
    finish({Audience::Kind::kTeam, teams_[row].team});
}

void AudiencePicker::dismiss() {
    // Leaving without a choice counts as "Just me", the narrowest audience; a closed picker keeps
    // the result it has.
    if (open_) finish({Audience::Kind::kJustMe});
}

bool AudiencePicker::on_key(std::string_view key) {
    // Other keys, and Escape while closed, return false so the caller can use them elsewhere.
    if (!open_ || key != "Escape") return false;
    dismiss();
    return true;
}

void AudiencePicker::finish(Audience audience) {
    result_ = audience;
    open_ = false;
    pressed_.reset();
    dirty_ = true;
}

}  // namespace velmar::access_pane
