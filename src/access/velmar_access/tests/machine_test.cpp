/*
 * Drives an AccessMachine through whole exchanges with a simulated backend. Events and commands go
 * in, step() advances the machine, the requests it hands out are answered from AuthWorld and
 * routed back by job id, and the published updates are compared as text lines. Canned answers stay
 * in force until a test replaces them, so the moment of a world.set() decides which request sees
 * it. Tests that check traffic empty the world's record of requests before the action they
 * examine.
 */
#include "access/velmar_access/machine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "access/velmar_access/tests/world.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_access::machine_tests {

using testing::AuthWorld;
using testing::describe;

// GoogleTest builds a new fixture for every test, so the world, the machine and the set of lost
// answers start fresh and tests may run in any order.
class Machine : public ::testing::Test {
protected:
    // Steps and answers every request until nothing is asked any more; the published lines.
    std::vector<std::string> settle() {
        // The bound of 50 rounds keeps a test from looping forever should every answer lead to
        // another request.
        for (int round = 0; round < 50; ++round) {
            // Stepping comes before the check for requests, so the last round still works in the
            // previous replies and produces their output before the loop ends.
            machine.step(1000);
            auto requests = machine.take_requests();
            if (requests.empty()) break;
            answer(std::move(requests));
        }
        return take();
    }
    void answer(std::vector<std::pair<std::uint64_t, session::RestRequest>> requests) {
        for (auto& [job, request] : requests) {
            const std::string method(session::method_text(request.method));
            // The world is asked before the loss is looked up, so a request whose reply gets cut
            // off still appears in take_seen(). The patch counts further down depend on that.
            auto [status, body] = world.answer(method, request.path, request.body.value_or(""));
            // erase() returns how many entries it removed, so one entry spoils one answer only;
            // the next request with the same method and path gets its reply.
            if (lost.erase(method + " " + request.path) > 0) {
                machine.route_rest_reply(job, session::RestReply{session::RestFailure{"Transferred a partial file"}});
                continue;
            }
            machine.route_rest_reply(job, session::RestReply{session::RestTextReply{
                                              static_cast<std::uint16_t>(status), std::move(body)}});
        }
    }
    // Renders the updates as lines so that one vector comparison checks both content and order.
    // What was taken once does not come back, so each call shows just what was published since the
    // one before.
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        for (const AccessUpdate& update : machine.take_output()) lines.push_back(describe(update));
        return lines;
    }
    // Brings the machine to the ready state and discards the opening output and requests, leaving
    // later expectations with only what the test itself causes. Answers that the first load should
    // see must be set before this call.
    void start() {
        machine.apply_event(testing::ready_event());
        settle();
        world.take_seen();
    }

    AuthWorld world;
    AccessMachine machine;
    std::set<std::string> lost;  // requests ("PATCH /path") whose next answer is cut off
};

TEST_F(Machine, ReadyFetchesMeRolesAndPiecesThenPublishes) {
    machine.apply_event(testing::ready_event());
    ASSERT_EQ(machine.take_frames().size(), 1u);
    EXPECT_EQ(settle(), (std::vector<std::string>{"Status Loading", "Status Ready", "Teams Admins,Ops"}));
    const std::vector<std::string> seen = world.take_seen();
    // The order counts as well: identity and role list first, then my own grants, then the roles
    // by ascending id with members before grants.
    const std::vector<std::string> want = {
        "GET /api/auth/user/id/0",      "GET /api/auth/role",           "GET /api/auth/user/id/5/grant",
        "GET /api/auth/role/1/member",  "GET /api/auth/role/1/grant",   "GET /api/auth/role/12/member",
        "GET /api/auth/role/12/grant",  "GET /api/auth/role/20/member", "GET /api/auth/role/20/grant",
        "GET /api/auth/role/21/member", "GET /api/auth/role/21/grant",  "GET /api/auth/role/30/grant",
    };
    EXPECT_EQ(seen, want);  // PUBLIC ACCESS has no members to fetch, system_user nothing at all

    const std::vector<access::Team> teams = machine.team_list();
    ASSERT_EQ(teams.size(), 2u);
    EXPECT_TRUE(teams[0].admin);
    EXPECT_FALSE(teams[0].can_delete);
    // Ops has two members but one manager: managing a team follows from grants on role 12 held by
    // a personal role, not from belonging to the team.
    EXPECT_EQ(teams[1].managers, std::vector{access::PrincipalId::user("me@x.org")});
    EXPECT_EQ(teams[1].members.size(), 2u);
    EXPECT_TRUE(teams[1].can_manage && teams[1].can_delete);
}

