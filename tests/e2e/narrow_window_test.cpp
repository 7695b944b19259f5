// A narrow main window (900×600) under an X server of the test's own: a docked dashboard's table
// whose columns are wider than it scrolls sideways with Shift and the wheel, and with a tilted
// wheel, both ways; where each table stands and how far it is scrolled are read from the client's
// "[ui] tables" debug line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "tests/e2e/live_client.hpp"
#include "tests/e2e/ui_lines.hpp"
#include "tests/e2e/x_person.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using velmar::e2e::field_of;
using velmar::e2e::last_line;
using velmar::e2e::LiveClient;
using velmar::e2e::Person;
using velmar::e2e::rail_places;
using velmar::e2e::ui_trace;
using velmar::e2e::VirtualDisplay;
using velmar::e2e::wait_line;

constexpr int kWidth = 900, kHeight = 600;

struct ShownTable {
    int x = 0, y = 0, offset = 0, most = 0;
};

// The tables of a "[ui] tables" line by name.
std::map<std::string, ShownTable> tables_of(const std::string& line) {
    std::map<std::string, ShownTable> tables;
    static const std::regex entry(R"( (\S+)@(\d+),(\d+) x=(-?\d+)/(\d+))");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), entry); it != std::sregex_iterator(); ++it)
        tables[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]), std::stoi((*it)[5])};
    return tables;
}

class NarrowWindow : public testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("velmar-narrow-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }
    std::filesystem::path home_;
};

TEST_F(NarrowWindow, ATableWiderThanItsPaneScrollsSidewaysWithShiftAndTheWheelAndWithATilt) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    ASSERT_FALSE(x_server.name().empty()) << "no X server could be started: Xvfb is missing (scripts/setup installs it)";
    Person person(x_server.name());
    ASSERT_TRUE(person.ready()) << "the X server at " << x_server.name() << " offers no XTEST extension";
    LiveClient client(home_, {{"SDL_VIDEODRIVER", "x11"},
                              {"DISPLAY", x_server.name()},
                              {"VELMAR_LIVE", "0"},
                              {"DASH_WINDOW", std::to_string(kWidth) + "x" + std::to_string(kHeight)},
                              {"SPDLOG_LEVEL", "warn,velmar_client::ui=debug"}});
    ASSERT_TRUE(client.wait_for("[app] first frame presented", 90s)) << client.err();
    ASSERT_TRUE(client.wait_for("[ui] rail ", 30s)) << client.err();
    const auto found_window = Clock::now() + 30s;
    bool found = false;
    while (!(found = person.find_window("dashboard \u2014 ", true)) && Clock::now() < found_window)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(found) << "windows: " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Dashboard")) << client.err();
    const int rail_width = rail.at("Dashboard").first * 2;

    // The front dashboard docks with a click on it (pressed again while the ring still opened),
    // and its tables have their columns once its data has come.
    std::size_t mark = client.err().size();
    person.click((kWidth + rail_width) / 2, kHeight / 2);
    const auto wide_table = [](const std::string& line) {
        for (const auto& [name, table] : tables_of(line))
            if (table.most > 0) return true;
        return false;
    };
    std::optional<std::string> line = wait_line(client, "[ui] tables", mark, wide_table, 8s);
    if (!line) {
        person.click((kWidth + rail_width) / 2, kHeight / 2);
        line = wait_line(client, "[ui] tables", mark, wide_table, 60s);
    }
    ASSERT_TRUE(line) << "no docked table is wider than its pane at " << kWidth << "x" << kHeight << "\n"
                      << ui_trace(client.err(), mark);
    std::string name;
    ShownTable table;
    for (const auto& [each, shown] : tables_of(*line))
        if (shown.most > 0 && name.empty()) std::tie(name, table) = std::pair{each, shown};
    ASSERT_EQ(table.offset, 0) << *line;
    // Waits for the table's sideways scroll to pass the test `moved`.
    const auto scrolled = [&](const std::string& step, std::size_t from, const std::function<bool(int)>& moved) {
        const std::optional<std::string> after = wait_line(client, "[ui] tables", from, [&](const std::string& l) {
            const auto tables = tables_of(l);
            return tables.contains(name) && moved(tables.at(name).offset);
        }, 30s);
        EXPECT_TRUE(after) << step << ": the table " << name << " did not scroll as asked\n" << ui_trace(client.err(), from);
        return after ? tables_of(*after).at(name).offset : -1;
    };

    // Shift with the wheel down goes right, up goes back to the start.
    mark = client.err().size();
    person.wheel(table.x, table.y, true, {XK_Shift_L});
    const int right = scrolled("Shift and the wheel down", mark, [](int offset) { return offset > 0; });
    ASSERT_GT(right, 0);
    EXPECT_LE(right, table.most);
    mark = client.err().size();
    person.wheel(table.x, table.y, false, {XK_Shift_L});
    scrolled("Shift and the wheel up", mark, [](int offset) { return offset == 0; });

    // A tilted wheel: right, then left again.
    mark = client.err().size();
    person.tilt(table.x, table.y, true);
    scrolled("a tilt to the right", mark, [](int offset) { return offset > 0; });
    mark = client.err().size();
    person.tilt(table.x, table.y, false);
    scrolled("a tilt to the left", mark, [](int offset) { return offset == 0; });

    EXPECT_EQ(client.close(), 0);
}

}  // namespace
