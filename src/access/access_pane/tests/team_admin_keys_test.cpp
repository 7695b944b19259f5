/*
 * Drives the add-people field and the list search by key presses and inserted text, with nothing
 * painted. The fixture fills a model and a directory, syncs them into the view, selects one team
 * and focuses the add-people field. Tests then set a query or send keys and read back the matches,
 * highlight, cursor and queued actions. Matches and list rows follow an edit at the next sync,
 * while text, cursor and highlight are read straight after a key.
 */
#include <gtest/gtest.h>

#include <fmt/core.h>

#include <string>
#include <vector>

#include "access/access_pane/team_admin.hpp"
#include "access/principals/directory.hpp"

namespace velmar::access_pane::team_admin_keys_tests {

const PrincipalId kMe = PrincipalId::user("me@x.org");
const PrincipalId kAda = PrincipalId::user("ada@x.org");
const PrincipalId kBo = PrincipalId::user("bo@x.org");
const PrincipalId kCy = PrincipalId::user("cy@x.org");

principals::User person(const PrincipalId& who, std::string display) {
    return {who, display, std::nullopt, display, principals::PhotoState::kUnknown};
}

// "research" {ada} managed by me; Morgan (me), Bo Chen and Cy Young match "o" and are not members.
class AddPeopleKeys : public ::testing::Test {
protected:
    AddPeopleKeys() {
        directory.apply(principals::UsersAnswer{{person(kMe, "Morgan"), person(kAda, "Ada Lovelace"),
                                                 person(kBo, "Bo Chen"), person(kCy, "Cy Young")}});
        // The lookup is dereferenced, so the users answer that holds me has to be applied first.
        directory.apply(principals::MeAnswer{*directory.get(kMe)});
        pane.teams = {{"research", {kAda}, {}, 12, false, true, true}};
        ++pane.rev_teams;
        view.sync(pane, directory);
        // Selecting by id comes after a sync has brought team 12 into the view; the next sync
        // builds its detail.
        view.select_team(12);
        view.sync(pane, directory);
        view.set_focus(Focus::kAddPeople);
    }
    void query(std::string_view text) {
        view.set_add_query(text);
        view.sync(pane, directory);
    }
    std::vector<std::string> added() {
        std::vector<std::string> ids;
        for (const access::AccessAction& action : view.take_actions())
            if (const auto* add = std::get_if<access::action::AddMember>(&action))
                ids.push_back(fmt::format("{} {}", add->team, add->member.id));
        return ids;
    }
    access::AccessPane pane;
    principals::Directory directory;
    TeamAdminView view;
};

TEST_F(AddPeopleKeys, UpAndDownMoveTheHighlightAndEnterAddsIt) {
    query("o");
    // Ada Lovelace has an "o" too but is a member already. The rest come alphabetically, not in
    // the directory's order, which starts with Morgan.
    ASSERT_EQ(view.candidates(), (std::vector<PrincipalId>{kBo, kCy, kMe}));
    EXPECT_EQ(view.candidate_highlight(), std::nullopt);
    EXPECT_TRUE(view.key(AdminKey::kEnter)) << "Enter without a highlight is still taken";
    EXPECT_TRUE(added().empty());

    EXPECT_TRUE(view.key(AdminKey::kUp));
    EXPECT_EQ(view.candidate_highlight(), std::nullopt) << "Up from no highlight stays off";
    // Three matches give the indices 0 to 2: the fourth Down stays on 2 and Up goes back to 1, Cy
    // Young, whom Enter then adds.
    const struct {
        AdminKey key;
        std::size_t highlight;
    } kSteps[] = {{AdminKey::kDown, 0}, {AdminKey::kDown, 1}, {AdminKey::kDown, 2},
                  {AdminKey::kDown, 2}, {AdminKey::kUp, 1}};
    for (const auto& step : kSteps) {
        EXPECT_TRUE(view.key(step.key));
        EXPECT_EQ(view.candidate_highlight(), step.highlight);
    }
    EXPECT_TRUE(view.key(AdminKey::kEnter));
    EXPECT_EQ(added(), std::vector<std::string>{"12 cy@x.org"});
    EXPECT_TRUE(view.candidates().empty());
    EXPECT_EQ(view.candidate_highlight(), std::nullopt);
}

TEST_F(AddPeopleKeys, TheHighlightFollowsItsPersonWhileTheQueryNarrows) {
    query("o");
    view.key(AdminKey::kDown);
    view.key(AdminKey::kDown);  // Cy Young
    query("oun");
    ASSERT_EQ(view.candidates(), (std::vector<PrincipalId>{kCy}));
    // Cy Young moved from index 1 to 0, so the highlight is kept by person and not by position.
    EXPECT_EQ(view.candidate_highlight(), 0u);
    query("organ");
    EXPECT_EQ(view.candidate_highlight(), std::nullopt) << "the highlighted person left the matches";
}

TEST_F(AddPeopleKeys, UpAndDownWithoutCandidatesAreLeftToTheHost) {
    // The field has focus but an empty query, so there is nothing to move through and the key is
    // refused.
    EXPECT_FALSE(view.key(AdminKey::kDown));
    query("nobody");
    EXPECT_TRUE(view.candidates().empty());
    EXPECT_FALSE(view.key(AdminKey::kUp));
}

TEST_F(AddPeopleKeys, FieldsEditAtTheirCursor) {
    view.insert_text("cy");
    // Cursors count bytes, so "é" typed at 0 leaves the cursor at 2 and one Backspace takes both
    // bytes. Keys with nothing to delete are still taken.
    const struct {
        AdminKey key;
        const char* typed;  // inserted after the key, when any
        const char* text;
        std::size_t cursor;
    } kSteps[] = {
        {AdminKey::kHome, "", "cy", 0},     {AdminKey::kHome, "é", "écy", 2}, {AdminKey::kDelete, "", "éy", 2},
        {AdminKey::kBackspace, "", "y", 0}, {AdminKey::kBackspace, "", "y", 0}, {AdminKey::kEnd, "o", "yo", 2},
        {AdminKey::kDelete, "", "yo", 2},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.text);
        EXPECT_TRUE(view.key(step.key));
        view.insert_text(step.typed);
        EXPECT_EQ(view.add_query(), step.text);
        EXPECT_EQ(view.add_cursor(), step.cursor);
    }