TEST_F(Machine, CommandsWaitForACompleteWorldAndAnswerAfterTheRefetch) {
    // Before the first complete step: queued, carried out in the step that publishes ready.
    machine.apply_command(access::command::Refresh{1});
    machine.apply_event(testing::ready_event());
    // The first Teams line belongs to the ready state, the second to the refetch that Refresh asks
    // for; Done 1 must come after that second one.
    EXPECT_EQ(settle(),
              (std::vector<std::string>{"Status Loading", "Status Ready", "Teams Admins,Ops", "Teams Admins,Ops", "Done 1"}));

    // After ready was published, a new role's pieces make the world incomplete again; a command
    // posted then runs once they are in, not at the next reconnection.
    world.set("GET /api/auth/role",
              R"([{"id":1,"displayName":"group/superuser"},{"id":12,"displayName":"group/Ops"},)"
              R"({"id":20,"displayName":"user/me@x.org"},{"id":50,"displayName":"group/QA"}])");
    world.set("GET /api/auth/role/50/member", "[]");
    world.set("GET /api/auth/role/50/grant", "[]");
    // The event only makes the machine read the role list again; role 50 becomes known through the
    // answer set above.
    machine.apply_event(testing::auth_event("ROLE_ADDED", R"("50")"));
    machine.step(1000);
    answer(machine.take_requests());  // the role list: role 50 now lacks members and grants
    // Guards the premise of this half: were the world already complete here, the delete would run
    // at once and the waiting would go untested.
    ASSERT_FALSE(machine.complete());
    machine.apply_command(access::command::DeleteTeam{50, 2});
    world.set("DELETE /api/auth/role/50", "", 204);
    // The canned role list still names role 50 after the delete, so QA stays in the last Teams
    // line. Done 2 rests on the 204 answer, not on that list.
    EXPECT_EQ(settle(), (std::vector<std::string>{"Teams Admins,Ops,QA", "Teams Admins,Ops,QA", "Done 2"}));
}

TEST_F(Machine, RefusalsAnswerAtOnceWithoutARequest) {
    start();
    machine.apply_command(access::command::DeleteTeam{1, 3});
    machine.apply_command(access::command::DeleteTeam{99, 4});
    machine.apply_command(access::command::CreateTeam{"ops", 5});
    machine.apply_command(access::command::AddManager{1, access::PrincipalId::user("me@x.org"), 6});
    machine.apply_command(access::command::AddMember{12, access::PrincipalId::user("nobody@x.org"), 7});
    machine.apply_command(access::command::RemoveManager{12, access::PrincipalId::user("ann@x.org"), 8});
    EXPECT_EQ(settle(), (std::vector<std::string>{"Done 3 PermissionDenied", "Done 4 NotFound", "Created 5 NameExists",
                                                  "Done 6 PermissionDenied", "Done 7 NotFound", "Done 8 NotFound"}));
    EXPECT_EQ(world.take_seen(), std::vector<std::string>{});
}

