/*
 * Drives a team slot by hand through both of its arms, the live feed and the in-memory mock. The
 * live tests use a fake feed that notes which identities were opened, while the mock tests pump
 * the slot until its pane settles. In both, tick tells whether there is work to do and
 * next_deadline when to wake for it. State is reached through short borrows of the slot's handle,
 * each ending with its statement so that the slot can borrow the record again.
 */
#include <gtest/gtest.h>

#include "app/velmar_client/slots/team_slot.hpp"
#include "access/velmar_access/access_mock.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

// A live arm that does no work: commands return request id 0 and no updates ever come. A test sees
// the identities it was opened with and sets its readiness by hand.
class FakeTeamAccessFeed final : public LiveAccessArm {
public:
    access::RequestId refresh() override { return 0; }
    access::RequestId create_team(std::string_view) override { return 0; }
    access::RequestId delete_team(access::TeamId) override { return 0; }
    access::RequestId add_member(access::TeamId, const access::PrincipalId&) override { return 0; }
    access::RequestId remove_member(access::TeamId, const access::PrincipalId&) override { return 0; }
    access::RequestId add_manager(access::TeamId, const access::PrincipalId&) override { return 0; }
    access::RequestId remove_manager(access::TeamId, const access::PrincipalId&) override { return 0; }
    void watch(const std::optional<access::ResourceKey>&) override {}
    access::RequestId grant(const access::ResourceKey&, const access::Principal&, access::AccessLevel) override { return 0; }
    access::RequestId remove_access(const access::ResourceKey&, const access::Principal&) override { return 0; }
    access::RequestId set_visibility(const access::ResourceKey&, access::GeneralAccess) override { return 0; }
    void take_changed(std::uint64_t) override {}
    std::vector<access::AccessUpdate> take_updates() override { return {}; }
    bool busy() const override { return false; }
    void open(principals::User identity) override { opened.push_back(identity.principal.id); }
    void adopt_directory(std::shared_ptr<const principals::Directory>) override {}
    bool ready() const override { return is_ready; }
    std::optional<std::int64_t> job_due() const override { return std::nullopt; }
    void schedule_job() override {}

    std::vector<std::string> opened;
    bool is_ready = false;
};

TEST(TeamSlot, TheLiveFeedOpensOncePerIdentityVersion) {
    auto feed = std::make_shared<FakeTeamAccessFeed>();
    std::vector<std::string> said;
    TeamSlot slot = TeamSlot::go_live(feed, [&](std::string_view line) { said.emplace_back(line); });
    EXPECT_EQ(said, std::vector<std::string>{std::string(go_live_line(FedSlot::kTeam))});
    const principals::User ann = principals::make_directory_user("ann@example.com", "Ann");
    const principals::User bo = principals::make_directory_user("bo@example.com", "Bo");
    // The version decides, not the call: versions 1, 1, 2 open the feed twice, once for Ann and
    // once for Bo.
    slot.sync_identity(1, ann);
    slot.sync_identity(1, ann);
    slot.sync_identity(2, bo);
    EXPECT_EQ(feed->opened, (std::vector<std::string>{"ann@example.com", "bo@example.com"}));

    // Live: no deadline of its own; busy while the pane waits, then as ready as the feed says.
    EXPECT_FALSE(slot.next_deadline({}, 0ns));
    EXPECT_TRUE(slot.tick());
    // With the pane no longer waiting, tick follows the feed alone: false while is_ready is false,
    // true once it is set. The write borrow is a temporary and must be gone before tick runs.
    slot.handle()->write("test")->pane.state = 1;
    EXPECT_FALSE(slot.tick());
    feed->is_ready = true;
    EXPECT_TRUE(slot.tick());
}

