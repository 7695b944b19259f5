/*
 * Drives an AccessPane against a scripted backend and checks what passes between them. submit()
 * queues actions and sets the marks a view shows while a change is pending; pump() sends the queue
 * and takes in the updates that the test placed in the backend. A DoneUpdate is matched to a
 * request by the number the backend returned for it, so the tests count requests from the first
 * refresh on. The rev_ counters are compared before and after a step, because their movement tells
 * a view what to rebuild.
 */
#include "access/access/pane.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::access::pane_tests {

// Records every call as a word and numbers the requests from 1; updates are handed out as queued.
class RecordingBackend final : public TeamsBackend {
public:
    RequestId refresh() override { return note("refresh"); }
    RequestId create_team(std::string_view name) override { return note("create " + std::string(name)); }
    RequestId delete_team(TeamId team) override { return note("delete " + std::to_string(team)); }
    RequestId add_member(TeamId team, const PrincipalId& user) override { return note(member_word("add", team, user)); }
    RequestId remove_member(TeamId team, const PrincipalId& user) override {
        return note(member_word("remove", team, user));
    }
    RequestId add_manager(TeamId team, const PrincipalId& user) override { return note(member_word("manage", team, user)); }
    RequestId remove_manager(TeamId team, const PrincipalId& user) override {
        return note(member_word("unmanage", team, user));
    }
    // Returns no request id, yet its word lands in the same list, so a watch also uses up a
    // number: a request noted right after "refresh" and "watch b1" gets id 3.
    void watch(const std::optional<ResourceKey>& resource) override {
        calls.push_back("watch " + (resource ? resource->id : std::string("none")));
    }
    // Principal and level are left out of the word, so two grants on one resource read the same in
    // `calls`.
    RequestId grant(const ResourceKey& resource, const Principal&, AccessLevel) override {
        return note("grant " + resource.id);
    }
    RequestId remove_access(const ResourceKey& resource, const Principal&) override {
        return note("revoke " + resource.id);
    }
    RequestId set_visibility(const ResourceKey& resource, GeneralAccess) override { return note("visibility " + resource.id); }
    void take_changed(std::uint64_t now_ms) override { last_now_ms = now_ms; }
    // Leaves `updates` empty, so a batch reaches one pump and the next pump sees nothing unless
    // the test queues more.
    std::vector<AccessUpdate> take_updates() override { return std::exchange(updates, {}); }
    bool busy() const override { return false; }

    std::vector<std::string> calls;
    std::vector<AccessUpdate> updates;
    std::uint64_t last_now_ms = 0;

private:
    static std::string member_word(std::string_view verb, TeamId team, const PrincipalId& user) {
        return std::string(verb) + " " + std::to_string(team) + " " + user.id;
    }
    // The id is the length of `calls` after the push. Clearing `calls` restarts the numbering at
    // 1, so a test that completes requests by id must not clear the list in between.
    RequestId note(std::string call) {
        calls.push_back(std::move(call));
        return calls.size();
    }
};

// The value has no meaning to the tests beyond arriving unchanged in `last_now_ms`.
constexpr std::uint64_t kPaneNow = 1'700'000'000'000;
const PrincipalId kPaneAda = PrincipalId::user("ada@x.org");
const ResourceKey kPaneBoard{ResourceKind::asset("DASHBOARD", AssetBody::kVersioned), "b1"};

TEST(AccessPane, TheFirstPumpRefreshesBeforeWhatWasSubmitted) {
    AccessPane pane;
    RecordingBackend backend;
    EXPECT_TRUE(pane.submit(action::CreateTeam{"QA"}));
    EXPECT_TRUE(pane.submit(action::AddMember{12, kPaneAda}));
    // These two are refused: submit() returns false, and the exact list compared below shows that
    // no word for them reaches the backend.
    EXPECT_FALSE(pane.submit(action::OpenTeam{12}));
    EXPECT_FALSE(pane.submit(action::Host{"x"}));
    pane.pump(backend, kPaneNow);
    // The whole vector is compared, so this pins the order as well: the refresh comes first
    // although both actions were submitted before the pump.
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"refresh", "create QA", "add 12 ada@x.org"}));
    EXPECT_EQ(backend.last_now_ms, kPaneNow) << "the backend advances to the pump's time";
    backend.calls.clear();
    pane.pump(backend, kPaneNow);  // later pumps refresh only when asked
    EXPECT_TRUE(backend.calls.empty());
}