TEST_F(Machine, ManagersGetOnlyTheGrantsTheyLack) {
    start();
    world.set("PATCH /api/auth/role/20", "", 204);
    // This is the state after the patch. The machine read the earlier grants in start(), so the
    // refetch following the patch is the first to see this answer, and the missing grant is still
    // worked out from the old ones.
    world.set("GET /api/auth/role/20/grant",
              R"([{"grantType":"ROLE_MEMBERSHIP","resourceType":"ROLE","resourceId":"12"},)"
              R"({"grantType":"DELETE","resourceType":"ROLE","resourceId":"12"},)"
              R"({"grantType":"RESOURCE_PERMISSION","resourceType":"ROLE","resourceId":"12"}])");
    machine.apply_command(access::command::AddManager{12, access::PrincipalId::user("Me@x.org"), 6});
    EXPECT_EQ(settle(), (std::vector<std::string>{"Teams Admins,Ops", "Done 6"}));
    const std::vector<std::string> seen = world.take_seen();
    ASSERT_EQ(seen.size(), 3u);  // the patch, then the personal role's grants and mine
    EXPECT_EQ(seen[0], R"(PATCH /api/auth/role/20 [{"op":"add","path":"/grants/-","value":[)"
                       R"({"grantType":"RESOURCE_PERMISSION","resourceType":"ROLE","resourceId":"12"}]}])");
    EXPECT_EQ(seen[1], "GET /api/auth/role/20/grant");
    EXPECT_EQ(seen[2], "GET /api/auth/user/id/5/grant");

    // Everything held already: nothing is sent, the answer still follows a Teams update.
    machine.apply_command(access::command::AddManager{12, access::PrincipalId::user("me@x.org"), 7});
    EXPECT_EQ(settle(), (std::vector<std::string>{"Teams Admins,Ops", "Done 7"}));
    EXPECT_EQ(world.take_seen(), std::vector<std::string>{});
}

TEST_F(Machine, CreateAnswersAfterTheNewRoleIsLoaded) {
    start();
    world.set("POST /api/auth/role", R"({"roleId":50})");
    world.set("GET /api/auth/role",
              R"([{"id":1,"displayName":"group/superuser"},{"id":12,"displayName":"group/Ops"},)"
              R"({"id":20,"displayName":"user/me@x.org"},{"id":50,"displayName":"group/QA"}])");
    world.set("GET /api/auth/role/50/member", "[]");
    world.set("GET /api/auth/role/50/grant", "[]");
    // The blanks around the name are trimmed and the group/ prefix is added, so " QA " is sent as
    // "group/QA".
    machine.apply_command(access::command::CreateTeam{" QA ", 7});
    // The Teams line comes before the answer, so whoever receives team 50 as the result has
    // already been shown a list that contains it.
    EXPECT_EQ(settle(), (std::vector<std::string>{"Teams Admins,Ops,QA", "Created 7 team 50"}));
    const std::vector<std::string> seen = world.take_seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], R"(POST /api/auth/role {"displayName":"group/QA"})");

    // 4294967296 is 2^32, one more than an unsigned 32-bit number can hold. The reply itself
    // decodes, so the refusal comes from the narrowing to TeamId, and no Teams update goes ahead
    // of it.
    world.set("POST /api/auth/role", R"({"roleId":4294967296})");
    machine.apply_command(access::command::CreateTeam{"Big", 8});
    EXPECT_EQ(settle(), (std::vector<std::string>{"Created 8 Rejected(\"role id 4294967296 does not fit a TeamId\")"}));
}

