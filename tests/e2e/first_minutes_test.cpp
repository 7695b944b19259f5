// The first minutes of a new user, played on the real client under an X server of its own:
// pointer and keys go in through the X server (XTEST), as a person's arrive, and what the main
// window shows after each step is read from its "[ui]" log lines (the deck's section, the docked
// dashboard, the pane holding the keys, the layers open over the stage, the tables' filters).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/x_person.hpp"
#include "tests/support/fixtures.hpp"

extern char** environ;

namespace {

using velmar::e2e::Person;
using velmar::e2e::rail_places;
using velmar::e2e::VirtualDisplay;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using velmar::e2e::Person;
using velmar::e2e::VirtualDisplay;

// The client, its standard error read as it comes; killed with the object if still running.
class Client {
public:
    Client(const std::string& display, const std::filesystem::path& home,
           const std::map<std::string, std::string>& switches = {}) {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (const auto equals = text.find('='); equals != std::string::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const char* name : {"WAYLAND_DISPLAY", "DASH_GOLDEN", "DASH_HUD", "CHAT_URL", "REST_URL"}) variables.erase(name);
        variables["SDL_VIDEODRIVER"] = "x11";
        variables["DISPLAY"] = display;
        variables["DASH_WINDOW"] = "1280x720";
        variables["XDG_DATA_HOME"] = home.string();
        variables["VELMAR_LIVE"] = "0";
        variables["TZ"] = "UTC";
        variables["DASH_TODAY"] = "20240315";
        variables["SPDLOG_LEVEL"] = "warn,velmar_client::ui=debug";
        for (const auto& [name, value] : switches) variables[name] = value;
        std::vector<std::string> entries;
        for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
        std::string program = VELMAR_CLIENT_BINARY;
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        reader_ = fds[0];
    }
    ~Client() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            for (int tries = 0; tries < 100 && ::waitpid(pid_, nullptr, WNOHANG) != pid_; ++tries) std::this_thread::sleep_for(50ms);
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_ >= 0) ::close(reader_);
    }
    bool started() const { return pid_ > 0; }
    const std::string& err() const { return err_; }

    // Reads until `done` holds for what was read so far, or the time is up.
    bool read_until(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        char buffer[4096];
        while (!done(err_)) {
            if (Clock::now() >= deadline || reader_ < 0) return false;
            pollfd entry{reader_, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0) continue;
            const auto got = ::read(reader_, buffer, sizeof buffer);
            if (got <= 0) {
                ::close(reader_);
                reader_ = -1;
                continue;
            }
            err_.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

private:
    pid_t pid_ = 0;
    int reader_ = -1;
    std::string err_;
};

// What a "[ui]" line says.
struct Shown {
    std::string section, docked, focus, layers, filter;
};

std::optional<Shown> parse_shown(const std::string& line) {
    static const std::regex pattern(R"(\[ui\] section=(\S*) docked='([^']*)' focus=(\S+) layers=(\S+) filter=(.*))");
    std::smatch match;
    if (!std::regex_search(line, match, pattern)) return std::nullopt;
    return Shown{match[1], match[2], match[3], match[4], match[5]};
}

// The last "[ui]" state line of the text read so far.
std::optional<Shown> last_shown(const std::string& err, std::size_t from = 0) {
    std::optional<Shown> last;
    for (std::size_t at = err.find("[ui] section=", from); at != std::string::npos; at = err.find("[ui] section=", at + 1)) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        if (auto shown = parse_shown(err.substr(at, end - at))) last = std::move(shown);
    }
    return last;
}

bool has_layer(const Shown& shown, const std::string& layer) {
    const std::string layers = "+" + shown.layers + "+";
    return layers.find("+" + layer + "+") != std::string::npos;
}


constexpr int kWidth = 1280, kHeight = 720;

class FirstMinutes : public testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("velmar-first-minutes-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home_);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }
    enum class BrowserEnd { kDelete, kEnter };
    // B, a search and Down find "FX Desk" in the browser; `end` says what the person does with it.
    void find_in_browser(bool own_window, BrowserEnd end);

    // Waits until the last state line satisfies `wanted`; the step's name tells a failure apart.
    Shown expect_shown(Client& client, const std::string& step, const std::function<bool(const Shown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<Shown> shown = last_shown(err, mark_);
                return shown && wanted(*shown);
            },
            60s);
        const std::optional<Shown> shown = last_shown(client.err(), mark_);
        EXPECT_TRUE(met) << step << ": the window shows "
                         << (shown ? "section=" + shown->section + " docked='" + shown->docked + "' focus=" + shown->focus +
                                         " layers=" + shown->layers + " filter=" + shown->filter
                                   : std::string("nothing logged"));
        return shown.value_or(Shown{});
    }
    // Returns once every key and press sent before has been handled: a Shift, which changes
    // nothing, goes after them, and the window's "[ui] key" line for it comes after the lines of
    // what they changed. A second Shift, sent once the first is seen, lets an effect that lands a
    // pump later (a menu opened by the card host) log its line too.
    void sync_handled(Client& client, Person& person, const std::string& step) {
        for (int round = 0; round < 2; ++round) {
            const std::size_t from = client.err().size();
            person.key(XK_Shift_L);
            const bool seen = client.read_until(
                [&](const std::string& err) { return err.find("last='Left Shift'", from) != std::string::npos; }, 60s);
            EXPECT_TRUE(seen) << step << ": the window never said it took the Shift sent after the step";
            if (!seen) return;
        }
    }
    // The state once everything sent before has been handled.
    Shown shown_once_handled(Client& client, Person& person, const std::string& step) {
        sync_handled(client, person, step);
        return last_shown(client.err()).value_or(Shown{});
    }
    // Waits, once what was sent before has been handled, until the window's last "[ui] motion"
    // line says `part` (stage or deck) stands still.
    void expect_still(Client& client, Person& person, const std::string& part, const std::string& step) {
        sync_handled(client, person, step);
        const std::string wanted = part + "=still";
        const auto still = [&](const std::string& err) {
            const std::size_t at = err.rfind("[ui] motion ");
            if (at == std::string::npos) return false;
            const std::size_t end = err.find('\n', at);
            return end != std::string::npos && err.substr(at, end - at).find(wanted) != std::string::npos;
        };
        EXPECT_TRUE(client.read_until(still, 60s)) << step << ": the window's " << part << " never stood still";
    }

    std::filesystem::path home_;
    std::size_t mark_ = 0;
};


TEST_F(FirstMinutes, RailLayersKeysAndFocusAsAPersonMeetsThem) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_);
    ASSERT_TRUE(client.started());
    SCOPED_TRACE(client.err());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s))
        << client.err();
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Dashboard") && rail.contains("Hub") && rail.contains("Studio")) << client.err();
    const auto press_rail = [&](const std::string& entry) { person.click(rail.at(entry).first, rail.at(entry).second); };
    const auto section_is = [](std::string name) { return [name](const Shown& shown) { return shown.section == name; }; };
    expect_shown(client, "start", section_is("Dashboard"));

    // The rail: every section and back to the dashboards, from the Hub and from the Studio alike.
    for (const char* entry : {"Hub", "Dashboard", "Studio", "Dashboard"}) {
        mark_ = client.err().size();
        press_rail(entry);
        expect_shown(client, std::string("rail ") + entry, section_is(entry));
    }
    expect_still(client, person, "deck", "the Studio slides away");

    // A right press on the empty ring opens the workspace menu; Escape closes it.
    const int stage_x = rail.at("Dashboard").first * 2 + 24, stage_y = 72;
    mark_ = client.err().size();
    person.click(stage_x, stage_y, 3);
    expect_shown(client, "right press on the ring", [](const Shown& shown) { return has_layer(shown, "menu"); });
    // While it is open the menu keeps the keys: G does not reach the ring's shortcuts.
    mark_ = client.err().size();
    person.key(XK_g);
    const Shown kept = shown_once_handled(client, person, "G over the menu");
    EXPECT_TRUE(has_layer(kept, "menu")) << kept.layers;
    EXPECT_EQ(client.err().find("[viewer] arrangement:", mark_), std::string::npos) << "G reached the ring";
    mark_ = client.err().size();
    person.key(XK_Escape);
    expect_shown(client, "Escape on the menu", [](const Shown& shown) { return !has_layer(shown, "menu"); });

    // The Studio page, then B and a right press: neither reaches the dashboards under the page.
    mark_ = client.err().size();
    press_rail("Studio");
    expect_shown(client, "rail Studio", section_is("Studio"));
    person.key(XK_b);
    person.click(stage_x, stage_y, 3);
    const Shown over_studio = shown_once_handled(client, person, "B and a right press over the Studio");
    EXPECT_EQ(over_studio.section, "Studio");
    EXPECT_FALSE(has_layer(over_studio, "browser") || has_layer(over_studio, "browser-window")) << over_studio.layers;
    EXPECT_FALSE(has_layer(over_studio, "menu")) << over_studio.layers;
    mark_ = client.err().size();
    press_rail("Dashboard");
    expect_shown(client, "back from the Studio", section_is("Dashboard"));
    expect_still(client, person, "deck", "the Studio slides away again");

    // The front dashboard docks flat; a press in its first table gives that pane the keys.
    const int middle_x = (kWidth + rail.at("Dashboard").first * 2) / 2, middle_y = kHeight / 2;
    mark_ = client.err().size();
    person.click(middle_x, middle_y);
    // A press while the Studio's page is still sliding away lands on the page, not the ring; on a
    // loaded machine the slide can outlast the wait above, so a person presses again.
    if (!client.read_until(
            [&](const std::string& err) {
                const std::optional<Shown> shown = last_shown(err, mark_);
                return shown && !shown->docked.empty();
            },
            6s)) {
        mark_ = client.err().size();
        person.click(middle_x, middle_y);
    }
    const Shown docked = expect_shown(client, "a dashboard docked", [](const Shown& shown) { return !shown.docked.empty(); });
    const int table_x = rail.at("Dashboard").first * 2 + (kWidth - rail.at("Dashboard").first * 2) / 4;
    const int table_y = 160;  // below the tab strip and the table's header: its first rows
    // The docking settles before the press lands in its page.
    expect_still(client, person, "stage", "the docking");
    // The widget gallery over it, while no table holds the keys (a table that has them filters by
    // Y): typing reaches the gallery's field, not the dashboard behind it; Escape unwinds one layer
    // at a time: the dialog, then the drawer.
    mark_ = client.err().size();
    person.key(XK_y);
    expect_shown(client, "gallery open", [](const Shown& shown) { return has_layer(shown, "gallery") && has_layer(shown, "prompt"); });
    person.key(XK_q);
    person.key(XK_x);
    EXPECT_EQ(shown_once_handled(client, person, "typing over the gallery").filter, "none")
        << "typing over the gallery reached the table";
    mark_ = client.err().size();
    person.key(XK_Escape);
    expect_shown(client, "first Escape", [](const Shown& shown) { return !has_layer(shown, "prompt"); });
    // The drawer unwinds too: its versions fold, then it closes and the gallery ends.
    mark_ = client.err().size();
    for (int escapes = 0; escapes < 2 && has_layer(shown_once_handled(client, person, "an Escape in the gallery"), "gallery");
         ++escapes)
        person.key(XK_Escape);
    expect_shown(client, "the gallery unwound", [](const Shown& shown) { return !has_layer(shown, "gallery"); });
    const Shown after_gallery = shown_once_handled(client, person, "the gallery unwound");
    EXPECT_EQ(after_gallery.layers, "none");
    EXPECT_EQ(after_gallery.filter, "none");
    EXPECT_EQ(after_gallery.docked, docked.docked);
    mark_ = client.err().size();
    person.click(table_x, table_y);
    expect_shown(client, "a press in a table", [](const Shown& shown) { return shown.focus != "none"; });


    // With nothing over it the focused table takes typing into its filter strip, and Escape closes
    // the strip.
    mark_ = client.err().size();
    person.key(XK_q);
    expect_shown(client, "typing into the table", [](const Shown& shown) { return shown.filter == "'q'"; });
    mark_ = client.err().size();
    person.key(XK_BackSpace);
    expect_shown(client, "the filter cleared", [](const Shown& shown) { return shown.filter == "none"; });
    person.key(XK_Escape);  // the strip closes; its caret no longer wants the arrows
    EXPECT_EQ(shown_once_handled(client, person, "Escape on the strip").docked, docked.docked)
        << "Escape closed the strip and left the dashboard docked";

    // A double click in the table, then Right and Left still flip between the dashboards.
    person.click(table_x, table_y + 20);
    person.click(table_x, table_y + 20);
    mark_ = client.err().size();
    person.key(XK_Right);
    expect_shown(client, "Right", [&](const Shown& shown) { return !shown.docked.empty() && shown.docked != docked.docked; });
    mark_ = client.err().size();
    person.key(XK_Left);
    expect_shown(client, "Left", [&](const Shown& shown) { return shown.docked == docked.docked; });
}

