// The main window's wheel: which part of a turn goes down the page and which sideways.
#include <gtest/gtest.h>

#include <tuple>

#include "app/velmar_client/viewer/wheel_turn.hpp"

namespace velmar::velmar_client {
namespace {

TEST(WheelTurn, ShiftTurnsAPlainWheelSidewaysAndCtrlKeepsItAZoom) {
    constexpr std::uint32_t kShift = 0x4u, kCtrl = 0x20u;
    constexpr std::tuple<float, float, bool, std::uint32_t, float, float> kCases[] = {
        // x      y      lines  modifiers        down   sideways
        {0.0f, 1.0f, true, 0u, 1.0f, 0.0f},             // a plain wheel scrolls the page
        {0.0f, 1.0f, true, kShift, 0.0f, -1.0f},        // Shift: away from the user is left
        {0.0f, -2.0f, true, kShift, 0.0f, 2.0f},        // toward the user is right
        {0.0f, 1.0f, true, kShift | kCtrl, 1.0f, 0.0f},  // Ctrl keeps the zoom
        {1.5f, 0.0f, true, 0u, 0.0f, 1.5f},             // a tilted wheel reports its own sideways part
        {80.0f, -40.0f, false, 0u, -1.0f, 2.0f},        // a touchpad's pixels, 40 a line
        {2.0f, 1.0f, true, kShift, 1.0f, 2.0f},         // a reported sideways part wins over Shift
    };
    for (auto [x, y, lines, modifiers, down, sideways] : kCases) {
        SCOPED_TRACE(testing::Message() << "x=" << x << " y=" << y << " modifiers=" << modifiers);
        const WheelTurn turn = wheel_turn(x, y, lines, modifiers);
        EXPECT_FLOAT_EQ(turn.down, down);
        EXPECT_FLOAT_EQ(turn.sideways, sideways);
    }
}

}  // namespace
}  // namespace velmar::velmar_client
