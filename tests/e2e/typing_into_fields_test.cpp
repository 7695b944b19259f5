// Typing into the client's fields as a person does, under an X server of the test's own with keys
// through XTEST: letters that are also the window's shortcuts stay in the field that has the
// keyboard, a typed blank is one blank, a question opens over the window that asked it, a rename
// reaches the store and the ring, and a one-line field takes Ctrl+A. What the window shows is read
// from its "[ui]" debug lines; a missing X server or XTEST fails the test, saying which.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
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

constexpr int kWidth = 1280, kHeight = 720;
const std::string kPhrase = "the team met at 9";

// The client on the X server, its standard error read as it comes; killed with the object.
class Client {
public:
    Client(const std::string& display, const std::filesystem::path& home, const std::map<std::string, std::string>& switches) {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (const auto equals = text.find('='); equals != std::string::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const char* name : {"WAYLAND_DISPLAY", "DASH_GOLDEN", "DASH_HUD", "CHAT_URL", "REST_URL"}) variables.erase(name);
        variables["SDL_VIDEODRIVER"] = "x11";
        variables["DISPLAY"] = display;
        variables["DASH_WINDOW"] = std::to_string(kWidth) + "x" + std::to_string(kHeight);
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
    // Lets what was asked arrive, then goes on with what was read.
    void settle(std::chrono::milliseconds time) {
        read_until([](const std::string&) { return false; }, time);
    }

private:
    pid_t pid_ = 0;
    int reader_ = -1;
    std::string err_;
};

// The last line since `from` that starts with `head`, without the head; none when there is none.
std::optional<std::string> last_line(const std::string& err, std::string_view head, std::size_t from = 0) {
    std::optional<std::string> last;
    for (std::size_t at = err.find(head, from); at != std::string::npos; at = err.find(head, at + 1)) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        last = err.substr(at + head.size(), end - at - head.size());
    }
    return last;
}

// One field of a "[ui]" line: `name=value`, a quoted value unquoted.
std::string field_of(const std::string& line, const std::string& name) {
    const std::regex quoted(" " + name + "='((?:[^'\\\\]|\\\\.)*)'"), bare(" " + name + "=(\\S+)");
    std::smatch match;
    if (std::regex_search(line, match, quoted)) return match[1];
    if (std::regex_search(line, match, bare)) return match[1];
    return {};
}

// The window's toggles as the "[ui] look" line gives them.
struct Look {
    std::string theme, motion, vsync, field;
    bool same_toggles(const Look& other) const { return theme == other.theme && motion == other.motion && vsync == other.vsync; }
};
std::ostream& operator<<(std::ostream& out, const Look& look) {
    return out << "theme=" << look.theme << " motion=" << look.motion << " vsync=" << look.vsync << " field='" << look.field << "'";
}
std::optional<Look> last_look(const std::string& err, std::size_t from = 0) {
    const std::optional<std::string> line = last_line(err, "[ui] look", from);
    if (!line) return std::nullopt;
    return Look{field_of(*line, "theme"), field_of(*line, "motion"), field_of(*line, "vsync"), field_of(*line, "field")};
}

// The places named in a line as ` name@x,y`.
std::map<std::string, std::pair<int, int>> places(const std::string& line) {
    std::map<std::string, std::pair<int, int>> found;
    static const std::regex entry(R"( (\w+)@(\d+),(\d+))");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), entry); it != std::sregex_iterator(); ++it)
        found[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
    return found;
}

// Every file under `root` whose text holds `text`.
std::vector<std::filesystem::path> files_holding(const std::filesystem::path& root, const std::string& text) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        if (content.str().find(text) != std::string::npos) found.push_back(entry.path());
    }
    return found;
}

