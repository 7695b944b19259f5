/*
 * Press arms the button, and click flips the value only if it is armed, enabled and under the
 * pointer.
 */
#include "ui/ui_core/toggle.hpp"

namespace velmar::ui_core {

bool Toggle::press(Point at) {
    if (!button.enabled || !over(at)) return false;
    button.pressed = true;
    return true;
}

ToggleHover Toggle::hover(Point at) {
    const bool hovered = button.enabled && over(at);
    const bool changed = hovered != button.hovered;
    button.hovered = hovered;
    return {changed, hovered};
}

std::optional<bool> Toggle::click(Point at) {
    const bool acts = button.pressed && button.enabled && over(at);
    // Disarmed before the early return, so a missed release needs a new press.
    button.pressed = false;
    if (!acts) return std::nullopt;
    value = !value;
    return value;
}

}  // namespace velmar::ui_core
