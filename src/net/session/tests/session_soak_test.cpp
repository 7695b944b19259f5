// The session under a long run of forced disconnects: commands sent all along end answered once or
// reported failed, none reaches the backend twice, and the session signs in again after every drop.
#include <gtest/gtest.h>

#include "net/session/session_state.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/session_soak.hpp"

namespace velmar::session {
namespace {

using namespace std::chrono_literals;
using test_support::FaultScript;

TEST(SessionSoak, HundredsOfDropsLoseNoCommandAndDeliverNoneTwice) {
    test_support::TempDir data;
    test_support::ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    auto backend = test_support::WsBackend::start();
    FaultScript faults(*backend, test_support::soak_backend_script());
    auto config = AuthConfig::from_env(backend->url(), "UAT");
    ASSERT_TRUE(config);
    config->reconnect_delay = 10ms;  // the product waits 5 s; the sequence of states is the same

    const test_support::SoakFigures figures = run_session_soak(std::move(*config), faults, {.disconnects = 120});
    EXPECT_GE(figures.disconnects, 120);
    EXPECT_EQ(figures.delivered + figures.rejected + figures.refused + figures.timed_out, figures.sent);
    EXPECT_EQ(figures.unresolved, 0);
    EXPECT_EQ(figures.twice, 0);
    EXPECT_EQ(figures.not_recorded, 0);
    EXPECT_GT(figures.delivered, 0);
    EXPECT_GT(figures.rejected, 0);
    std::printf("disconnects %d, sent %d, delivered %d, rejected %d, refused %d, no reply %d, reported failed though held %d, "
                "resident %ld kB -> %ld kB\n",
                figures.disconnects, figures.sent, figures.delivered, figures.rejected, figures.refused, figures.timed_out,
                figures.failed_but_held, figures.rss_before_kb, figures.rss_after_kb);
}

}  // namespace
}  // namespace velmar::session

namespace velmar::session {
namespace {

// What a broken connection does with the frames it never wrote: commands wait for the next
// sign-in and go out once, oldest first and ahead of what was queued since; follow requests do
// not (the services follow again); a command kept past the carry limit is left to its time-out.
TEST(SessionCarry, UnwrittenCommandsGoOnceAfterTheNextSignIn) {
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    const auto frame = [](std::string_view type, std::string_view id) {
        return "{\"clientOriginatingMessageTypeId\":\"" + std::string(type) + "\",\"correlationId\":\"" + std::string(id) + "\"}";
    };
    SessionState state;
    state.outbound.push_back({frame("SendEventRequestDTO", "old"), now - kCarryLimit - 1s});
    state.outbound.push_back({frame("NewSubscriptionRequestDTO", "follow"), now - 1s});
    state.outbound.push_back({frame("SendEventRequestDTO", "a"), now - 1s});
    state.outbound.push_back({frame("UserChoiceResponse", "b"), now});
    const SessionState::Unsent unsent = state.mark_disconnected(true);
    EXPECT_EQ(unsent.carried, 3u);
    EXPECT_EQ(unsent.follows, 1u);
    EXPECT_EQ(state.pop_outbound(), std::nullopt) << "nothing goes before the sign-in";

    state.outbound.push_back({frame("SendEventRequestDTO", "new"), now});
    EXPECT_EQ(state.release_carried(now, kCarryLimit), (std::pair<std::size_t, std::size_t>{2, 1}));
    std::vector<std::string> sent;
    while (auto next = state.pop_outbound()) sent.push_back(*next);
    EXPECT_EQ(sent, (std::vector<std::string>{frame("SendEventRequestDTO", "a"), frame("UserChoiceResponse", "b"),
                                              frame("SendEventRequestDTO", "new")}));
    EXPECT_EQ(state.release_carried(now, kCarryLimit), (std::pair<std::size_t, std::size_t>{0, 0})) << "sent once";

    // A session that closes keeps nothing.
    state.outbound.push_back({frame("SendEventRequestDTO", "c"), now});
    EXPECT_EQ(state.mark_disconnected(false).carried, 0u);
    EXPECT_EQ(state.release_carried(now, kCarryLimit), (std::pair<std::size_t, std::size_t>{0, 0}));
}

}  // namespace
}  // namespace velmar::session