// A team created or a member removed whose answer was lost: the refetch that follows says what
// the backend did, and only when it cannot be read is the command "not confirmed".
TEST_F(Machine, CommandsWhoseReplyWasLostAreSettledByTheRefetch) {
    const std::string kRoles = R"({"id":1,"displayName":"group/superuser"},{"id":12,"displayName":"group/Ops"},)"
                               R"({"id":20,"displayName":"user/me@x.org"},{"id":21,"displayName":"user/ann@x.org"})";
    const std::string kWithQa = "[" + kRoles + R"(,{"id":50,"displayName":"group/QA"}])";
    const std::string kWithoutQa = "[" + kRoles + "]";
    struct Case {
        const char* name;
        unsigned status;
        // The answer given to the refetch after the lost reply; together with status it decides
        // the outcome.
        std::string listing;  // the role list (for the create) or Ops's members (for the removal)
        std::string outcome;
    };
    const Case kCreates[] = {
        {"created", 200, kWithQa, "Created 1 team 50"},
        {"never landed", 200, kWithoutQa,
         "Created 2 Rejected(\"Could not create team 'QA': no reply from the server, and the team list does not show "
         "it\")"},
        {"list unreadable", 500, "",
         "Created 3 NotConfirmed(\"Creating team 'QA' is not confirmed: no reply from the server, and the team list "
         "could not be read\")"},
    };
    const Case kRemovals[] = {
        {"removed", 200, R"([{"id":5,"email":"me@x.org"}])", "Done 4"},
        {"never landed", 200, R"([{"id":6,"email":"ann@x.org"},{"id":5,"email":"me@x.org"}])",
         "Done 5 Rejected(\"The team's members were not changed: no reply from the server, and the members do not "
         "show the change\")"},
        {"members unreadable", 503, "",
         "Done 6 NotConfirmed(\"The change of the team's members is not confirmed: no reply from the server, and the "
         "members could not be read\")"},
    };
    start();
    world.set("POST /api/auth/role", R"({"roleId":50})");
    world.set("GET /api/auth/role/50/member", "[]");
    world.set("GET /api/auth/role/50/grant", "[]");
    // Counts on through all three loops, giving ids 1 to 9, and the expected outcomes spell these
    // numbers out. Inserting or moving a row means renumbering the rows after it.
    RequestId request = 0;
    for (const Case& c : kCreates) {
        SCOPED_TRACE(c.name);
        // Takes QA out of the machine's view again. If the previous case left the team in place,
        // the next create would be refused as NameExists without sending the POST that is to be
        // lost.
        world.set("GET /api/auth/role", kWithoutQa);
        // The id 100 lies outside the range used by the cases, so this answer cannot be mistaken
        // for one of theirs.
        machine.apply_command(access::command::Refresh{100});
        settle();
        lost.insert("POST /api/auth/role");
        // Set only after the refresh has settled, so that this listing answers the refetch caused
        // by the lost create and not the one that prepares the case.
        world.set("GET /api/auth/role", c.listing, c.status);
        machine.apply_command(access::command::CreateTeam{"QA", ++request});
        const std::vector<std::string> lines = settle();
        // Searches for the outcome instead of comparing all lines, because the Teams updates
        // around it differ from case to case.
        EXPECT_NE(std::ranges::find(lines, c.outcome), lines.end()) << fmt::format("{}", fmt::join(lines, "\n"));
    }
    // The last create case left the role list answering 500; the removals need a readable list
    // again.
    world.set("GET /api/auth/role", kWithoutQa);
    world.set("PATCH /api/auth/role/12", "", 204);
    for (const Case& c : kRemovals) {
        SCOPED_TRACE(c.name);
        // Puts Ann back among the members, since a case that removed her would leave the next one
        // with nobody to remove.
        world.set("GET /api/auth/role/12/member", R"([{"id":6,"email":"ann@x.org"},{"id":5,"email":"me@x.org"}])");
        machine.apply_command(access::command::Refresh{100});
        settle();
        lost.insert("PATCH /api/auth/role/12");
        world.set("GET /api/auth/role/12/member", c.listing, c.status);
        machine.apply_command(access::command::RemoveMember{12, access::PrincipalId::user("ann@x.org"), ++request});
        const std::vector<std::string> lines = settle();
        EXPECT_NE(std::ranges::find(lines, c.outcome), lines.end()) << fmt::format("{}", fmt::join(lines, "\n"));
    }
    // For a delete the evidence is reversed: a list without QA confirms the command, and a list
    // that still shows it means the delete did not happen. An unreadable list proves neither.
    const Case kDeletes[] = {
        {"deleted", 200, kWithoutQa, "Done 7"},
        {"never landed", 200, kWithQa,
         "Done 8 Rejected(\"Could not delete team 'QA': no reply from the server, and the team list still shows it\")"},
        {"list unreadable", 500, "",
         "Done 9 NotConfirmed(\"Deleting team 'QA' is not confirmed: no reply from the server, and the team list could "
         "not be read\")"},
    };
    world.set("DELETE /api/auth/role/50", "", 204);
    for (const Case& c : kDeletes) {
        SCOPED_TRACE(c.name);
        // Role 50 has to be known before the delete is posted, otherwise the command ends as
        // NotFound and no DELETE goes out. Its members and grants were given answers before the
        // first loop.
        world.set("GET /api/auth/role", kWithQa);
        machine.apply_command(access::command::Refresh{100});
        settle();
        lost.insert("DELETE /api/auth/role/50");
        world.set("GET /api/auth/role", c.listing, c.status);
        machine.apply_command(access::command::DeleteTeam{50, ++request});
        const std::vector<std::string> lines = settle();
        EXPECT_NE(std::ranges::find(lines, c.outcome), lines.end()) << fmt::format("{}", fmt::join(lines, "\n"));
    }
}

