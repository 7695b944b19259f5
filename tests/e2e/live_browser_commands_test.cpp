// A person renames, describes and deletes a dashboard through the Dashboards browser of the real
// client on its live arm, and the loopback backend's record holds each command once: the PUT of
// the new name, the PUT of the description, the DELETE, and nothing else that changes the asset.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include "base/json/reader.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "explorer/velmar_explorer/tests/world_fixture.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fixtures.hpp"
// Last: the X headers define names such as None and Status.
#include "tests/e2e/client_soak.hpp"

namespace velmar::e2e {
namespace {

namespace dp = dashboard_persist;
using namespace std::chrono_literals;
using test_support::DashboardBackend;
using test_support::HttpAnswer;
using test_support::HttpSeen;

constexpr std::int64_t kDesk = 501;
const std::string kAsset = "/api/asset/" + std::to_string(kDesk);

// The centre of a control named in the client's last line that starts with `line`: `name@x,y`
// (the browser's actions) or `'name'@x,y` (a dialog's buttons).
std::optional<std::pair<int, int>> place_of(const std::string& err, std::string_view line, const std::string& name) {
    const std::size_t at = err.rfind(line);
    if (at == std::string::npos) return std::nullopt;
    const std::string text = err.substr(at, err.find('\n', at) - at);
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("'?" + name + "'?@(\\d+),(\\d+)"))) return std::nullopt;
    return std::pair{std::stoi(match[1]), std::stoi(match[2])};
}

class LiveBrowserCommands : public testing::Test {
protected:
    void SetUp() override {
        if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
        if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
        const std::string layout = dp::seed_corpus().store().docs.front().versions.front().doc.to_json_pretty();
        world.assets.add_dashboard({.id = kDesk, .name = "Desk", .owner = DashboardBackend::kMe, .layouts = {layout}});
        world.set_override([](const HttpSeen& seen) -> std::optional<HttpAnswer> {
            namespace studio = velmar_explorer::testing_world;
            const std::string& target = seen.target;
            if (target.starts_with("/api/asset?") && target != "/api/asset?filter=DASHBOARD")
                return HttpAnswer{.body = studio::kListing};
            if (target == "/api/auth/user") return HttpAnswer{.body = studio::kDirectory};
            if (seen.method == "GET" && target == "/api/mcp") return HttpAnswer{.body = studio::kCatalogue};
            if (target == "/api/mcp/scheduled") return HttpAnswer{.body = "[]"};
            return std::nullopt;
        });
        client = std::make_unique<LiveClient>(
            home.path(), std::map<std::string, std::optional<std::string>>{
                             {"CHAT_URL", world.socket->url()},
                             {"REST_URL", world.rest->base_url()},
                             {"SDL_VIDEODRIVER", "x11"},
                             {"DISPLAY", x_server.name()},
                             {"DASH_WINDOW", "1600x900"},
                             {"SPDLOG_LEVEL", "info,velmar_client::ui=debug"}});
        ASSERT_TRUE(client->wait_for(kSignedInLine)) << client->err();
        ASSERT_TRUE(client->wait_for("[persist] first run for ana@example.com: opening")) << client->err();
        ASSERT_TRUE(test_support::wait_until([&] { return person.find_window(std::string(kMainWindowTitle)); }, 30s));
    }
    void TearDown() override {
        if (client) EXPECT_EQ(client->close(), 0) << client->err();
    }

    // The browser open with the dashboard selected; the place of its action `name`.
    std::pair<int, int> browser_action(const std::string& name) {
        std::optional<std::pair<int, int>> place;
        EXPECT_TRUE(test_support::wait_until(
            [&] {
                place = place_of(client->err(), "[ui] browser selected=" + std::to_string(kDesk), name);
                return place.has_value();
            },
            30s))
            << client->err();
        return place.value_or(std::pair{0, 0});
    }
    // Answers the dialog titled `title`: the input's text replaced by `text` (none: left alone),
    // then the button `button`.
    void answer_dialog(const std::string& title, std::optional<std::string> text, const std::string& button) {
        const std::string line = "[ui] dialog title='" + title + "'";
        std::optional<std::pair<int, int>> place;
        ASSERT_TRUE(test_support::wait_until(
            [&] {
                place = place_of(client->err(), line, button);
                return place.has_value();
            },
            30s))
            << client->err();
        if (text) {
            person.key(XK_End);
            for (int letter = 0; letter < 40; ++letter) person.key(XK_BackSpace);
            person.type(*text);
        }
        person.click(place->first, place->second);
    }
    std::vector<HttpSeen> changes() const {
        std::vector<HttpSeen> out;
        for (const HttpSeen& seen : world.seen(kAsset))
            if (seen.method != "GET") out.push_back(seen);
        return out;
    }

    VirtualDisplay x_server{"1600x900x24"};
    Person person{x_server.name()};
    test_support::DashboardWorld world;
    test_support::TempDir home;
    std::unique_ptr<LiveClient> client;
};

TEST_F(LiveBrowserCommands, RenameDescribeAndDeleteReachTheBackendOnceEach) {
    person.move(900, 500);
    person.key(XK_b);
    ASSERT_TRUE(client->wait_for("[ui] browser selected=")) << client->err();
    person.key(XK_Down);

    const auto rename = browser_action("rename");
    person.click(rename.first, rename.second);
    ASSERT_NO_FATAL_FAILURE(answer_dialog("Rename 'Desk'", "desk two", "Rename"));
    ASSERT_TRUE(test_support::wait_until([&] { return world.assets.dashboard(kDesk)->name == "desk two"; }, 60s))
        << client->err();

    const auto describe = browser_action("describe");
    person.click(describe.first, describe.second);
    ASSERT_NO_FATAL_FAILURE(answer_dialog("Describe 'desk two'", "the morning view", "Save"));
    ASSERT_TRUE(
        test_support::wait_until([&] { return world.assets.dashboard(kDesk)->description == "the morning view"; }, 60s))
        << client->err();

    const auto remove = browser_action("delete");
    person.click(remove.first, remove.second);
    ASSERT_NO_FATAL_FAILURE(answer_dialog("Delete 'desk two'?", std::nullopt, "Delete"));
    ASSERT_TRUE(test_support::wait_until([&] { return !world.assets.dashboard(kDesk); }, 60s)) << client->err();
    std::this_thread::sleep_for(2s);  // nothing more follows

    // The backend's record: one PUT a change, then the DELETE; no version was written.
    const std::vector<HttpSeen> seen = changes();
    ASSERT_EQ(seen.size(), 3u) << client->err();
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_NE(seen[0].body.find("\"name\":\"desk two\""), std::string::npos) << seen[0].body;
    EXPECT_EQ(seen[1].method, "PUT");
    EXPECT_NE(seen[1].body.find("\"description\":\"the morning view\""), std::string::npos) << seen[1].body;
    EXPECT_EQ(seen[2].method, "DELETE");
    EXPECT_TRUE(world.seen(kAsset + "/save-version").empty());
}

}  // namespace
}  // namespace velmar::e2e
