// What a person sees on the real client on its mock corpus under an X server of the test's own:
// the main window's first pictures, the panes' titles that I shows over a docked dashboard, and
// a Save As onto a name another dashboard has, answered with Replace. Pictures are read off the
// window; a failing check leaves them beside the test (actual-*.png).
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "dashboard/dashboard_persist/store.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/e2e/ui_lines.hpp"
#include "tests/e2e/x_person.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace dp = dashboard_persist;

constexpr int kWidth = 1280, kHeight = 720;

struct Picture {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
    std::uint32_t at(int px, int py) const { return pixels[static_cast<std::size_t>((py - y) * width + (px - x))]; }
};

void keep_png(const Picture& picture, const std::string& name) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t pixel : picture.pixels)
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                 static_cast<std::uint8_t>(pixel), 255});
    const std::filesystem::path file = std::filesystem::current_path() / ("actual-" + name + ".png");
    stbi_write_png(file.c_str(), picture.width, picture.height, 4, rgba.data(), picture.width * 4);
}

int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// How far the strongest ink of a picture stands from its first pixel, the stage's own colour.
int ink_depth(const Picture& picture) {
    int depth = 0;
    for (std::uint32_t pixel : picture.pixels)
        for (int shift : {0, 8, 16}) depth = std::max(depth, std::abs(channel(pixel, shift) - channel(picture.pixels.front(), shift)));
    return depth;
}

// Pixels of a box whose three channels all lie within [low, high].
int count_between(const Picture& picture, int x, int y, int width, int height, int low, int high) {
    int count = 0;
    for (int py = std::max(y, picture.y); py < std::min(y + height, picture.y + picture.height); ++py)
        for (int px = std::max(x, picture.x); px < std::min(x + width, picture.x + picture.width); ++px) {
            const std::uint32_t pixel = picture.at(px, py);
            bool inside = true;
            for (int shift : {0, 8, 16}) inside = inside && channel(pixel, shift) >= low && channel(pixel, shift) <= high;
            count += inside ? 1 : 0;
        }
    return count;
}

std::optional<std::pair<int, int>> place_of(const std::string& line, const std::string& label) {
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("'" + label + R"('@(\d+),(\d+))"))) return std::nullopt;
    return std::pair{std::stoi(match[1]), std::stoi(match[2])};
}

class FirstSights : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(x_server_.name().empty()) << "no X server could be started: Xvfb is missing (scripts/setup installs it)";
        ASSERT_TRUE(person_.ready()) << "the X server at " << x_server_.name() << " offers no XTEST extension";
    }

    LiveClient& start() {
        client_.emplace(home_.path(), std::map<std::string, std::optional<std::string>>{
                                          {"SDL_VIDEODRIVER", "x11"},
                                          {"DISPLAY", x_server_.name()},
                                          {"VELMAR_LIVE", "0"},
                                          {"DASH_WINDOW", std::to_string(kWidth) + "x" + std::to_string(kHeight)},
                                          {"SPDLOG_LEVEL", "info,velmar_client::ui=debug"}});
        return *client_;
    }

    // Waits for the window and its rail, then docks the front dashboard with a click (pressed
    // again while the ring still opens) and waits until it stands still right of the rail; the
    // docked dashboard's tab strip line, or none.
    std::optional<std::string> dock_front() {
        LiveClient& client = *client_;
        if (!client.wait_for("[app] first frame presented", 90s)) return std::nullopt;
        if (!test_support::wait_until([&] { return rail_places(client.err()).contains("Dashboard"); }, 60s)) return std::nullopt;
        if (!test_support::wait_until([&] { return person_.find_window("dashboard \u2014 ", true); }, 30s)) return std::nullopt;
        rail_width_ = rail_places(client.err()).at("Dashboard").first * 2;
        const auto docked = [&](std::size_t from) {
            return field_of(last_line(client.err(), "[ui] section=", from).value_or(""), "docked");
        };
        const std::size_t mark = client.err().size();
        person_.click((kWidth + rail_width_) / 2, kHeight / 2);
        if (!test_support::wait_until([&] { return !docked(mark).empty(); }, 6s)) {
            person_.click((kWidth + rail_width_) / 2, kHeight / 2);
            if (!test_support::wait_until([&] { return !docked(mark).empty(); }, 30s)) return std::nullopt;
        }
        std::optional<std::string> tabs;
        const bool standing = test_support::wait_until([&] {
            tabs = last_line(client.err(), "[ui] tabs", mark);
            const auto first = tabs ? place_of(*tabs, "Exposure") : std::nullopt;
            return first && first->first > rail_width_ &&
                   last_line(client.err(), "[ui] motion ").value_or("").starts_with("stage=still");
        }, 30s);
        return standing ? tabs : std::nullopt;
    }

    Picture window_picture() { return Picture{0, 0, kWidth, kHeight, person_.grab(0, 0, kWidth, kHeight)}; }

    VirtualDisplay x_server_{std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"};
    Person person_{x_server_.name()};
    test_support::TempDir home_;
    std::optional<LiveClient> client_;
    int rail_width_ = 0;
};