TEST_F(Machine, TwoStepGrantChangeRefetchesWhenTheSecondPatchFails) {
    // Set before start(), so that Ann's personal role 21 enters the test with READ and WRITE on
    // the dashboard.
    world.set("GET /api/auth/role/21/grant",
              R"([{"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"9"},)"
              R"({"grantType":"WRITE","resourceType":"ASSET_DASHBOARD","resourceId":"9"}])");
    start();
    const access::ResourceKey dashboard{access::ResourceKind::asset("DASHBOARD", access::AssetBody::kVersioned), "9"};
    // Watching the dashboard makes its entries part of the output, which is why a later change of
    // grants shows up as an Item line before the answer.
    machine.apply_command(access::command::Watch{dashboard});
    EXPECT_EQ(settle(), (std::vector<std::string>{"Item 1 entries"}));

    // Editor on a versioned asset: add VERSION, then remove WRITE; the removal fails after the
    // addition landed, so the role's grants are fetched again before the failure is answered.
    world.set("PATCH /api/auth/role/21", "", 204);
    machine.apply_command(access::command::Grant{access::Principal::user(access::PrincipalId::user("ann@x.org")),
                                                 dashboard, access::AccessLevel::kEditor, 9});
    // Stepped by hand instead of through settle(), because both patches go to the same path and
    // the world holds one answer per path. Stopping between them lets the first succeed and the
    // second fail.
    machine.step(1000);
    auto first = machine.take_requests();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].second.body->find(R"("op":"add")"), std::string::npos);
    EXPECT_NE(first[0].second.body->find("VERSION"), std::string::npos);
    answer(std::move(first));
    // The first reply has already been routed, so the 500 meets only the patch that removes WRITE.
    world.set("PATCH /api/auth/role/21", R"({"message":"boom"})", 500);
    world.set("GET /api/auth/role/21/grant",
              R"([{"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"9"},)"
              R"({"grantType":"WRITE","resourceType":"ASSET_DASHBOARD","resourceId":"9"},)"
              R"({"grantType":"VERSION","resourceType":"ASSET_DASHBOARD","resourceId":"9"}])");
    EXPECT_EQ(settle(), (std::vector<std::string>{"Item 1 entries", "Done 9 Rejected(\"boom\")"}));
    const std::vector<std::string> seen = world.take_seen();
    // The first patch, the failed second one and the refetch, with nothing sent in between.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[1].find(R"("op":"remove")"), std::string::npos);
    EXPECT_EQ(seen[2], "GET /api/auth/role/21/grant");
    // READ, WRITE and VERSION: the machine must hold what the backend really has after half a
    // change, neither the two grants from before nor the two that were wanted.
    EXPECT_EQ(machine.roles().at(21).grants->size(), 3u);
}

