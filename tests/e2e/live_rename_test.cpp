// A rename on the live arm, played on the real client under an X server of the test's own against
// the loopback backend: the question the browser's own window asks stands over that window, the
// name typed with blanks reaches the backend with single blanks, and the ring's label shows it at
// once. A missing X server or XTEST fails the test, saying which.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>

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

// seed() hands out ids in corpus order from here, so document n gets 101 + n. The test's checks on
// kFirstId + 1 (102) rely on FX Desk being the corpus's second document.
constexpr std::int64_t kFirstId = 101;

// The demo corpus on the backend, the signed-in user its desk head; the others' dashboards shared
// with the organisation readable.
void seed(DashboardBackend& assets) {
    dp::MockStore corpus = dp::seed_corpus();
    std::int64_t id = kFirstId;
    for (const dp::StoredDoc& doc : corpus.store().docs) {
        test_support::StoredDashboard stored{.id = id, .name = doc.name, .description = doc.description};
        // Owners other than the desk head all become the one id 8, so the backend can't tell them
        // apart.
        stored.owner = doc.owner == "desk.head" ? DashboardBackend::kMe : 8;
        for (const dp::StoredVersion& version : doc.versions) stored.layouts.push_back(version.doc.to_json_pretty());
        assets.add_dashboard(std::move(stored));
        // `stored` has been moved from by now, so the check reads `doc` and the grant goes by id.
        // Dashboards without a grant use up an id too: an id tells the position in the corpus, not
        // who may read it.
        if (doc.visibility == dp::Visibility::kOrganisation) assets.grant_public(id);
        ++id;
    }
}

// The last line since `from` that starts with `head`, without the head.
std::optional<std::string> last_line(const std::string& err, std::string_view head, std::size_t from = 0) {
    std::optional<std::string> last;
    // The head is found anywhere in a line, and what stands before it is dropped. A `from` past
    // the end of the text finds nothing and gives nullopt.
    for (std::size_t at = err.find(head, from); at != std::string::npos; at = err.find(head, at + 1)) {
        const std::size_t end = err.find('\n', at);
        // The text is read while the client still writes it, so a line without its newline may be
        // cut short. With "[ui] ring 'A'\n[ui] ring 'B" and the head "[ui] ring " the result is
        // "'A'", the last whole line.
        if (end == std::string::npos) break;
        last = err.substr(at + head.size(), end - at - head.size());
    }
    return last;
}

// The centre `name@x,y` of a line.
std::optional<std::pair<int, int>> place_in(const std::string& line, const std::string& name) {
    std::smatch match;
    // The blank in front keeps the name from matching the tail of a longer word. The name goes
    // into the pattern unescaped, so it must hold no regex characters. " search@412,96" gives
    // {412, 96}; a negative or fractional coordinate doesn't match.
    if (!std::regex_search(line, match, std::regex(" " + name + R"(@(\d+),(\d+))"))) return std::nullopt;
    return std::pair{std::stoi(match[1]), std::stoi(match[2])};
}

// Each step notes the length of the client's output in `mark`, sends the input and then waits for
// a line after the mark. Taking the mark after the input could miss the answer; leaving it out
// could accept a line from an earlier step.
TEST(LiveRename, ARenameAskedInTheBrowsersWindowReachesTheBackendAndTheRing) {
    VirtualDisplay x_server("1280x720x24");
    ASSERT_FALSE(x_server.name().empty()) << "no X server could be started: Xvfb is missing (scripts/setup installs it)";
    Person person(x_server.name());
    ASSERT_TRUE(person.ready()) << "the X server at " << x_server.name() << " offers no XTEST extension";
    test_support::DashboardWorld world;
    // The backend is filled before the client starts, so that its first listing already finds the
    // dashboards.
    seed(world.assets);
    test_support::TempDir home;
    // Declared after the X server, the backend and the home folder, the client is destroyed before
    // them.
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
    // A timeout doesn't fail the test here: after 60 s the lambda returns the last line found,
    // even an unwanted one, or an empty string. A caller that depends on the line must check it
    // itself.
    const auto line_since = [&](std::string_view head, std::size_t from, const std::function<bool(const std::string&)>& wanted) {
        std::optional<std::string> found;
        test_support::wait_until(
            [&] {
                found = last_line(client.err(), head, from);
                return found && wanted(*found);
            },
            60s);
        return found.value_or("");
    };

    // B opens the browser in its own window; the search narrows it to FX Desk; Down picks it.
    person.click(rail.at("Dashboard").first * 2 + 24, 72);
    std::size_t mark = client.err().size();
    person.key(XK_b);
    const std::string listing = line_since("[ui] browser", mark, [](const std::string& line) { return place_in(line, "search").has_value(); });
    ASSERT_TRUE(test_support::wait_until([&] { return person.find_window("Dashboards"); }, 30s)) << "no \"Dashboards\" window";
    const auto search = place_in(listing, "search");
    ASSERT_TRUE(search) << listing;
    person.click(search->first, search->second);
    mark = client.err().size();
    person.type("fx desk");
    // Down must not be pressed before the browser reports the whole query, or it could pick from a
    // list not yet narrowed.
    line_since("[ui] browser", mark, [](const std::string& line) { return line.find(" query='fx desk'") != std::string::npos; });
    mark = client.err().size();
    person.key(XK_Down);
    // The place of Rename is read from a line printed after Down, not from the listing above,
    // which was printed before the search.
    const std::string picked = line_since("[ui] browser", mark, [](const std::string& line) { return place_in(line, "rename").has_value(); });
    const auto rename = place_in(picked, "rename");
    ASSERT_TRUE(rename) << picked;

    mark = client.err().size();
    person.click(rename->first, rename->second);
    const std::string dialog =
        line_since("[ui] dialog title=", mark, [](const std::string& line) { return line.starts_with("'Rename "); });
    ASSERT_TRUE(dialog.starts_with("'Rename ")) << "no question after Rename: " << client.err().substr(mark);
    EXPECT_NE(dialog.find(" in=browser"), std::string::npos) << "the question stands in the main window: " << dialog;
    ASSERT_TRUE(person.find_window("Dashboards"));
    EXPECT_TRUE(person.on_top()) << "the browser's window went under another one";

    const std::string name = "fx desk two";
    // Ctrl+A selects what the field holds, so the typed name replaces it. Without it the old name
    // could remain in part and the exact comparison below would fail.
    person.chord({XK_Control_L}, XK_a);
    person.type(name);
    // The mark is set after typing and before Return, so a ring line that counts must follow the
    // confirmation.
    mark = client.err().size();
    person.key(XK_Return);
    // The lookup may come back empty, so it is tested before the name is read.
    EXPECT_TRUE(test_support::wait_until(
        [&] { return world.assets.dashboard(kFirstId + 1) && world.assets.dashboard(kFirstId + 1)->name == name; }, 60s))
        << "the backend holds '" << (world.assets.dashboard(kFirstId + 1) ? world.assets.dashboard(kFirstId + 1)->name : "")
        << "'";
    // The search still starts at the mark set before Return, so a ring line printed during the
    // wait for the backend is not lost. The quotes make the whole label match, not a part of a
    // longer one.
    EXPECT_TRUE(test_support::wait_until(
        [&] { return last_line(client.err(), "[ui] ring ", mark).value_or("").find("'" + name + "'") != std::string::npos; }, 60s))
        << "the ring's labels never showed the new name: " << last_line(client.err(), "[ui] ring ").value_or("(none)");
    EXPECT_EQ(client.close(), 0) << client.err();
}

}  // namespace
}  // namespace velmar::e2e
