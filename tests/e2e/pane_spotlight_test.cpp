// A press in one pane of a docked dashboard puts it in the spotlight: the dashboard's other panes
// dim over their content, as a person sees it on an X server of the test's own (pointer through
// XTEST, the window's pixels read back); a missing X server or XTEST fails the test, saying which.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/live_client.hpp"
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

// The mean of red, green and blue over a box of the window.
double brightness(Person& person, int x, int y, int width, int height) {
    const std::vector<std::uint32_t> pixels = person.grab(x, y, width, height);
    if (pixels.empty()) return -1.0;
    double sum = 0.0;
    for (const std::uint32_t pixel : pixels) sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
    return sum / (3.0 * static_cast<double>(pixels.size()));
}

TEST(PaneSpotlight, APressInOnePaneDimsTheOthers) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("velmar-pane-spotlight-" + std::to_string(::getpid()));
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
                             {"SPDLOG_LEVEL", "warn,velmar_client::ui=debug"}});
    ASSERT_TRUE(client.wait_for("[app] first frame presented", 90s)) << client.err();
    ASSERT_TRUE(client.wait_for("[ui] rail ", 30s)) << client.err();
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window";
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Dashboard")) << client.err();
    const int stage_left = rail.at("Dashboard").first * 2;

    // The front dashboard docks flat as two panes side by side.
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
    // A plain stretch of each pane's tab strip, right of its tabs and left of its buttons, and a
    // row of each pane's table to press in.
    const int middle = stage_left + (kWidth - stage_left) * 3 / 5;
    struct Box {
        int x, y;
    };
    const Box left_strip{stage_left + 260, 70}, right_strip{middle + 140, 70};
    const Box left_press{stage_left + 200, kHeight / 2}, right_press{middle + 200, kHeight / 2};
    const auto strip = [&](Box box) { return brightness(person, box.x, box.y, 120, 16); };
    // Settled: both stretches hold still over a second of looks (on a loaded machine two looks can
    // fall between the same two frames while the window's opening fade still runs).
    double left_lit = -1.0, right_lit = -1.0;
    int still = 0;
    for (const auto until = Clock::now() + 30s; Clock::now() < until; std::this_thread::sleep_for(200ms)) {
        const double left = strip(left_strip), right = strip(right_strip);
        still = left > 240.0 && left == left_lit && right == right_lit ? still + 1 : 0;
        if (still >= 5) break;
        left_lit = left;
        right_lit = right;
    }
    ASSERT_GT(left_lit, 240.0) << "the docked dashboard's left pane shows no plain tab strip";
    ASSERT_GT(right_lit, 240.0) << "the docked dashboard's right pane shows no plain tab strip";

    // Waits for the stretch's brightness to pass `goal` going the way `darker` says; gives the last.
    const auto reach = [&](Box box, double goal, bool darker) {
        double now = strip(box);
        for (const auto until = Clock::now() + 30s; Clock::now() < until && (darker ? now >= goal : now < goal);
             std::this_thread::sleep_for(100ms))
            now = strip(box);
        return now;
    };
    // A press in the right pane: the left one fades under the dim; the right one stays as it was.
    person.click(right_press.x, right_press.y);
    EXPECT_LT(reach(left_strip, left_lit - 4.0, true), left_lit - 4.0) << "the left pane did not dim";
    EXPECT_NEAR(strip(right_strip), right_lit, 1.0) << "the pane pressed in dimmed";

    // A press in the left pane moves the spotlight: the left one comes back, the right one dims.
    person.click(left_press.x, left_press.y);
    EXPECT_GE(reach(left_strip, left_lit - 1.0, false), left_lit - 1.0) << "the left pane stayed dim";
    EXPECT_LT(reach(right_strip, right_lit - 4.0, true), right_lit - 4.0) << "the right pane did not dim";
    EXPECT_EQ(client.close(), 0) << client.err();
    std::filesystem::remove_all(home);
}

}  // namespace
