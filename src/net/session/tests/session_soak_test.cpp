// The session under a long run of forced disconnects: commands sent all along end answered once or
// reported failed, none reaches the backend twice, and the session signs in again after every drop.
#include <gtest/gtest.h>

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
    EXPECT_EQ(figures.delivered + figures.refused + figures.timed_out, figures.sent);
    EXPECT_EQ(figures.unresolved, 0);
    EXPECT_EQ(figures.twice, 0);
    EXPECT_EQ(figures.not_recorded, 0);
    EXPECT_GT(figures.delivered, 0);
    std::printf("disconnects %d, sent %d, delivered %d, refused %d, no reply %d, reported failed though held %d, "
                "resident %ld kB -> %ld kB\n",
                figures.disconnects, figures.sent, figures.delivered, figures.refused, figures.timed_out,
                figures.failed_but_held, figures.rss_before_kb, figures.rss_after_kb);
}

}  // namespace
}  // namespace velmar::session
