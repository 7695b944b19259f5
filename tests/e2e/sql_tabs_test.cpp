// The Studio's SQL tabs as a person uses them, under an X server of the test's own with keys
// through XTEST: typing over the result's rows filters them, and a switch to another tab and back
// finds the tab's rows whole again with an empty filter field; a tab's header dragged over the
// one before it trades places with it and stays there. What the window shows is read from
// its "[ui] studio" debug lines; a missing X server or XTEST fails the test, saying which.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "tests/e2e/live_client.hpp"
#include "tests/e2e/x_person.hpp"

namespace {

using velmar::e2e::LiveClient;
using velmar::e2e::Person;
using velmar::e2e::rail_places;
using velmar::e2e::VirtualDisplay;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;

// The last complete line since `from` that starts with `head`.
std::optional<std::string> last_line(const std::string& err, std::string_view head, std::size_t from) {
    std::optional<std::string> last;
    for (std::size_t at = err.find(head, from); at != std::string::npos; at = err.find(head, at + 1)) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        last = err.substr(at, end - at);
    }
    return last;
}

// `name=value` of a line: a quoted value whole, else up to the next blank.
std::string field_of(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return {};
    const std::size_t start = at + name.size() + 2;
    if (start < line.size() && line[start] == '\'') {
        std::size_t end = start + 1;
        while (end < line.size() && line[end] != '\'') end += line[end] == '\\' ? 2 : 1;
        return line.substr(start + 1, end - start - 1);
    }
    return line.substr(start, line.find(' ', start) - start);
}

// ` name@x,y` of a line.
std::optional<std::pair<int, int>> place_of(const std::string& line, const std::string& name) {
    const std::regex at(" " + name + R"(@(\d+),(\d+))");
    std::smatch found;
    if (!std::regex_search(line, found, at)) return std::nullopt;
    return std::pair{std::stoi(found[1]), std::stoi(found[2])};
}

class SqlTabs : public testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("velmar-sql-tabs-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
        x_server_.emplace(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
        ASSERT_FALSE(x_server_->name().empty()) << "no X server could be started: Xvfb is missing (scripts/setup installs it)";
        person_.emplace(x_server_->name());
        ASSERT_TRUE(person_->ready()) << "the X server at " << x_server_->name() << " offers no XTEST extension";
        client_.emplace(home_, std::map<std::string, std::optional<std::string>>{
                                   {"SDL_VIDEODRIVER", "x11"},
                                   {"DISPLAY", x_server_->name()},
                                   {"DASH_WINDOW", std::to_string(kWidth) + "x" + std::to_string(kHeight)},
                                   {"VELMAR_LIVE", "0"},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"DASH_GOLDEN", std::nullopt},
                                   {"VELMAR_ENV", std::nullopt},
                                   {"SPDLOG_LEVEL", "warn,velmar_client::ui=debug"}});
    }
    void TearDown() override {
        client_.reset();
        std::filesystem::remove_all(home_);
    }
    // Waits until the last "[ui] studio" line since the mark satisfies `wanted`; gives that line.
    std::string expect_studio(const std::string& step, const std::function<bool(const std::string&)>& wanted) {
        const auto deadline = Clock::now() + 60s;
        std::optional<std::string> line;
        while (Clock::now() < deadline) {
            line = last_line(client_->err(), "[ui] studio", mark_);
            if (line && wanted(*line)) return *line;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << step << ": the last studio line reads " << line.value_or("(nothing logged)");
        return line.value_or(std::string());
    }
    void mark() { mark_ = client_->err().size(); }

    std::filesystem::path home_;
    std::optional<VirtualDisplay> x_server_;
    std::optional<Person> person_;
    std::optional<LiveClient> client_;
    std::size_t mark_ = 0;
};