    // The list search the same way, its rows rebuilt after each edit.
    view.set_focus(Focus::kListSearch);
    view.insert_text("rch");
    view.key(AdminKey::kHome);
    view.insert_text("resea");
    view.sync(pane, directory);
    EXPECT_EQ(view.list_search(), "research");
    EXPECT_EQ(view.list_rows().size(), 1u);
    view.key(AdminKey::kHome);
    view.key(AdminKey::kDelete);
    view.sync(pane, directory);
    EXPECT_EQ(view.list_search(), "esearch");
    // "esearch" still occurs inside "research", so the row stays.
    EXPECT_EQ(view.list_rows().size(), 1u);

    view.set_focus(Focus::kNone);
    EXPECT_FALSE(view.key(AdminKey::kHome)) << "without a focused field the keys are the host's";
    view.insert_text("x");
    EXPECT_EQ(view.list_search(), "esearch");
}

TEST(TeamAdminKeys, PrincipalKeysAndTheTeamFilter) {
    EXPECT_EQ(principal_key(access::Principal::team(7)), "team:7");
    EXPECT_EQ(principal_key(access::Principal::team(120)), "team:120");
    EXPECT_EQ(principal_key(access::Principal::user(kAda)), "ada@x.org");
    // Users and agents share the bare id form; only teams get a prefix.
    EXPECT_EQ(principal_key(access::Principal::user(PrincipalId::agent("desk"))), "desk");

    const access::Team team{"Tests Run", {}, {}, 3, false, false, false};
    const struct {
        const char* search;
        bool kept;
    } kCases[] = {{"", true}, {"tests", true}, {"s r", true}, {"Tests", false}, {"es  ", false}};
    // The filter lowers the team's name but not the search, so "Tests" misses "tests run"; spaces
    // count, so "es  " misses too.
    for (const auto& test : kCases) EXPECT_EQ(team_filter(test.search, team), test.kept) << test.search;
}

}  // namespace velmar::access_pane::team_admin_keys_tests
