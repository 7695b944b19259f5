// Letters typed right after a rail pick, while the deck still waits for its snapshot or slides to
// the section, go to the field of the section being entered: the real client under an X server of
// its own, a press on the rail's Hub entry and the phrase typed at once, fast, as a person who
// knows where the composer is. The window's toggles (theme, motion, vsync) must stay as they were
// and the composer must hold exactly the phrase. What the window shows is read from its "[ui]"
// debug lines.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
using velmar::e2e::VirtualDisplay;
using velmar::e2e::wait_line;

constexpr int kWidth = 1280, kHeight = 720;
const std::string kPhrase = "the team met at 9";

std::string toggles(const std::string& look) {
    return "theme=" + field_of(look, "theme") + " motion=" + field_of(look, "motion") + " vsync=" + field_of(look, "vsync");
}

class KeysWhileSwitching : public testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("velmar-switch-keys-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }
    std::filesystem::path home_;
};

TEST_F(KeysWhileSwitching, ThePhraseTypedDuringTheSlideLandsInTheHubsComposer) {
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
    ASSERT_TRUE(client.wait_for("[ui] look ", 30s)) << client.err();
    const auto found_window = Clock::now() + 30s;
    bool found = false;
    while (!(found = person.find_window("dashboard \u2014 ", true)) && Clock::now() < found_window)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(found) << "windows: " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client.err());
    ASSERT_TRUE(rail.contains("Hub")) << client.err();
    const std::string before = last_line(client.err(), "[ui] look").value_or("");

    // The press on the rail and the phrase straight after it: its first letters arrive while the
    // deck is still on its way to the Hub.
    const std::size_t mark = client.err().size();
    person.set_pace(5ms);
    person.click(rail.at("Hub").first, rail.at("Hub").second);
    person.type(kPhrase);
    const std::optional<std::string> typed = wait_line(client, "[ui] look", mark, [](const std::string& line) {
        return field_of(line, "field") == kPhrase;
    }, 30s);
    const std::string last = last_line(client.err(), "[ui] look").value_or("(nothing logged)");
    EXPECT_TRUE(typed) << "the composer never held '" << kPhrase << "'; the last look reads" << last << "\n"
                       << velmar::e2e::ui_trace(client.err(), mark);
    EXPECT_EQ(toggles(last), toggles(before)) << "a letter typed during the switch acted as a window shortcut";
    const std::optional<std::string> section = wait_line(client, "[ui] section=", mark, [](const std::string& line) {
        return line.starts_with("Hub ");
    });
    EXPECT_TRUE(section) << "the deck never settled on the Hub: " << last_line(client.err(), "[ui] section=").value_or("");
    EXPECT_EQ(client.close(), 0);
}

}  // namespace
