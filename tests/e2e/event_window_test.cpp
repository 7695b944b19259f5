// The "Event" window as a person meets it in the real client on its live arm: a press on a feed
// publication's id in the Hub opens the window titled after the event; its title bar and edges
// ask the windowing system to move and resize it; a resize lays its views out anew; the wheel
// scrolls and zooms the Data tab's table; Escape closes the window.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tests/e2e/live_client.hpp"
#include "tests/e2e/ui_lines.hpp"
#include "tests/support/fixtures.hpp"
// Last: the X headers define names such as None and Status.
#include "tests/e2e/client_soak.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;

// A data view's answer with sixty desks: more rows than the window shows at once.
std::string many_desks() {
    std::string children;
    for (int desk = 1; desk <= 60; ++desk)
        children += fmt::format(R"({}"Desk {:02}": {{"aggregates": [{}, {}]}})", desk == 1 ? "" : ", ", desk, desk * 10, desk);
    return fmt::format(
        R"({{"dataViewSpecDTO": {{"name": "Desk P&L", "dataSpec": {{"type": "Trade"}},
              "rowGroupings": [{{"id": "desk", "name": "Desk"}}],
              "columns": [{{"id": "pnl", "name": "P&L"}}, {{"id": "trades", "name": "Trades"}}]}},
            "tree": {{"columns": [{{"id": "pnl"}}, {{"id": "trades"}}], "root": {{"children": {{{}}}}}}}}})",
        children);
}

// A feed's publication in the ops channel's history: the Hub shows it as an event card whose id
// is the link to the Event window.
std::string publication() {
    return json::write(json::Object{
        {"eventTypeId", "ScheduledMcpComplete"},
        {"routingDetails", json::Object{{"sourceId", "agent:desk-feed"},
                                        {"targetId", "c-ops"},
                                        {"timestamp", 1'699'999'999'000},
                                        {"eventId", "ev-pub1"},
                                        {"topic", "Desk P&L"}}},
        {"result", many_desks()},
        {"success", true},
        {"scheduleId", "s1"},
        {"request", json::Object{{"serviceName", "seamRequestData"}}}});
}

// The place of the first event id on the Hub's last "[ui] hub ids" line.
std::optional<std::pair<int, int>> first_id(const std::string& err) {
    const std::optional<std::string> line = last_line(err, "[ui] hub ids");
    std::smatch match;
    if (!line || !std::regex_search(*line, match, std::regex(R"( \d+@(\d+),(\d+))"))) return std::nullopt;
    return std::pair{std::stoi(match[1]), std::stoi(match[2])};
}

// The centre of the window's views on an "[ui] event" line; (0, 0) without one.
std::pair<int, int> body_centre(const std::string& line) {
    std::smatch match;
    if (!std::regex_search(line, match, std::regex(R"( body@(\d+),(\d+))"))) return {0, 0};
    return {std::stoi(match[1]), std::stoi(match[2])};
}

constexpr std::string_view kEventLine = "[ui] event";

