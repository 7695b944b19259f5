// The browser's own window asks one question after another on the live arm, played on the real
// client under an X server of the test's own against the loopback backend: a rename, then a
// description, then a deletion of the same dashboard. Each question stands over the browser's
// window at once after its button, not at the client's next timed wake; each answer reaches the
// backend; and the quit's own question about the deleted dashboard left on the ring shows at once,
// after which the client ends in its usual time.
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <functional>
#include <optional>
#include <regex>
#include <string>

#include "dashboard/dashboard_persist/mock_store.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/e2e/x_person.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;
using test_support::DashboardBackend;
namespace dp = dashboard_persist;

constexpr std::int64_t kFirstId = 101;
constexpr std::int64_t kPicked = kFirstId + 1;  // FX Desk
// A question asked by a press shows within a few frames; the client's own timed wake (the clock's
// minute) comes up to a minute later, so a question that waited for it misses this deadline.
constexpr auto kQuestionShows = 10s;

void seed(DashboardBackend& assets) {
    dp::MockStore corpus = dp::seed_corpus();
    std::int64_t id = kFirstId;
    for (const dp::StoredDoc& doc : corpus.store().docs) {
        test_support::StoredDashboard stored{.id = id, .name = doc.name, .description = doc.description};
        stored.owner = doc.owner == "desk.head" ? DashboardBackend::kMe : 8;
        for (const dp::StoredVersion& version : doc.versions) stored.layouts.push_back(version.doc.to_json_pretty());
        assets.add_dashboard(std::move(stored));
        if (doc.visibility == dp::Visibility::kOrganisation) assets.grant_public(id);
        ++id;
    }
}

// The last line since `from` that starts with `head`, without the head.
std::optional<std::string> last_line(const std::string& err, std::string_view head, std::size_t from = 0) {
    std::optional<std::string> last;
    for (std::size_t at = err.find(head, from); at != std::string::npos; at = err.find(head, at + 1)) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        last = err.substr(at + head.size(), end - at - head.size());
    }
    return last;
}

// The centre of `name@x,y`, or of `'label'@x,y` for a question's button.
std::optional<std::pair<int, int>> place_in(const std::string& line, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("[ =]" + name + R"(@(\d+),(\d+))"))) return std::nullopt;
    return std::pair{std::stoi(match[1]), std::stoi(match[2])};
}

class Questions {
public:
    Questions(LiveClient& client, Person& person) : client_(client), person_(person) {}

    // The newest `head` line written after `from` that `wanted` accepts, waited for up to `limit`.
    std::string line_since(std::string_view head, std::size_t from, const std::function<bool(const std::string&)>& wanted,
                           std::chrono::seconds limit = 60s) {
        std::optional<std::string> found;
        test_support::wait_until(
            [&] {
                found = last_line(client_.err(), head, from);
                return found && wanted(*found);
            },
            limit);
        return found && wanted(*found) ? *found : std::string{};
    }

    // Presses the browser's `action` button of the picked row; the question it opens, or "".
    std::string ask(const std::string& action, const std::string& title_start) {
        const std::string listed = line_since("[ui] browser", 0, [&](const std::string& line) {
            return line.find(" selected=" + std::to_string(kPicked)) != std::string::npos && place_in(line, action);
        });
        const auto button = place_in(listed, action);
        if (!button) return {};
        const std::size_t mark = client_.err().size();
        person_.click(button->first, button->second);
        return line_since(
            "[ui] dialog title=", mark, [&](const std::string& line) { return line.starts_with("'" + title_start); },
            kQuestionShows);
    }

private:
    LiveClient& client_;
    Person& person_;
};