// Grant changes whose answer was lost: the role's grants read after it say whether the backend
// made the change; a level change whose first half shows goes on with its second; only grants
// that cannot be read leave it "not confirmed".
TEST_F(Machine, GrantChangesWhoseReplyWasLostAreSettledByTheRolesGrants) {
    const std::string kRead = R"({"grantType":"READ","resourceType":"ASSET_DASHBOARD","resourceId":"9"})";
    const std::string kWrite = R"({"grantType":"WRITE","resourceType":"ASSET_DASHBOARD","resourceId":"9"})";
    const std::string kVersion = R"({"grantType":"VERSION","resourceType":"ASSET_DASHBOARD","resourceId":"9"})";
    std::string managed;  // the three grants that make Ann a manager of Ops
    // The doubled braces come out of fmt as single literal ones, and the leading {} puts a comma
    // before each grant but the first. The result has no brackets, so the cases add their own.
    for (const char* type : {"ROLE_MEMBERSHIP", "DELETE", "RESOURCE_PERMISSION"})
        managed += fmt::format(R"({}{{"grantType":"{}","resourceType":"ROLE","resourceId":"12"}})", managed.empty() ? "" : ",", type);
    const access::ResourceKey dashboard{access::ResourceKind::asset("DASHBOARD", access::AssetBody::kVersioned), "9"};
    const access::Principal ann = access::Principal::user(access::PrincipalId::user("ann@x.org"));
    enum class Command { kViewer, kEditor, kManager };
    struct Case {
        const char* name;
        Command command;
        std::string before;  // Ann's grants before the change
        unsigned status;     // of the grants read after the lost reply
        std::string after;
        std::string outcome;
        // Rows that leave this out expect one patch. Only the editor change whose addition shows
        // in the grants goes on to a second.
        std::size_t patches = 1;  // the PATCHes of Ann's role sent
    };
    const Case kCases[] = {
        {"viewer made", Command::kViewer, "[]", 200, "[" + kRead + "]", "Done 1"},
        {"viewer never landed", Command::kViewer, "[]", 200, "[]",
         "Done 2 Rejected(\"The access change was not made: no reply from the server, and the grants do not show it\")"},
        {"grants unreadable", Command::kViewer, "[]", 503, "",
         "Done 3 NotConfirmed(\"The access change is not confirmed: no reply from the server, and the grants could not be "
         "read\")"},
        // Viewer to editor on a versioned asset adds VERSION, then removes WRITE: the addition
        // shows, so the removal goes out and its own answer ends the change.
        {"first half made", Command::kEditor, "[" + kRead + "," + kWrite + "]", 200,
         "[" + kRead + "," + kWrite + "," + kVersion + "]", "Done 4", 2},
        {"first half never landed", Command::kEditor, "[" + kRead + "," + kWrite + "]", 200, "[" + kRead + "," + kWrite + "]",
         "Done 5 Rejected(\"The access change was not made: no reply from the server, and the grants do not show it\")"},
        {"manager made", Command::kManager, "[]", 200, "[" + managed + "]", "Done 6"},
        {"manager never landed", Command::kManager, "[]", 200, "[]",
         "Done 7 Rejected(\"The change of the team's managers was not made: no reply from the server, and the grants do "
         "not show it\")"},
    };
    start();
    machine.apply_command(access::command::Watch{dashboard});
    settle();
    // Row number and request id run together from 1 to 7 and are written into the expected
    // outcomes, so the order of the rows matters.
    RequestId request = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        world.set("GET /api/auth/role/21/grant", c.before);
        // Makes the machine read role 21 again, so every case starts from its own grants whatever
        // the case before left behind, including grants that could not be read.
        machine.apply_event(testing::auth_event("ROLE_GRANT_CHANGE", R"("21")"));
        settle();
        // Drops the request made by this preparation, so the count below covers the command alone.
        world.take_seen();
        world.set("PATCH /api/auth/role/21", "", 204);
        // Spoils one answer only. In the two-patch case the removal of WRITE goes to the same path
        // and receives the 204.
        lost.insert("PATCH /api/auth/role/21");
        machine.step(1000);
        ++request;
        if (c.command == Command::kManager)
            machine.apply_command(access::command::AddManager{12, access::PrincipalId::user("ann@x.org"), request});
        else
            machine.apply_command(access::command::Grant{
                ann, dashboard, c.command == Command::kViewer ? access::AccessLevel::kViewer : access::AccessLevel::kEditor,
                request});
        machine.step(1000);
        answer(machine.take_requests());  // the patch, whose answer is lost
        // Changed only once the patch has been handed its lost reply, so the grants in after are
        // what the machine reads to settle the question.
        world.set("GET /api/auth/role/21/grant", c.after, c.status);
        const std::vector<std::string> lines = settle();
        EXPECT_NE(std::ranges::find(lines, c.outcome), lines.end()) << fmt::format("{}", fmt::join(lines, "\n"));
        const std::vector<std::string> seen = world.take_seen();
        const auto patches = std::ranges::count_if(seen, [](const std::string& line) { return line.starts_with("PATCH "); });
        EXPECT_EQ(static_cast<std::size_t>(patches), c.patches) << fmt::format("{}", fmt::join(seen, "\n"));
        // With two patches the last request must be a read of the grants. That canned answer still
        // lists WRITE, yet the outcome is Done 4, because the removal got a reply of its own and
        // is not judged by the grants.
        if (c.patches == 2) EXPECT_NE(seen.back().find("GET /api/auth/role/21/grant"), std::string::npos);
    }
}

