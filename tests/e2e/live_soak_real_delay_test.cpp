// The soak of forced disconnects with the client's own reconnect delay (5 s), fewer rounds: the
// short delay of the long soak lets a reconnection win the race with every reply's deadline,
// while here the commands in flight wait out a real gap. Nothing is lost or sent twice either way.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

#include "tests/support/fixtures.hpp"
// Last: the X headers define names such as None and Status.
#include "tests/e2e/client_soak.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;

TEST(LiveHubFaults, ASoakWithTheClientsOwnReconnectDelayLosesNothing) {
    test_support::TempDir home;
    const ClientSoakFigures figures =
        run_client_soak(home.path(), {.disconnects = 12, .reconnect_delay = 0ms, .restart_down = 1500ms, .pace = 20ms});
    if (!figures.skipped.empty()) GTEST_SKIP() << figures.skipped;
    const std::string tail = figures.err.substr(figures.err.size() > 30'000 ? figures.err.size() - 30'000 : 0);
    ASSERT_EQ(figures.failed, "") << tail;
    EXPECT_EQ(figures.err.find("RECONNECT_DELAY_MS"), std::string::npos) << "the client's own delay, not the knob";
    EXPECT_EQ(figures.signed_in_again, figures.disconnects) << tail;
    EXPECT_EQ(figures.sent, 2 * figures.disconnects);
    EXPECT_EQ(figures.twice, 0) << tail;
    EXPECT_EQ(figures.lost, 0) << tail;
    EXPECT_TRUE(figures.alive);
    EXPECT_TRUE(figures.follows_restored) << tail;
    EXPECT_EQ(figures.transcript_entries, figures.backend_held) << tail;
    EXPECT_EQ(figures.exit_code, 0) << tail;
    std::cout << "[soak, 5 s delay] " << figures.disconnects << " disconnects, " << figures.sent << " sent ("
              << figures.sent_while_down << " while down), " << figures.delivered << " delivered, "
              << figures.reported_failed << " reported failed, " << figures.lost << " lost; " << figures.seconds
              << " s\n";
}

}  // namespace
}  // namespace velmar::e2e
