#include "access/access_pane/audience_picker.hpp"

#include "access/access_pane/choice_rows.hpp"

namespace velmar::access_pane {

AudiencePicker::AudiencePicker()
    : choices_{{"Just me", "Only you and Administrators, until you share it", "lock"},
               {"A team…", "Pick a team", "users"},
               {"Everyone in the organisation", "Anyone signed in can find it", "buildings"}} {
    // Until the teams are known there is none to pick.
    choices_[1].subtitle = "There are no teams yet";
    choices_[1].enabled = false;
}

void AudiencePicker::open(std::string item_name) {
    open_ = true;
    item_line_ = item_name.empty() ? std::string() : "Who can see " + item_name + "?";
    teams_shown_ = false;
    pressed_.reset();
    result_.reset();
    select(0);
    dirty_ = true;
}

void AudiencePicker::select(std::size_t choice) {
    for (std::size_t index = 0; index < choices_.size(); ++index) choices_[index].selected = index == choice;
}

void AudiencePicker::sync(const access::AccessPane& pane) {
    if (seen_teams_ == pane.rev_teams) return;
    seen_teams_ = pane.rev_teams;
    team_records_ = picker_teams(pane.teams);
    teams_.clear();
    for (const access::Team& team : team_records_) teams_.push_back({team.id, team.name, member_note(team.members.size())});
    choices_[1].enabled = !teams_.empty();
    choices_[1].subtitle = teams_.empty() ? "There are no teams yet" : "Pick a team";
    if (teams_.empty() && teams_shown_) {
        teams_shown_ = false;
        select(0);
    }
    dirty_ = true;
}

void AudiencePicker::press_choice(std::size_t choice) {
    pressed_.reset();
    if (open_ && choice < choices_.size() && choices_[choice].enabled) pressed_ = Pressed{false, choice};
}

void AudiencePicker::press_team(std::size_t row) {
    pressed_.reset();
    if (open_ && teams_shown_ && row < teams_.size()) pressed_ = Pressed{true, row};
}

void AudiencePicker::release_choice(std::size_t choice) {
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
    if (std::exchange(pressed_, std::nullopt) != Pressed{true, row} || row >= teams_.size()) return;
    finish({Audience::Kind::kTeam, teams_[row].team});
}

void AudiencePicker::dismiss() {
    if (open_) finish({Audience::Kind::kJustMe});
}

bool AudiencePicker::on_key(std::string_view key) {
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