// A piece that fails to load must not hold up the ready state: the team is published with no
// members and a warning is logged. A later event for the role fetches the piece again, and the
// team list is published once more.
TEST_F(Machine, FailedPiecesShowEmptyUntilTheyLoad) {
    test_support::LogCapture logs;
    world.set("GET /api/auth/role/12/member", "", 500);
    machine.apply_event(testing::ready_event());
    EXPECT_EQ(settle(), (std::vector<std::string>{"Status Loading", "Status Ready", "Teams Admins,Ops"}));
    EXPECT_TRUE(logs.contains("[velmar-access] members of role 12 failed (Rejected(\"server answered HTTP 500\")); shown empty"));

    world.set("GET /api/auth/role/12/member", R"([{"id":6,"email":"ann@x.org"}])");
    machine.apply_event(testing::auth_event("ROLE_MEMBERSHIP_CHANGE", R"("12")"));
    EXPECT_EQ(settle(), (std::vector<std::string>{"Teams Admins,Ops"}));
}

TEST_F(Machine, AuthEventsFetchWhatTheyName) {
    start();
    // The role list is fetched as a whole, so the id in ROLE_ADDED plays no part. Ids 40 and 77
    // lead to no request, role 30 has no members to read, and a change to Ann's role 21 leaves my
    // own grants alone. The fetched paths are compared in order.
    const struct {
        std::string_view type;
        std::string_view ids;
        std::vector<std::string> fetched;
    } cases[] = {
        {"ROLE_ADDED", R"("12")", {"GET /api/auth/role"}},
        {"ROLE_DELETED", "", {"GET /api/auth/role", "GET /api/auth/user/id/5/grant"}},
        // PUBLIC ACCESS: its grants and then mine; a team I belong to likewise.
        {"ROLE_GRANT_CHANGE", R"("30")", {"GET /api/auth/role/30/grant", "GET /api/auth/user/id/5/grant"}},
        {"ROLE_GRANT_CHANGE", R"("12","40","77")", {"GET /api/auth/role/12/grant", "GET /api/auth/user/id/5/grant"}},
        {"ROLE_GRANT_CHANGE", R"("21")", {"GET /api/auth/role/21/grant"}},
        {"ROLE_MEMBERSHIP_CHANGE", R"("30","12")", {"GET /api/auth/role/12/member"}},
        {"USER_ONLINE", R"("12")", {}},
        {"SOMETHING_NEW", "", {}},
    };
    test_support::LogCapture logs;
    for (const auto& [type, ids, fetched] : cases) {
        SCOPED_TRACE(fmt::format("{} [{}]", type, ids));
        machine.apply_event(testing::auth_event(type, ids));
        settle();
        EXPECT_EQ(world.take_seen(), fetched);
    }
    // Exactly one warning over all rows shows that USER_ONLINE is a known type that needs no
    // fetch, unlike SOMETHING_NEW.
    EXPECT_EQ(logs.matching("[velmar-access] unknown Auth event type").size(), 1u);
    EXPECT_TRUE(logs.contains("[velmar-access] unknown Auth event type SOMETHING_NEW; ignored"));
}

