// A person restores an older version of a dashboard from the browser's versions list, in the real
// client on its live arm under an X server of the test's own, against the loopback backend: the
// versions pane opens from its toggle, the old version is picked and restored, the backend takes
// the old content in as the next version over the one the person saw, and the browser then lists
// that version with the old content in its preview.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <functional>
#include <regex>
#include <string>

#include "base/json/value.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/e2e/ui_lines.hpp"
#include "tests/e2e/x_person.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;
using test_support::DashboardBackend;
namespace dp = dashboard_persist;

constexpr std::int64_t kCurves = 101;
// What a pick asks for shows within a few frames; the client's own timed wake (the clock's minute)
// comes up to a minute later, so a request that waited for it misses this deadline.
constexpr auto kShows = 10s;

// The stored layout of a dashboard of the demo corpus.
std::string layout_of(std::string_view name) {
    dp::MockStore corpus = dp::seed_corpus();
    for (const dp::StoredDoc& doc : corpus.store().docs)
        if (doc.name == name) return doc.versions.back().doc.to_json_pretty();
    return {};
}

// The centre that `line` gives `name` (`name@x,y`, after a space, "=" or ",").
std::optional<std::pair<int, int>> place_in(const std::string& line, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("[ =,]" + name + R"(@(\d+),(\d+))"))) return std::nullopt;
    return std::pair{std::stoi(match[1]), std::stoi(match[2])};
}

