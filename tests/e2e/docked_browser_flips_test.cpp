// The docked browser, flipped to again and again among the docked dashboards: each time it is
// shown its top bar must come to the picture it settled on the first time (the bar painted, its
// title whole), not stay blank or half drawn. The real client under an X server of its own, the
// browser put on the ring with Ctrl+B, a dashboard docked with a click, Right pressed as a person
// flips through them; the bar is read off the window.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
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
constexpr int kLaterShowings = 5;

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

struct BarShot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool settled = false;
};

// Pixels whose channels differ by more than a step of antialiasing.
int differing(const BarShot& first, const BarShot& second) {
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

void write_png(const BarShot& shot, const std::filesystem::path& file) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t pixel : shot.pixels)
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                 static_cast<std::uint8_t>(pixel), 255});
    stbi_write_png(file.c_str(), shot.width, shot.height, 4, rgba.data(), shot.width * 4);
}

class DockedBrowserFlips : public testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("velmar-browser-flips-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }
    std::filesystem::path home_;
};

TEST_F(DockedBrowserFlips, ItsTopBarIsPaintedEveryTimeItIsShown) {
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    ASSERT_FALSE(x_server.name().empty()) << "no X server could be started: Xvfb is missing (scripts/setup installs it)";
    Person person(x_server.name());
    ASSERT_TRUE(person.ready()) << "the X server at " << x_server.name() << " offers no XTEST extension";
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

    // The top bar left of its clocks, once it has settled: inked, unchanged for a second and a
    // half and no longer the bar flipped away from (`left`); or the last read after ten seconds.
    const auto bar_shot = [&](const std::vector<std::uint32_t>& left) {
        BarShot shot{460, 40, {}};
        std::vector<std::uint32_t> before;
        auto since = Clock::now();
        const auto deadline = since + 10s;
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(150ms);
            shot.pixels = person.grab(rail_width, 4, shot.width, shot.height);
            const bool inked = !shot.pixels.empty() && std::any_of(shot.pixels.begin(), shot.pixels.end(), [&](std::uint32_t pixel) {
                return pixel != shot.pixels.front();
            });
            if (!inked || shot.pixels != before || shot.pixels == left) since = Clock::now();
            else if (Clock::now() - since >= 1500ms) {
                shot.settled = true;
                break;
            }
            before = shot.pixels;
        }
        return shot;
    };
    // Waits for the docked dashboard to be another than `before`.
    const auto docked_other = [&](std::size_t mark, const std::string& before, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        std::optional<std::string> docked;
        while (Clock::now() < deadline) {
            docked = docked_after(client.err(), mark);
            if (docked && !docked->empty() && *docked != before) return docked;
            std::this_thread::sleep_for(30ms);
        }
        return std::optional<std::string>{};
    };

    person.chord({XK_Control_L}, XK_b);
    std::size_t mark = client.err().size();
    person.click((kWidth + rail_width) / 2, kHeight / 2);
    std::optional<std::string> now = docked_other(mark, "", 6s);
    if (!now) {
        mark = client.err().size();
        person.click((kWidth + rail_width) / 2, kHeight / 2);  // pressed while the ring still opened
        now = docked_other(mark, "", 30s);
    }
    ASSERT_TRUE(now) << "no dashboard docked\n" << client.err();

    // Right round the ring; the browser's bar is read each time it comes, the others are only
    // passed (each one's bar is what the browser's is flipped away from).
    std::optional<BarShot> reference;
    int later = 0;
    std::vector<std::uint32_t> left;
    for (int flip = 0; flip < 60 && later < kLaterShowings; ++flip) {
        mark = client.err().size();
        person.key(XK_Right);
        const std::optional<std::string> next = docked_other(mark, *now, 30s);
        ASSERT_TRUE(next) << "Right did not flip from " << *now << "\n" << client.err();
        now = next;
        const BarShot shot = bar_shot(left);
        left = shot.pixels;
        if (now->find("Browser") == std::string::npos) continue;
        if (!reference) {
            ASSERT_TRUE(shot.settled) << "the browser's top bar never settled on its first showing";
            reference = shot;
            continue;
        }
        ++later;
        SCOPED_TRACE("showing " + std::to_string(later + 1) + " of the docked browser");
        const int changed = differing(*reference, shot);
        if (!shot.settled || changed > 8) {
            write_png(*reference, std::filesystem::current_path() / "actual-browser-bar-first.png");
            write_png(shot, std::filesystem::current_path() / ("actual-browser-bar-" + std::to_string(later + 1) + ".png"));
            std::ofstream(std::filesystem::current_path() / "actual-browser-flips.log") << client.err();
        }
        EXPECT_TRUE(shot.settled) << "the top bar never settled (blank or still changing); pictures and the log beside the test";
        EXPECT_LE(changed, 8) << "the top bar differs from its first settled picture in " << changed << " pixels";
    }
    EXPECT_EQ(later, kLaterShowings) << "the docked browser did not come round often enough";
    EXPECT_EQ(client.close(), 0);
}

}  // namespace