// The Studio's line: the section tabs' places, and with Data open the SQL pane's state.
struct StudioShown {
    std::map<std::string, std::pair<int, int>> tabs;
    bool data = false;
    std::string tab, focus, status, filter, text;
    std::optional<std::pair<int, int>> editor, rows, first_row, delete_rows;
    std::optional<std::pair<int, int>> dock;  // the row dock's divider x and the dock's width
    long long generation = -1;                // the SQL model's generation the pane shows
    std::optional<std::pair<int, int>> first_value;  // the row dock's first value in view
    int value = -1;                                  // and its place in the record
    // The Wire section: the New Subscription button, the open form's kind and its offered views.
    std::optional<std::pair<int, int>> subscribe;
    std::string form;
    int views = -1;
    // Its list: the first feed's row, the row menu's items with its "Cancel…", the confirmation.
    std::optional<std::pair<int, int>> first_feed, cancel_item;
    std::string menu, confirm;
    // With Define open: the explorer's filter (centre, width), whether it has the keys, its text.
    bool define = false;
    std::optional<std::pair<int, int>> define_filter;
    int define_filter_width = 0;
    std::string define_focus, define_text, define_selected;
    // The inspector's Edit or View button; the asset editor's window, its sideways scroll, its title.
    std::optional<std::pair<int, int>> first_asset, action;
    std::string asset_editor, editor_title;
    int hoff = 0;
    std::pair<int, int> caret{0, 0};  // the asset editor's line and column, from 1
    std::string pick;         // the explorer's selected node
    std::string first_label;  // the title of the navigator's first asset row in view
    std::string row_menu = "none", row_menu_on;  // the explorer's open menu's item ids, its asset row
    // A template's editor (in its window): the switch's mode and buttons, the chart's node count, a
    // point on the first line, and the parse error in the status line.
    std::string template_mode;
    int nodes = -1;
    std::optional<std::pair<int, int>> edit_button, split_button, preview_button, first_line;
    std::string parse_error;
};

std::optional<std::pair<int, int>> place_of(const std::string& text) {
    static const std::regex pattern(R"((\d+),(\d+))");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return std::nullopt;
    return std::pair{std::stoi(match[1]), std::stoi(match[2])};
}

std::optional<StudioShown> last_studio(const std::string& err, std::size_t from) {
    const std::size_t at = err.rfind("[ui] studio");
    if (at == std::string::npos || at < from) return std::nullopt;
    const std::size_t end = err.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    const std::string line = err.substr(at, end - at);
    StudioShown shown;
    const std::string head = line.substr(0, line.find(" | "));
    static const std::regex entry(R"( (\w+)@(\d+),(\d+))");
    for (auto it = std::sregex_iterator(head.begin(), head.end(), entry); it != std::sregex_iterator(); ++it)
        shown.tabs[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
    static const std::regex sql(
        R"(\| sql tab=(\S+) focus=(\S+) editor@(\S+) rows@(\S+) first@(\S+) delete@(\S+) dock=(\S+) status='((?:[^'\\]|\\.)*)' filter='((?:[^'\\]|\\.)*)' text='((?:[^'\\]|\\.)*)')");
    static const std::regex define(R"(\| define filter@(\S+) width=(\d+) focus=(\S+) text='((?:[^'\\]|\\.)*)' selected=(\S+))");
    std::smatch match;
    if (std::regex_search(line, match, define)) {
        shown.define = true;
        shown.define_filter = place_of(match[1]);
        shown.define_filter_width = std::stoi(match[2]);
        shown.define_focus = match[3];
        shown.define_text = match[4];
        shown.define_selected = match[5];
    }
    if (std::regex_search(line, match, sql)) {
        shown.data = true;
        shown.tab = match[1];
        shown.focus = match[2];
        shown.editor = place_of(match[3]);
        shown.rows = place_of(match[4]);
        shown.first_row = place_of(match[5]);
        shown.delete_rows = place_of(match[6]);
        shown.dock = place_of(match[7]);
        shown.status = match[8];
        shown.filter = match[9];
        shown.text = match[10];
    }
    static const std::regex generation(R"(' gen=(\d+))");
    if (std::regex_search(line, match, generation)) shown.generation = std::stoll(match[1]);
    static const std::regex values(R"( values@(\S+) value=(-?\d+))");
    if (std::regex_search(line, match, values)) {
        shown.first_value = place_of(match[1]);
        shown.value = std::stoi(match[2]);
    }
    static const std::regex wire(R"(\| wire subscribe@(\S+) form=(\S+) views=(\d+) first@(\S+) menu=(\S+) cancel@(\S+) confirm=(\S+))");
    if (std::regex_search(line, match, wire)) {
        shown.subscribe = place_of(match[1]);
        shown.form = match[2];
        shown.views = std::stoi(match[3]);
        shown.first_feed = place_of(match[4]);
        shown.menu = match[5];
        shown.cancel_item = place_of(match[6]);
        shown.confirm = match[7];
    }
    static const std::regex editor(R"( asset@(\S+) action@(\S+) editor=(\S+) hoff=(-?\d+) voff=-?\d+ title='((?:[^'\\]|\\.)*)' pick='((?:[^'\\]|\\.)*)' first='((?:[^'\\]|\\.)*)' caret=(\d+):(\d+))");
    if (std::regex_search(line, match, editor)) {
        shown.first_asset = place_of(match[1]);
        shown.action = place_of(match[2]);
        shown.asset_editor = match[3];
        shown.hoff = std::stoi(match[4]);
        shown.editor_title = match[5];
        shown.pick = match[6];
        shown.first_label = match[7];
        shown.caret = {std::stoi(match[8]), std::stoi(match[9])};
    }
    static const std::regex row_menu(R"( rowmenu=(\S+) on='((?:[^'\\]|\\.)*)')");
    if (std::regex_search(line, match, row_menu)) {
        shown.row_menu = match[1];
        shown.row_menu_on = match[2];
    }
    static const std::regex tmpl(R"( template=(\w+) nodes=(\d+) edit@(\S+) split@(\S+) preview@(\S+) text@(\S+) error='((?:[^'\\]|\\.)*)')");
    if (std::regex_search(line, match, tmpl)) {
        shown.template_mode = match[1];
        shown.nodes = std::stoi(match[2]);
        shown.edit_button = place_of(match[3]);
        shown.split_button = place_of(match[4]);
        shown.preview_button = place_of(match[5]);
        shown.first_line = place_of(match[6]);
        shown.parse_error = match[7];
    }
    return shown;
}

// The Data section as a person meets it: a query typed, taken back and brought again, outdented,
// run with Ctrl+Enter, cut; typing over its rows starts their filter, and Escape unwinds the pane
// one step at a time before the keys go back to the deck.
TEST_F(FirstMinutes, TheStudiosDataSectionTakesAPersonsKeys) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_);
    ASSERT_TRUE(client.started());
    SCOPED_TRACE(client.err());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s));
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Studio")) << client.err();
    person.click(rail.at("Studio").first, rail.at("Studio").second);
    expect_shown(client, "rail Studio", [](const Shown& shown) { return shown.section == "Studio"; });

    const auto expect_studio = [&](const std::string& step, const std::function<bool(const StudioShown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<StudioShown> shown = last_studio(err, mark_);
                return shown && wanted(*shown);
            },
            60s);
        const std::optional<StudioShown> shown = last_studio(client.err(), 0);
        const std::size_t line = client.err().rfind("[ui] studio");
        EXPECT_TRUE(met) << step << ": the Studio shows "
                         << (shown ? "focus=" + shown->focus + " status='" + shown->status + "' filter='" + shown->filter +
                                         "' text='" + shown->text + "'"
                                   : std::string("nothing logged"))
                         << (line == std::string::npos ? std::string() : "\n" + client.err().substr(line, client.err().find('\n', line) - line));
        return shown.value_or(StudioShown{});
    };
    mark_ = 0;
    const StudioShown tabs = expect_studio("the Studio's tabs", [](const StudioShown& shown) { return shown.tabs.contains("Data"); });
    ASSERT_TRUE(tabs.tabs.contains("Data"));
    mark_ = client.err().size();
    person.click(tabs.tabs.at("Data").first, tabs.tabs.at("Data").second);
    const StudioShown data =
        expect_studio("the Data section", [](const StudioShown& shown) { return shown.data && shown.editor && shown.tab != "none"; });
    ASSERT_TRUE(data.editor) << "the Data section shows no editor; the client said:\n" << client.err();

    // A press in the editor gives it the keys; the query is typed over whatever the tab held.
    const std::string query = "select name from person";
    mark_ = client.err().size();
    person.click(data.editor->first, data.editor->second);
    expect_studio("a press in the editor", [](const StudioShown& shown) { return shown.focus == "editor"; });
    person.chord({XK_Control_L}, XK_a);
    person.type(query);
    expect_studio("typing", [&](const StudioShown& shown) { return shown.text == query; });

    // Undo takes the typing back, redo brings it again; Tab at the line's start indents it and
    // Shift+Tab outdents it.
    mark_ = client.err().size();
    person.chord({XK_Control_L}, XK_z);
    expect_studio("Ctrl+Z", [&](const StudioShown& shown) { return shown.text != query; });
    mark_ = client.err().size();
    person.chord({XK_Control_L, XK_Shift_L}, XK_z);
    expect_studio("Ctrl+Shift+Z", [&](const StudioShown& shown) { return shown.text == query; });
    person.key(XK_Home);
    mark_ = client.err().size();
    person.key(XK_Tab);
    expect_studio("Tab", [&](const StudioShown& shown) { return shown.text == "  " + query; });
    mark_ = client.err().size();
    person.chord({XK_Shift_L}, XK_Tab);
    expect_studio("Shift+Tab", [&](const StudioShown& shown) { return shown.text == query; });

    // Ctrl+Enter runs the tab: its rows show.
    mark_ = client.err().size();
    person.chord({XK_Control_L}, XK_Return);
    const StudioShown ran = expect_studio("Ctrl+Enter", [](const StudioShown& shown) { return shown.rows.has_value(); });
    ASSERT_TRUE(ran.rows) << "the run showed no rows";

    // A write statement waits for its Run, and the status line says so; Ctrl+X cuts it away.
    mark_ = client.err().size();
    person.chord({XK_Control_L}, XK_a);
    person.type("delete from person");
    expect_studio("a write typed", [](const StudioShown& shown) {
        return shown.text == "delete from person" && shown.status == "Statement authored \u2014 Run to apply.";
    });
    mark_ = client.err().size();
    person.chord({XK_Control_L}, XK_a);
    person.chord({XK_Control_L}, XK_x);
    expect_studio("Ctrl+X", [](const StudioShown& shown) { return shown.text.empty(); });
    mark_ = client.err().size();
    person.chord({XK_Control_L}, XK_z);
    expect_studio("Ctrl+Z after the cut", [](const StudioShown& shown) { return shown.text == "delete from person"; });

    // Escape leaves the editor; typing with the pointer over the rows starts their filter, and
    // Escape closes it again.
    mark_ = client.err().size();
    person.key(XK_Escape);
    expect_studio("Escape in the editor", [](const StudioShown& shown) { return shown.focus == "none"; });
    person.move(ran.rows->first, ran.rows->second);
    mark_ = client.err().size();
    person.type("q");
    expect_studio("typing over the rows", [](const StudioShown& shown) { return shown.focus == "filter" && shown.filter == "q"; });
    mark_ = client.err().size();
    person.key(XK_Escape);
    expect_studio("Escape in the filter", [](const StudioShown& shown) { return shown.focus == "none"; });
    EXPECT_EQ(shown_once_handled(client, person, "Escapes in the pane").section, "Studio")
        << "the pane's Escapes stayed in the pane";

    // A picked row and the result toolbar's Delete author the statement in a tab of its own, unrun.
    mark_ = client.err().size();
    person.click(data.editor->first, data.editor->second);
    person.chord({XK_Control_L}, XK_a);
    person.type("select id");
    person.key(XK_comma);
    person.type(" name from person");
    const StudioShown typed =
        expect_studio("a keyed query typed", [](const StudioShown& shown) { return shown.text == "select id, name from person"; });
    mark_ = client.err().size();
    person.chord({XK_Control_L}, XK_Return);
    // The keyed run's rows stand with the dock beside them: the model moved on from the typed
    // text's (a result may read as the last one did) and no longer says it is running.
    const StudioShown keyed_run = expect_studio("the keyed query run", [&](const StudioShown& shown) {
        return shown.generation > typed.generation && shown.text == "select id, name from person" && shown.rows && shown.dock &&
               shown.status.find(" row") != std::string::npos;
    });
    const std::optional<StudioShown> before_drag = keyed_run.data ? std::optional(keyed_run) : std::nullopt;
    ASSERT_TRUE(before_drag && before_drag->dock && before_drag->rows) << "no row dock beside the rows";

    // The row dock's divider drags: pulled 120 pixels left, the dock is 120 wider.
    const auto [divider_x, dock_width] = *before_drag->dock;
    const int middle_y = before_drag->rows->second;
    mark_ = client.err().size();
    person.drag(divider_x, middle_y, divider_x - 120, middle_y);
    const StudioShown dragged = expect_studio("the dock's divider dragged", [&](const StudioShown& shown) {
        return shown.dock && std::abs(shown.dock->second - (dock_width + 120)) <= 2;
    });
    ASSERT_TRUE(dragged.dock);
    const std::optional<StudioShown> keyed = dragged.first_row && dragged.delete_rows ? std::optional(dragged) : std::nullopt;
    ASSERT_TRUE(keyed && keyed->first_row && keyed->delete_rows) << "the dragged dock left no row or Delete to press";
    mark_ = client.err().size();
    person.click(keyed->first_row->first, keyed->first_row->second);
    expect_studio("the first row picked", [](const StudioShown& shown) { return shown.first_value.has_value(); });
    mark_ = client.err().size();
    person.click(keyed->delete_rows->first, keyed->delete_rows->second);
    expect_studio("the toolbar's Delete", [&](const StudioShown& shown) {
        return shown.tab != keyed->tab && shown.text.find("DELETE FROM \"timelog\".\"person\"") != std::string::npos;
    });
}