TEST(TeamSlot, AFreshMockSlotIsBusyUntilThePaneHasItsFirstAnswer) {
    TeamSlot slot = TeamSlot::mock();
    slot.sync_identity(1, principals::make_directory_user("ann@example.com", "Ann"));  // nothing sent on the mock
    const auto now = std::chrono::steady_clock::time_point{} + 1s;
    EXPECT_TRUE(slot.tick());
    // A period of 0 ns falls back to one frame at 60 Hz, so the wake lands 16.667 ms after now.
    EXPECT_EQ(slot.next_deadline(now, 0ns), now + 16'667'000ns);
    slot.handle()->write("test")->pane.state = 1;
    // The seeded mock still has its first status report queued.
    EXPECT_EQ(slot.tick(), slot.handle()->read("test")->mock->busy());
    // Draining the changes and the updates leaves the mock with nothing to report, and with the
    // pane's state already set the slot turns idle.
    slot.handle()->write("test")->mock->take_changed(0);
    slot.handle()->write("test")->mock->take_updates();
    EXPECT_FALSE(slot.tick());
    EXPECT_FALSE(slot.next_deadline(now, 0ns));
    // A pending request is enough to make the slot busy again, and a period that isn't zero is
    // used as given: now plus 5 ms.
    slot.handle()->write("test")->pane.request_pending = true;
    EXPECT_EQ(slot.next_deadline(now, 5ms), now + 5ms);
}

// The pane's pump over the seeded mock: busy until the first answers land, idle after; each
// refused command counts once, however many pumps follow it.
TEST(TeamSlot, TheMockPanePumpsToIdleAndCountsEachRefusalOnce) {
    TeamSlot slot = TeamSlot::mock();
    const auto now = std::chrono::steady_clock::time_point{} + 1s;
    bool changed = false;
    // The loop stops as soon as tick reports idle. The limit of 20 turns a pane that never settles
    // into a failed check below instead of a hang.
    for (int pump = 0; pump < 20 && slot.tick(); ++pump) changed |= slot.pump(0);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(slot.tick()) << "the pane settles once the mock answered";
    EXPECT_FALSE(slot.next_deadline(now, 0ns)) << "an idle slot asks for no wake";
    EXPECT_TRUE(slot.handle()->read("test")->access.ready);
    EXPECT_EQ(slot.refusals(), 0u);

    // The mock refuses to delete this team id, which gives the slot exactly one refusal to count.
    slot.handle()->write("test")->access.submit(access::action::DeleteTeam{987654});
    // These pumps don't stop at idle, on purpose: a refusal counted again on each pump would push
    // the total past 1.
    for (int pump = 0; pump < 20; ++pump) slot.pump(0);
    EXPECT_EQ(slot.refusals(), 1u);
    ASSERT_TRUE(slot.refusal_text());
    EXPECT_FALSE(slot.refusal_text()->empty());
    EXPECT_FALSE(slot.tick());
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

// The browser's listed dashboards reach the Share rooms' access mock with their sharing; the live
// feed is left alone, since the backend keeps its own.
TEST(TeamSlot, ListedDashboardsAreMirroredIntoTheAccessMock) {
    auto owned = std::make_unique<velmar_access::AccessMock>();
    // Taken before the move: the slot then owns the mock, but the object stays where it is, so the
    // reference holds for as long as the slot lives.
    velmar_access::AccessMock& mock = *owned;
    TeamSlot slot = TeamSlot::mock(std::move(owned));
    slot.mirror_listed({{"7", true}, {"1001", true}, {"8", false}});
    const std::pair<const char*, bool> kCases[] = {{"7", true}, {"1001", true}, {"8", false}};
    for (auto [id, organisation] : kCases) {
        SCOPED_TRACE(id);
        // Watching a key makes the mock report that item's access, and the pump brings the report
        // into the updates read below.
        mock.watch(velmar_access::asset_key("DASHBOARD", id));
        mock.pump();
        std::optional<access::ItemAccess> item;
        // Updates of other kinds are skipped, and if several item updates came the last one
        // counts. An item that was never reported leaves the optional empty and stops the test.
        for (access::AccessUpdate& update : mock.take_updates())
            if (auto* found = std::get_if<access::ItemUpdate>(&update)) item = found->item;
        ASSERT_TRUE(item);
        EXPECT_EQ(item->organisation, organisation);
    }

    TeamSlot live = TeamSlot::go_live(std::make_shared<FakeTeamAccessFeed>());
    live.mirror_listed({{"7", true}});  // nothing to mirror into
}

}  // namespace
}  // namespace velmar::velmar_client
