#pragma once
// Small rules the kit's frames and splits share: the inclusive hit test they use (edges
// belong to the box), the smoothstep ease of every slide and collapse, and the clamped step of
// an animation value toward its target.
#include "paint/ui_paint/colour.hpp"

namespace velmar::ui_splits {

// Edges inclusive, unlike ui_paint::contains: a point on a border hits the box.
constexpr bool within(const ui_paint::Rect& rect, ui_paint::Point at) noexcept {
    return at.x >= rect.x && at.x <= rect.x + rect.width && at.y >= rect.y && at.y <= rect.y + rect.height;
}


// Moves `value` toward `target` by `step` without passing it; true while they still differ. A
// step that is not a number leaves the value where it was.
constexpr bool step_toward(float& value, float target, float step) noexcept {
    if (step != step) return value != target;
    if (value < target) value = value + step < target ? value + step : target;
    else if (value > target) value = value - step > target ? value - step : target;
    return value != target;
}

}  // namespace velmar::ui_splits