// A record wider than the row dock: the wheel over the dock brings its later values into view and
// takes them back.
TEST_F(FirstMinutes, TheRowDockScrollsAWideRecordUnderTheWheel) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_);
    ASSERT_TRUE(client.started());
    SCOPED_TRACE(client.err());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s));
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Studio")) << client.err();
    person.click(rail.at("Studio").first, rail.at("Studio").second);
    expect_shown(client, "rail Studio", [](const Shown& shown) { return shown.section == "Studio"; });

    const auto expect_studio = [&](const std::string& step, const std::function<bool(const StudioShown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<StudioShown> shown = last_studio(err, mark_);
                return shown && wanted(*shown);
            },
            60s);
        const std::optional<StudioShown> shown = last_studio(client.err(), 0);
        EXPECT_TRUE(met) << step << ": the Studio shows "
                         << (shown ? "focus=" + shown->focus + " value=" + std::to_string(shown->value) + " text='" +
                                         shown->text + "'"
                                   : std::string("nothing logged"));
        return shown.value_or(StudioShown{});
    };
    mark_ = 0;
    const StudioShown tabs = expect_studio("the Studio's tabs", [](const StudioShown& shown) { return shown.tabs.contains("Data"); });
    ASSERT_TRUE(tabs.tabs.contains("Data"));
    mark_ = client.err().size();
    person.click(tabs.tabs.at("Data").first, tabs.tabs.at("Data").second);
    const StudioShown data =
        expect_studio("the Data section", [](const StudioShown& shown) { return shown.data && shown.editor && shown.tab != "none"; });
    ASSERT_TRUE(data.editor) << "the Data section shows no editor";

    // Twenty-one values a row, more than the dock has rows for.
    std::string query = "select id";
    mark_ = client.err().size();
    person.click(data.editor->first, data.editor->second);
    expect_studio("a press in the editor", [](const StudioShown& shown) { return shown.focus == "editor"; });
    person.chord({XK_Control_L}, XK_a);
    person.type(query);
    for (int column = 0; column < 20; ++column) {
        const std::string alias = " name as c" + std::to_string(column);
        person.key(XK_comma);
        person.type(alias);
        query += "," + alias;
    }
    person.type(" from person");
    query += " from person";
    expect_studio("the wide query typed", [&](const StudioShown& shown) { return shown.text == query; });
    mark_ = client.err().size();
    person.chord({XK_Control_L}, XK_Return);
    const StudioShown ran =
        expect_studio("Ctrl+Enter", [](const StudioShown& shown) { return shown.rows.has_value() && shown.first_row.has_value(); });
    ASSERT_TRUE(ran.first_row) << "the run showed no rows";

    // A picked row fills the dock from its first value.
    mark_ = client.err().size();
    person.click(ran.first_row->first, ran.first_row->second);
    const StudioShown docked =
        expect_studio("a picked row", [](const StudioShown& shown) { return shown.first_value.has_value() && shown.value == 0; });
    ASSERT_TRUE(docked.first_value) << "the dock shows no values";
    const auto [value_x, value_y] = *docked.first_value;

    // Three notches down bring later values in; three up take the dock back to the first.
    mark_ = client.err().size();
    for (int notch = 0; notch < 3; ++notch) person.wheel(value_x, value_y, true);
    const StudioShown scrolled = expect_studio("the wheel down over the dock", [](const StudioShown& shown) { return shown.value > 0; });
    EXPECT_GT(scrolled.value, 0);
    mark_ = client.err().size();
    for (int notch = 0; notch < 3; ++notch) person.wheel(value_x, value_y, false);
    const StudioShown back = expect_studio("the wheel up over the dock", [](const StudioShown& shown) { return shown.value == 0; });
    EXPECT_EQ(back.value, 0);
}

