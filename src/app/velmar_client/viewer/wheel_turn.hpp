#pragma once
// A wheel event of the runner split into the turn down the page and the turn sideways, both in
// lines: a tilted wheel or a touchpad reports the sideways part itself; Shift with a plain wheel
// turns it sideways (away from the user moving the view left), as desktop tables do. Ctrl keeps
// the wheel a zoom, so Shift with Ctrl stays a turn down the page.
//
//   const WheelTurn turn = wheel_turn(event.x, event.y, event.flag, event.modifiers);
#include <cstdint>

namespace velmar::velmar_client {

struct WheelTurn {
    float down = 0.0f;      // positive away from the user
    float sideways = 0.0f;  // positive to the right
};

inline WheelTurn wheel_turn(float x, float y, bool lines, std::uint32_t modifiers) {
    constexpr std::uint32_t kShift = 0x4u, kCtrl = 0x20u;
    constexpr float kPixelsPerLine = 40.0f;
    const float across = lines ? x : x / kPixelsPerLine;
    const float down = lines ? y : y / kPixelsPerLine;
    const bool shifted = (modifiers & kShift) != 0 && (modifiers & kCtrl) == 0;
    if (shifted && across == 0.0f) return {0.0f, -down};
    return {down, across};
}

}  // namespace velmar::velmar_client
