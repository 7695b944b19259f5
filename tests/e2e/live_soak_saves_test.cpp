// A short soak of forced disconnects while a person sends hub messages and saves a dashboard each
// round, the backend holding each save's answer back so that the disconnect comes while the save
// is out: every save the client asked for is held by the backend once and reported as it ended,
// and every message as in the soak without saves. The long run is bench/client's.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/fixtures.hpp"
// Last: the X headers define names such as None and Status.
#include "tests/e2e/client_soak.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;

TEST(LiveHubFaults, ASoakWithSavesInFlightLosesNoSaveAndNoMessage) {
    test_support::TempDir home;
    const ClientSoakFigures figures = run_client_soak(
        home.path(), {.disconnects = 6, .reconnect_delay = 250ms, .restart_down = 1500ms, .pace = 20ms, .saves = true});
    if (!figures.skipped.empty()) GTEST_SKIP() << figures.skipped;
    const std::string tail = figures.err.substr(figures.err.size() > 30'000 ? figures.err.size() - 30'000 : 0);
    ASSERT_EQ(figures.failed, "") << tail;
    EXPECT_EQ(figures.signed_in_again, figures.disconnects) << tail;
    EXPECT_EQ(figures.saves_asked, figures.disconnects) << tail;
    EXPECT_EQ(figures.saves_posted, figures.saves_asked) << tail;
    EXPECT_EQ(figures.saves_lost, 0) << tail;
    EXPECT_EQ(figures.saves_twice, 0) << tail;
    EXPECT_EQ(figures.saves_misreported, 0) << tail;
    EXPECT_EQ(figures.twice, 0) << tail;
    EXPECT_EQ(figures.lost, 0) << tail;
    EXPECT_TRUE(figures.alive);
    EXPECT_EQ(figures.exit_code, 0) << tail;
}

}  // namespace
}  // namespace velmar::e2e