// The row dock holds a row of the rows on show: a new read replaces them, and the dock empties
// rather than keep a key that names no row of the new result.
TEST_F(FirstMinutes, ANewReadEmptiesTheRowDock) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_);
    ASSERT_TRUE(client.started());
    SCOPED_TRACE(client.err());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s));
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Studio")) << client.err();
    person.click(rail.at("Studio").first, rail.at("Studio").second);
    expect_shown(client, "rail Studio", [](const Shown& shown) { return shown.section == "Studio"; });

    const auto expect_studio = [&](const std::string& step, const std::function<bool(const StudioShown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<StudioShown> shown = last_studio(err, mark_);
                return shown && wanted(*shown);
            },
            60s);
        const std::optional<StudioShown> shown = last_studio(client.err(), 0);
        EXPECT_TRUE(met) << step << ": the Studio shows "
                         << (shown ? "focus=" + shown->focus + " value=" + std::to_string(shown->value) + " status='" +
                                         shown->status + "' text='" + shown->text + "'"
                                   : std::string("nothing logged"));
        return shown.value_or(StudioShown{});
    };
    mark_ = 0;
    const StudioShown tabs = expect_studio("the Studio's tabs", [](const StudioShown& shown) { return shown.tabs.contains("Data"); });
    ASSERT_TRUE(tabs.tabs.contains("Data"));
    mark_ = client.err().size();
    person.click(tabs.tabs.at("Data").first, tabs.tabs.at("Data").second);
    const StudioShown data =
        expect_studio("the Data section", [](const StudioShown& shown) { return shown.data && shown.editor && shown.tab != "none"; });
    ASSERT_TRUE(data.editor) << "the Data section shows no editor";

    const auto run_query = [&](const std::string& query, const std::string& rows) {
        mark_ = client.err().size();
        person.click(data.editor->first, data.editor->second);
        expect_studio("a press in the editor", [](const StudioShown& shown) { return shown.focus == "editor"; });
        person.chord({XK_Control_L}, XK_a);
        person.type(query);
        expect_studio("the query typed", [&](const StudioShown& shown) { return shown.text == query; });
        mark_ = client.err().size();
        person.chord({XK_Control_L}, XK_Return);
        return expect_studio("Ctrl+Enter on " + query, [&](const StudioShown& shown) {
            return shown.first_row.has_value() && shown.status.starts_with(rows + " \u00b7 ");
        });
    };
    const StudioShown people = run_query("select name from person", "12 rows");
    ASSERT_TRUE(people.first_row) << "the run showed no rows";
    mark_ = client.err().size();
    person.click(people.first_row->first, people.first_row->second);
    const StudioShown docked = expect_studio("a picked row", [](const StudioShown& shown) { return shown.first_value.has_value(); });
    ASSERT_TRUE(docked.first_value) << "the dock shows no values";

    // A read that fails closes the dock as it starts, but leaves the rows and their picked row:
    // once its error shows, the dock shows that row again.
    const std::string failing = "select code from nowhere";
    mark_ = client.err().size();
    person.click(data.editor->first, data.editor->second);
    expect_studio("a press in the editor", [](const StudioShown& shown) { return shown.focus == "editor"; });
    person.chord({XK_Control_L}, XK_a);
    person.type(failing);
    expect_studio("the failing query typed", [&](const StudioShown& shown) { return shown.text == failing; });
    mark_ = client.err().size();
    person.chord({XK_Control_L}, XK_Return);
    const StudioShown failed = expect_studio("Ctrl+Enter on " + failing, [](const StudioShown& shown) {
        return !shown.status.empty() && !shown.status.starts_with("12 rows") && !shown.status.ends_with("\u2026") &&
               shown.first_value.has_value();
    });
    EXPECT_TRUE(failed.first_value) << "a failed read left the rows, but the dock no longer shows their picked row";
    // A press on the picked row again takes the keys to the rows, so the next press in the editor is seen.
    mark_ = client.err().size();
    person.click(people.first_row->first, people.first_row->second);
    expect_studio("the picked row pressed again", [](const StudioShown& shown) { return shown.focus != "editor"; });

    const StudioShown projects = run_query("select code from project", "8 rows");
    EXPECT_FALSE(projects.first_value) << "the dock still shows a row of the rows the new read replaced";
}

// What the tables' trace lines (TABLE_TRACE=1) say: a press, in the pressed table's coordinates,
// and the state a table painted with.
struct TracePress {
    double x = 0.0, y = 0.0;
    int claimed = 2;
    unsigned long long rows = 0;
};
struct TraceFrame {
    unsigned long long rows = 0;
    double content = 0.0;  // the rows' height in all
    unsigned sweeps = 0, ghosts = 0;
    std::optional<std::pair<double, double>> cursor;
    double body_x = 0.0, body_y = 0.0, body_width = 0.0, body_height = 0.0;
};

std::vector<TracePress> trace_presses(const std::string& err, std::size_t from) {
    static const std::regex pattern(R"(\[table-trace\] press at \(([-\d.]+),([-\d.]+)\) row=\d+ node=\d+ claimed=(\d+) scroll=[-\d.]+ rows=(\d+))");
    std::vector<TracePress> presses;
    const std::string text = err.substr(std::min(from, err.size()));
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        presses.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stoi((*it)[3]), std::stoull((*it)[4])});
    return presses;
}

std::vector<TraceFrame> trace_frames(const std::string& err, std::size_t from) {
    static const std::regex pattern(
        R"(\[table-trace\] rows=(\d+) scroll=\S+ vp=\S+ virt=([-\d.]+) offsets=\d+ sweeps=(\d+) ghosts=(\d+) fades=\d+ drag=\S+ pending_toggle=.* cursor=(none|\(([-\d.]+),([-\d.]+)\)) body=\(([-\d.]+),([-\d.]+),([-\d.]+),([-\d.]+)\))");
    std::vector<TraceFrame> frames;
    const std::string text = err.substr(std::min(from, err.size()));
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        TraceFrame frame{std::stoull(match[1]), std::stod(match[2]), static_cast<unsigned>(std::stoul(match[3])),
                         static_cast<unsigned>(std::stoul(match[4])), std::nullopt, std::stod(match[8]), std::stod(match[9]),
                         std::stod(match[10]), std::stod(match[11])};
        if (match[5] != "none") frame.cursor = std::pair{std::stod(match[6]), std::stod(match[7])};
        frames.push_back(frame);
    }
    return frames;
}

// The explorer's filter in Studio › Define as a person meets it: a press gives it the keys, a
// press before its first letter puts the caret there, and typing and Backspace act at the caret.
TEST_F(FirstMinutes, TheExplorersFilterTypesWhereAPressPutsTheCaret) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_);
    ASSERT_TRUE(client.started());
    SCOPED_TRACE(client.err());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s));
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Studio")) << client.err();
    person.click(rail.at("Studio").first, rail.at("Studio").second);
    expect_shown(client, "rail Studio", [](const Shown& shown) { return shown.section == "Studio"; });

    const auto expect_define = [&](const std::string& step, const std::function<bool(const StudioShown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<StudioShown> shown = last_studio(err, mark_);
                return shown && shown->define && wanted(*shown);
            },
            60s);
        const std::optional<StudioShown> shown = last_studio(client.err(), 0);
        EXPECT_TRUE(met) << step << ": the Studio shows "
                         << (shown && shown->define ? "focus=" + shown->define_focus + " text='" + shown->define_text + "'"
                                                    : std::string("no Define line"));
        return shown.value_or(StudioShown{});
    };
    mark_ = 0;
    const StudioShown opened = expect_define("the Define section", [](const StudioShown& shown) { return shown.define_filter.has_value(); });
    ASSERT_TRUE(opened.define_filter) << "the Studio opened without its Define section; the client said:\n" << client.err();
    const auto [centre_x, centre_y] = *opened.define_filter;
    const int left = centre_x - opened.define_filter_width / 2;

    mark_ = client.err().size();
    person.click(centre_x, centre_y);
    expect_define("a press in the filter", [](const StudioShown& shown) { return shown.define_focus == "filter"; });
    person.type("risk");
    expect_define("typing", [](const StudioShown& shown) { return shown.define_text == "risk"; });
    // The text starts 6 pixels into the field: a press 2 pixels in lands before the first letter.
    mark_ = client.err().size();
    person.click(left + 2, centre_y);
    person.type("x");
    expect_define("typing after a press before the text", [](const StudioShown& shown) { return shown.define_text == "xrisk"; });
    mark_ = client.err().size();
    person.key(XK_BackSpace);
    expect_define("Backspace at the caret", [](const StudioShown& shown) { return shown.define_text == "risk"; });
    // A drag from before the text to past its end selects all of it, and a letter replaces it.
    mark_ = client.err().size();
    person.drag(left + 2, centre_y, centre_x + opened.define_filter_width / 4, centre_y);
    expect_define("a drag over the text", [](const StudioShown& shown) { return shown.define_selected == "0-4"; });
    mark_ = client.err().size();
    person.type("q");
    expect_define("typing over the selection", [](const StudioShown& shown) { return shown.define_text == "q"; });
}

// The feeds list in Studio › Wire as a person meets it: a secondary press on a feed opens its row
// menu, "Cancel…" asks before anything is sent, and Escape keeps the schedule.
TEST_F(FirstMinutes, AFeedsRowMenuAsksBeforeCancellingItsSchedule) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_);
    ASSERT_TRUE(client.started());
    SCOPED_TRACE(client.err());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s));
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Studio")) << client.err();
    person.click(rail.at("Studio").first, rail.at("Studio").second);
    expect_shown(client, "rail Studio", [](const Shown& shown) { return shown.section == "Studio"; });

    const auto expect_wire = [&](const std::string& step, const std::function<bool(const StudioShown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<StudioShown> shown = last_studio(err, mark_);
                return shown && wanted(*shown);
            },
            60s);
        const std::optional<StudioShown> shown = last_studio(client.err(), 0);
        EXPECT_TRUE(met) << step << ": the Studio shows "
                         << (shown ? "menu=" + shown->menu + " confirm=" + shown->confirm : std::string("nothing logged"));
        return shown.value_or(StudioShown{});
    };
    mark_ = 0;
    const StudioShown tabs = expect_wire("the Studio's tabs", [](const StudioShown& shown) { return shown.tabs.contains("Wire"); });
    ASSERT_TRUE(tabs.tabs.contains("Wire"));
    mark_ = client.err().size();
    person.click(tabs.tabs.at("Wire").first, tabs.tabs.at("Wire").second);
    const StudioShown listed = expect_wire("the feeds listed", [](const StudioShown& shown) { return shown.first_feed.has_value(); });
    ASSERT_TRUE(listed.first_feed) << "the Wire section lists no feed";
    EXPECT_EQ(listed.menu, "none");

    mark_ = client.err().size();
    person.click(listed.first_feed->first, listed.first_feed->second, 3);
    const StudioShown menu = expect_wire("a secondary press on a feed", [](const StudioShown& shown) {
        return shown.menu.find("cancel") != std::string::npos && shown.cancel_item.has_value();
    });
    ASSERT_TRUE(menu.cancel_item) << "the row menu offers no Cancel…";
    EXPECT_TRUE(menu.menu.starts_with("publish+")) << menu.menu;
    EXPECT_TRUE(menu.menu.ends_with("+cancel+refresh")) << menu.menu;

    mark_ = client.err().size();
    person.click(menu.cancel_item->first, menu.cancel_item->second);
    expect_wire("Cancel… chosen", [](const StudioShown& shown) { return shown.menu == "none" && shown.confirm == "cancel"; });
    mark_ = client.err().size();
    person.key(XK_Escape);
    expect_wire("Escape in the confirmation", [](const StudioShown& shown) { return shown.confirm == "none"; });
    EXPECT_EQ(client.err().find("Cancelled"), std::string::npos) << "Escape sent the cancellation";
}

