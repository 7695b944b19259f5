/*
 * Runs tables of inputs through the start-up helpers and compares exact results: the window size
 * parsed from optional text, the line that tells how old the binary is, and the attributes of the
 * main window. The cases share no state, so a row can be added or moved freely.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/velmar_client/startup.hpp"

using namespace velmar::velmar_client;

TEST(WindowSize, ParsesClampsAndFallsBack) {
    struct Case {
        std::optional<std::string_view> value;
        double width, height;
    };
    // Each side is clamped by itself, to at least 200 by 150 and at most 8192. When one side fails
    // to parse, the whole default of 1600 by 900 comes back, not a mix of both.
    const Case kCases[] = {
        {std::nullopt, 1600, 900},
        {"100X50", 200, 150},
        {"10000x9000", 8192, 8192},
        {"  1280x720  ", 1280, 720},
        {"1280 x 720", 1600, 900},  // blanks next to the x: a side does not parse
        {"1280", 1600, 900},
        {"1280.5x720", 1280.5, 720},
        {"infx720", 8192, 720},
        {"-infx720", 200, 720},
        {"nanx720", 1600, 900},    // not-a-number passes no clamp: the default
        {"1280x1e3", 1280, 1000},
        {"+1280x720", 1280, 720},
        {"1280x720x5", 1600, 900},
        {"x", 1600, 900},
        {"", 1600, 900},
    };
    for (const Case& c : kCases) {
        // An unset value prints as its own word, so a failure there can be told from one in the
        // empty-text row.
        SCOPED_TRACE(c.value ? std::string(*c.value) : std::string("<unset>"));
        const WindowSize size = parse_window_size(c.value);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

TEST(BuildAge, MinutesBelowAnHourThenHours) {
    // Units round down: 90 s is 1 min, and 7300 s is 2 hours with 100 s dropped. 3600 s is already
    // told in hours, and an age below zero reads as 0 min.
    constexpr std::pair<int, const char*> kCases[] = {{90, "1 min"}, {59, "0 min"}, {7300, "2 hour"}, {-30, "0 min"}, {3600, "1 hour"}};
    for (auto [seconds, words] : kCases) {
        EXPECT_EQ(build_age_line(std::chrono::seconds(seconds)),
                  std::string("[app] binary built ") + words +
                      "(s) ago -- if that is older than your last edit, the run is STALE");
    }
}

TEST(WindowAttributes, UndecoratedWithShadow) {
    const auto attributes = window_attributes(kMainWindowTitle, 1280, 720);
    EXPECT_EQ(attributes.title, "dashboard — 3D previews, flat 1:1 docking");
    EXPECT_EQ(attributes.width, 1280);
    EXPECT_FALSE(attributes.decorations);
    EXPECT_TRUE(attributes.shadow);
    EXPECT_TRUE(attributes.resizable);
}
