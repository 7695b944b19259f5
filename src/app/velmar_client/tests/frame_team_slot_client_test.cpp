// The App holds the team slot on its mock arm and the running client's pump drives it: the
// access pane gets its first answers, then the slot asks for no more wakes.
#include <gtest/gtest.h>

#include <chrono>

#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

// Filled by the driver through a reference and read by the test after the run, when the driver
// itself is out of the test's reach.
struct TeamSeen {
    bool held = false, ready = false, idle = false;
    std::size_t teams = 0;
};

// Looks at the team slot from inside the running client and ends the run once it has seen enough.
class TeamSlotDriver final : public offscreen_client::ForwardingClient {
public:
    TeamSlotDriver(std::unique_ptr<ClientApp> client, TeamSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    void drive() override {
        // The App's slots are looked at only once the client has initialised.
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        seen_.held = app.team != nullptr;
        if (app.team) {
            auto record = app.team->handle()->read("test");
            seen_.ready = record->access.ready;
            seen_.teams = record->access.teams.size();
        }
        if (seen_.ready) {
            const auto now = std::chrono::steady_clock::now();
            // Resting takes both answers: the tick has nothing to report and no deadline is
            // pending. The deadline is asked for only when the tick says no.
            seen_.idle = !app.team->tick() && !app.team->next_deadline(now, 0ns);
        }
        // Ends on success, on a missing slot, or after 20 seconds. The time limit lets a slot that
        // never settles reach the expectations below with the values last seen, rather than run
        // on.
        if ((seen_.ready && seen_.idle) || !seen_.held || std::chrono::steady_clock::now() - started_ > 20s) done_ = true;
    }

    TeamSeen& seen_;
    std::chrono::steady_clock::time_point started_;
};

// The expectations follow the slot's progress, held, then ready, then idle, so the first one to
// fail tells how far it came.
TEST(TeamSlotClient, ThePumpBringsTheAccessPaneToItsFirstAnswersAndThenRests) {
    TeamSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "team slot", 640, 400, "velmar-team-slot-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<TeamSlotDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.held) << "the App holds a team slot from the start";
    EXPECT_TRUE(seen.ready) << "the pump never brought the access pane its first answers";
    EXPECT_GT(seen.teams, 0u) << "the access mock's seeded teams";
    EXPECT_TRUE(seen.idle) << "a settled team slot still asks for wakes";
}

}  // namespace
}  // namespace velmar::velmar_client
