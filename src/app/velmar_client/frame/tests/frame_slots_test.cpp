#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "agents/agent/workspace.hpp"
#include "app/velmar_client/slots/agent_section.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "hub/hub_slot/shell.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "base/clock.hpp"

namespace velmar::velmar_client {
namespace {

TEST(FrameSlots, ThePumpDrivesTheAppsAssetSlot) {
    App app{platform::Waker{}, nullptr, nullptr};
    ManualClock clock;
    AppFrame frame(app, clock, 1, [] {});
    // Built over the seeded mock store at start, which knows no such asset: the load fails there.
    app.asset->request("role/none", 0, false, 4);
    EXPECT_TRUE(app.asset->tick());
    frame.pump();
    frame.pump();
    EXPECT_FALSE(app.asset->tick());
    const auto asks = app.asset->take_host_asks();
    // The seeded role's later versions announce themselves as well.
    EXPECT_NE(std::ranges::find(asks, AssetHostAsk(PreviewAsk{"role/none", 4, 5, "The store couldn't answer: NotFound"})),
              asks.end());
}

// A request to the mock asset store and the mock people's answers on their way each ask for the
// pump at the next frame.
TEST(FrameSlots, MockAssetsAndMockPeopleWithWorkAskForTheNextFrame) {
    for (const bool people : {true, false}) {
        SCOPED_TRACE(people ? "people" : "asset");
        App app{platform::Waker{}, nullptr, nullptr};
        ManualClock clock;
        AppFrame frame(app, clock, 1, [] {});
        app.root_driver.emplace();
        const Instant now = std::chrono::steady_clock::now();
        const Instant next_frame = now + std::chrono::nanoseconds(16'667'000);
        // The seeded mocks answer their start-up questions over the first pumps.
        for (int pump = 0; pump < 10; ++pump) frame.pump();
        frame.tick(now, false, false);
        ASSERT_TRUE(!frame.next_wake() || *frame.next_wake() > next_frame) << "nothing else asks for the next frame";
        if (people) app.users_pending = [] { return true; };
        else app.asset->request("role/none", 0, false, 4);
        frame.tick(now, false, false);
        EXPECT_EQ(frame.next_wake(), next_frame);
    }
}

TEST(FrameSlots, TheRunTabsMockStepBringsThePumpThatStepsTheAgents) {
    using namespace std::chrono_literals;
    App app{platform::Waker{}, nullptr, nullptr};
    ManualClock clock;
    const auto wall = std::chrono::system_clock::time_point{} + 1'765'000'000s;
    clock.set_wall(wall);
    AppFrame frame(app, clock, 1, [] {});
    app.root_driver.emplace();
    app.windows.emplace_back();
    // The deck rests on the Studio: the mock's timed step runs only then.
    const hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    MainDeck built = build_main_deck([] { return ui_paint::Theme::light_palette(); }, hub,
                                     std::make_shared<test_support::SquareIcons>(), std::nullopt);
    built.deck->set_reduced_motion(true);
    ASSERT_TRUE(built.deck->go_to_section(built.studio_index));
    Deck& deck = *built.deck;
    app.windows.front().deck = std::move(built.deck);
    agent::AgentWorkspace& agents = *slot_agents(*app.agent);
    for (int pump = 0; pump < 4 && agents.rows().empty(); ++pump) frame.pump();
    ASSERT_FALSE(agents.rows().empty());
    app.agent->set_run_shown(true);
    agents.select(agents.rows().front().session_id);
    for (int pump = 0; pump < 4; ++pump) frame.pump();
    ASSERT_FALSE(app.agent->next_deadline(std::chrono::steady_clock::now(), {})) << "nothing but the step is waiting";
    const std::uint64_t wall_ms = epoch_millis(wall);
    EXPECT_EQ(app.agent->due_ms(), wall_ms + AgentSlot::kMockStepMs);

    // The tick arms the pump for the step; once the step is due the pump runs and arms the next.
    frame.tick(clock.now(), false);
    for (int turn = 0; turn < 3; ++turn) frame.tick(clock.now(), false);
    EXPECT_EQ(app.agent->due_ms(), wall_ms + AgentSlot::kMockStepMs) << "not due yet";
    clock.advance(1600ms);
    clock.set_wall(wall + 1600ms);
    frame.tick(clock.now(), false);
    EXPECT_EQ(app.agent->due_ms(), wall_ms + 1600 + AgentSlot::kMockStepMs);

    // Back on the dashboards the step stops; nothing is due until the Studio shows again.
    ASSERT_TRUE(deck.go_to_section(0));
    frame.pump();
    EXPECT_FALSE(app.agent->due_ms());
    ASSERT_TRUE(deck.go_to_section(built.studio_index));
    frame.pump();
    EXPECT_TRUE(app.agent->due_ms());
}

}  // namespace
}  // namespace velmar::velmar_client
