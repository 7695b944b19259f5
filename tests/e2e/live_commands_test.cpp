// The real client on its live arm while the backend takes the socket away, and a person gives the
// commands of the Studio's feeds and of access administration meanwhile: a feed's "publish now"
// and a change of a team's members. Each reaches the backend once, or the person is told it
// failed; none is dropped without a word or sent twice.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/live_client.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fault_script.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/service_world.hpp"
// Last: the X headers define names such as None and Status.
#include "tests/e2e/client_soak.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;
using test_support::RestFault;

std::string listed_schedule(std::string_view id, std::string_view topic) {
    return R"({"scheduledCall":{"scheduleId":")" + std::string(id) +
           R"(","call":{"serviceName":"seamRequestData","parameters":{"requestBody":{"name":"Book","dataSpec":)"
           R"({"type":"Position"},"rowGroupings":[],"columns":[],"columnGroupings":[],"pivotColumns":[]}}},)"
           R"("frequency":"CRON","frequencyProperties":{"cron":"0 0 * * * ?"},"destinationChannelId":"c-ops",)"
           R"("eventProperties":{"topic":")" + std::string(topic) +
           R"("}},"nextTriggerTimestamp":1800000000000,"infoStatus":"OK","infoText":""})";
}

constexpr std::int64_t kDesk = 5;

// A scheduled feed "prices" on ops, and the team desk (Ana and Bo) that Ana manages; REST faults
// stand in front of the routes.
struct CommandWorld {
    CommandWorld() {
        services.add_channel("c-ops", "ops");
        services.add_schedule("s1", listed_schedule("s1", "prices"));
        services.add_role({1, "user/ana@example.com", {{7, "ana@example.com"}}, {}});
        services.add_role({2, "user/bo@example.org", {{9, "bo@example.org"}}, {}});
        services.add_role({3, "PUBLIC ACCESS", {}, {}});
        services.add_role({kDesk, "group/desk", {{7, "ana@example.com"}, {9, "bo@example.org"}}, {}});
        for (const char* type : {"ROLE_MEMBERSHIP", "DELETE", "RESOURCE_PERMISSION"})
            services.add_grant(std::string(R"({"grantType":")") + type + R"(","resourceType":"ROLE","resourceId":"5"})");
        world.set_override([this](const test_support::HttpSeen& seen) {
            if (auto answer = rest.answer(seen)) return answer;
            return services.serve(seen);
        });
    }
    ~CommandWorld() { world.set_override({}); }

    test_support::DashboardWorld world;
    test_support::ServiceWorld services;
    test_support::RestFaults rest{[this](const test_support::HttpSeen& seen) {
        return services.serve(seen).value_or(test_support::HttpAnswer{.status = 404});
    }};
    test_support::FaultScript faults{*world.socket, services.socket_script({.redirect_empty = false})};
};

// Where the person points, in a 1280x720 main window and the 900x620 Teams window. The Studio's
// Wire tab is found on its "[ui] studio" line: the tabs sit where the page's title leaves room.
constexpr int kFeedRowX = 110, kFeedRowY = 180;
constexpr int kPublishNowX = 770, kPublishNowY = 690;
constexpr int kConfirmX = 820, kConfirmY = 424;  // the confirmation's "Publish now"
constexpr int kPeopleButtonX = 637, kPeopleButtonY = 455;  // Settings' "Teams & people…"
constexpr int kDeskRowX = 60, kDeskRowY = 141;
constexpr int kRemoveBoX = 868, kRemoveBoY = 234;  // the second member row's remove button
// The Teams window's debug line once it has painted its lists, and once the desk is selected.
constexpr std::string_view kTeamsShownLine = "[ui] teams painted ";
constexpr std::string_view kDeskPickedLine = "[ui] teams painted detail='desk' rows=2";

class LiveCommandFaults : public testing::Test {
protected:
    void SetUp() override {
        if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
        if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
        client = std::make_unique<LiveClient>(
            home.path(), std::map<std::string, std::optional<std::string>>{
                             {"CHAT_URL", backend.world.socket->url()},
                             {"REST_URL", backend.world.rest->base_url()},
                             {"SDL_VIDEODRIVER", "x11"},
                             {"DISPLAY", x_server.name()},
                             {"DASH_WINDOW", "1280x720"},
                             {"RECONNECT_DELAY_MS", "300"},
                             {"SPDLOG_LEVEL", "info,velmar_client::ui=debug,velmar_client::live=debug"}});
        ASSERT_TRUE(client->wait_for(kSignedInLine)) << client->err();
        ASSERT_TRUE(client->wait_for("[app] first frame presented")) << client->err();
        ASSERT_TRUE(client->wait_for("[live] feeds: s1; notice -")) << client->err();
        ASSERT_TRUE(client->wait_for("[live] access: teams desk (2 members)")) << client->err();
        ASSERT_TRUE(test_support::wait_until([&] { return rail_places(client->err()).contains("Studio"); }, 90s));
        ASSERT_TRUE(test_support::wait_until([&] { return person.find_window(std::string(kMainWindowTitle)); }, 30s));
    }
    void TearDown() override {
        if (client) EXPECT_EQ(client->close(), 0) << client->err();
        if (HasFailure() && client) ADD_FAILURE() << "the client's log:\n" << client->err();
    }

