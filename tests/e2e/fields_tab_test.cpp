// The configure sheet's Fields tab under an X server of the test's own, played by a person
// through XTEST: a docked table's sheet opened from its "more" button, the Fields tab picked, a
// catalogue field dragged into the picked list lands there, a picked field dragged back to the
// catalogue leaves it, and a click on a category folds its fields away and a second shows them.
// Where everything stands and which fields are picked are read from the client's "[ui] sheet"
// debug line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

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

constexpr int kWidth = 1280, kHeight = 720;

// The places named in a line as ` name@x,y`.
std::map<std::string, std::pair<int, int>> places(const std::string& line) {
    std::map<std::string, std::pair<int, int>> found;
    static const std::regex entry(R"( (\w+)@(\d+),(\d+))");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), entry); it != std::sregex_iterator(); ++it)
        found[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
    return found;
}

// The picked fields of a Fields page line, in their sections' order.
std::vector<std::string> picks_of(const std::string& line) {
    std::vector<std::string> ids;
    const std::string text = field_of(line, "picks");
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t comma = text.find(',', start);
        ids.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

bool holds(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

class FieldsTab : public testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("velmar-fields-tab-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }
    std::filesystem::path home_;
};

TEST_F(FieldsTab, AFieldDraggedInLandsAndOneDraggedOutLeaves) {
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
    // The sheet's last line once it says that nothing in the sheet moves (its slide, its rows'
    // glides, a section's fade): the places it gives are where the rows stay.
    const auto settled_sheet = [&]() {
        return wait_line(client, "[ui] sheet ", 0, [](const std::string& l) { return field_of(l, "motion") == "still"; },
                         30s);
    };

    // The front dashboard docks with a click on it (pressed again while the ring still opened).
    std::size_t mark = client.err().size();
    person.click((kWidth + rail_width) / 2, kHeight / 2);
    const auto docked = [](const std::string& l) { return field_of(l, "docked") != "''" && !field_of(l, "docked").empty(); };
    if (!wait_line(client, "[ui] section=", mark, docked, 8s)) person.click((kWidth + rail_width) / 2, kHeight / 2);
    ASSERT_TRUE(wait_line(client, "[ui] section=", mark, docked)) << ui_trace(client.err(), mark);
    // Still, the stage owes no record of the docked page: its tables stand where the "[ui] tables"
    // line, logged with it, places them.
    ASSERT_TRUE(wait_line(client, "[ui] motion", mark,
                          [](const std::string& l) { return l.find("stage=still deck=still") != std::string::npos; }, 30s))
        << "the stage never stood still after the dock\n" << ui_trace(client.err(), mark);
    const std::string tables = last_line(client.err(), "[ui] tables", mark).value_or("");
    std::smatch first_table;
    ASSERT_TRUE(std::regex_search(tables, first_table, std::regex(R"( \S+@(\d+),(\d+) x=)")))
        << "the docked page places no table\n" << ui_trace(client.err(), mark);

    // A press in its first table gives it the keys and shows its "more" button; that opens the sheet.
    mark = client.err().size();
    person.click(std::stoi(first_table[1]), std::stoi(first_table[2]));
    const std::optional<std::string> focused =
        wait_line(client, "[ui] sheet ", mark, [](const std::string& l) { return l.starts_with("more@"); });
    ASSERT_TRUE(focused) << ui_trace(client.err(), mark);
    const auto more = places(" " + *focused);
    ASSERT_TRUE(more.contains("more")) << *focused;
    mark = client.err().size();
    person.click(more.at("more").first, more.at("more").second);
    // The sheet's first line may come before its first layout, with everything at the origin.
    const std::optional<std::string> opened = wait_line(client, "[ui] sheet ", mark, [](const std::string& l) {
        const auto at = places(l);
        return l.find(" page=0 ") != std::string::npos && at.contains("fields") && at.at("fields").first > 0;
    });
    ASSERT_TRUE(opened) << ui_trace(client.err(), mark);
    const std::optional<std::string> slid = settled_sheet();  // the sheet slides in
    ASSERT_TRUE(slid) << "the sheet never came to rest\n" << ui_trace(client.err(), mark);
    const auto tab = places(*slid);
    ASSERT_TRUE(tab.contains("fields")) << *slid;

    // The Fields tab, once its catalogue has come: a field not yet picked is offered.
    mark = client.err().size();
    person.click(tab.at("fields").first, tab.at("fields").second);
    const auto offers = [](const std::string& l) {
        return l.find(" page=1 ") != std::string::npos && !field_of(l, "offer").empty() && l.find(" shelf@") != std::string::npos;
    };
    std::optional<std::string> page = wait_line(client, "[ui] sheet ", mark, offers);
    ASSERT_TRUE(page) << ui_trace(client.err(), mark);
    page = settled_sheet();
    ASSERT_TRUE(page && offers(*page)) << ui_trace(client.err(), mark);
    const std::string offered = field_of(*page, "offer");
    const std::vector<std::string> before = picks_of(*page);
    ASSERT_FALSE(holds(before, offered)) << *page;

    // Dragged from the catalogue to the end of the picked list, it lands there.
    auto at = places(*page);
    ASSERT_TRUE(at.contains("offer") && at.contains("drop")) << *page;
    mark = client.err().size();
    person.drag(at.at("offer").first, at.at("offer").second, at.at("drop").first, at.at("drop").second);
    page = wait_line(client, "[ui] sheet ", mark, [&](const std::string& l) { return holds(picks_of(l), offered); }, 30s);
    ASSERT_TRUE(page) << "the dragged field " << offered << " never landed\n" << ui_trace(client.err(), mark);
    EXPECT_EQ(picks_of(*page).size(), before.size() + 1) << *page;

    // The last picked field dragged back onto the catalogue leaves the picked list.
    page = settled_sheet();  // the dropped row glides into its place
    ASSERT_TRUE(page) << "the sheet never came to rest\n" << ui_trace(client.err(), mark);
    at = places(*page);
    const std::string dropped = field_of(*page, "lastpick");
    ASSERT_TRUE(at.contains("lastpick") && at.contains("shelf") && !dropped.empty()) << *page;
    mark = client.err().size();
    person.drag(at.at("lastpick").first, at.at("lastpick").second, at.at("shelf").first, at.at("shelf").second);
    page = wait_line(client, "[ui] sheet ", mark, [&](const std::string& l) {
        return l.find(" page=1 ") != std::string::npos && !holds(picks_of(l), dropped);
    }, 30s);
    ASSERT_TRUE(page) << "the field " << dropped << " dragged onto the catalogue stayed picked\n" << ui_trace(client.err(), mark);
    EXPECT_EQ(picks_of(*page).size(), before.size()) << *page;

    // A click on the offered field's category folds its fields away; a second click shows them.
    page = settled_sheet();
    ASSERT_TRUE(page) << "the sheet never came to rest\n" << ui_trace(client.err(), mark);
    at = places(*page);
    const std::string shown = field_of(*page, "offer");
    ASSERT_TRUE(at.contains("offerhead") && !shown.empty()) << *page;
    const auto heading = at.at("offerhead");
    mark = client.err().size();
    person.click(heading.first, heading.second);
    page = wait_line(client, "[ui] sheet ", mark, [&](const std::string& l) {
        return l.find(" page=1 ") != std::string::npos && field_of(l, "offer") != shown;
    }, 30s);
    ASSERT_TRUE(page) << "the category of " << shown << " never folded\n" << ui_trace(client.err(), mark);
    page = settled_sheet();  // the rows below glide up under the heading
    ASSERT_TRUE(page) << "the sheet never came to rest\n" << ui_trace(client.err(), mark);
    mark = client.err().size();
    person.click(heading.first, heading.second);
    page = wait_line(client, "[ui] sheet ", mark, [&](const std::string& l) {
        return l.find(" page=1 ") != std::string::npos && field_of(l, "offer") == shown;
    }, 30s);
    ASSERT_TRUE(page) << "the category of " << shown << " never showed its fields again\n" << ui_trace(client.err(), mark);

    EXPECT_EQ(client.close(), 0);
}

}  // namespace
