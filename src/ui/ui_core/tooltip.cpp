/*
 * Moves a hint from none to waiting to shown: set starts the wait, tick adds frame time, and clear
 * ends either state.
 */
#include "ui/ui_core/tooltip.hpp"

#include <algorithm>

namespace velmar::ui_core {

bool Tooltip::set(std::string_view new_text, const Rect& new_anchor) {
    const bool same = anchor.x == new_anchor.x && anchor.y == new_anchor.y && anchor.width == new_anchor.width &&
                      anchor.height == new_anchor.height;
    // After clear the same anchor must start a new wait, hence the state check.
    if (state != State::kNone && same) return false;
    text = new_text;
    anchor = new_anchor;
    waited = 0.0f;
    state = State::kWaiting;
    return true;
}

bool Tooltip::clear() {
    const bool was_shown = state == State::kShown;
    state = State::kNone;
    waited = 0.0f;
    return was_shown;
}

bool Tooltip::tick(float dt) {
    if (state != State::kWaiting) return false;
    waited += dt;
    if (waited < kDelay) return true;
    state = State::kShown;
    return false;
}

Rect tooltip_box(const Rect& anchor, float width, float height, const Rect& host, float gap) {
    const float right = host.x + host.width, bottom = host.y + host.height;
    float x = anchor.x + anchor.width + gap;
    // An anchor at 360, 20 wide, leaves no room for 100 in 400: x becomes 360 - 8 - 100 = 252.
    if (x + width > right) x = std::max(anchor.x - gap - width, host.x);
    // The inner max keeps clamp's upper bound from falling below its lower one.
    const float y = std::clamp(anchor.y + (anchor.height - height) / 2.0f, host.y, std::max(bottom - height, host.y));
    return {x, y, width, height};
}

}  // namespace velmar::ui_core