TEST_F(Machine, FetchesOfOneKeyCoalesceBehindTheRunningOne) {
    start();
    machine.apply_event(testing::auth_event("ROLE_MEMBERSHIP_CHANGE", R"("12")"));
    machine.step(1000);
    auto first = machine.take_requests();
    // The request is now out but unanswered, which is the state in which the next two events must
    // be held back.
    ASSERT_EQ(first.size(), 1u);
    machine.apply_event(testing::auth_event("ROLE_MEMBERSHIP_CHANGE", R"("12")"));
    machine.apply_event(testing::auth_event("ROLE_MEMBERSHIP_CHANGE", R"("12")"));
    EXPECT_TRUE(machine.take_requests().empty());
    answer(std::move(first));
    // Two events arrived meanwhile, yet one request follows: whatever changed during the running
    // fetch is covered by a single later read. It is available as soon as the first reply is
    // routed, without another step.
    const auto refetch = machine.take_requests();
    ASSERT_EQ(refetch.size(), 1u);
    EXPECT_EQ(refetch[0].second.path, "/api/auth/role/12/member");
    // refetch is const, so its elements are copied into a new vector for answer(), which takes its
    // argument by value.
    answer({refetch.begin(), refetch.end()});
    // The refetched answer is published even though it changed nothing; the first was not.
    EXPECT_EQ(settle(), (std::vector<std::string>{"Teams Admins,Ops"}));
}

TEST_F(Machine, LostSessionReportsOfflineOnceAndReadyAgainAfterReconnect) {
    start();
    machine.take_output();
    machine.apply_event(testing::lost_event());
    machine.apply_event(session::SessionEvent{session::SessionReconnecting{1}});
    // Losing the session and the reconnection attempt after it both mean offline, but only one
    // line may be published.
    EXPECT_EQ(settle(), (std::vector<std::string>{"Status Offline"}));
    machine.apply_event(testing::ready_event());
    // Unlike the first connection, a reconnection goes straight to Ready with no Loading line
    // before it.
    EXPECT_EQ(settle(), (std::vector<std::string>{"Status Ready", "Teams Admins,Ops"}));
}

TEST_F(Machine, UnknownJobsAreDroppedWithAWarning) {
    test_support::LogCapture logs;
    // The machine has handed out no request, so no job 77 exists. The reply itself is well formed,
    // which leaves the unknown id as the only reason to drop it.
    machine.route_rest_reply(77, session::RestReply{session::RestTextReply{200, "[]"}});
    EXPECT_TRUE(logs.contains("[velmar-access] rest reply for an unknown job #77; dropped"));
}

}  // namespace velmar::velmar_access::machine_tests