class TypingIntoFields : public testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("velmar-typing-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
        x_server_.emplace(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
        ASSERT_FALSE(x_server_->name().empty()) << "no X server could be started: Xvfb is missing (scripts/setup installs it)";
        person_.emplace(x_server_->name());
        ASSERT_TRUE(person_->ready()) << "the X server at " << x_server_->name() << " offers no XTEST extension";
    }
    void TearDown() override {
        client_.reset();
        std::filesystem::remove_all(home_);
    }
    // The client started and its main window found, the rail's places known.
    void start(const std::map<std::string, std::string>& switches = {}) {
        client_.emplace(x_server_->name(), home_, switches);
        ASSERT_TRUE(client_->started());
        ASSERT_TRUE(client_->read_until(
            [](const std::string& err) {
                return err.find("[app] first frame presented") != std::string::npos && err.find("[ui] rail ") != std::string::npos &&
                       err.find("[ui] look ") != std::string::npos;
            },
            90s))
            << client_->err();
        ASSERT_TRUE(velmar::test_support::wait_until([&] { return person_->find_window("dashboard \u2014 ", true); }, 30s))
            << "no main window";
        rail_ = rail_places(client_->err());
        ASSERT_TRUE(rail_.contains("Dashboard") && rail_.contains("Hub") && rail_.contains("Studio")) << client_->err();
    }
    // Waits until the last line starting with `head` (since the mark) satisfies `wanted`.
    std::string expect_line(const std::string& step, std::string_view head, const std::function<bool(const std::string&)>& wanted) {
        const bool met = client_->read_until(
            [&](const std::string& err) {
                const std::optional<std::string> line = last_line(err, head, mark_);
                return line && wanted(*line);
            },
            60s);
        const std::string line = last_line(client_->err(), head, 0).value_or("(nothing logged)");
        EXPECT_TRUE(met) << step << ": the last " << head << " line reads " << line;
        return line;
    }
    void mark() { mark_ = client_->err().size(); }
    // Docks a dashboard, focuses its table and opens the configure sheet through the table's
    // "more" button; the sheet's line once it shows its Data page.
    std::string open_configure_sheet() {
        const int middle_x = (kWidth + rail_.at("Dashboard").first * 2) / 2, middle_y = kHeight / 2;
        client_->settle(1000ms);
        mark();
        person_->click(middle_x, middle_y);
        expect_line("a dashboard docked", "[ui] section=", [](const std::string& line) { return field_of(line, "docked") != "''"; });
        client_->settle(1500ms);
        const int table_x = rail_.at("Dashboard").first * 2 + (kWidth - rail_.at("Dashboard").first * 2) / 4, table_y = 160;
        mark();
        person_->click(table_x, table_y);
        const std::string focused =
            expect_line("a press in a table", "[ui] sheet ", [](const std::string& line) { return line.starts_with("more@"); });
        const auto more = places(" " + focused);
        EXPECT_TRUE(more.contains("more")) << focused;
        if (!more.contains("more")) return {};
        mark();
        person_->click(more.at("more").first, more.at("more").second);
        return expect_line("the configure sheet", "[ui] sheet ",
                           [](const std::string& line) { return line.find(" page=0 name@") != std::string::npos; });
    }
    void press_rail(const std::string& entry, const std::string& section) {
        mark();
        person_->click(rail_.at(entry).first, rail_.at(entry).second);
        // the deck says " switching" after the section until it has settled there
        expect_line("rail " + entry, "[ui] section=", [&](const std::string& line) { return line.starts_with(section + " docked="); });
        client_->settle(1500ms);  // the section slides in
    }

    std::filesystem::path home_;
    std::optional<VirtualDisplay> x_server_;
    std::optional<Person> person_;
    std::optional<Client> client_;
    std::map<std::string, std::pair<int, int>> rail_;
    std::size_t mark_ = 0;
};