TEST_F(SqlTabs, ATabSwitchDropsTheRowsFilterOfTheTabLeft) {
    ASSERT_TRUE(client_->wait_for("[app] first frame presented", 90s)) << client_->err();
    ASSERT_TRUE(client_->wait_for("[ui] rail ", 30s)) << client_->err();
    const auto found = Clock::now() + 30s;
    while (!person_->find_window("dashboard \u2014 ", true) && Clock::now() < found) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(person_->find_window("dashboard \u2014 ", true)) << "no main window";
    const auto rail = rail_places(client_->err());
    ASSERT_TRUE(rail.contains("Studio")) << client_->err();

    // The Studio, then its Data section with the first relation's rows.
    person_->click(rail.at("Studio").first, rail.at("Studio").second);
    const std::string studio = expect_studio("the Studio's tabs", [](const std::string& line) { return place_of(line, "Data").has_value(); });
    const auto data = place_of(studio, "Data");
    ASSERT_TRUE(data) << studio;
    mark();
    person_->click(data->first, data->second);
    const std::string shown = expect_studio("the Data section's rows", [](const std::string& line) {
        return line.find("| sql tab=") != std::string::npos && place_of(line, "first") && field_of(line, "shown") != "0" &&
               place_of(line, "newtab");
    });
    const std::string first_tab = field_of(shown, "tab");
    const std::string all_rows = field_of(shown, "shown");
    const auto rows = place_of(shown, "rows");
    const auto new_tab = place_of(shown, "newtab");
    ASSERT_TRUE(rows && new_tab) << shown;

    // Typing with the pointer over the rows starts their filter; the rows shown narrow. The
    // pointer rests mid-table, below where the filter strip opens, so the text is the global query.
    mark();
    person_->move(rows->first, rows->second);
    person_->type("zzq");
    const std::string filtered = expect_studio("the typed filter", [](const std::string& line) {
        return field_of(line, "filter") == "zzq" && field_of(line, "shown") == "0";
    });
    ASSERT_EQ(field_of(filtered, "filter"), "zzq") << filtered;

    // A new tab: its field is empty.
    mark();
    person_->click(new_tab->first, new_tab->second);
    const std::string other = expect_studio("the new tab", [&](const std::string& line) {
        return field_of(line, "tab") != first_tab && field_of(line, "tab") != "none";
    });
    EXPECT_EQ(field_of(other, "filter"), "") << other;

    // Back on the first tab, by its chip: every row shows again and the field stays empty.
    std::smatch at;
    const std::string chips = field_of(other, "chips");
    ASSERT_TRUE(std::regex_search(chips, at, std::regex("(?:^|\\+)" + first_tab + R"(@(\d+),(\d+))"))) << other;
    mark();
    person_->click(std::stoi(at[1]), std::stoi(at[2]));
    const std::string back = expect_studio("back on the first tab", [&](const std::string& line) {
        return field_of(line, "tab") == first_tab && field_of(line, "shown") == all_rows;
    });
    EXPECT_EQ(field_of(back, "filter"), "") << back;
    EXPECT_EQ(field_of(back, "shown"), all_rows) << back;
    EXPECT_EQ(client_->close(), 0) << client_->err();
}

TEST_F(SqlTabs, ACtrlClickAddsARowToThePickedRows) {
    ASSERT_TRUE(client_->wait_for("[app] first frame presented", 90s)) << client_->err();
    ASSERT_TRUE(client_->wait_for("[ui] rail ", 30s)) << client_->err();
    const auto found = Clock::now() + 30s;
    while (!person_->find_window("dashboard \u2014 ", true) && Clock::now() < found) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(person_->find_window("dashboard \u2014 ", true)) << "no main window";
    const auto rail = rail_places(client_->err());
    ASSERT_TRUE(rail.contains("Studio")) << client_->err();
    person_->click(rail.at("Studio").first, rail.at("Studio").second);
    const std::string studio = expect_studio("the Studio's tabs", [](const std::string& line) { return place_of(line, "Data").has_value(); });
    const auto data = place_of(studio, "Data");
    ASSERT_TRUE(data) << studio;
    mark();
    person_->click(data->first, data->second);
    const std::string shown = expect_studio("the Data section's rows", [](const std::string& line) {
        return line.find("| sql tab=") != std::string::npos && place_of(line, "first") && field_of(line, "shown") != "0";
    });
    ASSERT_GE(std::stoi(field_of(shown, "shown")), 3) << shown;

    // A plain click picks the first row; Ctrl with a click two rows lower adds that one.
    const auto first = place_of(shown, "first");
    ASSERT_TRUE(first) << shown;
    mark();
    person_->click(first->first, first->second);
    const std::string one = expect_studio("one picked row", [](const std::string& line) {
        return field_of(line, "picked") == "1" && field_of(line, "deletes") == "Delete row";
    });
    const auto row = place_of(one, "first");
    ASSERT_TRUE(row) << one;
    constexpr int kRowHeight = 24;  // the tables' rows at the middle size
    mark();
    person_->click_holding({XK_Control_L}, row->first, row->second + 2 * kRowHeight);
    const std::string two = expect_studio("two picked rows", [](const std::string& line) {
        return field_of(line, "picked") == "2";
    });
    EXPECT_EQ(field_of(two, "deletes"), "Delete 2 rows") << two;
    EXPECT_EQ(client_->close(), 0) << client_->err();
}

