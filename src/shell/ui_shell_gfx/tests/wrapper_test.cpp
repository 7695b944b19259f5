// The event-loop wrapper's window step: the flags the wait step hands each window's viewer, and a
// runner step carried out on the window table (shows, redraws, the loop's wait, the lines), over
// windows on SDL's offscreen driver (set by ctest).
#include <gtest/gtest.h>

#include "shell/ui_shell_gfx/tests/offscreen_windows.hpp"
#include "shell/ui_shell_gfx/wrapper.hpp"

using namespace velmar::ui_shell_gfx;
namespace platform = velmar::platform;
using namespace std::chrono_literals;

namespace {

TEST(WindowFlagsStep, ThreadedWindowsWantTheDeadlineOnlyWhenIdle) {
    std::map<WindowId, WindowSlot> slots;
    slots[1] = {};                              // idle
    slots[2].in_flight = true;                  // a frame submitted, its present not reported
    slots[3].deadline_armed = true;             // a present woke the window
    slots[5] = {};                              // a slot whose window left the table
    ShellWindows windows{{1, {}}, {2, {}}, {3, {}}, {4, {}}};  // 4 has no slot
    EXPECT_EQ(window_flags(true, slots, windows),
              (std::vector<WindowFlags>{{1, false, true}, {2, true, false}, {3, false, false}}));
    // An inline renderer always wants the tick to drive the next frame.
    EXPECT_EQ(window_flags(false, slots, windows),
              (std::vector<WindowFlags>{{1, false, true}, {2, true, true}, {3, false, true}}));
}

class WindowStep : public testing_windows::OffscreenWindows {
protected:
    static std::shared_ptr<platform::Window> hidden_window() { return window(64, 48, false); }
};

TEST_F(WindowStep, CarriesOutShowsRedrawsWaitAndLinesOnTheTable) {
    const std::shared_ptr<platform::Window> plain = hidden_window(), raising = hidden_window(), other = hidden_window();
    ASSERT_TRUE(plain && raising && other);
    ShellWindows windows{{plain->id(), {plain, false}}, {raising->id(), {raising, true}}, {other->id(), {other, false}}};
    const WindowId gone = std::max({plain->id(), raising->id(), other->id()}) + 100;
    const Instant earlier = Instant{} + 5s;

    StepOutcome out;
    out.to_show = {gone, plain->id(), raising->id()};
    out.redraws = {{gone, "show"}, {plain->id(), "show"}, {other->id(), "damage"}};
    out.forced_shows = {plain->id()};
    std::optional<Instant> wait = earlier;
    const StepCarried carried = carry_out_step(out, windows, wait);

    EXPECT_TRUE(plain->visible());
    EXPECT_TRUE(raising->visible());
    EXPECT_FALSE(other->visible()) << "a redraw shows nothing";
    EXPECT_EQ(carried.redraws, (std::vector<std::pair<WindowId, std::string>>{{plain->id(), "show"}, {other->id(), "damage"}}))
        << "a window gone from the table is skipped without a line";
    EXPECT_EQ(carried.lines,
              (std::vector<std::string>{
                  "[ui-shell] show for " + std::to_string(gone) + ": no window to show (hidden meanwhile)",
                  "[app] show FORCED for " + std::to_string(plain->id()) +
                      ": no present within 500 ms -- read guard.refused beside show.forced"}));
    EXPECT_EQ(wait, earlier) << "a step without a deadline leaves the loop's wait";

    // A deadline moves the wait; an empty one lets the loop sleep until an event.
    StepOutcome later;
    later.wait_deadline = std::optional<Instant>(Instant{} + 7s);
    carry_out_step(later, windows, wait);
    EXPECT_EQ(wait, Instant{} + 7s);
    StepOutcome unbounded;
    unbounded.wait_deadline = std::optional<Instant>();
    carry_out_step(unbounded, windows, wait);
    EXPECT_EQ(wait, std::nullopt);
}

TEST_F(WindowStep, SatelliteKeepsItsSmallestSizeAndSitsBesideTheRoot) {
    const std::shared_ptr<platform::Window> root = hidden_window();
    ASSERT_TRUE(root);
    const platform::Position origin = root->outer_position().value_or(platform::Position{});
    platform::WindowAttributes attributes = satellite_window_attributes("Inspector", 320.5, 240.0, 640.0f, 480.0f, 30, -20, *root);
    EXPECT_EQ(attributes.min_width, 320.5);
    EXPECT_EQ(attributes.min_height, 240.0);
    EXPECT_EQ(attributes.width, 640.0);
    EXPECT_EQ(attributes.x, origin.x + 30);
    EXPECT_EQ(attributes.y, origin.y - 20);

    // The system refuses a resize below the smallest size the window was made with.
    attributes.visible = false;
    auto satellite = platform::Window::create(attributes);
    ASSERT_TRUE(satellite) << satellite.error().message;
    (*satellite)->request_logical_size(100.0, 100.0);
    EXPECT_EQ((*satellite)->logical_size().width, 321u);
    EXPECT_EQ((*satellite)->logical_size().height, 240u);
}

}  // namespace