// The Hub's composer, the Studio's SQL editor and a docked table's filter each take the phrase
// whole; the theme, the deck's motion and the vsync stay as they were.
TEST_F(TypingIntoFields, ThePhraseStaysInTheFieldAndNoShortcutActs) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Look before = *last_look(client_->err());

    // The Hub: its composer takes what is typed.
    press_rail("Hub", "Hub");
    mark();
    person_->type(kPhrase);
    expect_line("typing into the Hub's composer", "[ui] look", [](const std::string& line) {
        return line.find(" field='" + kPhrase + "'") != std::string::npos;
    });
    client_->settle(700ms);
    const Look in_hub = *last_look(client_->err());
    EXPECT_TRUE(in_hub.same_toggles(before)) << "before: " << before << "\nafter the Hub: " << in_hub;
    EXPECT_EQ(in_hub.field, kPhrase);

    // The Studio's Data section: a press in the editor, Ctrl+A, the phrase over what it held.
    press_rail("Studio", "Studio");
    mark_ = 0;
    const std::string studio = expect_line("the Studio's tabs", "[ui] studio", [](const std::string& line) {
        return places(line.substr(0, line.find(" | "))).contains("Data");
    });
    const auto tabs = places(studio.substr(0, studio.find(" | ")));
    ASSERT_TRUE(tabs.contains("Data")) << studio;
    mark();
    person_->click(tabs.at("Data").first, tabs.at("Data").second);
    const std::string data = expect_line("the Data section", "[ui] studio", [](const std::string& line) {
        static const std::regex shown(R"(\| sql tab=\S+ focus=\S+ editor@\d+,\d+)");
        return std::regex_search(line, shown);
    });
    static const std::regex editor_at(R"( editor@(\d+),(\d+))");
    std::smatch editor;
    ASSERT_TRUE(std::regex_search(data, editor, editor_at)) << data;
    mark();
    person_->click(std::stoi(editor[1]), std::stoi(editor[2]));
    expect_line("a press in the editor", "[ui] studio", [](const std::string& line) { return field_of(line, "focus") == "editor"; });
    person_->chord({XK_Control_L}, XK_a);
    mark();
    person_->type(kPhrase);
    expect_line("typing into the SQL editor", "[ui] studio",
                [](const std::string& line) { return field_of(line, "text") == kPhrase; });
    client_->settle(700ms);
    const Look in_studio = *last_look(client_->err());
    EXPECT_TRUE(in_studio.same_toggles(before)) << "before: " << before << "\nafter the Studio: " << in_studio;

    // The dashboards: the front one docks flat, a press in its first table gives it the keys.
    press_rail("Dashboard", "Dashboard");
    const int middle_x = (kWidth + rail_.at("Dashboard").first * 2) / 2, middle_y = kHeight / 2;
    mark();
    person_->click(middle_x, middle_y);
    if (!client_->read_until(
            [&](const std::string& err) {
                const std::optional<std::string> line = last_line(err, "[ui] section=", mark_);
                return line && field_of(*line, "docked") != "''";
            },
            6s)) {
        mark();
        person_->click(middle_x, middle_y);  // a press while the Studio still slid away
    }
    expect_line("a dashboard docked", "[ui] section=", [](const std::string& line) { return field_of(line, "docked") != "''"; });
    client_->settle(1500ms);
    const int table_x = rail_.at("Dashboard").first * 2 + (kWidth - rail_.at("Dashboard").first * 2) / 4, table_y = 160;
    mark();
    person_->click(table_x, table_y);
    expect_line("a press in a table", "[ui] section=", [](const std::string& line) { return field_of(line, "focus") != "none"; });
    mark();
    person_->type(kPhrase);
    expect_line("typing into the table's filter", "[ui] section=",
                [](const std::string& line) { return line.ends_with("filter='" + kPhrase + "'"); });
    client_->settle(700ms);
    const Look on_dashboard = *last_look(client_->err());
    EXPECT_TRUE(on_dashboard.same_toggles(before)) << "before: " << before << "\nafter the table: " << on_dashboard;
    const std::string section = last_line(client_->err(), "[ui] section=").value_or("");
    EXPECT_EQ(field_of(section, "layers"), "none") << "a letter opened a layer: " << section;
}

// Rename from the browser's own window: the question stands over that window, the name typed with
// blanks reaches the store with single blanks, and the ring's label shows it at once.
TEST_F(TypingIntoFields, ARenameAskedInTheBrowsersWindowReachesTheStoreAndTheRing) {
    ASSERT_NO_FATAL_FAILURE(start({{"DASH_BROWSER_LAYER", "0"}}));
    person_->click(rail_.at("Dashboard").first * 2 + 24, 72);
    mark();
    person_->key(XK_b);
    const std::string listing = expect_line("the listing", "[ui] browser", [](const std::string& line) {
        return field_of(line, "listed").find(',') != std::string::npos;
    });
    ASSERT_TRUE(velmar::test_support::wait_until([&] { return person_->find_window("Dashboards"); }, 30s))
        << "no \"Dashboards\" window";
    static const std::regex search_at(R"( search@(\d+),(\d+))");
    std::smatch at;
    ASSERT_TRUE(std::regex_search(listing, at, search_at)) << listing;
    person_->click(std::stoi(at[1]), std::stoi(at[2]));
    mark();
    person_->type("fx desk");
    expect_line("the search", "[ui] browser", [](const std::string& line) {
        return field_of(line, "query") == "fx desk" && field_of(line, "listed").find(',') == std::string::npos &&
               field_of(line, "listed") != "none";
    });
    mark();
    person_->key(XK_Down);
    const std::string picked = expect_line("Down picks it", "[ui] browser",
                                           [](const std::string& line) { return line.find(" rename@") != std::string::npos; });
    static const std::regex rename_at(R"( rename@(\d+),(\d+))");
    std::smatch rename;
    ASSERT_TRUE(std::regex_search(picked, rename, rename_at)) << picked;
    mark();
    person_->click(std::stoi(rename[1]), std::stoi(rename[2]));
    const std::string dialog = expect_line("the question", "[ui] dialog title=", [](const std::string& line) {
        return line.starts_with("'Rename ");
    });
    EXPECT_NE(dialog.find(" in=browser"), std::string::npos) << "the question stands in the main window: " << dialog;
    EXPECT_NE(dialog.find(" keyboard=yes"), std::string::npos) << "the question's field opened without the keyboard: " << dialog;
    ASSERT_TRUE(person_->find_window("Dashboards"));
    EXPECT_TRUE(person_->on_top()) << "the browser's window, and its question, went under another window";

    // Its field's caret goes with the window's keyboard, and comes back with it.
    ASSERT_TRUE(person_->find_window("dashboard \u2014 ", true));
    mark();
    person_->focus();
    expect_line("the main window takes the keyboard", "[ui] dialog title=",
                [](const std::string& line) { return line.find(" keyboard=no") != std::string::npos; });
    ASSERT_TRUE(person_->find_window("Dashboards"));
    mark();
    person_->focus();
    expect_line("the browser's window has it again", "[ui] dialog title=",
                [](const std::string& line) { return line.find(" keyboard=yes") != std::string::npos; });

    // Ctrl+A over the old name, then a name with blanks, typed key by key.
    person_->chord({XK_Control_L}, XK_a);
    const std::string name = "fx desk two";
    person_->type(name);
    mark();
    person_->key(XK_Return);
    ASSERT_TRUE(client_->read_until(
        [&](const std::string& err) { return last_line(err, "[ui] ring ", mark_).value_or("").find("'" + name + "'") != std::string::npos; },
        60s))
        << "the ring's labels never showed the new name: " << last_line(client_->err(), "[ui] ring ").value_or("(none)");
    client_->settle(1000ms);
    EXPECT_FALSE(files_holding(home_, "\"" + name + "\"").empty()) << "no stored file holds the name '" << name << "'";
    EXPECT_TRUE(files_holding(home_, "fx  desk").empty() && files_holding(home_, "desk  two").empty())
        << "a stored file holds a doubled blank";
}