// The chips field's tab ids, in the strip's order.
std::vector<std::string> chip_ids(const std::string& line) {
    std::vector<std::string> ids;
    const std::string chips = field_of(line, "chips");
    const std::regex one(R"((\d+)@\d+,\d+)");
    for (auto it = std::sregex_iterator(chips.begin(), chips.end(), one); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    return ids;
}

TEST_F(SqlTabs, ADraggedHeaderTradesPlacesWithTheOneBeforeIt) {
    ASSERT_TRUE(client_->wait_for("[app] first frame presented", 90s)) << client_->err();
    ASSERT_TRUE(client_->wait_for("[ui] rail ", 30s)) << client_->err();
    const auto found = Clock::now() + 30s;
    while (!person_->find_window("dashboard \u2014 ", true) && Clock::now() < found) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(person_->find_window("dashboard \u2014 ", true)) << "no main window";
    const auto rail = rail_places(client_->err());
    ASSERT_TRUE(rail.contains("Studio")) << client_->err();
    person_->click(rail.at("Studio").first, rail.at("Studio").second);
    const std::string studio = expect_studio("the Studio's tabs", [](const std::string& line) { return place_of(line, "Data").has_value(); });
    const auto data = place_of(studio, "Data");
    ASSERT_TRUE(data) << studio;
    mark();
    person_->click(data->first, data->second);
    const std::string shown = expect_studio("the Data section", [](const std::string& line) {
        return line.find("| sql tab=") != std::string::npos && field_of(line, "tab") != "none" && place_of(line, "newtab");
    });
    const std::string first_tab = field_of(shown, "tab");
    const auto new_tab = place_of(shown, "newtab");
    ASSERT_TRUE(new_tab) << shown;
    mark();
    person_->click(new_tab->first, new_tab->second);
    const std::string two = expect_studio("the second tab", [&](const std::string& line) {
        return chip_ids(line).size() == 2 && field_of(line, "tab") != first_tab && field_of(line, "tab") != "none";
    });
    const std::vector<std::string> before = chip_ids(two);
    ASSERT_EQ(before.size(), 2u) << two;
    const std::string second_tab = before[1];
    std::smatch at;
    const std::string chips = field_of(two, "chips");
    ASSERT_TRUE(std::regex_search(chips, at, std::regex("\\+" + second_tab + R"(@(\d+),(\d+))"))) << two;
    const int second_x = std::stoi(at[1]), second_y = std::stoi(at[2]);
    ASSERT_TRUE(std::regex_search(chips, at, std::regex("^" + before[0] + R"(@(\d+),(\d+))"))) << two;
    const int first_x = std::stoi(at[1]);

    // The second header, pressed and carried left past the first one's middle, lands first.
    mark();
    person_->drag(second_x, second_y, first_x - 20, second_y);
    const std::string moved = expect_studio("the dragged header", [&](const std::string& line) {
        return chip_ids(line) == std::vector<std::string>{second_tab, before[0]};
    });
    EXPECT_EQ(chip_ids(moved), (std::vector<std::string>{second_tab, before[0]})) << moved;
    EXPECT_EQ(field_of(moved, "tab"), second_tab) << moved;
    EXPECT_EQ(client_->close(), 0) << client_->err();
}

}  // namespace