TEST(LiveBrowserRestore, AnOlderVersionRestoredFromTheBrowserBecomesTheNextVersion) {
    VirtualDisplay x_server("1280x720x24");
    ASSERT_FALSE(x_server.name().empty()) << "no X server could be started: Xvfb is missing (scripts/setup installs it)";
    Person person(x_server.name());
    ASSERT_TRUE(person.ready()) << "the X server at " << x_server.name() << " offers no XTEST extension";
    // Curves: v1 one panel with one tab (the FX Desk layout), v2 two panels (the Risk layout).
    test_support::DashboardWorld world;
    world.assets.add_dashboard({.id = kCurves, .name = "Curves", .owner = DashboardBackend::kMe,
                                .layouts = {layout_of("FX Desk"), layout_of("Risk")}});
    test_support::TempDir home;
    LiveClient client(home.path(), {{"CHAT_URL", world.socket->url()},
                                    {"REST_URL", world.rest->base_url()},
                                    {"SDL_VIDEODRIVER", "x11"},
                                    {"DISPLAY", x_server.name()},
                                    {"DASH_WINDOW", "1280x720"},
                                    {"DASH_BROWSER_LAYER", "0"},
                                    {"SPDLOG_LEVEL", "info,velmar_client::ui=debug"}});
    ASSERT_TRUE(client.wait_for("[app] first frame presented", 90s)) << client.err();
    ASSERT_TRUE(test_support::wait_until([&] { return rail_places(client.err()).contains("Dashboard"); }, 60s)) << client.err();
    ASSERT_TRUE(test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s));
    ASSERT_TRUE(test_support::wait_until(
        [&] { return last_line(client.err(), "[ui] ring ").value_or("").find("'Curves'") != std::string::npos; }, 60s))
        << "the ring never showed Curves: " << client.err();
    const auto rail = rail_places(client.err());
    const auto browser = [&](std::size_t from, const std::function<bool(const std::string&)>& wanted,
                             std::chrono::seconds limit = 30s) {
        return wait_line(client, "[ui] browser", from, wanted, limit).value_or("");
    };
    // The browser's line once `wanted` holds and the browser has stopped moving (its versions pane
    // slides open): no newer line for a while, so the places it gives are where a click lands.
    const auto settled = [&](std::size_t from, const std::function<bool(const std::string&)>& wanted) {
        std::string line;
        std::size_t seen = 0;
        auto since = std::chrono::steady_clock::now();
        test_support::wait_until(
            [&] {
                const std::string err = client.err();
                std::size_t count = 0;
                for (std::size_t at = err.find("[ui] browser ", from); at != std::string::npos;
                     at = err.find("[ui] browser ", at + 1))
                    ++count;
                if (count != seen) {
                    seen = count;
                    since = std::chrono::steady_clock::now();
                }
                line = last_line(err, "[ui] browser", from).value_or("");
                return wanted(line) && std::chrono::steady_clock::now() - since >= 400ms;
            },
            30s);
        return wanted(line) ? line : std::string();
    };

    // B opens the browser in its own window; Down in the search picks the one dashboard.
    person.click(rail.at("Dashboard").first * 2 + 24, 72);
    std::size_t mark = client.err().size();
    person.key(XK_b);
    const std::string listing = browser(mark, [](const std::string& line) { return place_in(line, "search").has_value(); });
    ASSERT_TRUE(test_support::wait_until([&] { return person.find_window("Dashboards"); }, 30s)) << "no \"Dashboards\" window";
    const auto search = place_in(listing, "search");
    ASSERT_TRUE(search) << listing;
    person.click(search->first, search->second);
    person.key(XK_Down);
    const std::string picked = browser(mark, [](const std::string& line) {
        return field_of(line, "selected") == std::to_string(kCurves) && place_in(line, "versions");
    });
    ASSERT_FALSE(picked.empty()) << ui_trace(client.err(), mark);
    EXPECT_EQ(field_of(picked, "latest"), "2") << picked;

    // The versions toggle opens the pane and the history lists v2 and v1.
    const auto toggle = place_in(picked, "versions");
    mark = client.err().size();
    person.click(toggle->first, toggle->second);
    const std::string listed = settled(mark, [](const std::string& line) {
        return field_of(line, "pane") == "open" && place_in(line, "1") && place_in(line, "2");
    });
    ASSERT_FALSE(listed.empty()) << "the versions pane did not list v2 and v1: " << ui_trace(client.err(), mark);

    // v1 picked: its preview (one panel) loads at once, not at the client's next timed wake (the
    // clock's minute), and Restore answers.
    const auto first = place_in(listed, "1");
    mark = client.err().size();
    person.click(first->first, first->second);
    const std::string chosen = browser(
        mark,
        [](const std::string& line) {
            return field_of(line, "picked") == "1" && place_in(line, "restore") && field_of(line, "preview") == "1";
        },
        kShows);
    ASSERT_FALSE(chosen.empty()) << "picking v1 did not show it with Restore within " << kShows.count()
                                 << " s: " << ui_trace(client.err(), mark);

    // Restore asks first; its Restore button commits v1's content again as v3.
    const auto restore = place_in(chosen, "restore");
    mark = client.err().size();
    person.click(restore->first, restore->second);
    const std::optional<std::string> asked = wait_line(
        client, "[ui] dialog title=", mark,
        [](const std::string& line) { return line.starts_with("'Restore v1 of 'Curves'?'"); }, 10s);
    ASSERT_TRUE(asked) << "no question after Restore: " << ui_trace(client.err(), mark);
    EXPECT_NE(asked->find(" in=browser"), std::string::npos) << *asked;
    const auto confirm = place_in(*asked, "'Restore'");
    ASSERT_TRUE(confirm) << *asked;
    mark = client.err().size();
    person.click(confirm->first, confirm->second);
    ASSERT_TRUE(test_support::wait_until(
        [&] { return world.assets.dashboard(kCurves) && world.assets.dashboard(kCurves)->layouts.size() == 3; }, 30s))
        << "the backend holds no third version: " << client.err().substr(mark);

    // What the backend received: v1's payload read, then one save over v2 holding v1's layout.
    EXPECT_FALSE(world.seen("/api/asset-payload?payloadURI=uri-101-1", "GET").empty());
    const auto saves = world.seen("/api/asset/101/save-version", "POST");
    ASSERT_EQ(saves.size(), 1u);
    const auto body = json::parse(saves.front().body);
    ASSERT_TRUE(body) << saves.front().body;
    const json::Value* base = body->pointer("/baseVersion");
    EXPECT_TRUE(base && base->as_i64() == 2) << saves.front().body;
    const json::Value* layout = body->pointer("/payload/layout");
    ASSERT_TRUE(layout) << saves.front().body;
    const std::string written = json::write(*layout);
    const json::Value* panel = layout->pointer("/child/instanceId");
    EXPECT_TRUE(panel && panel->as_string() && *panel->as_string() == "i-1") << "not v1's one panel: " << written;
    EXPECT_NE(written.find("\"Majors\""), std::string::npos) << written;
    EXPECT_EQ(written.find("\"Limits\""), std::string::npos) << "v2's tabs came along: " << written;
    EXPECT_TRUE(client.wait_for("[persist] restored 'Curves' v1 as v3 (a new version, history untouched)", 30s))
        << client.err().substr(mark);

    // The browser lists v3 as the latest, and v3 shows v1's one panel.
    const std::string relisted = browser(mark, [](const std::string& line) {
        return field_of(line, "latest") == "3" && place_in(line, "3");
    });
    ASSERT_FALSE(relisted.empty()) << "the browser never listed v3: " << ui_trace(client.err(), mark);
    const auto third = place_in(relisted, "3");
    mark = client.err().size();
    person.click(third->first, third->second);
    const std::string shown = browser(
        mark, [](const std::string& line) { return field_of(line, "picked") == "3" && field_of(line, "preview") == "1"; },
        kShows);
    EXPECT_FALSE(shown.empty()) << "v3 does not show v1's layout: " << ui_trace(client.err(), mark);
    EXPECT_EQ(client.close(), 0) << client.err().substr(mark);
}

}  // namespace
}  // namespace velmar::e2e
