#pragma once
// A wheel event of the runner split into the turn down the page and the turn sideways, both in
// lines, and whether the modifier that makes it a table zoom is held. A tilted wheel or a touchpad
// reports the sideways part itself; Shift with a plain wheel turns it sideways (away from the user
// moving the view left), as desktop tables do. The zoom is Ctrl without Alt (Ctrl with Alt is the
// AltGr chord) or, while a room stands over the stage, Shift; the zoom's modifier never also turns
// the wheel sideways. A touchpad's pixels come logical from the runner; a line is 40 physical
// pixels, so the window's scale turns them back into the distance the fingers moved.
//
//   const WheelInput turn = wheel_turn(event.x, event.y, event.flag, event.modifiers, stage.overlay_open(),
//                                     stage.advance_scale());
#include <cstdint>

namespace velmar::velmar_client {

struct WheelInput {
    float down = 0.0f;      // positive away from the user
    float sideways = 0.0f;  // positive to the right
    bool zoom = false;
};

// One axis of a wheel event in lines: a line-based wheel's own count, else the distance the
// fingers moved in physical pixels over 40. The runner hands a touchpad's distance in logical
// pixels, negated, so the sign turns back here and `scale` makes the pixels physical.
inline float wheel_lines(float value, bool lines, float scale) {
    constexpr float kPhysicalPixelsPerLine = 40.0f;
    return lines ? value : -value * (scale > 0.0f ? scale : 1.0f) / kPhysicalPixelsPerLine;
}

inline WheelInput wheel_turn(float x, float y, bool lines, std::uint32_t modifiers, bool room_open, float scale) {
    constexpr std::uint32_t kShift = 0x4u, kCtrl = 0x20u, kAlt = 0x100u;
    const float across = wheel_lines(x, lines, scale);
    const float down = wheel_lines(y, lines, scale);
    const bool shift = (modifiers & kShift) != 0;
    const bool zoom = room_open ? shift : (modifiers & (kCtrl | kAlt)) == kCtrl;
    if (shift && !zoom && across == 0.0f) return {0.0f, -down, false};
    return {down, across, zoom};
}

}  // namespace velmar::velmar_client
