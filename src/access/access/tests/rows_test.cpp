/*
 * Checks the functions that turn teams, the user directory and access entries into the texts and
 * ordered rows a view shows. Most cases share one fixture of three teams and four principals,
 * chosen so that list order, id order and name order differ and a wrong sort key shows up. The
 * remaining tests need no fixture, since they cover error texts and the default level for a grant.
 */
#include "access/access/rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "access/principals/directory.hpp"

namespace velmar::access {
namespace {

using principals::Directory;
using principals::User;

PrincipalId person(const char* handle) { return PrincipalId::user(handle); }

class RowsFixture : public testing::Test {
protected:
    // The names mix upper and lower case on purpose of the order checks: by bytes "Cy" would come
    // before "bob". The agent is there to be left out of searches and people rows.
    RowsFixture() {
        directory.apply(principals::UsersAnswer{{
            principals::make_directory_user("ada@x", "Ada"),
            principals::make_directory_user("bob@x", "bob"),
            principals::make_directory_user("cy@x", "Cy"),
            User{PrincipalId::agent("bot"), "Helper bot", std::nullopt, "Helper bot"},
        }});
        // Ada is the one administrator, Bob is in two ordinary teams and Cy is in none, which
        // covers the membership cases of the tests below.
        teams = {
            {.name = "research", .members = {person("ada@x"), person("bob@x")}, .id = 2},
            {.name = "Admins", .members = {person("ada@x")}, .id = 1, .admin = true},
            {.name = "quant", .members = {person("bob@x")}, .id = 3},
        };
    }
    Directory directory;
    std::vector<Team> teams;
};

TEST(AccessErrorMessage, OneTextPerVariant) {
    // A derived error does not show its team id (7 here), while a rejected one passes its own text
    // through unchanged, even when that is empty.
    const std::tuple<AccessError, const char*> kCases[] = {
        {AccessError::not_found(), "That no longer exists."},
        {AccessError::permission_denied(), "You don't have permission to do that."},
        {AccessError::name_exists(), "A team with that name exists already."},
        {AccessError::derived(7), "Their access comes from a team \xE2\x80\x94 change the team's membership to remove it."},
        {AccessError::rejected("role id 9 does not fit a TeamId"), "role id 9 does not fit a TeamId"},
        {AccessError::rejected(""), ""},
        {AccessError::unavailable(), "The server is unavailable right now."},
        {AccessError::unsupported(), "Not supported here."},
    };
    for (const auto& [error, text] : kCases) EXPECT_EQ(error.message(), text);
}

TEST_F(RowsFixture, ValidateTeamName) {
    // Here the name is both taken and has a slash; the slash must be the problem reported.
    const std::vector<Team> with_slash = {{.name = "a/b", .id = 8}};
    EXPECT_EQ(validate_team_name(" \t ", teams), std::unexpected(TeamNameProblem::kEmpty));
    EXPECT_EQ(validate_team_name("a/b", with_slash), std::unexpected(TeamNameProblem::kSlash));
    // The comparison with existing names ignores case: the team is stored as "research".
    EXPECT_EQ(validate_team_name("RESEARCH", teams), std::unexpected(TeamNameProblem::kTaken));
    // Outer blanks are trimmed and inner ones kept, so the double space survives in the returned
    // name.
    EXPECT_EQ(validate_team_name("  risk  desk ", teams), std::string("risk  desk"));
    EXPECT_EQ(to_access_error(TeamNameProblem::kEmpty), AccessError::rejected("Enter a team name"));
    EXPECT_EQ(to_access_error(TeamNameProblem::kSlash), AccessError::rejected("Team names can't contain '/'"));
    EXPECT_EQ(to_access_error(TeamNameProblem::kTaken), AccessError::name_exists());
}

TEST_F(RowsFixture, AdminLookups) {
    EXPECT_EQ(admin_team(teams)->id, 1u);
    EXPECT_EQ(admin_count(teams), 1u);
    // Skipping two teams leaves "quant" alone, so there is no administrators team and the count is
    // 0 rather than an error.
    EXPECT_EQ(admin_count(std::span(teams).subspan(2)), 0u);
    std::vector<Team> two_admins = teams;
    two_admins.push_back({.name = "More admins", .members = {person("bob@x"), person("cy@x")}, .id = 9, .admin = true});
    // The first administrators team is the one counted: Ada makes 1, and the two members of team 9
    // add nothing.
    EXPECT_EQ(admin_count(two_admins), 1u);
    EXPECT_TRUE(is_administrator(person("ada@x"), teams));
    EXPECT_FALSE(is_administrator(person("bob@x"), teams));
}

TEST_F(RowsFixture, DisplayNamesAndTeamEntries) {
    EXPECT_EQ(principal_display_name(Principal::team(3), teams, directory), "quant");
    // An unknown team has no name to show and gives an empty text, whereas an unknown user below
    // falls back to their id.
    EXPECT_EQ(principal_display_name(Principal::team(99), teams, directory), "");
    EXPECT_EQ(principal_display_name(Principal::user(person("ada@x")), teams, directory), "Ada");
    EXPECT_EQ(principal_display_name(Principal::user(person("zed@x")), teams, directory), "zed@x");

    const AccessEntry team_row{Principal::team(2), AccessSource::direct(), AccessLevel::kEditor};
    // Gives one entry per member in member order. Each takes the level of the team's row, and its
    // source names the team the access comes through.
    const std::vector<AccessEntry> people = team_entries(team_row, teams[0]);
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[1], (AccessEntry{Principal::user(person("bob@x")), AccessSource::via_team(2), AccessLevel::kEditor}));
}

TEST_F(RowsFixture, WhoHasAccessOrder) {
    const auto row = [](Principal who, AccessLevel level) { return AccessEntry{std::move(who), {}, level}; };
    std::vector<AccessEntry> rows = {
        row(Principal::user(person("cy@x")), AccessLevel::kViewer),
        row(Principal::user(person("bob@x")), AccessLevel::kViewer),
        row(Principal::team(3), AccessLevel::kViewer),
        row(Principal::user(person("ada@x")), AccessLevel::kNoLevel),  // me, first even without a level
        row(Principal::user(person("zed@x")), AccessLevel::kNoLevel),
        row(Principal::team(2), AccessLevel::kOwner),
    };
    const std::optional<PrincipalId> me = person("ada@x");
    std::vector<AccessEntry> sorted = rows;
    sort_access_rows(sorted, me, teams, directory);
    std::vector<std::string> names;
    for (const AccessEntry& entry : sorted) names.push_back(principal_display_name(entry.principal, teams, directory));
    // After the viewer come the teams, and "research" leads "quant" because owner outranks viewer
    // before names are compared. Among people with equal levels the name decides, ignoring case,
    // and zed@x comes last for want of a level.
    EXPECT_EQ(names, (std::vector<std::string>{"Ada", "research", "quant", "bob", "Cy", "zed@x"}));
}

TEST_F(RowsFixture, SearchPrincipals) {
    const auto ids = [](const std::vector<Principal>& found) {
        std::vector<std::string> out;
        for (const Principal& who : found)
            out.push_back(who.is_team() ? "team " + std::to_string(*who.team_id()) : who.user_id()->id);
        return out;
    };
    const std::vector<Principal> none;
    // Empty query: every non-admin team, then every non-agent person, each in name order.
    EXPECT_EQ(ids(search_principals("", true, true, teams, directory, none)),
              (std::vector<std::string>{"team 3", "team 2", "ada@x", "bob@x", "cy@x"}));
    const std::vector<Principal> leave_out = {Principal::user(person("bob@x")), Principal::team(3)};
    EXPECT_EQ(ids(search_principals("", true, true, teams, directory, leave_out)),
              (std::vector<std::string>{"team 2", "ada@x", "cy@x"}));
    // The query is trimmed and matched without regard to case, so it does find Bob, but he is in
    // the leave-out list.
    EXPECT_EQ(ids(search_principals("  BOB ", true, true, teams, directory, leave_out)), std::vector<std::string>{});
    EXPECT_EQ(ids(search_principals("@X", false, true, teams, directory, none)),  // matched by id
              (std::vector<std::string>{"ada@x", "bob@x", "cy@x"}));
    // The agent's name matches, yet an agent is not offered for any query.
    EXPECT_EQ(ids(search_principals("helper", true, true, teams, directory, none)), std::vector<std::string>{});
}

TEST_F(RowsFixture, PeopleRows) {
    const std::vector<PersonRow> rows = people_rows("", teams, directory);
    ASSERT_EQ(rows.size(), 3u);
    // The administrators team shows as the final flag and not among the team ids: Ada is in teams
    // 1 and 2, and 2 alone is listed.
    EXPECT_EQ(rows[0], (PersonRow{person("ada@x"), "Ada", "ada@x", {2}, true}));
    EXPECT_EQ(rows[1], (PersonRow{person("bob@x"), "bob", "bob@x", {3, 2}, false}));  // quant sorts before research
    EXPECT_EQ(rows[2].teams, std::vector<TeamId>{});
    EXPECT_EQ(people_rows("CY", teams, directory).size(), 1u);
}

TEST(DefaultGrantLevel, SecondOfferedElseOnlyElseNone) {
    const AccessLevel all[] = {AccessLevel::kViewer, AccessLevel::kEditor, AccessLevel::kOwner};
    EXPECT_EQ(default_grant_level(all), AccessLevel::kEditor);
    // One level is left, so there is no second to take and the only one is used.
    EXPECT_EQ(default_grant_level(std::span(all).subspan(2)), AccessLevel::kOwner);
    EXPECT_EQ(default_grant_level({}), AccessLevel::kNoLevel);
}

}  // namespace
}  // namespace velmar::access
