/*
 * Checks the state and the queued actions of the Teams & people view without painting it. The
 * fixture loads a directory and three teams, then syncs them into the view. Tests select rows,
 * press and release buttons, type or send keys, and sync again before reading rows and details
 * that depend on the model. The view never changes the model itself: it queues actions, which a
 * test either drains and compares as words or submits to the model to see the pending state.
 */
#include "access/access_pane/team_admin.hpp"

#include <gtest/gtest.h>

#include <fmt/core.h>

#include <string>
#include <vector>

#include "access/principals/directory.hpp"

namespace velmar::access_pane::team_admin_tests {

using access::AccessAction;

const PrincipalId kMe = PrincipalId::user("me@x.org");
const PrincipalId kAda = PrincipalId::user("ada@x.org");
const PrincipalId kBo = PrincipalId::user("bo@x.org");
const PrincipalId kCy = PrincipalId::user("cy@x.org");

principals::User admin_person(const PrincipalId& who, std::string display) {
    return {who, display, std::nullopt, display, principals::PhotoState::kUnknown};
}

std::string action_word(const AccessAction& action) {
    using namespace access::action;
    if (const auto* add = std::get_if<AddMember>(&action)) return fmt::format("AddMember {} {}", add->team, add->member.id);
    if (const auto* remove = std::get_if<RemoveMember>(&action))
        return fmt::format("RemoveMember {} {}", remove->team, remove->member.id);
    if (const auto* add = std::get_if<AddManager>(&action)) return fmt::format("AddManager {} {}", add->team, add->member.id);
    if (const auto* remove = std::get_if<RemoveManager>(&action))
        return fmt::format("RemoveManager {} {}", remove->team, remove->member.id);
    if (const auto* create = std::get_if<CreateTeam>(&action)) return "CreateTeam " + create->name;
    if (const auto* remove = std::get_if<DeleteTeam>(&action)) return fmt::format("DeleteTeam {}", remove->team);
    return "other";
}

// An administrator (me) who manages every team: Admins {me, ada}, research {ada, bo; bo manages},
// Tests {}; cy is in no team and "desk" is an agent.
class TeamAdmin : public ::testing::Test {
protected:
    TeamAdmin() {
        directory.apply(principals::UsersAnswer{{admin_person(kMe, "Morgan"), admin_person(kAda, "Ada Lovelace"),
                                                 admin_person(kBo, "Bo Chen"), admin_person(kCy, "Cy Young"),
                                                 admin_person(PrincipalId::agent("desk"), "Desk")}});
        // Needs the users answer first, because the lookup of me is dereferenced.
        directory.apply(principals::MeAnswer{*directory.get(kMe)});
        // The model's order differs from the list's: research comes first here, while the view
        // lists Admins first. After the id, the first flag is true for the administrators team
        // alone.
        pane.teams = {
            {"research", {kAda, kBo}, {kBo}, 12, false, true, true},
            {"Admins", {kAda, kMe}, {}, 1, true, true, false},
            {"Tests", {}, {}, 14, false, true, true},
        };
        pane.is_admin = true;
        // Goes up with each direct change to the teams, before the sync that should show it.
        ++pane.rev_teams;
        view.sync(pane, directory);
    }
    // Drains the queue without telling the model, so actions compared this way leave no pending
    // change behind.
    std::vector<std::string> taken() {
        std::vector<std::string> words;
        for (const AccessAction& action : view.take_actions()) words.push_back(action_word(action));
        return words;
    }
    // Hands the view's actions to the model, as the host does each frame, and syncs.
    void submit_all() {
        for (const AccessAction& action : view.take_actions()) pane.submit(action);
        view.sync(pane, directory);
    }
    std::vector<std::string> list_names() const {
        std::vector<std::string> names;
        // Rows are variants of a team or a person; the generic lambda works on both because each
        // has a name and a detail.
        for (const ListRow& row : view.list_rows())
            names.push_back(std::visit([](const auto& shown) { return shown.name + " | " + shown.detail; }, row));
        return names;
    }