    std::size_t signed_in() const { return occurrences(client->err(), kSignedInLine); }
    // A restart of the backend that refuses upgrades for a while; waits until the client knows.
    void take_the_socket_away() {
        const std::size_t reconnecting = occurrences(client->err(), kReconnectingLine);
        backend.faults.restart(6s);
        ASSERT_TRUE(test_support::wait_until(
            [&] { return occurrences(client->err(), kReconnectingLine) > reconnecting; }, 20s));
    }
    // The last "[ui] studio" line after `from`, when it shows the Wire section.
    std::string wire_line(std::size_t from) const {
        const std::string err = client->err();
        const std::size_t at = err.rfind("[ui] studio");
        if (at == std::string::npos || at < from) return {};
        const std::string line = err.substr(at, err.find('\n', at) - at);
        return line.find(" | wire ") == std::string::npos ? std::string() : line;
    }
    // The centre of the Studio's tab `label` on the last "[ui] studio" line after `from`.
    std::optional<std::pair<int, int>> studio_tab(std::size_t from, const std::string& label) const {
        const std::string err = client->err();
        const std::size_t at = err.rfind("[ui] studio");
        if (at == std::string::npos || at < from) return std::nullopt;
        const std::string line = err.substr(at, err.find('\n', at) - at);
        std::smatch match;
        if (!std::regex_search(line, match, std::regex(" " + label + "@(\\d+),(\\d+)"))) return std::nullopt;
        return std::pair{std::stoi(match[1]), std::stoi(match[2])};
    }
    // Waits until the Wire section's line after `from` holds `part`; says what it last showed.
    void expect_wire(std::size_t from, const std::string& step, const std::string& part) {
        EXPECT_TRUE(test_support::wait_until([&] { return wire_line(from).find(part) != std::string::npos; }, 60s))
            << step << ": the Wire section's line never held '" << part << "'; it last read '" << wire_line(0) << "'";
    }
    void open_wire_and_select_the_feed() {
        const auto rail = rail_places(client->err());
        // The Studio's line comes once it has slid in, in the frame that may also say so: the
        // lines are read from before the click.
        std::size_t mark = client->err().size();
        person.click(rail.at("Studio").first, rail.at("Studio").second);
        // The deck says " switching" after the section until it has slid in.
        ASSERT_TRUE(client->wait_for("[ui] section=Studio docked=", 60s)) << client->err();
        // The tab's place is taken once it has held for a second: while the page still glides in,
        // the line places it where it is passing.
        std::optional<std::pair<int, int>> wire_tab;
        std::optional<std::pair<int, int>> held;
        auto held_since = std::chrono::steady_clock::now();
        ASSERT_TRUE(test_support::wait_until(
            [&] {
                wire_tab = studio_tab(mark, "Wire");
                if (!wire_tab) return false;
                if (wire_tab != held) {
                    held = wire_tab;
                    held_since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - held_since >= 1s;
            },
            60s))
            << "no Studio line placed the Wire tab for a second: " << client->err();
        // A click that lands while the deck still takes the section in is not a tab press: the
        // person clicks again, at the tab's place as the Studio then shows it.
        bool opened = false;
        for (int attempt = 0; attempt < 4 && !opened; ++attempt) {
            if (attempt > 0)
                if (const auto again = studio_tab(0, "Wire")) wire_tab = again;
            mark = client->err().size();
            person.click(wire_tab->first, wire_tab->second);
            opened = test_support::wait_until([&] { return wire_line(mark).find(" first@") != std::string::npos; }, 8s);
        }
        ASSERT_TRUE(opened) << "the Wire tab never opened the Wire section: " << client->err();
        mark = client->err().size();
        person.click(kFeedRowX, kFeedRowY);
        ASSERT_NO_FATAL_FAILURE(expect_wire(mark, "the feed's row", " selected=s1"));
    }
    // Asks for a publication through the detail's button and its confirmation, while the socket
    // is down; the backend holds none until the client is back.
    void publish_now_while_down() {
        std::size_t mark = client->err().size();
        person.click(kPublishNowX, kPublishNowY);
        ASSERT_NO_FATAL_FAILURE(expect_wire(mark, "Publish now", " confirm=publish"));
        const std::size_t before = signed_in();
        const int applied = backend.rest.applied();
        ASSERT_NO_FATAL_FAILURE(take_the_socket_away());
        mark = client->err().size();
        person.click(kConfirmX, kConfirmY);
        ASSERT_NO_FATAL_FAILURE(expect_wire(mark, "the confirmation's Publish now", " confirm=none"));
        ASSERT_EQ(signed_in(), before) << "the client was back before the person confirmed";
        // Until the client has signed in again, the backend is asked for nothing.
        bool early = false;
        ASSERT_TRUE(test_support::wait_until(
            [&] {
                if (signed_in() > before) return true;
                early = early || !backend.services.publications().empty() || backend.rest.applied() != applied;
                return false;
            },
            90s))
            << client->err();
        EXPECT_FALSE(early) << "the publication went out while the client was down";
    }
    // A later event that any second copy of a command would come before: the socket is taken
    // away once more and the client signs in again, sending whatever it still held.
    void one_more_reconnection() {
        const std::size_t before = signed_in();
        ASSERT_NO_FATAL_FAILURE(take_the_socket_away());
        ASSERT_TRUE(test_support::wait_until([&] { return signed_in() > before; }, 90s))
            << "the client did not sign in again after the later disconnect\n" << client->err();
    }

    VirtualDisplay x_server{"1280x720x24"};
    Person person{x_server.name()};
    CommandWorld backend;
    test_support::TempDir home;
    std::unique_ptr<LiveClient> client;
};

// The feed's "publish now" waits while the client is down and goes out once it is back: the
// backend publishes once and the person reads "Published now"; one the backend refuses after the
// reconnection is the person's error notice, and nothing is published.
TEST_F(LiveCommandFaults, PublishNowWhileTheSocketIsDownGoesOutOnceItIsBack) {
    backend.rest.arm("POST", "/api/mcp/scheduled", RestFault::refused(503, R"({"message":"scheduler restarting"})"));
    ASSERT_NO_FATAL_FAILURE(open_wire_and_select_the_feed());
    ASSERT_NO_FATAL_FAILURE(publish_now_while_down());
    EXPECT_TRUE(client->wait_for("[live] feeds: s1; notice The service is unavailable -- try again in a moment.", 60s))
        << client->err();
    EXPECT_EQ(backend.rest.applied(), 1);
    EXPECT_TRUE(backend.services.publications().empty());

    ASSERT_NO_FATAL_FAILURE(publish_now_while_down());
    EXPECT_TRUE(test_support::wait_until([&] { return backend.services.publications().size() == 1; }, 60s))
        << client->err();
    EXPECT_TRUE(client->wait_for("[live] feeds: s1; notice Published now", 60s)) << client->err();
    ASSERT_NO_FATAL_FAILURE(one_more_reconnection());  // nothing more follows
    EXPECT_EQ(backend.services.publications().size(), 1u);
    EXPECT_EQ(backend.rest.applied(), 1);
}

// A member removed from a team while the socket is down: the change goes over REST at once, the
// backend applies it once, and the Teams window and the backend agree after the reconnection.
TEST_F(LiveCommandFaults, ATeamChangeWhileTheSocketIsDownLandsOnce) {
    const auto rail = rail_places(client->err());
    person.click(rail.at("Settings").first, rail.at("Settings").second);
    ASSERT_TRUE(client->wait_for("layers=settings", 60s)) << "the settings pop-over did not open\n" << client->err();
    // Pressed again while no window came: a press on a loaded machine may come before the
    // pop-over takes it, and a second open of the window is the first one.
    for (int press = 0; press < 3 && !person.find_window("Teams & people"); ++press) {
        person.click(kPeopleButtonX, kPeopleButtonY);
        test_support::wait_until([&] { return person.find_window("Teams & people"); }, 20s);
    }
    ASSERT_TRUE(person.find_window("Teams & people")) << testing::PrintToString(person.window_names());
    ASSERT_TRUE(client->wait_for(kTeamsShownLine, 60s)) << "the Teams window never drew\n" << client->err();
    person.click(kDeskRowX, kDeskRowY);
    ASSERT_TRUE(client->wait_for(kDeskPickedLine, 60s)) << "the desk team was not picked\n" << client->err();
    const std::size_t before = signed_in();
    ASSERT_NO_FATAL_FAILURE(take_the_socket_away());
    person.click(kRemoveBoX, kRemoveBoY);
    EXPECT_TRUE(test_support::wait_until(
        [&] { return backend.services.role_members(kDesk) == std::vector<std::string>{"ana@example.com"}; }, 20s))
        << client->err();
    ASSERT_TRUE(test_support::wait_until([&] { return signed_in() > before; }, 90s)) << client->err();
    EXPECT_TRUE(client->wait_for("[live] access: teams desk (1 members)", 60s)) << client->err();
    ASSERT_NO_FATAL_FAILURE(one_more_reconnection());  // nothing more follows
    EXPECT_EQ(backend.services.role_patches(kDesk).size(), 1u);
}

}  // namespace
}  // namespace velmar::e2e
