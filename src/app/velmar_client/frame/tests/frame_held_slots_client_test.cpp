// The App holds the team, data and wire slots on their mock arms and the running client's pump
// drives them: the access pane, the SQL workspace and the feeds model get their first answers,
// then none of the three asks for another wake.
#include <gtest/gtest.h>

#include <chrono>

#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "feeds/wire/wire_model.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

// A driver hooked into the running client copies what it sees of the three slots into a plain
// struct that the test owns and checks once the run is over. Each drive call refreshes the counts,
// and only when all three are above zero does it ask the slots for their next deadlines. The run
// ends when the slots have answered and rest, when a slot is missing, or when time is up.
struct HeldSlotsSeen {
    bool held = false, idle = false;
    std::size_t teams = 0, schemas = 0, feeds = 0;
    bool answered() const { return teams > 0 && schemas > 0 && feeds > 0; }
};

class HeldSlotsDriver final : public offscreen_client::ForwardingClient {
public:
    HeldSlotsDriver(std::unique_ptr<ClientApp> client, HeldSlotsSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        seen_.held = team_of(app) && data_of(app) && wire_of(app);
        // Checked before the slots are dereferenced below; a missing slot ends the run at once
        // with every count still zero.
        if (!seen_.held) {
            done_ = true;
            return;
        }
        seen_.teams = team_of(app)->handle()->read("test")->access.teams.size();
        if (const sql_workspace::SqlWorkspace* workspace = slot_workspace(*data_of(app)); workspace && workspace->catalogue())
            seen_.schemas = workspace->catalogue()->schemas.size();
        if (const wire::WireModel* feeds = slot_feeds(*wire_of(app))) seen_.feeds = feeds->entries.size();
        if (seen_.answered()) {
            // All three slots are asked against the same instant. An empty deadline means no
            // further wake, so one slot that still names a time keeps idle false, and the question
            // is put again on the next call.
            const auto now = std::chrono::steady_clock::now();
            seen_.idle = !team_of(app)->next_deadline(now, 0ns) && !data_of(app)->next_deadline(now, 0ns) &&
                         !wire_of(app)->next_deadline(now, 0ns);
        }
        // Past 110 seconds the run ends with whatever was seen, so the expectations can tell which
        // count stayed at zero or whether only the rest was missing.
        if ((seen_.answered() && seen_.idle) || std::chrono::steady_clock::now() - started_ > 110s) done_ = true;
    }

    HeldSlotsSeen& seen_;
    std::chrono::steady_clock::time_point started_;
};

TEST(HeldSlotsClient, ThePumpBringsEachSlotItsFirstAnswersAndThenTheyRest) {
    HeldSlotsSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "held slots", 640, 400, "velmar-held-slots-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<HeldSlotsDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    // This one is an assertion because without the slots the counts below were never filled in.
    ASSERT_TRUE(seen.held) << "the App holds the team, data and wire slots from the start";
    EXPECT_GT(seen.teams, 0u) << "the access mock's seeded teams never reached the team slot";
    EXPECT_GT(seen.schemas, 0u) << "the mock database's catalogue never reached the data slot";
    EXPECT_GT(seen.feeds, 0u) << "the offline feed's listing never reached the wire slot";
    EXPECT_TRUE(seen.idle) << "a settled slot still asks for wakes";
}

}  // namespace
}  // namespace velmar::velmar_client