TEST(AccessPane, IdenticalActionsAreSentTwiceButShowOneMark) {
    AccessPane pane;
    RecordingBackend backend;
    pane.pump(backend, kPaneNow);  // request 1: the first refresh
    pane.submit(action::AddMember{12, kPaneAda});
    pane.submit(action::AddMember{12, kPaneAda});
    pane.submit(action::AddManager{12, kPaneAda});
    EXPECT_EQ(pane.member_change(12, kPaneAda), Change::kAdding);
    EXPECT_EQ(pane.manager_change(12, kPaneAda), Change::kAdding);
    // Marks belong to a team and a user together, so the same user in team 13 has none.
    EXPECT_EQ(pane.member_change(13, kPaneAda), std::nullopt);
    // Three actions, two marks: the repeated AddMember shares one, and AddManager has its own
    // because it is a different kind of change. The queue below still holds all three.
    EXPECT_EQ(pane.busy.size(), 2u);
    EXPECT_EQ(pane.queue.size(), 3u);
    pane.pump(backend, kPaneNow);  // requests 2, 3, 4
    EXPECT_EQ(pane.in_flight.size(), 4u);  // the first refresh is still out too

    const std::uint64_t busy_before = pane.rev_busy;
    backend.updates = {DoneUpdate{std::nullopt, 2}, DoneUpdate{std::nullopt, 99}};  // 99: not ours
    // True because request 2 finished and changed what a view shows.
    EXPECT_TRUE(pane.pump(backend, kPaneNow));
    // The one mark went with the first job although request 3 is still out.
    EXPECT_EQ(pane.member_change(12, kPaneAda), std::nullopt);
    EXPECT_EQ(pane.manager_change(12, kPaneAda), Change::kAdding);
    // One step for the batch: request 2 removed a mark, while the unknown id 99 removed nothing.
    EXPECT_EQ(pane.rev_busy, busy_before + 1);
    // Four were out and request 2 is done, which leaves the refresh, 3 and 4.
    EXPECT_EQ(pane.in_flight.size(), 3u);

    // Request 3 fails after its mark has gone, and its error must still become the notice. The
    // success of request 4 in the same batch does not wipe that notice.
    backend.updates = {DoneUpdate{AccessError::permission_denied(), 3}, DoneUpdate{std::nullopt, 4}};
    pane.pump(backend, kPaneNow);
    EXPECT_EQ(pane.member_change(12, kPaneAda), std::nullopt);
    EXPECT_EQ(pane.manager_change(12, kPaneAda), std::nullopt);
    EXPECT_EQ(pane.notice, AccessError::permission_denied().message());

    // The next action clears the notice before anything is sent.
    const std::uint64_t notice_before = pane.rev_notice;
    pane.submit(action::Refresh{});
    EXPECT_FALSE(pane.notice);
    EXPECT_EQ(pane.rev_notice, notice_before + 1);
}

TEST(AccessPane, MarksReportTheFirstAddedChange) {
    AccessPane pane;
    pane.submit(action::RemoveMember{12, kPaneAda});
    pane.submit(action::AddMember{12, kPaneAda});
    // Both marks are for the same team and user; the removal was submitted first, so it is the one
    // reported.
    EXPECT_EQ(pane.member_change(12, kPaneAda), Change::kRemoving);
    pane.submit(action::SetLevel{kPaneBoard, Principal::user(kPaneAda), AccessLevel::kEditor});
    EXPECT_TRUE(pane.access_busy(kPaneBoard, Principal::user(kPaneAda)));
    // Same board, other principal: the mark for a level change is found by resource and principal
    // together.
    EXPECT_FALSE(pane.access_busy(kPaneBoard, Principal::team(12)));
}

TEST(AccessPane, WatchSendsOnlyChangesAndDropsLateRecords) {
    AccessPane pane;
    RecordingBackend backend;
    pane.submit(action::Watch{std::nullopt});  // nothing watched already
    pane.submit(action::Watch{kPaneBoard});
    pane.submit(action::Watch{kPaneBoard});
    pane.pump(backend, kPaneNow);
    // Three watches were submitted and one is sent: the first equals the initial state and the
    // third repeats the second.
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"refresh", "watch b1"}));

    // Differs from the watched board by its id alone, and both its flags are false. The watched
    // record has both set, so `organisation` being true shows which of the two the pane holds.
    ItemAccess other{ResourceKey{kPaneBoard.kind, "b2"}, {}, false, false};
    backend.updates = {ItemUpdate{other}, ItemUpdate{ItemAccess{kPaneBoard, {}, true, true}}};
    pane.pump(backend, kPaneNow);
    ASSERT_TRUE(pane.item);
    EXPECT_TRUE(pane.item->organisation);

    const std::uint64_t item_before = pane.rev_item;
    pane.submit(action::Watch{std::nullopt});
    // The record goes at submit(), before the backend has heard of the change; "watch none"
    // follows with the next pump.
    EXPECT_FALSE(pane.item);
    EXPECT_EQ(pane.rev_item, item_before + 1);
    backend.calls.clear();
    pane.pump(backend, kPaneNow);
    EXPECT_EQ(backend.calls, std::vector<std::string>{"watch none"});
}

TEST(AccessPane, EveryTeamListCountsAndAnUnchangedStatusDoesNot) {
    AccessPane pane;
    RecordingBackend backend;
    pane.pump(backend, kPaneNow);
    backend.updates = {StatusUpdate{AccessStatus::kReady}, TeamsUpdate{{}, true}};
    EXPECT_TRUE(pane.pump(backend, kPaneNow));
    EXPECT_TRUE(pane.ready);
    EXPECT_TRUE(pane.is_admin);
    // Read after the first batch, so the checks below measure the second, identical batch alone.
    const std::uint64_t teams_before = pane.rev_teams, state_before = pane.rev_state;
    backend.updates = {StatusUpdate{AccessStatus::kReady}, TeamsUpdate{{}, true}};
    EXPECT_TRUE(pane.pump(backend, kPaneNow));  // the same list still counts
    // A view that compares rev_teams with the last value it saw, as AudiencePicker::sync does,
    // therefore rebuilds after an equal list too.
    EXPECT_EQ(pane.rev_teams, teams_before + 1);
    EXPECT_EQ(pane.rev_state, state_before);
}

}  // namespace velmar::access::pane_tests