// A double click on a navigator row of the Define section opens that row's menu of actions, and
// Escape closes it again.
TEST_F(FirstMinutes, ADoubleClickOnANavigatorRowOpensItsMenu) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_);
    ASSERT_TRUE(client.started());
    SCOPED_TRACE(client.err());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s));
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Studio")) << client.err();
    person.click(rail.at("Studio").first, rail.at("Studio").second);
    expect_shown(client, "rail Studio", [](const Shown& shown) { return shown.section == "Studio"; });

    const auto expect_define = [&](const std::string& step, const std::function<bool(const StudioShown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<StudioShown> shown = last_studio(err, mark_);
                return shown && shown->define && wanted(*shown);
            },
            60s);
        const std::optional<StudioShown> shown = last_studio(client.err(), 0);
        EXPECT_TRUE(met) << step << ": the Studio shows "
                         << (shown && shown->define ? "rowmenu=" + shown->row_menu + " on='" + shown->row_menu_on + "' pick='" +
                                                          shown->pick + "'"
                                                    : std::string("no Define line"));
        return shown.value_or(StudioShown{});
    };
    mark_ = 0;
    const StudioShown define = expect_define("the navigator's rows", [](const StudioShown& shown) { return shown.first_asset.has_value(); });
    ASSERT_TRUE(define.first_asset);
    EXPECT_EQ(define.row_menu, "none");
    mark_ = client.err().size();
    // Two quick clicks on the same spot.
    person.set_pace(20ms);
    person.click(define.first_asset->first, define.first_asset->second);
    person.click(define.first_asset->first, define.first_asset->second);
    person.set_pace(60ms);
    const StudioShown opened = expect_define("the row menu", [](const StudioShown& shown) { return shown.row_menu != "none"; });
    EXPECT_NE(opened.row_menu.find("share"), std::string::npos) << opened.row_menu;
    EXPECT_FALSE(opened.row_menu_on.empty());
    EXPECT_EQ(opened.row_menu_on, opened.pick) << "the menu is the pressed row's, which the press selected";

    mark_ = client.err().size();
    person.key(XK_Escape);
    expect_define("Escape closes the menu", [](const StudioShown& shown) { return shown.row_menu == "none"; });
}

// An asset's editor window as a person meets it: the inspector's button opens it on the selected
// asset, and the wheel with Shift held moves the text sideways, not down.
TEST_F(FirstMinutes, AnAssetEditorScrollsSidewaysUnderShiftAndTheWheel) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_);
    ASSERT_TRUE(client.started());
    SCOPED_TRACE(client.err());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s));
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Studio")) << client.err();
    person.click(rail.at("Studio").first, rail.at("Studio").second);
    expect_shown(client, "rail Studio", [](const Shown& shown) { return shown.section == "Studio"; });

    const auto expect_define = [&](const std::string& step, const std::function<bool(const StudioShown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<StudioShown> shown = last_studio(err, mark_);
                return shown && shown->define && wanted(*shown);
            },
            60s);
        const std::optional<StudioShown> shown = last_studio(client.err(), 0);
        EXPECT_TRUE(met) << step << ": the Studio shows "
                         << (shown && shown->define ? "editor=" + shown->asset_editor + " hoff=" + std::to_string(shown->hoff) +
                                                          " title='" + shown->editor_title + "' caret=" +
                                                          std::to_string(shown->caret.first) + ":" +
                                                          std::to_string(shown->caret.second)
                                                    : std::string("no Define line"));
        return shown.value_or(StudioShown{});
    };
    // A configuration's YAML is set unwrapped: the filter finds one, a press on its row selects it.
    mark_ = 0;
    const StudioShown define = expect_define("the Define section", [](const StudioShown& shown) { return shown.define_filter.has_value(); });
    ASSERT_TRUE(define.define_filter);
    mark_ = client.err().size();
    person.click(define.define_filter->first, define.define_filter->second);
    person.type("multi action");
    // The rows are filtered off the frame thread: wait until the first row in view is the one typed.
    const StudioShown found = expect_define("the filter typed", [](const StudioShown& shown) {
        return shown.define_text == "multi action" && shown.first_asset.has_value() &&
               shown.first_label.find("Multi Action") != std::string::npos;
    });
    ASSERT_TRUE(found.first_asset) << "the filter left no asset row";
    mark_ = client.err().size();
    person.click(found.first_asset->first, found.first_asset->second);
    // The inspector may still show the earlier selection's button: wait for the press to pick the row.
    const std::string before = found.pick;
    const StudioShown selected = expect_define("the selected asset's button", [&](const StudioShown& shown) {
        return shown.pick != before && !shown.pick.empty() && shown.action.has_value();
    });
    ASSERT_TRUE(selected.action) << "the inspector shows no Edit or View button";
    mark_ = client.err().size();
    person.click(selected.action->first, selected.action->second);
    const StudioShown opened =
        expect_define("the editor opened", [](const StudioShown& shown) { return shown.asset_editor == "open" && !shown.editor_title.empty(); });
    ASSERT_EQ(opened.asset_editor, "open");
    EXPECT_NE(opened.editor_title.find("Multi Action"), std::string::npos) << opened.editor_title;
    EXPECT_EQ(opened.hoff, 0);
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window(opened.editor_title); }, 60s))
        << "no window titled '" << opened.editor_title << "'";

    // Over the text, with Shift held: three notches down the wheel move the text to the left.
    mark_ = client.err().size();
    for (int notch = 0; notch < 3; ++notch) person.wheel(160, 140, true, {XK_Shift_L});
    const StudioShown sideways = expect_define("Shift and the wheel", [](const StudioShown& shown) { return shown.hoff > 0; });
    EXPECT_GT(sideways.hoff, 0);
    mark_ = client.err().size();
    for (int notch = 0; notch < 3; ++notch) person.wheel(160, 140, false, {XK_Shift_L});
    expect_define("Shift and the wheel back", [](const StudioShown& shown) { return shown.hoff == 0; });

    // The caret stands where the text opened. Control with an arrow is no editing key of the
    // editor: the caret stays, so the plain Down after it lands at the start of the next line.
    expect_define("the caret at the start", [](const StudioShown& shown) { return shown.caret == std::pair{1, 1}; });
    mark_ = client.err().size();
    person.chord({XK_Control_L}, XK_Down);
    person.key(XK_Down);
    const StudioShown below = expect_define("Control and Down, then Down", [](const StudioShown& shown) {
        return shown.caret.first == 2;
    });
    EXPECT_EQ(below.caret, (std::pair{2, 1})) << "Control and Down moved the caret along the first line";
    mark_ = client.err().size();
    person.key(XK_Up);
    expect_define("Up", [](const StudioShown& shown) { return shown.caret == std::pair{1, 1}; });
}

// A template's editor as a person meets it: the template's text beside its live chart; the mode
// buttons in the title row switch to the text alone and back; a line that does not read leaves the
// chart as it was with the error in the status line, and taking it back clears the error.
TEST_F(FirstMinutes, ATemplatesEditorSwitchesModesAndKeepsItsChartThroughAParseError) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_);
    ASSERT_TRUE(client.started());
    SCOPED_TRACE(client.err());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s));
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Studio")) << client.err();
    person.click(rail.at("Studio").first, rail.at("Studio").second);
    expect_shown(client, "rail Studio", [](const Shown& shown) { return shown.section == "Studio"; });

    const auto expect_define = [&](const std::string& step, const std::function<bool(const StudioShown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<StudioShown> shown = last_studio(err, mark_);
                return shown && shown->define && wanted(*shown);
            },
            60s);
        const std::optional<StudioShown> shown = last_studio(client.err(), 0);
        EXPECT_TRUE(met) << step << ": the Studio shows "
                         << (shown && shown->define ? "editor=" + shown->asset_editor + " template=" + shown->template_mode +
                                                          " nodes=" + std::to_string(shown->nodes) + " error='" +
                                                          shown->parse_error + "' pick='" + shown->pick + "'"
                                                    : std::string("no Define line"));
        return shown.value_or(StudioShown{});
    };
    // The filter reads folders too: the templates' folder holds only templates.
    mark_ = 0;
    const StudioShown define = expect_define("the Define section", [](const StudioShown& shown) { return shown.define_filter.has_value(); });
    ASSERT_TRUE(define.define_filter);
    mark_ = client.err().size();
    person.click(define.define_filter->first, define.define_filter->second);
    person.type("templates");
    const StudioShown found = expect_define("the filter typed", [](const StudioShown& shown) {
        return shown.define_text == "templates" && shown.first_asset.has_value() &&
               shown.first_label.find("Action") != std::string::npos;
    });
    ASSERT_TRUE(found.first_asset) << "the filter left no template row";
    mark_ = client.err().size();
    person.click(found.first_asset->first, found.first_asset->second);
    const std::string before = found.pick;
    const StudioShown selected = expect_define("the template's button", [&](const StudioShown& shown) {
        return shown.pick != before && shown.pick.starts_with("template/") && shown.action.has_value();
    });
    ASSERT_TRUE(selected.action) << "the inspector shows no Edit button";
    mark_ = client.err().size();
    person.click(selected.action->first, selected.action->second);
    // The editor opens beside the chart, once the template has read into it.
    const StudioShown opened = expect_define("the template's editor", [](const StudioShown& shown) {
        return shown.asset_editor == "open" && shown.template_mode == "split" && shown.nodes > 0 && shown.edit_button &&
               shown.first_line;
    });
    ASSERT_EQ(opened.template_mode, "split");
    ASSERT_TRUE(opened.edit_button && opened.split_button && opened.first_line);
    EXPECT_EQ(opened.parse_error, "");
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window(opened.editor_title); }, 60s))
        << "no window titled '" << opened.editor_title << "'";

    // The pencil shows the text alone; the split button brings the chart back beside it.
    mark_ = client.err().size();
    person.click(opened.edit_button->first, opened.edit_button->second);
    expect_define("the text alone", [](const StudioShown& shown) { return shown.template_mode == "edit"; });
    mark_ = client.err().size();
    person.click(opened.split_button->first, opened.split_button->second);
    const StudioShown split = expect_define("text and chart again", [](const StudioShown& shown) {
        return shown.template_mode == "split" && shown.first_line.has_value();
    });
    ASSERT_TRUE(split.first_line);

    // A bare word above the first key does not read: the chart stays, the error shows.
    mark_ = client.err().size();
    person.click(split.first_line->first, split.first_line->second);
    person.key(XK_Home);
    person.type("x");
    person.key(XK_Return);
    const StudioShown refused = expect_define("a line that does not read", [&](const StudioShown& shown) {
        return shown.parse_error.find("line 1") != std::string::npos;
    });
    EXPECT_EQ(refused.nodes, opened.nodes) << "the last chart that read stays";
    EXPECT_EQ(refused.template_mode, "split");
    mark_ = client.err().size();
    person.key(XK_BackSpace);
    person.key(XK_BackSpace);
    const StudioShown mended = expect_define("the line taken back", [](const StudioShown& shown) { return shown.parse_error.empty(); });
    EXPECT_EQ(mended.nodes, opened.nodes);
}

