// The Studio's SQL tabs as a person uses them, under an X server of the test's own with keys
// through XTEST: typing over the result's rows filters them, and a switch to another tab and back
// finds the tab's rows whole again with an empty filter field; a tab's header dragged over the
// one before it trades places with it and stays there; the current tab closes by its mark once
// the pointer has rested on it; tabs that do not fit are listed behind the caret, and picking one
// makes it the current tab. What the window shows is read from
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
#include "tests/support/fixtures.hpp"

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
    // The Studio's Data section shown with its first tab current; that line, or empty.
    std::string open_data_section() {
        if (!client_->wait_for("[app] first frame presented", 90s) || !client_->wait_for("[ui] rail ", 30s)) {
            ADD_FAILURE() << "the client did not start: " << client_->err();
            return {};
        }
        if (!velmar::test_support::wait_until([&] { return person_->find_window("dashboard \u2014 ", true); }, 30s)) {
            ADD_FAILURE() << "no main window among " << testing::PrintToString(person_->window_names());
            return {};
        }
        const auto rail = rail_places(client_->err());
        if (!rail.contains("Studio")) {
            ADD_FAILURE() << "no Studio on the rail: " << client_->err();
            return {};
        }
        person_->click(rail.at("Studio").first, rail.at("Studio").second);
        const std::string studio = expect_studio("the Studio's tabs", [](const std::string& line) { return place_of(line, "Data").has_value(); });
        const auto data = place_of(studio, "Data");
        if (!data) return {};
        mark();
        person_->click(data->first, data->second);
        return expect_studio("the Data section", [](const std::string& line) {
            return line.find("| sql tab=") != std::string::npos && field_of(line, "tab") != "none" && place_of(line, "newtab") &&
                   field_of(line, "strip") == "still";
        });
    }

    std::filesystem::path home_;
    std::optional<VirtualDisplay> x_server_;
    std::optional<Person> person_;
    std::optional<LiveClient> client_;
    std::size_t mark_ = 0;
};

TEST_F(SqlTabs, ATabSwitchDropsTheRowsFilterOfTheTabLeft) {
    ASSERT_TRUE(client_->wait_for("[app] first frame presented", 90s)) << client_->err();
    ASSERT_TRUE(client_->wait_for("[ui] rail ", 30s)) << client_->err();
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person_->find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window";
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
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person_->find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window";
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

// The chips field's tab ids, in the strip's order (a tab hidden behind the caret shows no place).
std::vector<std::string> chip_ids(const std::string& line) {
    std::vector<std::string> ids;
    const std::string chips = field_of(line, "chips");
    const std::regex one(R"((\d+)@(?:\d+,\d+|none))");
    for (auto it = std::sregex_iterator(chips.begin(), chips.end(), one); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    return ids;
}

TEST_F(SqlTabs, ADraggedHeaderTradesPlacesWithTheOneBeforeIt) {
    ASSERT_TRUE(client_->wait_for("[app] first frame presented", 90s)) << client_->err();
    ASSERT_TRUE(client_->wait_for("[ui] rail ", 30s)) << client_->err();
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person_->find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window";
    const auto rail = rail_places(client_->err());
    ASSERT_TRUE(rail.contains("Studio")) << client_->err();
    person_->click(rail.at("Studio").first, rail.at("Studio").second);
    const std::string studio = expect_studio("the Studio's tabs", [](const std::string& line) { return place_of(line, "Data").has_value(); });
    const auto data = place_of(studio, "Data");
    ASSERT_TRUE(data) << studio;
    mark();
    person_->click(data->first, data->second);
    const std::string shown = expect_studio("the Data section", [](const std::string& line) {
        return line.find("| sql tab=") != std::string::npos && field_of(line, "tab") != "none" && place_of(line, "newtab") &&
               field_of(line, "strip") == "still";
    });
    const std::string first_tab = field_of(shown, "tab");
    const auto new_tab = place_of(shown, "newtab");
    ASSERT_TRUE(new_tab) << shown;
    mark();
    person_->click(new_tab->first, new_tab->second);
    const std::string two = expect_studio("the second tab", [&](const std::string& line) {
        return chip_ids(line).size() == 2 && field_of(line, "tab") != first_tab && field_of(line, "tab") != "none" &&
               field_of(line, "strip") == "still";  // the new header has grown in and the "+" stands after it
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

TEST_F(SqlTabs, TheCurrentTabClosesByItsMarkOnceThePointerRests) {
    const std::string shown = open_data_section();
    ASSERT_FALSE(shown.empty());
    const auto new_tab = place_of(shown, "newtab");
    ASSERT_TRUE(new_tab) << shown;
    const std::string first_tab = field_of(shown, "tab");
    mark();
    person_->click(new_tab->first, new_tab->second);
    const std::string two = expect_studio("the second tab", [&](const std::string& line) {
        return chip_ids(line).size() == 2 && field_of(line, "tab") != first_tab && place_of(line, "close") &&
               field_of(line, "strip") == "still";
    });
    const auto mark_at = place_of(two, "close");
    ASSERT_TRUE(mark_at) << two;
    // Resting on the mark lights it; only then does a click close the tab.
    mark();
    person_->move(mark_at->first, mark_at->second);
    expect_studio("the lit close mark", [](const std::string& line) { return field_of(line, "closemark") == "live"; });
    mark();
    person_->click(mark_at->first, mark_at->second);
    const std::string one = expect_studio("one tab left", [](const std::string& line) { return chip_ids(line).size() == 1; });
    EXPECT_EQ(field_of(one, "tab"), first_tab) << one;
    EXPECT_FALSE(place_of(one, "close")) << "a single tab has no close mark: " << one;
    EXPECT_EQ(client_->close(), 0) << client_->err();
}

TEST_F(SqlTabs, TabsThatDoNotFitAreListedBehindTheCaret) {
    std::string line = open_data_section();
    ASSERT_FALSE(line.empty());
    for (int added = 0; added < 16; ++added) {
        // The latest line: the strip decides what overflows once the new header has been laid out.
        line = last_line(client_->err(), "[ui] studio", 0).value_or(line);
        if (field_of(line, "hidden") != "0") break;
        const auto new_tab = place_of(line, "newtab");
        ASSERT_TRUE(new_tab) << line;
        const std::size_t tabs = chip_ids(line).size();
        mark();
        person_->click(new_tab->first, new_tab->second);
        line = expect_studio("one more tab", [&](const std::string& next) {
            return chip_ids(next).size() == tabs + 1 && field_of(next, "strip") == "still";
        });
    }
    line = last_line(client_->err(), "[ui] studio", 0).value_or(line);
    ASSERT_NE(field_of(line, "hidden"), "0") << "sixteen more tabs should not all fit: " << line;
    const auto caret = place_of(line, "caret");
    ASSERT_TRUE(caret) << line;
    const std::string current = field_of(line, "tab");
    mark();
    person_->click(caret->first, caret->second);
    const std::string listed = expect_studio("the caret's list", [](const std::string& next) { return place_of(next, "menu").has_value(); });
    const auto entry = place_of(listed, "menu");
    ASSERT_TRUE(entry) << listed;
    mark();
    person_->click(entry->first, entry->second);
    const std::string picked = expect_studio("the picked tab", [&](const std::string& next) {
        return field_of(next, "tab") != current && !place_of(next, "menu");
    });
    EXPECT_NE(field_of(picked, "tab"), current) << picked;
    EXPECT_EQ(client_->close(), 0) << client_->err();
}

}  // namespace