// The first picture the main window shows stands behind the fade-in's veil, the stage's own
// colour over the ring; the veil then lifts and the dashboards show.
TEST_F(FirstSights, TheMainWindowOpensBehindAVeilThatLifts) {
    LiveClient& client = start();
    ASSERT_TRUE(test_support::wait_until([&] { return person_.find_window("dashboard \u2014 ", true); }, 90s))
        << client.err();
    // The ring's middle, read as fast as the server gives it: the window is black until its first
    // picture lands.
    std::vector<Picture> shown;
    const auto until = Clock::now() + 10s;
    while (Clock::now() < until && (shown.empty() || ink_depth(shown.back()) < 100)) {
        Picture picture{kWidth / 4, kHeight / 4, kWidth / 2, kHeight / 2, person_.grab(kWidth / 4, kHeight / 4, kWidth / 2, kHeight / 2)};
        if (picture.pixels.empty() || picture.pixels.front() == 0) continue;
        if (shown.empty() || shown.back().pixels != picture.pixels) shown.push_back(std::move(picture));
    }
    ASSERT_FALSE(shown.empty()) << "the window showed no picture";
    const int first = ink_depth(shown.front()), last = ink_depth(shown.back());
    std::string depths;
    for (const Picture& picture : shown) depths += " " + std::to_string(ink_depth(picture));
    // Much of the veil still stands on the first picture the server gives: a loaded machine draws
    // it a few frames into the quarter second's fade, and a window without a veil shows all its ink.
    if (first * 10 > last * 7 || last < 100) {
        keep_png(shown.front(), "opening-first");
        keep_png(shown.back(), "opening-last");
    }
    EXPECT_LE(first * 10, last * 7) << "the first picture shows the ring through no veil; ink by picture:" << depths;
    EXPECT_GE(last, 100) << "the veil never lifted; ink by picture:" << depths;
    EXPECT_EQ(client.close(30s), 0);
}