    principals::Directory directory;
    access::AccessPane pane;
    TeamAdminView view;
};

TEST(MemberCountText, CountsAndMarksAdministrators) {
    // Only a count of one takes the singular; zero reads as a plural.
    EXPECT_EQ(member_count_text(1, false), "1 member");
    EXPECT_EQ(member_count_text(0, false), "0 members");
    EXPECT_EQ(member_count_text(2, true), "2 members · administrators");
}

TEST_F(TeamAdmin, ListsTeamsAdministratorsFirstAndPeopleWithTheirTeams) {
    // After the administrators team, names sort without regard to case: in plain byte order
    // "Tests" would come before "research".
    EXPECT_EQ(list_names(), (std::vector<std::string>{"Admins | 2 members · administrators", "research | 2 members",
                                                      "Tests | 0 members"}));
    // Upper case finds lower case text: "es" is in "research" and in "Tests" but not in "Admins".
    view.type_list_search("ES");
    view.sync(pane, directory);
    EXPECT_EQ(list_names(), (std::vector<std::string>{"research | 2 members", "Tests | 0 members"}));

    view.type_list_search("");
    view.set_mode(ListMode::kPeople);
    view.sync(pane, directory);
    // Administrators teams stay out of the teams text; the agent is never listed.
    EXPECT_EQ(list_names(), (std::vector<std::string>{"Ada Lovelace | research", "Bo Chen | research",
                                                      "Cy Young | no teams", "Morgan | no teams"}));
    // A person's row key carries the prefix "u:" before the id.
    EXPECT_EQ(row_key(view.list_rows()[0]), "u:ada@x.org");
}

TEST_F(TeamAdmin, PersonDetailShowsTeamsAndTheAdminButton) {
    view.set_mode(ListMode::kPeople);
    view.sync(pane, directory);
    // People are listed by name, so the indices are Ada 0, Bo 1, Cy 2 and Morgan 3.
    view.select_list_row(3);  // Morgan, only in Admins
    view.sync(pane, directory);
    EXPECT_EQ(view.title(), "Morgan");
    EXPECT_EQ(view.subtitle(), "me@x.org · Admin");
    EXPECT_EQ(view.section(), "TEAMS");
    ASSERT_EQ(view.detail_rows().size(), 1u);
    EXPECT_EQ(std::get<TeamRow>(view.detail_rows()[0]).name, "Admins");
    EXPECT_EQ(view.admin_button().text, "Remove admin");

    view.select_list_row(2);  // Cy, in no team
    view.sync(pane, directory);
    EXPECT_TRUE(view.detail_rows().empty());
    EXPECT_EQ(view.empty_detail(), "Not a member of any team. Add them from a team's page.");
    view.press_admin_button();
    view.release_admin_button(true);
    // Being an administrator is membership of the administrators team, so the button queues an
    // ordinary addition to team 1.
    EXPECT_EQ(taken(), std::vector<std::string>{"AddMember 1 cy@x.org"});

    // The change in flight disables the button until the backend answers.
    pane.submit(access::action::AddMember{1, kCy});
    view.sync(pane, directory);
    EXPECT_EQ(view.admin_button().text, "saving…");
    EXPECT_FALSE(view.admin_button().enabled);
    view.press_admin_button();
    view.release_admin_button(true);
    // The disabled button takes neither press nor release, so the change cannot be queued twice.
    EXPECT_TRUE(taken().empty());

    // A team of a person's teams opens in Teams mode.
    view.select_list_row(0);  // Ada
    view.sync(pane, directory);
    // Ada is in research and in Admins. The list's order would put Admins at row 0; here it is
    // research, the first team in the model.
    view.select_detail_row(0);  // research: the rows keep the model's team order
    view.sync(pane, directory);
    EXPECT_EQ(view.mode(), ListMode::kTeams);
    EXPECT_EQ(view.selection(), Selection{TeamId{12}});
}

TEST_F(TeamAdmin, TeamDetailOffersManagerAndRemoveButtonsThatActOnRelease) {
    view.select_team(12);
    view.sync(pane, directory);
    EXPECT_EQ(view.title(), "research");
    EXPECT_EQ(view.subtitle(), "Team · 2 members · you manage this team");
    EXPECT_TRUE(view.add_people_shown());
    EXPECT_TRUE(view.delete_shown());
    ASSERT_EQ(view.detail_rows().size(), 2u);
    const MemberRow& ada = std::get<MemberRow>(view.detail_rows()[0]);
    // Ada is marked as an administrator through Admins, although the team shown is research.
    EXPECT_TRUE(ada.admin);
    EXPECT_FALSE(ada.manager);
    EXPECT_TRUE(std::get<MemberRow>(view.detail_rows()[1]).manager);
    EXPECT_FALSE(view.manager_button().shown);  // no member selected yet

    view.select_detail_row(0);
    view.sync(pane, directory);
    EXPECT_EQ(view.manager_button().text, "Make manager");
    view.press_manager_button();
    view.release_manager_button(false);  // released outside
    EXPECT_TRUE(taken().empty());
    view.press_manager_button();
    view.release_manager_button(true);
    view.release_manager_button(true);  // a release without a press does nothing
    // Two presses and three releases leave one action: the first release was outside and the last
    // had no press.
    EXPECT_EQ(view.take_actions().size(), 1u);

    // The earlier action was thrown away with the queue, so the button is pressed again for the
    // model to receive it.
    view.press_manager_button();
    view.release_manager_button(true);
    submit_all();
    EXPECT_EQ(view.manager_button().text, "saving…");

    // A pending addition shows as its own row; removing shows on the member's row.
    pane.submit(access::action::AddMember{12, kCy});
    // Row 1 is Bo. His removal and Cy's addition are both pending when submit_all syncs.
    view.press_remove(1);
    view.release_remove(true);
    submit_all();
    ASSERT_EQ(view.detail_rows().size(), 3u);
    EXPECT_EQ(std::get<MemberRow>(view.detail_rows()[1]).pending, "removing…");
    // A member being removed loses the remove button, so a second removal cannot be started.
    EXPECT_FALSE(std::get<MemberRow>(view.detail_rows()[1]).removable);
    EXPECT_EQ(std::get<MemberRow>(view.detail_rows()[2]).pending, "adding…");
    EXPECT_EQ(std::get<MemberRow>(view.detail_rows()[2]).name, "Cy Young");
}

TEST_F(TeamAdmin, AddPeopleOffersOnlyNonMembersForAQuery) {
    view.select_team(12);
    view.sync(pane, directory);
    // Blanks alone do not count as a query; otherwise they would offer people before anything was
    // asked for.
    view.set_add_query("   ");
    view.sync(pane, directory);
    EXPECT_TRUE(view.candidates().empty());
    view.set_add_query("o");  // Morgan, Bo Chen, Cy Young, Ada Lovelace: members left out
    view.sync(pane, directory);
    // All four people contain an "o", but Ada and Bo are members of research, so Cy and Morgan
    // remain.
    ASSERT_EQ(view.candidates(), (std::vector<PrincipalId>{kCy, kMe}));
    view.choose_candidate(1);
    EXPECT_EQ(taken(), std::vector<std::string>{"AddMember 12 me@x.org"});
    // Choosing someone clears the query and closes the list at once, before any sync.
    EXPECT_TRUE(view.add_query().empty());
    EXPECT_TRUE(view.candidates().empty());
}

TEST_F(TeamAdmin, TheNewTeamPromptValidatesEveryEdit) {
    // Names are compared trimmed and without regard to case, so "  Research " clashes with
    // "research". A blank name disables the button without showing an error.
    const struct {
        const char* typed;
        bool enabled;
        const char* error;
    } kCases[] = {
        {"  Research ", false, "A team with that name exists already"},
        {"a/b", false, "Team names can't contain '/'"},
        {"   ", false, ""},
        {" QA ", true, ""},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.typed);
        view.open_new_team();
        EXPECT_EQ(view.prompt().title, "New team");
        view.prompt_type(test.typed);
        EXPECT_EQ(view.prompt().confirm_enabled, test.enabled);
        EXPECT_EQ(view.prompt().error, test.error);
        view.key(AdminKey::kEnter);
        // Enter closes the prompt only for a valid name; a refused one stays open for correction.
        EXPECT_EQ(view.prompt().mode, test.enabled ? PromptMode::kNone : PromptMode::kCreate);
        // Closes a prompt that Enter left open, so the next round starts fresh.
        view.key(AdminKey::kEscape);
    }
    // Four rounds queue one action, with the blanks around the name removed.
    EXPECT_EQ(taken(), std::vector<std::string>{"CreateTeam QA"});
}

