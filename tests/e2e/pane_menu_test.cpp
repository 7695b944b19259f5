// A data view's actions menu opened near its pane's right edge reaches over the pane beside it,
// and a click on an entry there runs the entry rather than pressing the pane under it, as a
// person meets it on an X server of the test's own (pointer through XTEST); a missing X server
// or XTEST fails the test, saying which.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/live_client.hpp"
#include "tests/e2e/ui_lines.hpp"
#include "tests/e2e/x_person.hpp"
#include "tests/support/fixtures.hpp"

namespace {

using velmar::e2e::LiveClient;
using velmar::e2e::Person;
using velmar::e2e::rail_places;
using velmar::e2e::VirtualDisplay;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;
constexpr unsigned kRightButton = 3;

TEST(PaneMenu, AnEntryOverTheNeighbouringPaneTakesTheClick) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("velmar-pane-menu-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    ASSERT_FALSE(x_server.name().empty()) << "no X server could be started: Xvfb is missing (scripts/setup installs it)";
    Person person(x_server.name());
    ASSERT_TRUE(person.ready()) << "the X server at " << x_server.name() << " offers no XTEST extension";
    LiveClient client(home, {{"SDL_VIDEODRIVER", "x11"},
                             {"DISPLAY", x_server.name()},
                             {"DASH_WINDOW", std::to_string(kWidth) + "x" + std::to_string(kHeight)},
                             {"VELMAR_LIVE", "0"},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"DASH_GOLDEN", std::nullopt},
                             {"VELMAR_ENV", std::nullopt},
                             {"SPDLOG_LEVEL", "info,velmar_client::ui=debug"}});
    ASSERT_TRUE(client.wait_for("[app] first frame presented", 90s)) << client.err();
    ASSERT_TRUE(client.wait_for("[ui] rail ", 30s)) << client.err();
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window";
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Dashboard")) << client.err();
    const int stage_left = rail.at("Dashboard").first * 2;

    // The front dashboard docks flat as two panes side by side; the left one ends near 3/5.
    const std::size_t before_dock = client.err().size();
    person.click((kWidth + stage_left) / 2, kHeight / 2);
    ASSERT_TRUE(velmar::test_support::wait_until(
        [&] {
            const std::string err = client.err();
            const std::size_t line = err.find("docked='", before_dock);
            return line != std::string::npos && err.compare(line, 9, "docked=''") != 0;
        },
        60s))
        << "the front dashboard never docked: " << client.err().substr(before_dock);
    // The panes stand where they dock before the clicks that aim at them.
    ASSERT_TRUE(velmar::e2e::wait_line(client, "[ui] motion", before_dock,
                                       [](const std::string& l) { return l.find("stage=still deck=still") != std::string::npos; },
                                       30s))
        << "the stage never stood still after the dock";
    const int middle = stage_left + (kWidth - stage_left) * 3 / 5;

    // A right click in the left pane's table, 60 px short of the pane's edge: the menu opens
    // there and runs well past the edge. The middle of its seventh row, "Copy configuration", lies
    // 191 px below the click (an inset of 4, six rows of 26, two separator bands of 9, half a row);
    // it is clicked 60 px right of the edge, inside the pane beside it.
    const int at_x = middle - 60, at_y = 240;
    const std::size_t before_menu = client.err().size();
    person.click(at_x, at_y, kRightButton);
    ASSERT_TRUE(velmar::e2e::wait_line(client, "[ui] section=", before_menu,
                                       [](const std::string& l) { return l.find("table-menu") != std::string::npos; },
                                       30s))
        << "the table's actions menu never opened\n"
        << velmar::e2e::ui_trace(client.err(), before_menu);
    const std::size_t before_pick = client.err().size();
    person.click(middle + 60, at_y + 191);
    const std::string copied = "copied the view's specification (";
    const auto copied_by = Clock::now() + 20s;
    while (client.err().find(copied, before_pick) == std::string::npos && Clock::now() < copied_by)
        std::this_thread::sleep_for(100ms);
    EXPECT_NE(client.err().find(copied, before_pick), std::string::npos)
        << "the click on the entry over the neighbouring pane did not copy the configuration\n"
        << client.err().substr(before_pick);
    EXPECT_EQ(client.close(), 0) << client.err();
    std::filesystem::remove_all(home);
}

}  // namespace
