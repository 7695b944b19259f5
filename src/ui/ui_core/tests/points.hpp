#pragma once
// Where the widget tests press: the middle of a rectangle.
#include "paint/ui_paint/colour.hpp"

namespace velmar::ui_core::testing_points {

inline ui_paint::Point centre(const ui_paint::Rect& rect) {
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

}  // namespace velmar::ui_core::testing_points