// A person folds a group of a docked dashboard's table with a press on its caret: the rows under
// it close with a sweep, and a second press opens them again.
// A person opens the Studio's Wire section and its New Subscription form: the form offers the
// data views of the dashboards open on the ring (the seed's, eight of them), not an empty list.
TEST_F(FirstMinutes, TheNewSubscriptionFormOffersTheOpenDashboardsViews) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_);
    ASSERT_TRUE(client.started());
    SCOPED_TRACE(client.err());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s));
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Studio")) << client.err();
    person.click(rail.at("Studio").first, rail.at("Studio").second);
    expect_shown(client, "rail Studio", [](const Shown& shown) { return shown.section == "Studio"; });

    const auto expect_studio = [&](const std::string& step, const std::function<bool(const StudioShown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<StudioShown> shown = last_studio(err, mark_);
                return shown && wanted(*shown);
            },
            30s);
        const std::optional<StudioShown> shown = last_studio(client.err(), 0);
        EXPECT_TRUE(met) << step << ": the Studio shows "
                         << (shown ? "form=" + shown->form + " views=" + std::to_string(shown->views)
                                   : std::string("nothing logged"));
        return shown.value_or(StudioShown{});
    };
    mark_ = 0;
    const StudioShown tabs = expect_studio("the Studio's tabs", [](const StudioShown& shown) { return shown.tabs.contains("Wire"); });
    ASSERT_TRUE(tabs.tabs.contains("Wire"));
    mark_ = client.err().size();
    person.click(tabs.tabs.at("Wire").first, tabs.tabs.at("Wire").second);
    const StudioShown wire = expect_studio("the Wire section", [](const StudioShown& shown) { return shown.subscribe.has_value(); });
    ASSERT_TRUE(wire.subscribe) << "the Wire section shows no New Subscription button";
    EXPECT_EQ(wire.form, "none");

    mark_ = client.err().size();
    person.click(wire.subscribe->first, wire.subscribe->second);
    const StudioShown form =
        expect_studio("New subscription…", [](const StudioShown& shown) { return shown.form == "subscription"; });
    EXPECT_EQ(form.views, 8) << "Risk's three, FX Desk's one, PM Overview's three and Flow Monitor's one";
}

TEST_F(FirstMinutes, ACaretPressFoldsAndUnfoldsATablesGroup) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_, {{"TABLE_TRACE", "1"}});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s))
        << client.err();
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Dashboard")) << client.err();
    expect_shown(client, "start", [](const Shown& shown) { return shown.section == "Dashboard"; });
    const int middle_x = (kWidth + rail.at("Dashboard").first * 2) / 2, middle_y = kHeight / 2;
    mark_ = client.err().size();
    person.click(middle_x, middle_y);
    expect_shown(client, "a dashboard docked", [](const Shown& shown) { return !shown.docked.empty(); });
    expect_still(client, person, "stage", "the docking");

    // The pointer over the first table tells where the table's coordinates lie on the screen,
    // and the table's own line where its body starts and how high its rows are.
    const int table_x = rail.at("Dashboard").first * 2 + (kWidth - rail.at("Dashboard").first * 2) / 4;
    const int table_y = 160;
    std::size_t mark = client.err().size();
    person.move(table_x, table_y);
    const auto pointed = [&](const std::string& err) {
        std::optional<TraceFrame> found;
        for (const TraceFrame& frame : trace_frames(err, mark)) {
            if (frame.cursor && frame.cursor->first >= 0.0 && frame.cursor->second >= 0.0 &&
                frame.cursor->first < frame.body_x + frame.body_width && frame.cursor->second < frame.body_y + frame.body_height)
                found = frame;
        }
        return found;
    };
    ASSERT_TRUE(client.read_until([&](const std::string& err) { return pointed(err).has_value(); }, 30s))
        << "no table painted with the pointer over it\n" << client.err().substr(mark);
    const TraceFrame table = *pointed(client.err());
    ASSERT_GT(table.rows, 0u);
    const double to_screen_x = table_x - table.cursor->first, to_screen_y = table_y - table.cursor->second;
    const double row_height = table.content / static_cast<double>(table.rows);

    // Down the first rows, the caret of a first- or second-level group: the press claims the
    // toggle.
    std::optional<TracePress> on_caret;
    std::pair<int, int> caret_at;
    const unsigned long long rows_in_view = std::min<unsigned long long>(table.rows, 12);
    for (unsigned long long row = 0; row < rows_in_view && !on_caret; ++row) {
        for (const double indent : {18.0, 34.0}) {
            const int x = static_cast<int>(std::lround(table.body_x + indent + to_screen_x));
            const int y = static_cast<int>(std::lround(table.body_y + (static_cast<double>(row) + 0.5) * row_height + to_screen_y));
            client.read_until([](const std::string&) { return false; }, 500ms);  // no double click
            mark = client.err().size();
            person.click(x, y);
            if (!client.read_until([&](const std::string& err) { return !trace_presses(err, mark).empty(); }, 15s)) continue;
            const TracePress press = trace_presses(client.err(), mark).front();
            if (press.claimed != 0) continue;
            on_caret = press;
            caret_at = {x, y};
            break;
        }
    }
    ASSERT_TRUE(on_caret) << "no group caret found under the first press\n" << client.err().substr(mark);

    // The release toggles the group: the rows change in number, move and settle. The pointer
    // stays on the caret, so the pressed table's lines are those with the cursor there.
    const auto ours = [&](const TraceFrame& frame) {
        return frame.cursor && std::abs(frame.cursor->first - on_caret->x) < 1.0 &&
               std::abs(frame.cursor->second - on_caret->y) < 1.0;
    };
    // The row count the table moved to and then settled at, once it has.
    const auto settled_rows = [&](const std::string& err) -> std::optional<unsigned long long> {
        bool moved = false;
        std::optional<unsigned long long> rows;
        for (const TraceFrame& frame : trace_frames(err, mark)) {
            if (!ours(frame)) continue;
            if (frame.sweeps > 0 || frame.ghosts > 0) {
                moved = true;
                rows.reset();
            } else if (moved) {
                rows = frame.rows;
            }
        }
        return rows;
    };
    const unsigned long long before = on_caret->rows;
    EXPECT_TRUE(client.read_until([&](const std::string& err) { return settled_rows(err).has_value(); }, 30s))
        << "the group's rows did not move and settle (" << before << " rows before)\n" << client.err().substr(mark);
    const std::optional<unsigned long long> toggled = settled_rows(client.err());
    ASSERT_TRUE(toggled);
    EXPECT_NE(*toggled, before) << "the press on the caret changed no rows";

    // The same caret again: the rows come back.
    client.read_until([](const std::string&) { return false; }, 600ms);  // no double click
    mark = client.err().size();
    person.click(caret_at.first, caret_at.second);
    ASSERT_TRUE(client.read_until([&](const std::string& err) { return !trace_presses(err, mark).empty(); }, 15s));
    EXPECT_EQ(trace_presses(client.err(), mark).front().claimed, 0);
    EXPECT_TRUE(client.read_until([&](const std::string& err) { return settled_rows(err) == before; }, 30s))
        << "the group did not open again to " << before << " rows\n" << client.err().substr(mark);
}

// A person carries a row of the Hub's rail two rows down: the row lifts out of the rows, its
// gap follows the pointer, and at the release the rows glide from where they were drawn and come
// to rest.
TEST_F(FirstMinutes, ARowCarriedInTheHubsRailLiftsGlidesAndSettles) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_, {{"TABLE_TRACE", "1"}});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s))
        << client.err();
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Hub") && rail.contains("Dashboard")) << client.err();
    mark_ = client.err().size();
    person.click(rail.at("Hub").first, rail.at("Hub").second);
    expect_shown(client, "rail Hub", [](const Shown& shown) { return shown.section == "Hub"; });
    expect_still(client, person, "deck", "the Hub slides in");

    // At the left of the Hub, a table of rows that sees the pointer: the channels' rail. Its line
    // tells where its coordinates lie on the screen.
    const int left = rail.at("Dashboard").first * 2;
    std::size_t mark = 0;
    const auto pointed = [&](const std::string& err) {
        std::optional<TraceFrame> found;
        for (const TraceFrame& frame : trace_frames(err, mark)) {
            if (frame.rows > 3 && frame.cursor && frame.cursor->first >= frame.body_x &&
                frame.cursor->first < frame.body_x + frame.body_width)
                found = frame;
        }
        return found;
    };
    std::pair<int, int> pointer_at{left + 60, kHeight / 2};
    mark = client.err().size();
    // A move taken while the section still slides in may leave no frame that sees the pointer: the
    // person moves it by a pixel again, as one does, until the rail is painted under it.
    bool seen = false;
    for (const auto given_up = Clock::now() + 60s; !seen && Clock::now() < given_up; pointer_at.second ^= 1) {
        person.move(pointer_at.first, pointer_at.second);
        seen = client.read_until([&](const std::string& err) { return pointed(err).has_value(); }, 2s);
    }
    pointer_at.second ^= 1;  // where the pointer was when it was seen
    ASSERT_TRUE(seen) << "no table of the Hub painted with the pointer over it\n" << client.err().substr(mark_);
    const std::optional<TraceFrame> table = pointed(client.err());
    const double to_screen_x = pointer_at.first - table->cursor->first;
    const double to_screen_y = pointer_at.second - table->cursor->second;
    const double row_height = table->content / static_cast<double>(table->rows);
    const int x = static_cast<int>(std::lround(table->body_x + table->body_width * 0.6 + to_screen_x));
    const auto row_y = [&](double row) {
        return static_cast<int>(std::lround(table->body_y + (row + 0.5) * row_height + to_screen_y));
    };
    // This table's lines: its body stands where the first one said.
    const auto ours = [&](const std::smatch& line) {
        return std::abs(std::stod(line[6]) - table->body_x) < 0.5 && std::abs(std::stod(line[7]) - table->body_y) < 0.5;
    };
    static const std::regex line_pattern(
        R"(\[table-trace\] rows=\d+ scroll=\S+ vp=\S+ virt=\S+ offsets=(\d+) sweeps=(\d+) ghosts=(\d+) fades=(\d+) drag=(\S+) pending_toggle=.* cursor=\S+ body=\(([-\d.]+),([-\d.]+),)");

    // Carried from the second row to the fourth: the trace shows the row lifted with its gap, and
    // the release drops it.
    client.read_until([](const std::string&) { return false; }, 600ms);
    mark = client.err().size();
    person.drag(x, row_y(1.0), x, row_y(3.2));
    const auto released = [&](const std::string& err) {
        return err.find("[table-trace] release pending_toggle=None drag=Some(true)", mark) != std::string::npos;
    };
    ASSERT_TRUE(client.read_until(released, 30s)) << "the carried row was never lifted and let go\n" << client.err().substr(mark);
    const std::string during = client.err().substr(mark, client.err().find("[table-trace] release", mark) - mark);
    bool lifted = false;
    for (auto it = std::sregex_iterator(during.begin(), during.end(), line_pattern); it != std::sregex_iterator(); ++it) {
        if (ours(*it) && (*it)[5].str().find("active=true") != std::string::npos) lifted = true;
    }
    EXPECT_TRUE(lifted) << "no frame drew the row lifted\n" << during;

    // After the release the rows glide, then nothing moves any more.
    const std::size_t release_at = client.err().find("[table-trace] release pending_toggle=None drag=Some(true)", mark);
    const auto glided_and_settled = [&](const std::string& err) {
        const std::string after = err.substr(release_at);
        bool moving = false, settled = false;
        for (auto it = std::sregex_iterator(after.begin(), after.end(), line_pattern); it != std::sregex_iterator(); ++it) {
            if (!ours(*it)) continue;
            const bool still = (*it)[1] == "0" && (*it)[2] == "0" && (*it)[3] == "0" && (*it)[4] == "0" && (*it)[5] == "none";
            if (!still) {
                moving = true;
                settled = false;
            } else if (moving) {
                settled = true;
            }
        }
        return settled;
    };
    EXPECT_TRUE(client.read_until(glided_and_settled, 30s))
        << "the rows did not glide from the drop and come to rest\n" << client.err().substr(release_at);
}