TEST(LiveBrowserQuestions, RenameDescribeAndDeleteEachAskAtOnceAndTheClientQuits) {
    VirtualDisplay x_server("1280x720x24");
    ASSERT_FALSE(x_server.name().empty()) << "no X server could be started: Xvfb is missing (scripts/setup installs it)";
    Person person(x_server.name());
    ASSERT_TRUE(person.ready()) << "the X server at " << x_server.name() << " offers no XTEST extension";
    test_support::DashboardWorld world;
    seed(world.assets);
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
        [&] { return last_line(client.err(), "[ui] ring ").value_or("").find("'FX Desk'") != std::string::npos; }, 60s))
        << "the ring never showed FX Desk: " << client.err();
    const auto rail = rail_places(client.err());
    Questions run(client, person);

    // B opens the browser in its own window; the search narrows it to FX Desk; Down picks it.
    person.click(rail.at("Dashboard").first * 2 + 24, 72);
    std::size_t mark = client.err().size();
    person.key(XK_b);
    const std::string listing =
        run.line_since("[ui] browser", mark, [](const std::string& line) { return place_in(line, "search").has_value(); });
    ASSERT_TRUE(test_support::wait_until([&] { return person.find_window("Dashboards"); }, 30s)) << "no \"Dashboards\" window";
    const auto search = place_in(listing, "search");
    ASSERT_TRUE(search) << listing;
    person.click(search->first, search->second);
    mark = client.err().size();
    person.type("fx desk");
    run.line_since("[ui] browser", mark, [](const std::string& line) { return line.find(" query='fx desk'") != std::string::npos; });
    person.key(XK_Down);

    // Rename: the question stands over the browser's window; the new name reaches the backend.
    const std::string rename = run.ask("rename", "Rename ");
    ASSERT_FALSE(rename.empty()) << "no question after Rename: " << client.err();
    EXPECT_NE(rename.find(" in=browser"), std::string::npos) << rename;
    const std::string name = "fx desk two";
    person.chord({XK_Control_L}, XK_a);
    person.type(name);
    mark = client.err().size();
    person.key(XK_Return);
    ASSERT_TRUE(test_support::wait_until(
        [&] { return world.assets.dashboard(kPicked) && world.assets.dashboard(kPicked)->name == name; }, 60s))
        << "the backend holds '" << (world.assets.dashboard(kPicked) ? world.assets.dashboard(kPicked)->name : "") << "'";

    // Describe, the question right after: it shows at once, and its text reaches the backend.
    const std::string describe = run.ask("describe", "Describe ");
    ASSERT_FALSE(describe.empty()) << "no question within " << kQuestionShows.count() << " s of Describe: "
                                   << client.err().substr(mark);
    EXPECT_NE(describe.find(" in=browser"), std::string::npos) << describe;
    const std::string text = "rates and fx at the desk";
    person.chord({XK_Control_L}, XK_a);
    person.type(text);
    mark = client.err().size();
    person.key(XK_Return);
    ASSERT_TRUE(test_support::wait_until(
        [&] { return world.assets.dashboard(kPicked) && world.assets.dashboard(kPicked)->description == text; }, 60s))
        << "the backend's description is '"
        << (world.assets.dashboard(kPicked) ? world.assets.dashboard(kPicked)->description : "") << "'";

    // Delete: the confirmation shows at once; its Delete button removes the record on the backend.
    const std::string remove = run.ask("delete", "Delete ");
    ASSERT_FALSE(remove.empty()) << "no question within " << kQuestionShows.count() << " s of Delete: "
                                 << client.err().substr(mark);
    EXPECT_NE(remove.find(" in=browser"), std::string::npos) << remove;
    const auto confirm = place_in(remove, "'Delete'");
    ASSERT_TRUE(confirm) << remove;
    mark = client.err().size();
    person.click(confirm->first, confirm->second);
    EXPECT_TRUE(test_support::wait_until([&] { return !world.assets.dashboard(kPicked).has_value(); }, 60s))
        << "the backend still holds the dashboard: " << client.err().substr(mark);

    // The deleted dashboard stays on the ring as unsaved work: the quit asks about it at once,
    // and once it is discarded the client ends in its usual time.
    mark = client.err().size();
    ::kill(client.pid(), SIGTERM);
    const std::string unsaved = run.line_since(
        "[ui] dialog title=", mark, [](const std::string& line) { return line.find(" was never saved'") != std::string::npos; },
        kQuestionShows);
    ASSERT_FALSE(unsaved.empty()) << "no question within " << kQuestionShows.count() << " s of the quit: "
                                  << client.err().substr(mark);
    const auto discard = place_in(unsaved, "'Discard'");
    ASSERT_TRUE(discard) << unsaved;
    person.click(discard->first, discard->second);
    EXPECT_EQ(client.wait_exit(20s), 0) << client.err().substr(mark);
}

}  // namespace
}  // namespace velmar::e2e
