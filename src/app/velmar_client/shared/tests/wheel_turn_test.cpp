// A dashboard window's wheel: which part of a turn goes down the page and which sideways, in lines.
#include <gtest/gtest.h>

#include <tuple>

#include "app/velmar_client/shared/wheel_turn.hpp"

namespace velmar::velmar_client {
namespace {

TEST(WheelInput, ShiftTurnsAPlainWheelSidewaysAndTheZoomModifierKeepsItDown) {
    constexpr std::uint32_t kShift = 0x4u, kCtrl = 0x20u, kAlt = 0x100u;
    constexpr std::tuple<float, float, bool, std::uint32_t, bool, float, float, float, bool> kCases[] = {
        // x      y      lines  modifiers          room   scale  down   sideways  zoom
        {0.0f, 1.0f, true, 0u, false, 1.0f, 1.0f, 0.0f, false},             // a plain wheel scrolls the page
        {0.0f, 1.0f, true, kShift, false, 1.0f, 0.0f, -1.0f, false},        // Shift: away from the user is left
        {0.0f, -2.0f, true, kShift, false, 1.0f, 0.0f, 2.0f, false},        // toward the user is right
        {0.0f, 1.0f, true, kCtrl, false, 1.0f, 1.0f, 0.0f, true},           // Ctrl zooms
        {0.0f, 1.0f, true, kShift | kCtrl, false, 1.0f, 1.0f, 0.0f, true},  // Shift with it stays a zoom
        {0.0f, 1.0f, true, kCtrl | kAlt, false, 1.0f, 1.0f, 0.0f, false},   // Ctrl with Alt is AltGr: no zoom
        {0.0f, 1.0f, true, kShift, true, 1.0f, 1.0f, 0.0f, true},           // under a room Shift is the zoom
        {0.0f, 1.0f, true, kCtrl, true, 1.0f, 1.0f, 0.0f, false},           // and Ctrl is not
        {1.5f, 0.0f, true, 0u, false, 1.0f, 0.0f, 1.5f, false},             // a tilted wheel reports its own sideways part
        // A touchpad's pixels come logical and negated from the runner.
        {-80.0f, 40.0f, false, 0u, false, 1.0f, -1.0f, 2.0f, false},        // 40 a line, the sign turned back
        {0.0f, -60.0f, false, 0u, false, 2.0f, 3.0f, 0.0f, false},          // 120 physical pixels at scale 2: 3 lines
        {-40.0f, 0.0f, false, 0u, false, 1.5f, 0.0f, 1.5f, false},          // sideways pixels are physical too
        {0.0f, 2.0f, true, 0u, false, 2.0f, 2.0f, 0.0f, false},             // lines are lines at any scale
        {2.0f, 1.0f, true, kShift, false, 1.0f, 1.0f, 2.0f, false},         // a reported sideways part wins over Shift
    };
    for (auto [x, y, lines, modifiers, room, scale, down, sideways, zoom] : kCases) {
        SCOPED_TRACE(testing::Message() << "x=" << x << " y=" << y << " modifiers=" << modifiers << " room=" << room
                                        << " scale=" << scale);
        const WheelInput turn = wheel_turn(x, y, lines, modifiers, room, scale);
        EXPECT_FLOAT_EQ(turn.down, down);
        EXPECT_FLOAT_EQ(turn.sideways, sideways);
        EXPECT_EQ(turn.zoom, zoom);
    }
}

}  // namespace
}  // namespace velmar::velmar_client