TEST_F(TeamAdmin, ThePromptInputEditsAtItsCursor) {
    view.open_new_team();
    view.prompt_type("esearch");
    view.key(AdminKey::kHome);
    view.prompt_type("R");  // "Research": taken, Home counted as an edit
    EXPECT_EQ(view.prompt().input, "Research");
    EXPECT_FALSE(view.prompt().confirm_enabled);
    EXPECT_EQ(view.prompt().error, "A team with that name exists already");
    // The cursor stands after the typed "R", so Delete takes the "e" behind it.
    view.key(AdminKey::kDelete);  // "Rsearch"
    view.key(AdminKey::kEnd);
    view.key(AdminKey::kDelete);  // nothing after the cursor
    view.key(AdminKey::kBackspace);
    view.prompt_type("\u00e9");  // a two-byte letter, removed whole by Backspace
    EXPECT_EQ(view.prompt().input, "Rsearc\u00e9");
    view.key(AdminKey::kBackspace);
    EXPECT_EQ(view.prompt().input, "Rsearc");
    // Validation runs again after each edit: "Rsearc" is not taken, so the error goes and the
    // button works.
    EXPECT_TRUE(view.prompt().confirm_enabled);
    EXPECT_TRUE(view.prompt().error.empty());
    view.key(AdminKey::kEnter);
    EXPECT_EQ(taken(), std::vector<std::string>{"CreateTeam Rsearc"});
}