TEST(EventWindow, APersonOpensMovesResizesScrollsAndClosesIt) {
    VirtualDisplay x_server("1280x720x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    HubWorld hub;
    hub.services.add_history("c-ops", publication());
    test_support::TempDir home;
    LiveClient client(home.path(), hub.client_env(x_server.name()));
    ASSERT_TRUE(open_hub(client, person)) << client.err();

    // The publication's card shows its id; a press on it asks for the Event window.
    std::optional<std::pair<int, int>> id;
    ASSERT_TRUE(test_support::wait_until([&] { return (id = first_id(client.err())).has_value(); }, 60s))
        << "the Hub never showed an event id:\n" << ui_trace(client.err());
    std::size_t mark = client.err().size();
    person.click(id->first, id->second);
    const auto shown = wait_line(client, kEventLine, mark, [](const std::string& line) {
        return line.find(" data=shown") != std::string::npos;
    });
    ASSERT_TRUE(shown) << "the Event window never showed the publication's data:\n" << ui_trace(client.err(), mark);
    const std::string title = field_of(*shown, "title");
    EXPECT_TRUE(std::regex_match(title, std::regex("Event #\\d+ \u2014 ops"))) << title;
    ASSERT_TRUE(test_support::wait_until([&] { return person.find_window(title); }, 30s))
        << "no window titled '" << title << "'";

    // Its title bar asks for a move, its right edge and bottom-right corner for resizes; the
    // test's X server has no window manager to carry them out.
    person.watch_window_asks();
    // The data asked for a window of 900 x 620.
    ASSERT_TRUE(test_support::wait_until([&] { return person.window_size() == std::pair{900, 620}; }, 30s))
        << "the window never grew to the data's size";
    const auto [width, height] = person.window_size();
    // It grew where it was first placed, partly off the screen: moved as a window manager would.
    person.move_window(0, 0);
    // Each drag ends inside the window, where its release is heard.
    struct Grip {
        int x, y, to_x, to_y;
        long direction;
        const char* what;
    };
    const Grip grips[] = {
        {width / 3, 12, width / 3 + 30, 32, 8, "the title bar: a move"},
        {width - 2, height / 2, width - 32, height / 2, 3, "the right edge"},
        {width / 2, height - 2, width / 2, height - 32, 5, "the bottom edge"},
        {width - 2, height - 2, width - 32, height - 32, 4, "the bottom-right corner"},
    };
    for (const Grip& grip : grips) {
        SCOPED_TRACE(grip.what);
        person.drag(grip.x, grip.y, grip.to_x, grip.to_y);
        std::vector<long> asks;
        EXPECT_TRUE(test_support::wait_until(
            [&] {
                for (long ask : person.take_window_asks()) asks.push_back(ask);
                return !asks.empty();
            },
            20s));
        EXPECT_EQ(asks, std::vector<long>{grip.direction})
            << "in a window of " << width << " x " << height << "; " << last_line(client.err(), kEventLine).value_or("");
    }

    // Resized as a window manager would, the views fill the larger window: the body's centre
    // moves by half the growth. The line is taken once it has held for a second.
    std::optional<std::string> before;
    auto held_since = std::chrono::steady_clock::now();
    ASSERT_TRUE(test_support::wait_until(
        [&] {
            const std::optional<std::string> now = last_line(client.err(), kEventLine);
            if (now != before) {
                before = now;
                held_since = std::chrono::steady_clock::now();
            }
            return before && std::chrono::steady_clock::now() - held_since > 1s;
        },
        30s));
    const std::pair<int, int> centre = body_centre(*before);
    ASSERT_GT(centre.first, 0) << *before;
    mark = client.err().size();
    person.resize_window(width + 100, height + 80);
    const auto resized = wait_line(client, kEventLine, mark, [&](const std::string& line) {
        return line.find(fmt::format("body@{},{}", centre.first + 50, centre.second + 40)) != std::string::npos;
    });
    EXPECT_TRUE(resized) << "the views never filled the resized window:\n" << ui_trace(client.err(), mark);

    // The wheel over the Data tab's table scrolls its rows; with Control it zooms the view.
    person.find_window(title);
    mark = client.err().size();
    for (int notch = 0; notch < 3; ++notch) person.wheel(centre.first, centre.second, true);
    EXPECT_TRUE(wait_line(client, kEventLine, mark, [](const std::string& line) {
        return line.find(" rows_scrolled=0 ") == std::string::npos;
    })) << "the wheel never scrolled the table:\n" << ui_trace(client.err(), mark);
    mark = client.err().size();
    person.wheel(centre.first, centre.second, false, {XK_Control_L});
    EXPECT_TRUE(wait_line(client, kEventLine, mark, [](const std::string& line) {
        return line.find(" zoom=1.00 ") == std::string::npos;
    })) << "Control and the wheel never zoomed the view:\n" << ui_trace(client.err(), mark);

    // Escape closes it; a pop-over the zoom left open goes first.
    bool closed = false;
    for (int press = 0; press < 3 && !closed; ++press) {
        person.key(XK_Escape);
        closed = test_support::wait_until([&] { return !person.find_window(title); }, 10s);
    }
    EXPECT_TRUE(closed) << "Escape left the Event window open";
    EXPECT_EQ(client.close(), 0) << client.err();
}

}  // namespace
}  // namespace velmar::e2e
