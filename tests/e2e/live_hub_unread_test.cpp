// The real client's Hub against the loopback backend: a message the person sends in the channel
// they are reading comes back from the backend as the channel's newest entry, and leaves no
// unread number on that channel's rail row.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "tests/e2e/live_client.hpp"
#include "tests/support/fixtures.hpp"
// Last: the X headers define names such as None and Status.
#include "tests/e2e/client_soak.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;

// The last "[hub] shown:" line.
std::string last_shown(const std::string& err) {
    const std::size_t at = err.rfind("[hub] shown: ");
    return at == std::string::npos ? std::string() : err.substr(at, err.find('\n', at) - at);
}

TEST(LiveHubUnread, YourOwnMessageLeavesNoUnreadNumberOnTheChannelYouRead) {
    VirtualDisplay x_server("1280x720x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    HubWorld hub;
    test_support::TempDir home;
    LiveClient client(home.path(), hub.client_env(x_server.name()));
    ASSERT_TRUE(open_hub(client, person)) << client.err();
    ASSERT_TRUE(test_support::wait_until([&] { return shown_entries(client.err(), "ops") >= 0; }, 60s)) << client.err();
    const int before = shown_entries(client.err(), "ops");

    for (const char* text : {"first of mine", "second of mine"}) {
        SCOPED_TRACE(text);
        send_message(person, text);
        ASSERT_TRUE(test_support::wait_until([&] { return hub.sends_of(text) == 1; }, 60s)) << client.err();
    }
    // The backend's echoes are shown as the channel's entries.
    ASSERT_TRUE(test_support::wait_until([&] { return shown_entries(client.err(), "ops") >= before + 2; }, 60s))
        << client.err();
    EXPECT_TRUE(test_support::wait_until([&] { return last_shown(client.err()).find("second of mine") != std::string::npos; }, 30s))
        << "the Hub never showed the second message: " << last_shown(client.err());
    // The frames after the echoes: a later message's echo is shown too, and still no number
    // stands on the channel's row.
    send_message(person, "third of mine");
    ASSERT_TRUE(test_support::wait_until([&] { return hub.sends_of("third of mine") == 1; }, 60s)) << client.err();
    EXPECT_TRUE(test_support::wait_until([&] { return last_shown(client.err()).find("third of mine") != std::string::npos; }, 60s))
        << "the Hub never showed the echo of the later message: " << last_shown(client.err());
    const std::string shown = last_shown(client.err());
    EXPECT_FALSE(std::regex_search(shown, std::regex(R"( ops@[^ ]*\(\d+ unread\))"))) << shown;
    EXPECT_EQ(client.close(), 0) << client.err();
}

}  // namespace
}  // namespace velmar::e2e