TEST_F(TeamAdmin, EnterInTheDeletePromptCancelsAndOnlyDeleteDeletes) {
    view.select_team(14);
    view.sync(pane, directory);
    view.open_delete_team();
    EXPECT_EQ(view.prompt().title, "Delete Tests?");
    EXPECT_EQ(view.prompt().message,
              "Everything its 0 members reach through it — channels, dashboards, skills — they lose. This cannot be undone.");
    // Enter answers with the harmless choice here, unlike in the prompt for a new team, where it
    // confirms.
    view.key(AdminKey::kEnter);
    EXPECT_EQ(view.prompt().mode, PromptMode::kNone);
    EXPECT_TRUE(taken().empty());
    view.open_delete_team();
    // Button 1 is the one that deletes.
    view.prompt_choose(1);
    EXPECT_EQ(taken(), std::vector<std::string>{"DeleteTeam 14"});

    view.select_team(1);  // the administrators team is never offered for deletion
    view.sync(pane, directory);
    EXPECT_FALSE(view.delete_shown());
    EXPECT_EQ(view.description(), "Administrators manage every team and every resource.");
}

TEST_F(TeamAdmin, KeysMoveTheSelectionAndEscapeUndoesOneThingAtATime) {
    EXPECT_TRUE(view.key(AdminKey::kUp));  // nothing selected: the first row
    view.sync(pane, directory);
    EXPECT_EQ(view.selection(), Selection{TeamId{1}});
    // The list is Admins, research, Tests, so two steps reach the last row and the third changes
    // nothing. The steps count without a sync in between.
    view.key(AdminKey::kDown);
    view.key(AdminKey::kDown);
    view.key(AdminKey::kDown);  // stays on the last row
    view.sync(pane, directory);
    EXPECT_EQ(view.selection(), Selection{TeamId{14}});

    view.select_team(12);
    view.sync(pane, directory);
    view.set_focus(Focus::kListSearch);
    // Leaves something for each later Escape to undo: a list search, an add-people query and a
    // selected team.
    view.type_list_search("re");
    view.set_focus(Focus::kAddPeople);
    view.set_add_query("cy");
    view.sync(pane, directory);
    ASSERT_FALSE(view.candidates().empty());

    view.key(AdminKey::kEscape);
    EXPECT_TRUE(view.candidates().empty());
    EXPECT_EQ(view.focus(), Focus::kNone);  // clearing the add-people search drops its focus
    view.set_focus(Focus::kListSearch);
    // With the list search focused, the first Escape only gives up the focus; its text "re"
    // survives until the next one.
    view.key(AdminKey::kEscape);
    EXPECT_EQ(view.focus(), Focus::kNone);
    view.key(AdminKey::kEscape);
    EXPECT_TRUE(view.list_search().empty());
    // With both searches empty and no focus, Escape drops the selected team, and the sync brings
    // up the placeholder text.
    EXPECT_TRUE(view.key(AdminKey::kEscape));
    view.sync(pane, directory);
    EXPECT_EQ(view.empty_detail(), "Select a team or a person");
    EXPECT_FALSE(view.key(AdminKey::kEscape));  // left to the host, which closes the window
}

TEST_F(TeamAdmin, SwitchingModesKeepsTheTeamAndDropsTheMember) {
    view.select_team(12);
    view.sync(pane, directory);
    view.select_detail_row(0);
    view.sync(pane, directory);
    ASSERT_TRUE(view.selected_member());
    view.set_mode(ListMode::kPeople);
    view.sync(pane, directory);
    EXPECT_EQ(view.selection(), Selection{TeamId{12}});
    // The chosen member belongs to the Teams list's detail and goes with the switch, while the
    // team stays selected.
    EXPECT_FALSE(view.selected_member());

    // A team that leaves the model's list leaves the selection empty.
    pane.teams.erase(pane.teams.begin());
    // The erased entry is research, first in the model though not in the list, and it is the team
    // selected.
    ++pane.rev_teams;
    view.sync(pane, directory);
    EXPECT_EQ(view.selection(), Selection{});
}

}  // namespace velmar::access_pane::team_admin_tests
