#pragma once
// Small geometry and colour helpers the feeds pane's parts share.
#include <algorithm>

#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::wire_pane {

inline bool inside(const ui_paint::Rect& rect, ui_paint::Point at) {
    return at.x >= rect.x && at.y >= rect.y && at.x < rect.x + rect.width && at.y < rect.y + rect.height;
}

// A button's look: a pressed one is down while hovered or active, else at rest; one not pressed
// is down when active, hovered when only hovered.
inline ui_paint::LookState button_look(bool pressed, bool hovered, bool active = false) {
    if (pressed) return hovered || active ? ui_paint::LookState::Down : ui_paint::LookState::Rest;
    if (active) return ui_paint::LookState::Down;
    return hovered ? ui_paint::LookState::Hover : ui_paint::LookState::Rest;
}

}  // namespace velmar::wire_pane