// Space turns the ring while the pointer rests off the window (a hovered panel would hold it),
// and the ring goes on turning with nothing more from the person: the render thread's frames run
// on the spin channel.
TEST_F(FirstMinutes, SpaceTurnsTheRingAndItGoesOnTurning) {
    VirtualDisplay x_server(std::to_string(kWidth + 400) + "x" + std::to_string(kHeight + 400) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    setenv("DASH_PERF", "1", 1);  // the render thread's "[perf] render" lines name the channels that ran
    Client client(x_server.name(), home_);
    unsetenv("DASH_PERF");
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s))
        << client.err();
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Dashboard")) << client.err();
    expect_still(client, person, "stage", "the first cuts land");

    const auto spin_lines = [](const std::string& err, std::size_t from) {
        std::size_t count = 0;
        for (std::size_t at = err.find("[perf] render ", from); at != std::string::npos; at = err.find("[perf] render ", at + 1)) {
            const std::size_t end = err.find('\n', at);
            if (end != std::string::npos && err.substr(at, end - at).find("live.desc.spin") != std::string::npos) ++count;
        }
        return count;
    };
    person.click(rail.at("Dashboard").first * 2 + 24, 72);  // the empty ring above the dashboards: the keys
    person.move(kWidth + 200, kHeight + 200);
    const std::size_t before = client.err().size();
    person.key(XK_space);
    EXPECT_TRUE(client.read_until([&](const std::string& err) { return spin_lines(err, before) >= 2; }, 90s))
        << "the ring did not turn: " << client.err().substr(before);
}

// What the last "[ui] ring" line since `from` says: the panels on the ring, and the hovered
// panel's close cell where it answers a press.
struct RingShown {
    int panels = 0;
    std::optional<std::pair<int, int>> close;
};

std::optional<RingShown> last_ring(const std::string& err, std::size_t from) {
    static const std::regex pattern(R"(\[ui\] ring panels=(\d+) hovered=(?:'[^']*' close@(?:none|(\d+),(\d+))|none))");
    std::optional<RingShown> last;
    for (std::size_t at = err.find("[ui] ring ", from); at != std::string::npos; at = err.find("[ui] ring ", at + 1)) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        const std::string line = err.substr(at, end - at);
        std::smatch match;
        if (!std::regex_search(line, match, pattern)) continue;
        RingShown shown{std::stoi(match[1]), std::nullopt};
        if (match[2].matched) shown.close = std::pair{std::stoi(match[2]), std::stoi(match[3])};
        last = shown;
    }
    return last;
}

TEST_F(FirstMinutes, AHoveredPanelsPillClosesItsDashboardFromItsCloseCell) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_);
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s))
        << client.err();
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Dashboard")) << client.err();
    expect_still(client, person, "stage", "the first cuts land");

    // The pointer leaves the stage, then rests on the front panel: its pill comes up with its
    // close cell.
    const int middle_x = (kWidth + rail.at("Dashboard").first * 2) / 2, middle_y = kHeight / 2;
    person.move(rail.at("Dashboard").first, kHeight - 8);
    EXPECT_TRUE(client.read_until(
        [](const std::string& err) {
            const std::optional<RingShown> ring = last_ring(err, 0);
            return ring && !ring->close;
        },
        60s))
        << "the pointer left the ring, yet a close cell still answers";
    const std::size_t before = client.err().size();
    std::optional<RingShown> hovered;
    const auto give_up = Clock::now() + 60s;
    for (int nudge = 0; !hovered && Clock::now() < give_up; ++nudge) {
        // A move the window saw before its ring was laid out hovers nothing: move again by a pixel.
        person.move(middle_x + nudge % 2, middle_y);
        client.read_until(
            [&](const std::string& err) {
                const std::optional<RingShown> ring = last_ring(err, before);
                if (ring && ring->close) hovered = ring;
                return hovered.has_value();
            },
            2s);
    }
    ASSERT_TRUE(hovered) << "hovering the front panel: its close cell never answered: " << client.err().substr(before);
    ASSERT_GE(hovered->panels, 1);

    // A click on the close cell closes that dashboard: the ring keeps one panel fewer.
    const std::size_t clicked = client.err().size();
    person.click(hovered->close->first, hovered->close->second);
    EXPECT_TRUE(client.read_until(
        [&](const std::string& err) {
            const std::optional<RingShown> ring = last_ring(err, clicked);
            return ring && ring->panels == hovered->panels - 1;
        },
        60s))
        << "the close cell's click left the ring as it was: " << client.err().substr(clicked);
}

// What the browser's "[ui] browser" line says: the selection, the listed ids, the search field's
// centre and the centres of the selection's actions.
struct BrowserShown {
    std::string selected;
    std::vector<std::string> listed;
    std::pair<int, int> search;
    std::map<std::string, std::pair<int, int>> actions;
    std::string query;
};

std::optional<BrowserShown> last_browser(const std::string& err, std::size_t from) {
    static const std::regex pattern(R"(\[ui\] browser selected=(\S+) listed=(\S+) search@(\d+),(\d+) query='(.*)' actions=(.*))");
    static const std::regex action(R"((\w+)@(\d+),(\d+))");
    std::optional<BrowserShown> last;
    for (std::size_t at = err.find("[ui] browser ", from); at != std::string::npos; at = err.find("[ui] browser ", at + 1)) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        const std::string line = err.substr(at, end - at);
        std::smatch match;
        if (!std::regex_search(line, match, pattern)) continue;
        BrowserShown shown{match[1], {}, {std::stoi(match[3]), std::stoi(match[4])}, {}};
        const std::string listed = match[2];
        for (std::size_t start = 0; listed != "none" && start <= listed.size();) {
            const std::size_t comma = std::min(listed.find(',', start), listed.size());
            shown.listed.push_back(listed.substr(start, comma - start));
            start = comma + 1;
        }
        shown.query = match[5];
        const std::string actions = match[6];
        for (auto it = std::sregex_iterator(actions.begin(), actions.end(), action); it != std::sregex_iterator(); ++it)
            shown.actions[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
        last = std::move(shown);
    }
    return last;
}

// The question on screen from its "[ui] dialog" line: its title and its buttons' centres.
std::optional<std::pair<std::string, std::map<std::string, std::pair<int, int>>>> last_dialog(const std::string& err,
                                                                                             std::size_t from) {
    static const std::regex pattern(R"(\[ui\] dialog title='(.*)' buttons=(.*))");
    static const std::regex button(R"('([^']*)'@(\d+),(\d+))");
    std::optional<std::pair<std::string, std::map<std::string, std::pair<int, int>>>> last;
    for (std::size_t at = err.find("[ui] dialog ", from); at != std::string::npos; at = err.find("[ui] dialog ", at + 1)) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        const std::string line = err.substr(at, end - at);
        std::smatch match;
        if (!std::regex_search(line, match, pattern)) continue;
        std::map<std::string, std::pair<int, int>> buttons;
        const std::string rest = match[2];
        for (auto it = std::sregex_iterator(rest.begin(), rest.end(), button); it != std::sregex_iterator(); ++it)
            buttons[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
        last.emplace(match[1], std::move(buttons));
    }
    return last;
}