// The configure sheet's Name field: Ctrl+A selects the whole name, so what is typed replaces it
// (a blank typed once), and the sheet's Name holds exactly that.
TEST_F(TypingIntoFields, CtrlAInTheConfigureSheetsNameFieldSelectsTheWholeName) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::string open;
    ASSERT_NO_FATAL_FAILURE(open = open_configure_sheet());
    const auto name_at = places(open);
    ASSERT_TRUE(name_at.contains("name")) << open;
    const std::string before = field_of(open, "name");
    ASSERT_FALSE(before.empty()) << open;

    // A press in the field, Ctrl+A, and the new name typed over the old, once the sheet has
    // finished opening (a loaded machine draws its fade-in slowly).
    client_->settle(1500ms);
    person_->click(name_at.at("name").first, name_at.at("name").second);
    person_->chord({XK_Control_L}, XK_a);
    mark();
    const std::string name = "risk eod view";
    person_->type(name);
    expect_line("typing over the selected name", "[ui] sheet ",
                [&](const std::string& line) { return field_of(line, "name") == name; });
    EXPECT_EQ(field_of(last_line(client_->err(), "[ui] sheet ").value_or(""), "name"), name)
        << "the name was \"" << before << "\" before";
    const std::string section = last_line(client_->err(), "[ui] section=").value_or("");
    EXPECT_NE(field_of(section, "docked"), "''") << "a typed letter reached the ring: " << section;
}

// Enter in the sheet's Name field submits the sheet: it closes, and opened again it shows the
// name that was typed.
TEST_F(TypingIntoFields, EnterInTheConfigureSheetsNameFieldSubmitsTheSheet) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::string open;
    ASSERT_NO_FATAL_FAILURE(open = open_configure_sheet());
    const auto name_at = places(open);
    ASSERT_TRUE(name_at.contains("name")) << open;
    client_->settle(1500ms);
    person_->click(name_at.at("name").first, name_at.at("name").second);
    person_->chord({XK_Control_L}, XK_a);
    const std::string name = "desk close";
    person_->type(name);
    mark();
    person_->key(XK_Return);
    const std::string closed = expect_line("Enter in the Name field", "[ui] sheet ", [](const std::string& line) {
        return line.starts_with("more@") && line.find(" page=") == std::string::npos;
    });
    const auto more = places(" " + closed);
    ASSERT_TRUE(more.contains("more")) << closed;
    client_->settle(1000ms);
    mark();
    person_->click(more.at("more").first, more.at("more").second);
    const std::string again = expect_line("the sheet opened again", "[ui] sheet ",
                                          [](const std::string& line) { return line.find(" page=0 name@") != std::string::npos; });
    EXPECT_EQ(field_of(again, "name"), name) << "the submitted view keeps the typed name";
}

}  // namespace
