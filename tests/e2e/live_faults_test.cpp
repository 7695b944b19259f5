// The real client on its live arm while the backend misbehaves: dropped sockets, error closes,
// restarts, refused, unanswered and slow sign-ins. It reconnects with its back-off, signs in again,
// follows every channel it followed, fetches again what it follows over REST, says so on the chip
// and in the log, and its frame thread goes on while the socket waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/live_client.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fault_script.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;
using test_support::DashboardWorld;
using test_support::FaultScript;
using test_support::HttpSeen;

constexpr std::string_view kSignedIn = "[app] connection: Connected \u00b7 UAT \u00b7 ana@example.com \u00b7 server 9.4.1";

std::size_t count_of(const std::string& text, std::string_view line) {
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

// The listings read (GET) from `from` on.
std::multiset<std::string> reads(const std::vector<HttpSeen>& seen, std::size_t from) {
    std::multiset<std::string> out;
    for (std::size_t at = from; at < seen.size(); ++at)
        if (seen[at].method == "GET") out.insert(seen[at].target);
    return out;
}

class LiveFaults : public testing::Test {
protected:
    std::map<std::string, std::optional<std::string>> backend_env() const {
        // Info level: the session's own lines (connected, closed, reconnecting) reach the log.
        return {{"CHAT_URL", world.socket->url()}, {"REST_URL", world.rest->base_url()}, {"SPDLOG_LEVEL", "info"}};
    }
    // Waits until the client signed in on its first connection and followed its channels there.
    std::set<std::string> first_follow(LiveClient& client, int connection = 1) {
        EXPECT_TRUE(client.wait_for(kSignedIn)) << client.err();
        EXPECT_TRUE(client.wait_for("[persist] first run for ana@example.com")) << client.err();
        std::set<std::string> channels;
        // The follows go out as the services see the sign-in; they settle within a few frames.
        for (int round = 0; round < 30; ++round) {
            std::this_thread::sleep_for(1s);
            std::set<std::string> now = faults.subscriptions(connection);
            const bool settled = !now.empty() && now == channels;
            channels = std::move(now);
            if (settled) break;
        }
        return channels;
    }

    DashboardWorld world;
    FaultScript faults{*world.socket, test_support::world_script};
    test_support::TempDir home;
};

struct SocketFault {
    const char* name;
    std::function<void(FaultScript&)> inject;
    std::vector<std::string> lines;  // what the log says after the fault
    int connection;                  // the connection the client signs in on again
};

const SocketFault kSocketFaults[] = {
    {"DroppedWithoutACloseFrame", [](FaultScript& f) { f.drop_all(); },
     {"auth: read failed", "[app] connection: Reconnecting \u2026 UAT (attempt 1)", "auth: reconnecting, attempt 1"}, 2},
    {"ClosedWithAnErrorCode", [](FaultScript& f) { f.close_all(1011, "internal error"); },
     {"auth: connection closed (", "[app] connection: Reconnecting \u2026 UAT (attempt 1)"}, 2},
    {"RestartedRefusingTheUpgradeForAWhile", [](FaultScript& f) { f.restart(7s); },
     {"[app] connection: Reconnecting \u2026 UAT (attempt 1)",
      "auth: connect refused: HTTP 503 Service Unavailable -- {\"message\":\"restarting\"}",
      "[app] connection: Reconnecting \u2026 UAT (attempt 2)"}, 2},
    {"SignInRefused", [](FaultScript& f) { f.refuse_sign_in(1); f.drop_all(); },
     {"auth: read failed", "auth: connection closed (", "[app] connection: Reconnecting \u2026 UAT (attempt 1)"}, 3},
    {"SignInAnsweredSlowly", [](FaultScript& f) { f.slow_sign_in(3s); f.drop_all(); },
     {"auth: read failed", "[app] connection: Reconnecting \u2026 UAT (attempt 1)",
      "auth: registration response received"}, 2},
};

class SocketFaults : public LiveFaults, public testing::WithParamInterface<SocketFault> {};

TEST_P(SocketFaults, TheClientSignsInAgainAndFollowsWhatItFollowed) {
    const SocketFault& fault = GetParam();
    LiveClient client(home.path(), backend_env());
    const std::set<std::string> followed = first_follow(client);
    ASSERT_FALSE(followed.empty()) << client.err();
    const std::size_t rest_before = world.rest->request_count();
    const std::string said_before = client.err();
    const std::multiset<std::string> first_reads = reads(world.rest->requests(), 0);

    fault.inject(faults);
    EXPECT_TRUE(client.wait_for("auth: reconnecting, attempt 1")) << client.err();
    EXPECT_TRUE(test_support::wait_until([&] { return count_of(client.err(), kSignedIn) == 2; }, 60s)) << client.err();
    // The socket thread and the frame thread write their lines side by side: each is there.
    for (const std::string& line : fault.lines)
        EXPECT_NE(client.err().find(line, said_before.size()), std::string::npos) << line << "\n" << client.err();
    // Every channel followed again on the connection it signed in on, and every listing it read on
    // the first sign-in read again: what changed meanwhile reaches the client.
    EXPECT_TRUE(test_support::wait_until([&] { return faults.subscriptions(fault.connection) == followed; }, 30s))
        << client.err();
    EXPECT_TRUE(test_support::wait_until(
        [&] {
            const std::multiset<std::string> again = reads(world.rest->requests(), rest_before);
            return std::all_of(first_reads.begin(), first_reads.end(),
                               [&](const std::string& target) { return again.contains(target); });
        },
        30s))
        << client.err();
    EXPECT_EQ(client.close(), 0) << client.err();
}

INSTANTIATE_TEST_SUITE_P(LiveFaults, SocketFaults, testing::ValuesIn(kSocketFaults),
                         [](const testing::TestParamInfo<SocketFault>& info) { return std::string(info.param.name); });

TEST_F(LiveFaults, AnUnansweredSignInIsGivenUpAndTriedAgainWhileFramesGoOn) {
    faults.ignore_sign_in(1);
    LiveClient client(home.path(), backend_env());
    // The backend is silent; the frame thread is not held by it: the window is up and says so.
    ASSERT_TRUE(client.wait_for("[app] first frame presented")) << client.err();
    EXPECT_TRUE(client.wait_for("auth: no registration response or browser redirect after", 45s))
        << client.err();
    EXPECT_TRUE(client.wait_for(std::string(kSignedIn), 30s)) << client.err();
    EXPECT_EQ(faults.registrations(), 2);
    EXPECT_EQ(client.close(), 0) << client.err();
}

TEST_F(LiveFaults, AClientWaitingOnASilentBackendClosesAtOnce) {
    faults.ignore_sign_in(1);
    LiveClient client(home.path(), backend_env());
    ASSERT_TRUE(client.wait_for("auth: registration sent")) << client.err();
    ASSERT_TRUE(client.wait_for("[app] first frame presented")) << client.err();
    // The close runs on the frame thread while the socket thread still waits for the sign-in.
    EXPECT_EQ(client.close(10s), 0) << client.err();
    EXPECT_TRUE(client.said("[app] close flow complete")) << client.err();
    EXPECT_FALSE(client.said(kSignedIn));
}

}  // namespace
}  // namespace velmar::e2e