// A person finds one of their dashboards in the browser: B, a search, Down. Then either Enter
// opens it docked, or the "Delete" action and the question's "Delete" button delete it: the
// store forgets it, its open copy stays as unsaved work and the browser no longer lists it. With
// `own_window` the browser is the "Dashboards" window and the question comes up in the main one;
// else it stands over the ring (DASH_BROWSER_LAYER=1).
void FirstMinutes::find_in_browser(bool own_window, BrowserEnd end) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_, {{"DASH_BROWSER_LAYER", own_window ? "0" : "1"}});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s))
        << client.err();
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Dashboard")) << client.err();
    expect_shown(client, "start", [](const Shown& shown) { return shown.section == "Dashboard"; });

    // B over the ring opens the browser.
    person.click(rail.at("Dashboard").first * 2 + 24, 72);
    mark_ = client.err().size();
    person.key(XK_b);
    if (!own_window) expect_shown(client, "B", [](const Shown& shown) { return has_layer(shown, "browser"); });
    const auto browser_until = [&](const std::string& step, const std::function<bool(const BrowserShown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<BrowserShown> shown = last_browser(err, mark_);
                return shown && wanted(*shown);
            },
            60s);
        EXPECT_TRUE(met) << step << ": " << client.err().substr(mark_);
        return last_browser(client.err(), mark_).value_or(BrowserShown{});
    };
    const BrowserShown listing =
        browser_until("the listing", [](const BrowserShown& shown) { return shown.listed.size() >= 2; });
    if (HasFailure()) return;
    if (own_window) {
        // The person turns to the browser's window and clicks into its search field.
        ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("Dashboards"); }, 30s))
            << "no \"Dashboards\" window";
        person.click(listing.search.first, listing.search.second);
    }

    // The search narrows the list to the one dashboard; Down selects it and its actions show.
    mark_ = client.err().size();
    person.type("fx desk");
    const BrowserShown found = browser_until("typing into the search", [](const BrowserShown& shown) {
        return shown.query == "fx desk" && shown.listed.size() == 1;
    });
    if (HasFailure()) return;
    const std::string id = found.listed.front();
    mark_ = client.err().size();
    person.key(XK_Down);
    const BrowserShown picked = browser_until("Down", [&](const BrowserShown& shown) {
        return shown.selected == id && shown.actions.contains("delete");
    });
    if (HasFailure()) return;
    if (end == BrowserEnd::kEnter) {
        mark_ = client.err().size();
        person.key(XK_Return);
        expect_shown(client, "Enter", [](const Shown& shown) { return shown.docked == "FX Desk"; });
        return;
    }

    // Delete asks first; Enter would choose Cancel, so the person clicks Delete.
    mark_ = client.err().size();
    person.click(picked.actions.at("delete").first, picked.actions.at("delete").second);
    ASSERT_TRUE(client.read_until(
        [&](const std::string& err) {
            const auto dialog = last_dialog(err, mark_);
            return dialog && dialog->second.contains("Delete");
        },
        60s))
        << "no question after Delete: " << client.err().substr(mark_);
    const auto dialog = *last_dialog(client.err(), mark_);
    EXPECT_EQ(dialog.first, "Delete 'FX Desk'?");
    // The question stands over the window that asked it: the browser's own window when the browser
    // has one, where the person clicks its button.
    if (own_window) {
        ASSERT_TRUE(person.find_window("Dashboards"));
        EXPECT_TRUE(person.on_top()) << "the browser's window went under another one";
        EXPECT_NE(client.err().find(" in=browser", mark_), std::string::npos) << "the question stands in the main window";
    }
    mark_ = client.err().size();
    person.click(dialog.second.at("Delete").first, dialog.second.at("Delete").second);
    EXPECT_TRUE(client.read_until(
        [&](const std::string& err) {
            return err.find("[persist] deleted " + id + "; any open copy is now unsaved work", mark_) != std::string::npos;
        },
        60s))
        << "the store did not delete " << id << ": " << client.err().substr(mark_);
    EXPECT_NE(client.err().find("[persist] deleting 'FX Desk' (confirmed)", mark_), std::string::npos);
    browser_until("the listing after the delete", [&](const BrowserShown& shown) {
        return std::ranges::find(shown.listed, id) == shown.listed.end() && shown.selected == "none";
    });
}

TEST_F(FirstMinutes, ADashboardDeletedFromTheBrowserLeavesTheListing) { find_in_browser(false, BrowserEnd::kDelete); }

TEST_F(FirstMinutes, ADashboardDeletedFromTheBrowsersOwnWindowLeavesTheListing) {
    find_in_browser(true, BrowserEnd::kDelete);
}

TEST_F(FirstMinutes, EnterOnADashboardFoundInTheBrowsersOwnWindowDocksIt) { find_in_browser(true, BrowserEnd::kEnter); }

// The sharing dialog's "[ui] share" line: its rows by key, whether a level menu is open, the
// centre of "Done", and the centres of the rows' level cells and toggles by row key.
struct ShareShown {
    std::vector<std::string> rows;
    bool menu = false;
    std::pair<int, int> done;
    std::map<std::string, std::pair<int, int>> levels, toggles;
};

std::optional<ShareShown> last_share(const std::string& err, std::size_t from) {
    static const std::regex pattern(R"(\[ui\] share rows=(\S+) menu=(\S+) done@(\d+),(\d+) levels(.*) \| toggles(.*))");
    static const std::regex part(R"(([a-z]:[^@ ]+)@(\d+),(\d+))");
    std::optional<ShareShown> last;
    for (std::size_t at = err.find("[ui] share ", from); at != std::string::npos; at = err.find("[ui] share ", at + 1)) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        const std::string line = err.substr(at, end - at);
        if (line.starts_with("[ui] share closed")) {
            last.reset();
            continue;
        }
        std::smatch match;
        if (!std::regex_search(line, match, pattern)) continue;
        ShareShown shown;
        const std::string rows = match[1];
        for (std::size_t start = 0; rows != "none" && start <= rows.size();) {
            const std::size_t comma = std::min(rows.find(',', start), rows.size());
            shown.rows.push_back(rows.substr(start, comma - start));
            start = comma + 1;
        }
        shown.menu = match[2] == "open";
        shown.done = {std::stoi(match[3]), std::stoi(match[4])};
        for (auto [text, into] : {std::pair{std::string(match[5]), &shown.levels}, std::pair{std::string(match[6]), &shown.toggles}})
            for (auto it = std::sregex_iterator(text.begin(), text.end(), part); it != std::sregex_iterator(); ++it)
                (*into)[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
        last = std::move(shown);
    }
    return last;
}

// A person shares one of their dashboards from the browser and adds a team through the search;
// a click on the team's toggle lists its members under it and a second folds them away; a click on
// a level cell opens its level menu, which Escape closes; "Done" closes the dialog.
TEST_F(FirstMinutes, TheSharingDialogAnswersTheRowsTogglesAndLevelCells) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    Client client(x_server.name(), home_, {{"DASH_BROWSER_LAYER", "1"}});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.read_until(
        [](const std::string& err) {
            return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos;
        },
        90s))
        << client.err();
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 30s))
        << "no main window among " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Dashboard")) << client.err();
    expect_shown(client, "start", [](const Shown& shown) { return shown.section == "Dashboard"; });

    person.click(rail.at("Dashboard").first * 2 + 24, 72);
    mark_ = client.err().size();
    person.key(XK_b);
    expect_shown(client, "B", [](const Shown& shown) { return has_layer(shown, "browser"); });
    mark_ = client.err().size();
    person.type("fx desk");
    ASSERT_TRUE(client.read_until(
        [&](const std::string& err) {
            const std::optional<BrowserShown> shown = last_browser(err, mark_);
            return shown && shown->query == "fx desk" && shown->listed.size() == 1;
        },
        60s))
        << client.err().substr(mark_);
    mark_ = client.err().size();
    person.key(XK_Down);
    ASSERT_TRUE(client.read_until(
        [&](const std::string& err) {
            const std::optional<BrowserShown> shown = last_browser(err, mark_);
            return shown && shown->actions.contains("share");
        },
        60s))
        << client.err().substr(mark_);
    const BrowserShown picked = *last_browser(client.err(), mark_);

    const auto share_until = [&](const std::string& step, const std::function<bool(const ShareShown&)>& wanted) {
        const bool met = client.read_until(
            [&](const std::string& err) {
                const std::optional<ShareShown> shown = last_share(err, mark_);
                return shown && wanted(*shown);
            },
            60s);
        EXPECT_TRUE(met) << step << ": " << client.err().substr(mark_);
        return last_share(client.err(), mark_).value_or(ShareShown{});
    };
    mark_ = client.err().size();
    person.click(picked.actions.at("share").first, picked.actions.at("share").second);
    share_until("Share\u2026", [](const ShareShown& shown) { return shown.done.first > 0; });
    if (HasFailure()) return;
    // Tab puts the keys in the search; the team found first is added with Down and Enter.
    mark_ = client.err().size();
    person.key(XK_Tab);
    person.type("quant");
    person.key(XK_Down);
    person.key(XK_Return);
    const ShareShown opened = share_until("adding quant", [](const ShareShown& shown) {
        return std::ranges::find(shown.rows, std::string("t:3")) != shown.rows.end() && !shown.levels.empty() &&
               !shown.toggles.empty();
    });
    if (HasFailure()) return;
    const auto members = [](const ShareShown& shown) {
        return std::ranges::count_if(shown.rows, [](const std::string& key) { return key.starts_with("v:"); });
    };
    EXPECT_EQ(members(opened), 0) << "a team opens folded";

    // The toggle of the first team lists its members right under it.
    const auto& [team, toggle] = *opened.toggles.begin();
    mark_ = client.err().size();
    person.click(toggle.first, toggle.second);
    const ShareShown expanded = share_until("the toggle", [&](const ShareShown& shown) { return members(shown) > 0; });
    const auto team_at = std::ranges::find(expanded.rows, team);
    ASSERT_NE(team_at, expanded.rows.end());
    ASSERT_NE(team_at + 1, expanded.rows.end());
    EXPECT_TRUE((team_at + 1)->starts_with("v:" + team.substr(2) + ":")) << "the member rows follow their team";
    // The sheet grew with the member rows and stays centred: the toggle moved with it.
    ASSERT_TRUE(expanded.toggles.contains(team));
    const std::pair<int, int> moved = expanded.toggles.at(team);
    mark_ = client.err().size();
    person.click(moved.first, moved.second);
    // The cells are placed a frame after the rows: a sheet caught between the two lists no level cell.
    const ShareShown folded = share_until("the toggle again", [&](const ShareShown& shown) {
        return members(shown) == 0 && !shown.levels.empty();
    });
    if (HasFailure()) return;

    // A level cell opens the level menu; Escape closes the menu and leaves the dialog open.
    const auto& [row, level] = *folded.levels.begin();
    mark_ = client.err().size();
    person.click(level.first, level.second);
    share_until("the level cell of " + row, [](const ShareShown& shown) { return shown.menu; });
    mark_ = client.err().size();
    person.key(XK_Escape);
    const ShareShown after_escape = share_until("Escape", [](const ShareShown& shown) { return !shown.menu; });
    if (HasFailure()) return;

    mark_ = client.err().size();
    person.click(after_escape.done.first, after_escape.done.second);
    EXPECT_TRUE(client.read_until(
        [&](const std::string& err) { return err.find("[ui] share closed", mark_) != std::string::npos; }, 60s))
        << "Done left the dialog open: " << client.err().substr(mark_);
}


}  // namespace