// I over a docked dashboard shows each titled pane's title on a dark plate at the pane's top left
// corner, whole, in light letters; I again takes the plates away.
TEST_F(FirstSights, IShowsThePanesTitlesOverTheDockedDashboard) {
    start();
    const std::optional<std::string> tabs = dock_front();
    ASSERT_TRUE(tabs) << "no dashboard docked\n" << ui_trace(client_->err());
    // "Risk": "Exposure" and "Limits" in the left pane (Limits in front), "Alerts" in the right.
    const auto left = place_of(*tabs, "Exposure"), right = place_of(*tabs, "Alerts");
    ASSERT_TRUE(left && right) << *tabs;
    // The plate's corner is at its pane's, left of and above the pane's first tab.
    const auto plate_box = [](std::pair<int, int> tab) { return std::array<int, 4>{tab.first - 64, tab.second - 16, 130, 40}; };
    // The plate, 88% of (20, 23, 28) over the white page and the grey strip, and its letters.
    const auto plate = [&](const Picture& picture, std::pair<int, int> tab) {
        const auto [x, y, width, height] = plate_box(tab);
        return count_between(picture, x, y, width, height, 80, 115);
    };
    // The letters: light pixels inside the plate's bounds, clear of its rounded corners; a title
    // cut short would run to the plate's right edge, where the plate keeps a margin.
    struct Letters {
        int count = 0, margin = 0;
    };
    const auto letters = [&](const Picture& picture, std::pair<int, int> tab) {
        const auto [x, y, width, height] = plate_box(tab);
        // The plate's sides from its fullest row (the strip's own letters show through it at the
        // top), its top and bottom from the column just inside its left side.
        const auto is_plate = [&](int px, int py) { return count_between(picture, px, py, 1, 1, 80, 115) == 1; };
        int left = x, right = x, fullest = -1, top = y, bottom = y;
        for (int py = y; py < y + height; ++py) {
            int count = 0, first = -1, end = -1;
            for (int px = x; px < x + width; ++px)
                if (is_plate(px, py)) {
                    ++count;
                    if (first < 0) first = px;
                    end = px;
                }
            if (count > fullest) fullest = count, left = first, right = end;
        }
        bool seen = false;
        for (int py = y; py < y + height; ++py)
            if (is_plate(left + 4, py)) {
                if (!seen) top = py;
                seen = true;
                bottom = py;
            }
        Letters found{0, right - left};
        int last = left;
        for (int py = top + 7; py <= bottom - 7; ++py)
            for (int px = left + 1; px < right; ++px)
                if (count_between(picture, px, py, 1, 1, 200, 255) == 1) {
                    ++found.count;
                    last = std::max(last, px);
                }
        found.margin = right - last;
        return found;
    };
    // Each picture is the first the window shows once the plates stand, lettered, at both panes
    // (or have gone from both), or the last one taken before the deadline.
    const auto picture_when = [&](auto&& shows) {
        Picture picture = window_picture();
        test_support::wait_until([&] {
            picture = window_picture();
            return shows(picture, *left) && shows(picture, *right);
        }, 20s);
        return picture;
    };
    const auto bare = [&](const Picture& picture, std::pair<int, int> tab) { return plate(picture, tab) < 50; };
    const Picture before = picture_when(bare);
    person_.key(XK_i);
    const Picture titled = picture_when([&](const Picture& picture, std::pair<int, int> tab) {
        return plate(picture, tab) > 600 && letters(picture, tab).count > 20;
    });
    person_.key(XK_i);
    const Picture after = picture_when(bare);
    for (const auto& [name, tab] : {std::pair{"left", *left}, std::pair{"right", *right}}) {
        SCOPED_TRACE(name);
        EXPECT_LT(plate(before, tab), 50) << "a plate before I";
        EXPECT_GT(plate(titled, tab), 600) << "no plate at the pane's corner after I";
        const Letters title = letters(titled, tab);
        EXPECT_GT(title.count, 20) << "no letters on the plate";
        EXPECT_GE(title.margin, 6) << "the title runs to the plate's edge";
        EXPECT_LT(plate(after, tab), 50) << "the plate stayed after I again";
    }
    if (testing::Test::HasFailure()) {
        keep_png(before, "titles-before");
        keep_png(titled, "titles-shown");
        keep_png(after, "titles-after");
    }
    EXPECT_EQ(client_->close(30s), 0);
}

