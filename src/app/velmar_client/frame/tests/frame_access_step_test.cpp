/*
 * Drives AccessStep by hand through a recording set of ports, and checks the printed form of
 * access requests. A test fills the fields of the ports, calls run(), and reads what came of it
 * from the recorded calls, the printed lines and the step's own queues. Share asks and births that
 * could not be settled stay inside the step from one run to the next, so the tests run the same
 * step repeatedly and change the answers or the clock in between. Perf marks are the one result
 * that bypasses the ports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/velmar_client/slots/access_step.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {
namespace {

// Stands in for the App: its overrides answer from plain fields that a test may change between two
// runs. No time passes unless a test sets the clock.
struct AccessJournal final : AccessPorts {
    std::uint64_t now = 0;
    // `offered` gets every title put to the Share room, refused ones included. `journal` keeps the
    // order of calls across several ports, but queries such as has_teams_window() leave no entry
    // in it.
    std::vector<std::string> lines, offered, journal;
    std::vector<ShareAsk> incoming;
    std::vector<ShareOffer> answers;  // one a call, then kTaken
    std::vector<Birth> created;
    std::map<std::string, BirthDecision> decisions;  // by key; kPending when missing
    bool mock = false;

    std::uint64_t now_ms() override { return now; }
    void redraw(RedrawTarget, std::string_view reason) override { journal.push_back(std::string(reason)); }
    void say(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::uint32_t> picks;
    std::vector<VisibilityChange> changes;
    bool teams_window = true;
    TeamPump team;
    std::uint64_t team_now_ms = 0;  // the time the last team pump was given
    std::size_t access_views = 0;
    // Like the other exchanging takes here, this hands its content over once and leaves the field
    // empty, so whatever a later run still works on must have been kept by the step.
    std::vector<std::uint32_t> take_team_picks() override {
        journal.push_back("picks");
        return std::exchange(picks, {});
    }
    std::vector<VisibilityChange> take_visibility_changes() override { return std::exchange(changes, {}); }
    bool has_teams_window() override { return teams_window; }
    void show_team(std::uint32_t id) override { journal.push_back(fmt::format("team {}", id)); }
    void set_dashboard_visibility(std::string_view key, std::uint8_t level) override {
        journal.push_back(fmt::format("visibility {} {}", key, level));
    }
    std::size_t damage_access_views() override { return access_views; }
    std::vector<ShareAsk> take_new_share_asks() override { return std::exchange(incoming, {}); }
    ShareOffer offer_share(const ShareAsk& ask) override {
        offered.push_back(ask.title());
        if (answers.empty()) return ShareOffer::kTaken;
        const ShareOffer answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<Birth> take_created_items() override { return std::exchange(created, {}); }
    // The answer is looked up afresh on each call, so a test can leave a birth pending for some
    // runs and settle it later by adding its key.
    BirthDecision decide_birth(const Birth& birth) override {
        const auto found = decisions.find(birth.key);
        return found == decisions.end() ? BirthDecision{} : found->second;
    }
    bool team_mock() override { return mock; }
    void apply_birth(const BirthDecision& decision) override { journal.push_back("apply " + decision.action); }
    // Returns the same `team` value on every pump until the test replaces it, so a refusal count
    // repeats from run to run.
    TeamPump pump_team(std::uint64_t now_ms) override {
        journal.push_back("team");
        team_now_ms = now_ms;
        return team;
    }
};

// Busy and not ready both leave the ask at the head of the queue: "#ops" is offered twice while
// the two dashboards behind it wait, and all three remain.
TEST(AccessStep, OneShareRoomAskAPumpAndABusyHostKeepsTheQueueWaiting) {
    AccessStep step;
    AccessJournal ports;
    ports.incoming = {{ShareKind::kHubChannel, std::nullopt, "ops"}, {ShareKind::kDashboard, "d-1", "Risk"},
                      {ShareKind::kDashboard, "d-2", "Desk"}};
    ports.answers = {ShareOffer::kBusy, ShareOffer::kNotReady};
    step.run(ports);
    step.run(ports);
    EXPECT_EQ(ports.offered, (std::vector<std::string>{"#ops", "#ops"}));
    EXPECT_EQ(step.share_asks().size(), 3u);

    // Once taken, the ask leaves the queue and a redraw with reason "damage" follows. The journal
    // places it between the picks and the team pump of that third run.
    ports.answers = {ShareOffer::kTaken};
    step.run(ports);
    EXPECT_EQ(step.share_asks().size(), 2u);
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"picks", "team", "picks", "team", "picks", "damage", "team"}));
    ports.answers = {ShareOffer::kNoHost, ShareOffer::kDeclined};  // dropped without a line
    step.run(ports);
    step.run(ports);
    EXPECT_TRUE(step.share_asks().empty());
    EXPECT_EQ(ports.offered, (std::vector<std::string>{"#ops", "#ops", "#ops", "Risk", "Desk"}));
    EXPECT_TRUE(ports.lines.empty());
}

// The wait counts from the run that took the birth, here at 1'000 ms.
TEST(AccessStep, ABirthWaitsThirtySecondsForItsShareKey) {
    AccessStep step;
    AccessJournal ports;
    ports.now = 1'000;
    ports.created = {{ShareKind::kDashboard, "late", "Late", 0, 0, 0}, {ShareKind::kHubChannel, "never", "ops", 0, 0, 0},
                     {ShareKind::kDashboard, "own", "Mine", 0, 0, 0}, {ShareKind::kDashboard, "flat", "Flat", 0, 0, 0}};
    // Settled births print at once although "late" and "never", created before them, still wait: a
    // pending birth does not hold up the ones behind it.
    ports.decisions["own"] = {BirthDecision::Kind::kPrivate, {}, {}, 0};
    ports.decisions["flat"] = {BirthDecision::Kind::kNoRung, {}, {}, 0};
    step.run(ports);
    EXPECT_EQ(ports.lines, (std::vector<std::string>{
                               "[access] Mine: stays private (the create stamped you and Administrators)",
                               "[access] Flat: this kind has no rung for a team -- stays private"}));
    EXPECT_EQ(step.births().size(), 2u);
    step.run(ports);  // still waiting, silently
    EXPECT_EQ(ports.lines.size(), 2u);

    ports.now = 11'000;  // the key arrives after 10 s
    // The decision stays in the map for both runs below, so the single "apply" entry shows that an
    // applied birth leaves the queue.
    ports.decisions["late"] = {BirthDecision::Kind::kAction, "Team(3, View)", "late", 1};
    step.run(ports);
    step.run(ports);
    EXPECT_EQ(ports.lines.back(), "[access] Late: born Team(3, View)");
    EXPECT_EQ(std::ranges::count(ports.journal, std::string("apply Team(3, View)")), 1);

    ports.now = 31'000;  // exactly 30 s old: still waits
    step.run(ports);
    EXPECT_EQ(step.births().size(), 1u);
    // 31'001 - 1'000 = 30'001 ms, one past the limit: the birth is dropped with a line and nothing
    // is applied.
    ports.now = 31'001;
    step.run(ports);
    EXPECT_TRUE(step.births().empty());
    EXPECT_EQ(ports.lines.back(), "[access] #ops: its share key never arrived -- stays private (the lane's deadline)");

    // The same private decision reads differently under the mock arm, since no server stamped a
    // creator. The step holds no births by now, so the new ports' clock starting at 0 disturbs no
    // wait.
    AccessJournal offline;
    offline.mock = true;
    offline.created = {{ShareKind::kDashboard, "own", "Mine", 0, 0, 0}};
    offline.decisions["own"] = {BirthDecision::Kind::kPrivate, {}, {}, 0};
    step.run(offline);
    EXPECT_EQ(offline.lines, (std::vector<std::string>{
                                 "[access] Mine: stays private (mock: no creator stamp -- the Share dialog reads the "
                                 "fixture)"}));
}

TEST(AccessStep, TeamPicksMockVisibilityAndTheTeamSlotsRefusals) {
    ui_shell::perf_set_recording(true);
    // Discards marks left by earlier code, so that the checks below see only what this step
    // records.
    ui_shell::perf_take_marks();
    AccessStep step;
    AccessJournal ports;
    ports.picks = {3};
    // Without a teams window the refusal is printed, yet show_team(3) is still called, as the
    // journal shows.
    ports.teams_window = false;
    ports.changes = {{"d-1", "DASHBOARD", false, 2}, {"d-2", "DASHBOARD", true, 1}, {"c-1", "CHANNEL", false, 1}};
    // Too large for 32 bits, so a narrowed time would not come back equal from the team pump.
    ports.now = 1'700'000'000'123;
    step.run(ports);  // the live arm's server applies visibility itself
    EXPECT_EQ(ports.team_now_ms, 1'700'000'000'123u) << "the team pump runs at the step's clock";
    EXPECT_EQ(ports.lines, (std::vector<std::string>{
                               "[access] Teams & people: this session has no Teams window (refused at boot; the layer "
                               "arm is owed)"}));
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"picks", "team 3", "team"}));

    ports.mock = true;
    ports.journal.clear();
    // Of these three only d-1 reaches set_dashboard_visibility(): d-2 differs from it by its true
    // flag, c-1 is a channel.
    ports.changes = {{"d-1", "DASHBOARD", false, 2}, {"d-2", "DASHBOARD", true, 1}, {"c-1", "CHANNEL", false, 1}};
    ports.team = {true, 1, "not an administrator"};  // changed, but no window shows access
    step.run(ports);
    step.run(ports);  // the same refusal count: no second line
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"picks", "visibility d-1 2", "team", "picks", "team"}));
    EXPECT_EQ(ports.lines.back(), "[access] refused -- not an administrator");
    EXPECT_EQ(ports.lines.size(), 2u);
    EXPECT_TRUE(ui_shell::perf_take_marks().empty());
    // The team still reports a change; with one view damaged instead of none, the run now leaves
    // exactly one mark.
    ports.access_views = 1;
    step.run(ports);
    const auto marks = ui_shell::perf_take_marks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].name, "live.team.moved");
    ui_shell::perf_set_recording(false);
}

// Pins the text exactly, since it serves as a readable record of a request: enum values lose their
// k, ids keep their wrapper, an empty optional prints None, and a request without fields is its
// bare name.
TEST(AccessStep, RequestsPrintTheirNameThenTheirFieldsInOrder) {
    namespace act = access::action;
    using access::ResourceKey;
    using access::ResourceKind;
    // The quote inside the id checks that strings are escaped: it must print as v\"1 within its
    // own quotes.
    const ResourceKey view{ResourceKind::asset("VIEW", access::AssetBody::kWritable), "v\"1"};
    const struct {
        access::AccessAction request;
        std::string form;
    } cases[] = {
        {act::SetLevel{ResourceKey{ResourceKind::channel(), "C1"}, access::Principal::team(3), access::AccessLevel::kEditor},
         R"(SetLevel(ResourceKey { kind: Channel, id: "C1" }, Team(TeamId(3)), Editor))"},
        {act::SetVisibility{view, access::GeneralAccess::kPrivate},
         R"(SetVisibility(ResourceKey { kind: Asset { tag: "VIEW", body: true }, id: "v\"1" }, Private))"},
        {act::RemoveAccess{ResourceKey{ResourceKind::session(), "s"}, access::Principal::user(access::PrincipalId::agent("a"))},
         R"(RemoveAccess(ResourceKey { kind: Session, id: "s" }, Agent("a")))"},
        {act::AddMember{7, access::PrincipalId::user("u")}, R"(AddMember(TeamId(7), User("u")))"},
        {act::Watch{}, "Watch(None)"},
        {act::Refresh{}, "Refresh"},
        {act::Host{"x"}, R"(Host("x"))"},
    };
    for (const auto& c : cases) EXPECT_EQ(debug_form(c.request), c.form);
}

}  // namespace
}  // namespace velmar::velmar_client
