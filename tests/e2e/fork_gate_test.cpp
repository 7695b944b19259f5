// Changing another user's dashboard asks once whether to make a copy: the real client on its mock
// corpus under an X server of the test's own, "PM Overview" (the portfolio manager's) docked by a
// click and flips of Right, one of its tabs renamed with a double click and the rename prompt.
// The question stands over the window within the walk's quarter second; Undo puts the dashboard
// back as stored, and the client then quits without asking about unsaved changes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "tests/e2e/live_client.hpp"
#include "tests/e2e/ui_lines.hpp"
#include "tests/e2e/x_person.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 1280, kHeight = 720;
// The owner's name is cut to 16 characters in the title ("Portfolio Manag…").
constexpr std::string_view kGateTitle = "[ui] dialog title=''PM Overview' is Portfolio Manag\u2026's'";

// The centre of `'label'@x,y` in a line.
std::optional<std::pair<int, int>> place_of(const std::string& line, const std::string& label) {
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("'" + label + R"('@(\d+),(\d+))"))) return std::nullopt;
    return std::pair{std::stoi(match[1]), std::stoi(match[2])};
}

std::size_t count_of(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(ForkGate, RenamingATabOfAnotherUsersDashboardAsksOnceAndUndoPutsItBack) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    ASSERT_FALSE(x_server.name().empty()) << "no X server could be started: Xvfb is missing (scripts/setup installs it)";
    Person person(x_server.name());
    ASSERT_TRUE(person.ready()) << "the X server at " << x_server.name() << " offers no XTEST extension";
    test_support::TempDir home;
    LiveClient client(home.path(), {{"SDL_VIDEODRIVER", "x11"},
                                    {"DISPLAY", x_server.name()},
                                    {"VELMAR_LIVE", "0"},
                                    {"DASH_WINDOW", std::to_string(kWidth) + "x" + std::to_string(kHeight)},
                                    {"SPDLOG_LEVEL", "info,velmar_client::ui=debug"}});
    ASSERT_TRUE(client.wait_for("[app] first frame presented", 90s)) << client.err();
    ASSERT_TRUE(test_support::wait_until([&] { return rail_places(client.err()).contains("Dashboard"); }, 60s)) << client.err();
    ASSERT_TRUE(test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "windows: " << testing::PrintToString(person.window_names());
    ASSERT_TRUE(test_support::wait_until(
        [&] { return last_line(client.err(), "[ui] ring ").value_or("").find("'PM Overview") != std::string::npos; }, 60s))
        << "the ring never showed PM Overview: " << ui_trace(client.err());
    const int rail_width = rail_places(client.err()).at("Dashboard").first * 2;

    // The front dashboard docks with a click (pressed again while the ring still opens); Right
    // flips to the next until PM Overview is docked. Its strip's places are read once the page
    // stands still right of the rail (while it flies in they are the page's own).
    const auto docked = [&](std::size_t from) { return field_of(last_line(client.err(), "[ui] section=", from).value_or(""), "docked"); };
    const auto dock_overview = [&]() -> std::optional<std::string> {
        std::size_t mark = client.err().size();
        person.click((kWidth + rail_width) / 2, kHeight / 2);
        if (!test_support::wait_until([&] { return !docked(mark).empty(); }, 6s)) {
            person.click((kWidth + rail_width) / 2, kHeight / 2);
            if (!test_support::wait_until([&] { return !docked(mark).empty(); }, 30s)) return std::nullopt;
        }
        for (int flip = 0; flip < 6 && docked(mark) != "PM Overview"; ++flip) {
            const std::string before = docked(mark);
            const std::size_t flipped = client.err().size();
            person.key(XK_Right);
            if (!test_support::wait_until([&] { return !docked(flipped).empty() && docked(flipped) != before; }, 30s))
                return std::nullopt;
        }
        if (docked(mark) != "PM Overview") return std::nullopt;
        std::optional<std::string> tabs;
        const bool standing = test_support::wait_until([&] {
            tabs = last_line(client.err(), "[ui] tabs", mark);
            const auto at = tabs ? place_of(*tabs, "PnL") : std::nullopt;
            return at && at->first > rail_width && last_line(client.err(), "[ui] motion ").value_or("").starts_with("stage=still");
        }, 30s);
        return standing ? tabs : std::nullopt;
    };
    const std::optional<std::string> tabs = dock_overview();
    ASSERT_TRUE(tabs) << "PM Overview was not docked\n" << ui_trace(client.err());

    // A double click on the "Positions" tab asks for its new title; the rename changes the shared
    // half of a dashboard the signed-in desk head does not own.
    ASSERT_TRUE(place_of(*tabs, "Positions")) << *tabs;
    const auto positions = *place_of(*tabs, "Positions");
    ASSERT_EQ(count_of(client.err(), kGateTitle), 0u) << "the question came before any change";
    std::size_t mark = client.err().size();
    person.click(positions.first, positions.second);
    person.click(positions.first, positions.second);
    ASSERT_TRUE(wait_line(client, "[ui] section=", mark, [](const std::string& line) {
        return line.find("layers=prompt") != std::string::npos;
    }, 10s)) << "no rename prompt after a double click at " << positions.first << "," << positions.second << "\n" << ui_trace(client.err());
    person.chord({XK_Control_L}, XK_a);
    person.type("mine");
    mark = client.err().size();
    person.key(XK_Return);
    ASSERT_TRUE(wait_line(client, "[ui] tabs", mark, [](const std::string& line) { return place_of(line, "mine").has_value(); }, 10s))
        << ui_trace(client.err(), mark);

    // The fork gate stands over the main window, asked once.
    const std::optional<std::string> gate = wait_line(client, kGateTitle, mark, [](const std::string&) { return true; }, 10s);
    ASSERT_TRUE(gate) << "no fork-gate question after renaming a tab of another user's dashboard\n" << client.err().substr(mark);
    EXPECT_NE(gate->find(" in=main"), std::string::npos) << *gate;
    const auto undo = place_of(*gate, "Undo");
    ASSERT_TRUE(undo) << *gate;

    // Undo reloads the stored version: docked again, the tab has its stored title.
    mark = client.err().size();
    person.click(undo->first, undo->second);
    ASSERT_TRUE(client.wait_for("[persist] reloading 'PM Overview' at Latest -- your changes are discarded", 20s))
        << client.err().substr(mark);
    ASSERT_TRUE(test_support::wait_until([&] {
        return last_line(client.err(), "[ui] ring ", mark).value_or("").find("'PM Overview") != std::string::npos;
    }, 30s)) << ui_trace(client.err(), mark);
    if (!docked(0).empty()) person.key(XK_Escape);
    const std::optional<std::string> again = dock_overview();
    ASSERT_TRUE(again) << "PM Overview was not docked after the reload\n" << ui_trace(client.err(), mark);
    EXPECT_TRUE(place_of(*again, "Positions")) << *again;
    EXPECT_FALSE(place_of(*again, "mine")) << *again;

    // Nothing is left to ask about: the quit ends the client at once, the question asked once.
    EXPECT_EQ(client.close(30s), 0) << client.err().substr(mark);
    EXPECT_EQ(count_of(client.err(), kGateTitle), 1u) << ui_trace(client.err());
}

}  // namespace
}  // namespace velmar::e2e