// A tab of "Risk" renamed, then Save As under the name of the user's other dashboard (in other
// letters' case): the question says the name is taken, Replace writes Risk's layout as that
// dashboard's next version, and the client then quits without asking about unsaved changes.
TEST_F(FirstSights, ReplaceAfterANameClashStoresTheLayoutTheUserMade) {
    LiveClient& client = start();
    const std::optional<std::string> tabs = dock_front();
    ASSERT_TRUE(tabs) << "no dashboard docked\n" << ui_trace(client.err());
    ASSERT_EQ(field_of(last_line(client.err(), "[ui] section=").value_or(""), "docked"), "Risk");
    const auto exposure = *place_of(*tabs, "Exposure");
    std::size_t mark = client.err().size();
    person_.click(exposure.first, exposure.second);
    person_.click(exposure.first, exposure.second);
    ASSERT_TRUE(wait_line(client, "[ui] section=", mark, [](const std::string& line) {
        return line.find("layers=prompt") != std::string::npos;
    }, 10s)) << ui_trace(client.err(), mark);
    person_.chord({XK_Control_L}, XK_a);
    person_.type("mine");
    mark = client.err().size();
    person_.key(XK_Return);
    ASSERT_TRUE(wait_line(client, "[ui] tabs", mark, [](const std::string& line) { return place_of(line, "mine").has_value(); }, 10s))
        << ui_trace(client.err(), mark);

    // A right click on the top bar opens the workspace menu at the pointer; "Save As…" is its
    // fifth row (after "Pop out to a window", "Back to overview" and "Save").
    mark = client.err().size();
    person_.click(kWidth / 2, 24, 3);
    ASSERT_TRUE(wait_line(client, "[ui] section=", mark, [](const std::string& line) {
        return line.find("layers=menu") != std::string::npos;
    }, 10s)) << "no workspace menu at the right click\n" << ui_trace(client.err(), mark);
    mark = client.err().size();
    person_.click(kWidth / 2 + 40, 24 + 149);
    ASSERT_TRUE(wait_line(client, "[ui] dialog title=", mark, [](const std::string& line) {
        return line.starts_with("'Save As' ");
    }, 10s)) << "no Save As prompt from the menu\n" << client.err().substr(mark);
    person_.chord({XK_Control_L}, XK_a);
    person_.type("fx desk");
    mark = client.err().size();
    person_.key(XK_Return);
    const std::optional<std::string> taken = wait_line(client, "[ui] dialog title=", mark, [](const std::string& line) {
        return line.find(" is taken' ") != std::string::npos;
    }, 10s);
    ASSERT_TRUE(taken) << "no question about the taken name\n" << client.err().substr(mark);
    EXPECT_TRUE(taken->starts_with("'The name 'fx desk' is taken' buttons='Replace'@")) << *taken;
    EXPECT_NE(taken->find(" 'Rename\u2026'@"), std::string::npos) << *taken;
    EXPECT_NE(taken->find(" 'Cancel'@"), std::string::npos) << *taken;
    const auto replace = place_of(*taken, "Replace");
    ASSERT_TRUE(replace) << *taken;
    mark = client.err().size();
    person_.click(replace->first, replace->second);
    ASSERT_TRUE(client.wait_for("[persist] replaced 'fx desk' -- now its v2", 20s)) << client.err().substr(mark);

    // The store: FX Desk's new version is Risk's layout with the renamed tab; Risk is as it was.
    std::filesystem::path store_file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path()))
        if (entry.path().filename() == "mock-store.json") store_file = entry.path();
    dp::Store store;
    ASSERT_TRUE(store.load_file(store_file)) << store_file;
    const auto named = [&](std::string_view name) {
        return std::find_if(store.docs.begin(), store.docs.end(), [&](const dp::StoredDoc& doc) { return doc.name == name; });
    };
    const auto risk = named("Risk"), fx = named("FX Desk");
    ASSERT_NE(risk, store.docs.end());
    ASSERT_NE(fx, store.docs.end());
    ASSERT_EQ(risk->versions.size(), 1u);
    ASSERT_EQ(fx->versions.size(), 2u);
    std::string made = risk->versions.back().doc.to_json_pretty();
    const std::string tab = "\"title\": \"Exposure\"";
    ASSERT_NE(made.find(tab), std::string::npos) << made;
    made.replace(made.find(tab), tab.size(), "\"title\": \"mine\"");
    EXPECT_EQ(fx->versions.back().doc.to_json_pretty(), made);
    EXPECT_EQ(client.close(30s), 0) << client.err().substr(mark);
}

}  // namespace
}  // namespace velmar::e2e
