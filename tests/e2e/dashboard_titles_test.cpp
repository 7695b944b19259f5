// Every dashboard's title in the top bar reads whole the first time the dashboard is docked: the
// real client under an X server of its own, a dashboard docked with a click and the others
// reached with Right, as a person flips through them. Each title is read off the window when the
// dashboard is first shown and again on a second round, when every letter of it has long been
// rastered; the two pictures must be the same. A title whose letters were still on their way
// when it was first drawn, and were never drawn once they came, fails here.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/live_client.hpp"
#include "tests/e2e/x_person.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using velmar::e2e::LiveClient;
using velmar::e2e::Person;
using velmar::e2e::rail_places;
using velmar::e2e::VirtualDisplay;

constexpr int kWidth = 1280, kHeight = 720;

// The dashboard the last "[ui]" state line after `from` names as docked, if any line does.
std::optional<std::string> docked_after(const std::string& err, std::size_t from) {
    static const std::regex pattern(R"(\[ui\] section=\S* docked='([^']*)')");
    std::optional<std::string> docked;
    for (std::size_t at = err.find("[ui] section=", from); at != std::string::npos; at = err.find("[ui] section=", at + 1)) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos) break;
        std::smatch match;
        const std::string line = err.substr(at, end - at);
        if (std::regex_search(line, match, pattern)) docked = match[1];
    }
    return docked;
}

// A title's picture: the top bar from the title's start to well past the longest title.
struct TitleShot {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool settled = false;
};

// Pixels whose channels differ by more than a step of antialiasing.
int differing(const TitleShot& first, const TitleShot& second) {
    if (first.pixels.size() != second.pixels.size()) return first.width * first.height;
    int count = 0;
    for (std::size_t at = 0; at < first.pixels.size(); ++at)
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((first.pixels[at] >> shift) & 0xFF);
            const int b = static_cast<int>((second.pixels[at] >> shift) & 0xFF);
            if (std::abs(a - b) > 24) {
                ++count;
                break;
            }
        }
    return count;
}

void write_png(const TitleShot& shot, const std::filesystem::path& file) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t pixel : shot.pixels)
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                 static_cast<std::uint8_t>(pixel), 255});
    stbi_write_png(file.c_str(), shot.width, shot.height, 4, rgba.data(), shot.width * 4);
}

class DashboardTitles : public testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("velmar-titles-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home_);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }
    std::filesystem::path home_;
};

TEST_F(DashboardTitles, EveryTitleHasAllItsLettersTheFirstTimeItIsShown) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    LiveClient client(home_, {{"SDL_VIDEODRIVER", "x11"},
                              {"DISPLAY", x_server.name()},
                              {"VELMAR_LIVE", "0"},
                              {"DASH_WINDOW", "1280x720"},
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

    // The title's box of the top bar once it has settled: the same picture, with ink on the bar
    // and no longer the title flipped away from (`left`), for two seconds on end; or the last
    // read when it never settles. Glyphs asked for by a new title may take a while to raster on
    // a loaded machine, but once they land the title is drawn whole and stays so.
    const auto title_shot = [&](const std::vector<std::uint32_t>& left) {
        TitleShot shot{rail_width + 16, 8, 420, 32, {}};
        std::vector<std::uint32_t> before;
        auto since = Clock::now();
        const auto deadline = since + 10s;
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(200ms);
            shot.pixels = person.grab(shot.x, shot.y, shot.width, shot.height);
            const bool inked = !shot.pixels.empty() && std::any_of(shot.pixels.begin(), shot.pixels.end(), [&](std::uint32_t pixel) {
                return pixel != shot.pixels.front();
            });
            if (!inked || shot.pixels != before || shot.pixels == left) since = Clock::now();
            else if (Clock::now() - since >= 2s) {
                shot.settled = true;
                break;
            }
            before = shot.pixels;
        }
        return shot;
    };
    // Waits for the docked dashboard to be another than `before` and reads its title.
    const auto shown_after = [&](std::size_t mark, const std::string& before, const std::vector<std::uint32_t>& left,
                                 std::chrono::seconds limit) -> std::optional<std::pair<std::string, TitleShot>> {
        const auto deadline = Clock::now() + limit;
        std::optional<std::string> docked;
        while (Clock::now() < deadline) {
            docked = docked_after(client.err(), mark);
            if (docked && !docked->empty() && *docked != before) break;
            std::this_thread::sleep_for(50ms);
        }
        if (!docked || docked->empty() || *docked == before) return std::nullopt;
        return std::make_pair(*docked, title_shot(left));
    };

    // Ctrl+B docks the browser on the ring, as one more panel to flip to. The front dashboard
    // docks with a click on it; a click while the ring is still busy opening is pressed again,
    // as a person would.
    person.chord({XK_Control_L}, XK_b);
    std::size_t mark = client.err().size();
    person.click((kWidth + rail_width) / 2, kHeight / 2);
    std::optional<std::pair<std::string, TitleShot>> shown = shown_after(mark, "", {}, 6s);
    if (!shown) {
        mark = client.err().size();
        person.click((kWidth + rail_width) / 2, kHeight / 2);
        shown = shown_after(mark, "", {}, 30s);
    }
    ASSERT_TRUE(shown) << "no dashboard docked\n" << client.err();
    const std::string start = shown->first;

    // Right over every dashboard, round and round: each one's first showing, then a later one
    // that settled with its title on the bar.
    std::vector<std::string> order{start};
    std::map<std::string, TitleShot> first{{start, shown->second}}, second;
    std::string now = start;
    for (int flip = 0; flip < 32 && second.size() < first.size(); ++flip) {
        const std::vector<std::uint32_t> left = shown->second.pixels;
        mark = client.err().size();
        person.key(XK_Right);
        shown = shown_after(mark, now, left, 30s);
        ASSERT_TRUE(shown) << "Right did not flip from " << now << "\n" << client.err();
        now = shown->first;
        if (!first.contains(now)) {
            first[now] = shown->second;
            order.push_back(now);
        } else if (!second.contains(now) && shown->second.settled) {
            second[now] = shown->second;
        }
    }
    ASSERT_GE(order.size(), 2u) << "only one dashboard to flip through";
    for (const std::string& title : order) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(second.contains(title)) << "no later showing had its title settled on the bar";
        const TitleShot& early = first.at(title);
        const TitleShot& later = second.at(title);
        ASSERT_FALSE(early.pixels.empty()) << "the window could not be read";
        const int changed = differing(early, later);
        if (changed > 8) {
            const std::string stem = std::regex_replace(title, std::regex("[^A-Za-z0-9]+"), "_");
            write_png(early, std::filesystem::current_path() / ("actual-title-" + stem + "-first.png"));
            write_png(later, std::filesystem::current_path() / ("actual-title-" + stem + "-later.png"));
        }
        EXPECT_LE(changed, 8) << "the title drawn at its first showing differs from the same title later in "
                              << changed << " pixels (pictures beside the test: actual-title-*.png)";
    }
    EXPECT_EQ(client.close(), 0);
}

}  // namespace
