/*
 * Drives AccessMock through its public calls and checks the updates it queues. Most tests issue a
 * batch of operations, pump once, and compare the whole result with expected text, one line per
 * update, so the order and number of updates are tested along with their content. The fixture
 * discards the start-up updates first; the tests that need those, or another acting user, build
 * their own mock. Request numbers start at 0 in each mock and teams appear by id in grants but by
 * name in team lists.
 */
#include "access/velmar_access/access_mock.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "access/principals/directory.hpp"

namespace velmar::velmar_access {
namespace {

using access::AccessError;
using access::ResourceKind;

const ResourceKey kChannel{ResourceKind::channel(), "42"};

// Keeps the part before the first dot. With no dot, find returns npos and substr keeps the whole
// id.
std::string short_id(const PrincipalId& who) { return who.id.substr(0, who.id.find('.')); }

std::string level_name(AccessLevel level) {
    switch (level) {
        case AccessLevel::kViewer: return "Viewer";
        case AccessLevel::kEditor: return "Editor";
        case AccessLevel::kOwner: return "Owner";
        // A level outside the three named ones stays visible as its number; the grant printed as
        // "grace L255" takes this path.
        default: return fmt::format("L{}", static_cast<int>(level));
    }
}

std::string principal_name(const Principal& who) {
    // Teams print by id, so "team 2" in an item line is research and "team 3" is quant. user_id()
    // is dereferenced only for a principal that is not a team.
    return who.is_team() ? fmt::format("team {}", *who.team_id()) : short_id(*who.user_id());
}

std::string error_text(const AccessError& error) {
    switch (error.code) {
        case AccessError::Code::kNotFound: return "NotFound";
        case AccessError::Code::kPermissionDenied: return "PermissionDenied";
        case AccessError::Code::kNameExists: return "NameExists";
        // Derived carries the team the access comes through, and Rejected carries its message, so
        // both details take part in the comparison. Codes without a case here all read "other" and
        // cannot be told apart.
        case AccessError::Code::kDerived: return fmt::format("Derived {}", error.team);
        case AccessError::Code::kRejected: return fmt::format("Rejected '{}'", error.text);
        default: return "other";
    }
}

// One line per update, short enough to compare whole pumps at a glance.
std::string describe(const AccessUpdate& update) {
    if (const auto* teams = std::get_if<access::TeamsUpdate>(&update)) {
        std::vector<std::string> names;
        for (const access::Team& team : teams->teams) names.push_back(team.name);
        return fmt::format("Teams {} create={}", fmt::join(names, ","), teams->can_create);
    }
    if (const auto* created = std::get_if<access::CreatedUpdate>(&update)) {
        return created->result ? fmt::format("Created #{} id {}", created->request, *created->result)
                               : fmt::format("Created #{} {}", created->request, error_text(created->result.error()));
    }
    if (const auto* done = std::get_if<access::DoneUpdate>(&update))
        return fmt::format("Done #{} {}", done->request, done->error ? error_text(*done->error) : "ok");
    // The status prints as its numeric value, so renumbering that enum changes the expected text.
    if (const auto* status = std::get_if<access::StatusUpdate>(&update))
        return fmt::format("Status {}", static_cast<int>(status->status));
    // The last alternative is taken without a test: std::get throws if an update is none of the
    // types handled here, which fails the test instead of printing something misleading.
    const access::ItemAccess& item = std::get<access::ItemUpdate>(update).item;
    std::vector<std::string> entries;
    // Entries keep the order the mock gives them. They are not sorted here, so a grant that moves
    // within the list fails a comparison.
    for (const access::AccessEntry& entry : item.entries) {
        EXPECT_EQ(entry.source, access::AccessSource::direct());
        entries.push_back(principal_name(entry.principal) + " " + level_name(entry.level));
    }
    return fmt::format("Item {}: {} org={} manage={}", item.key.id, fmt::join(entries, ", "), item.organisation,
                       item.can_manage);
}

// Each TEST_F gets a fresh fixture, and with it a fresh mock, so grants and request numbers do not
// carry over between tests. The mock is declared last but one, yet it is fully built before the
// constructor body pumps it.
class AccessMockTest : public testing::Test {
protected:
    AccessMockTest() { pump(); }  // past the start-up status and team list
    std::vector<std::string> pump() {
        mock.take_changed(0);
        std::vector<std::string> lines;
        for (const AccessUpdate& update : mock.take_updates()) lines.push_back(describe(update));
        return lines;
    }
    // Numbers count from 1: demo(1) is element 0 and demo(7) the last of the seven. demo(0) would
    // wrap round to a huge index.
    static PrincipalId demo(std::size_t number) { return AccessMock::seed_directory()[number - 1].principal; }
    const access::Team* team_named(std::string_view name) {
        // The refresh takes a request number, and the loop discards whatever other updates were
        // pending, so call this only after comparing the pump's lines.
        mock.refresh();
        mock.take_changed(0);
        for (const AccessUpdate& update : mock.take_updates())
            if (const auto* teams = std::get_if<access::TeamsUpdate>(&update)) {
                // The list is copied into the fixture because the updates vector dies with the
                // loop. The returned pointer refers to this copy and holds until the next call
                // that replaces it.
                last_teams = teams->teams;
                for (const access::Team& team : last_teams)
                    if (team.name == name) return &team;
            }
        return nullptr;
    }
    AccessMock mock;
    std::vector<access::Team> last_teams;
};

using Lines = std::vector<std::string>;

TEST(AccessMockStart, FirstPumpReportsReadyThenTeams) {
    AccessMock mock;
    EXPECT_FALSE(mock.busy());
    mock.take_changed(0);
    const std::vector<AccessUpdate> updates = mock.take_updates();
    // ASSERT rather than EXPECT, since the lines below index both updates.
    ASSERT_EQ(updates.size(), 2u);  // nothing is watched yet: no item
    EXPECT_EQ(describe(updates[0]), "Status 1");
    EXPECT_EQ(describe(updates[1]), "Teams Admins,quant,research create=true");
    const auto& teams = std::get<access::TeamsUpdate>(updates[1]).teams;
    // Teams are listed by name, not id: index 1 is quant (id 3) and index 2 is research (id 2).
    EXPECT_TRUE(teams[0].admin);
    EXPECT_TRUE(teams[0].managers.empty());
    EXPECT_FALSE(teams[0].can_delete);
    EXPECT_TRUE(teams[0].can_manage);
    EXPECT_TRUE(teams[2].can_delete);
    ASSERT_EQ(teams[1].members.size(), 3u);  // quant, members sorted by handle
    EXPECT_EQ(short_id(teams[1].members[0]), "chiara");
    mock.take_changed(0);
    EXPECT_TRUE(mock.take_updates().empty());  // the status is reported once
}

TEST(AccessMockStart, SeedDirectoryMatchesTheWorld) {
    const std::vector<principals::User> users = AccessMock::seed_directory();
    ASSERT_EQ(users.size(), 7u);
    const principals::UserId ids[] = {7, 12, 13, 14, 15, 16, 17};
    for (std::size_t at = 0; at < users.size(); ++at) {
        EXPECT_EQ(users[at].id, ids[at]);
        EXPECT_EQ(users[at].principal.kind, principals::PrincipalKind::kUser);
        EXPECT_EQ(users[at].display, users[at].name);
        EXPECT_EQ(users[at].photo, principals::PhotoState::kUnknown);
        if (at > 0) {
            // Strictly increasing, so there are no duplicates either. Other tests rely on this
            // when they write expected member lists in demo number order.
            EXPECT_LT(users[at - 1].principal, users[at].principal);  // demo order is member order
        }
    }
}

TEST_F(AccessMockTest, WatchingDeliversTheItemOnce) {
    mock.watch(kChannel);
    EXPECT_EQ(pump(), Lines{"Item 42: avery Owner, team 2 Editor, dev Viewer org=true manage=true"});
    mock.watch(kChannel);  // the same key again changes nothing
    EXPECT_EQ(pump(), Lines{});
    mock.watch(asset_key("SKILL", "77"));
    EXPECT_EQ(pump(), Lines{"Item 77: avery Owner, team 3 Editor, grace L255 org=true manage=true"});
    // Clearing the watch produces no update of its own.
    mock.watch(std::nullopt);
    EXPECT_EQ(pump(), Lines{});
}

TEST_F(AccessMockTest, RequestNumbersCountEveryNumberedOperation) {
    // Numbering starts at 0, and a refresh alone makes the mock busy until its answer has been
    // pumped out.
    EXPECT_EQ(mock.refresh(), 0u);
    EXPECT_TRUE(mock.busy());
    EXPECT_EQ(mock.delete_team(1), 1u);  // refused, still numbered
    mock.watch(kChannel);                // not numbered
    // The channel is already open to the organisation, yet the command still queues an item and a
    // Done line. set_general_access, by contrast, stays silent when nothing changes.
    EXPECT_EQ(mock.set_visibility(kChannel, GeneralAccess::kOrganisation), 2u);
    // The command's own item and answer were queued first; the watch's item joins at the pump.
    EXPECT_EQ(pump(), (Lines{"Teams Admins,quant,research create=true", "Done #0 ok", "Done #1 PermissionDenied",
                             "Item 42: avery Owner, team 2 Editor, dev Viewer org=true manage=true", "Done #2 ok",
                             "Item 42: avery Owner, team 2 Editor, dev Viewer org=true manage=true"}));
    EXPECT_FALSE(mock.busy());
}

TEST_F(AccessMockTest, CreateTeamChecksTheName) {
    mock.create_team("   ");
    mock.create_team("a/b");
    mock.create_team("ADMINS");
    mock.create_team("  risk desk ");
    // The name is trimmed before it is checked, so three spaces count as empty and "  risk desk "
    // is stored without its padding; "ADMINS" clashes with Admins despite the case. The refused
    // attempts use up request numbers but no team ids, hence request #3 yields id 4. The outer
    // parentheses stop the macro from splitting the list at its commas.
    EXPECT_EQ(pump(), (Lines{"Created #0 Rejected 'Enter a team name'",
                             "Created #1 Rejected 'Team names can't contain '/''", "Created #2 NameExists",
                             "Teams Admins,quant,research,risk desk create=true", "Created #3 id 4"}));
    const access::Team* created = team_named("risk desk");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->members.empty());
    // The acting user, demo user 1 here, becomes manager of the new team without becoming a
    // member.
    EXPECT_EQ(created->managers, std::vector<PrincipalId>{demo(1)});
}

TEST_F(AccessMockTest, AdminTeamIsProtected) {
    mock.delete_team(1);
    mock.add_manager(1, demo(2));
    mock.remove_manager(1, demo(1));
    mock.delete_team(99);
    mock.add_member(1, demo(2));  // administrators may add administrators
    // Refused calls leave only their Done line; the one accepted change also sends the team list
    // ahead of its answer.
    EXPECT_EQ(pump(), (Lines{"Done #0 PermissionDenied", "Done #1 PermissionDenied", "Done #2 PermissionDenied",
                             "Done #3 NotFound", "Teams Admins,quant,research create=true", "Done #4 ok"}));
}

TEST_F(AccessMockTest, DeletingATeamDropsItsGrants) {
    mock.watch(kChannel);
    pump();
    mock.delete_team(2);
    // The watched channel held a grant for team 2, so its item is sent again without that entry.
    // Deleting team 3 below sends no such item, as the channel has no grant for it.
    EXPECT_EQ(pump(), (Lines{"Teams Admins,quant create=true", "Item 42: avery Owner, dev Viewer org=true manage=true",
                             "Done #0 ok"}));
    // The unwatched dashboard lost its quant grant too, silently.
    mock.delete_team(3);
    // Watching only now is what reveals the loss: with quant still in place this item also lists
    // "team 3 Viewer", as the general access test shows.
    mock.watch(asset_key("DASHBOARD", "1001"));
    EXPECT_EQ(pump(), (Lines{"Teams Admins create=true", "Done #1 ok", "Item 1001: avery Owner org=false manage=true"}));
}

TEST_F(AccessMockTest, MembersAndManagers) {
    mock.remove_member(2, demo(7));   // not a member
    mock.add_member(2, demo(7));
    mock.add_member(2, demo(7));      // present already: still ok
    mock.add_manager(2, demo(6));     // managers need not be members
    mock.remove_manager(2, demo(5));  // not a manager
    mock.remove_member(2, demo(1));   // stays a manager
    // Adding someone already present still sends the team list, while the two NotFound cases send
    // only their answer.
    EXPECT_EQ(pump(), (Lines{"Done #0 NotFound", "Teams Admins,quant,research create=true", "Done #1 ok",
                             "Teams Admins,quant,research create=true", "Done #2 ok",
                             "Teams Admins,quant,research create=true", "Done #3 ok", "Done #4 NotFound",
                             "Teams Admins,quant,research create=true", "Done #5 ok"}));
    const access::Team* research = team_named("research");
    ASSERT_NE(research, nullptr);
    // demo(1) is gone from the members but still among the managers, so the two lists are
    // independent.
    EXPECT_EQ(research->members, (std::vector<PrincipalId>{demo(2), demo(3), demo(4), demo(7)}));
    EXPECT_EQ(research->managers, (std::vector<PrincipalId>{demo(1), demo(6)}));
}

TEST_F(AccessMockTest, GrantAndRemoveAccess) {
    mock.watch(kChannel);
    pump();
    mock.grant(kChannel, Principal::team(99), AccessLevel::kViewer);
    mock.grant(kChannel, Principal::user(demo(4)), AccessLevel::kEditor);  // replaced in place
    // Must come before team 2 loses its grant below: the answer "Derived 2" depends on research
    // still having access to the channel.
    mock.remove_access(kChannel, Principal::user(demo(3)));                 // only through research
    mock.remove_access(kChannel, Principal::user(demo(7)));
    mock.remove_access(kChannel, Principal::user(PrincipalId::agent(demo(4).id)));  // same text, other kind
    mock.remove_access(kChannel, Principal::team(2));
    // dev changes from Viewer to Editor in the same position, with no second entry. Only the two
    // successful changes, #1 and #5, send the item.
    EXPECT_EQ(pump(), (Lines{"Done #0 NotFound", "Item 42: avery Owner, team 2 Editor, dev Editor org=true manage=true",
                             "Done #1 ok", "Done #2 Derived 2", "Done #3 NotFound", "Done #4 NotFound",
                             "Item 42: avery Owner, dev Editor org=true manage=true", "Done #5 ok"}));
    // Granting on an item nobody watches answers without an item update.
    mock.grant(asset_key("DASHBOARD", "2002"), Principal::user(demo(2)), AccessLevel::kOwner);
    EXPECT_EQ(pump(), Lines{"Done #6 ok"});
}

TEST_F(AccessMockTest, SetGeneralAccessMirrorsOnlyChanges) {
    mock.watch(asset_key("DASHBOARD", "1001"));
    pump();
    mock.set_general_access(asset_key("DASHBOARD", "1001"), false);  // stored already
    EXPECT_EQ(pump(), Lines{});
    mock.set_general_access(asset_key("DASHBOARD", "1001"), true);
    // The changed value arrives as an item alone; this call has no request number and so no Done
    // line.
    EXPECT_EQ(pump(), Lines{"Item 1001: avery Owner, team 3 Viewer org=true manage=true"});
    EXPECT_FALSE(mock.busy());
}

TEST(AccessMockPermissions, NonAdministratorsNeedOwnershipOrManagement) {
    AccessMock mock;
    mock.set_me(AccessMock::seed_directory()[4].principal);  // demo user 5: quant's manager, a creator
    const PrincipalId someone = AccessMock::seed_directory()[1].principal;
    mock.take_changed(0);
    // Throws away the start-up status and team list, as the fixture does elsewhere.
    mock.take_updates();
    mock.add_member(3, someone);                                       // manages quant
    mock.add_member(2, someone);                                       // not research
    mock.grant(kChannel, Principal::user(someone), AccessLevel::kViewer);  // no owner grant
    mock.create_team("desk");
    mock.take_changed(0);
    std::vector<std::string> lines;
    for (const AccessUpdate& update : mock.take_updates()) lines.push_back(describe(update));
    EXPECT_EQ(lines, (Lines{"Teams Admins,quant,research create=true", "Done #0 ok", "Done #1 PermissionDenied",
                            "Done #2 PermissionDenied", "Teams Admins,desk,quant,research create=true",
                            "Created #3 id 4"}));

    // A team owner grant gives its members the item: demo user 6 is in quant, which owns nothing yet.
    mock.set_me(AccessMock::seed_directory()[5].principal);
    // Requests 0 to 3 were made as another user; changing the acting user does not restart the
    // numbering.
    EXPECT_EQ(mock.set_visibility(asset_key("SKILL", "77"), GeneralAccess::kPrivate), 4u);
    mock.set_me(AccessMock::seed_directory()[0].principal);
    mock.grant(asset_key("SKILL", "77"), Principal::team(3), AccessLevel::kOwner);
    mock.set_me(AccessMock::seed_directory()[5].principal);
    mock.set_visibility(asset_key("SKILL", "77"), GeneralAccess::kPrivate);
    mock.create_team("nope");  // neither administrator nor creator
    mock.take_changed(0);
    // Without this the six lines of the first round would still be in front of the new ones.
    lines.clear();
    for (const AccessUpdate& update : mock.take_updates()) lines.push_back(describe(update));
    // The same call by the same user is refused as #4 and accepted as #6, and only the owner grant
    // to quant (#5) lies between them. Nobody watches the item, so no item lines appear. One team
    // list closes the batch, although the acting user changed three times, and its create=false
    // belongs to the last of them.
    EXPECT_EQ(lines, (Lines{"Done #4 PermissionDenied", "Done #5 ok", "Done #6 ok", "Created #7 PermissionDenied",
                            "Teams Admins,desk,quant,research create=false"}));
}

}  // namespace
}  // namespace velmar::velmar_access
