#pragma once
// Placing a box in or beside a rectangle and keeping it inside a host with a margin: popups,
// menus, tooltips and dialogs use these. (Borders drawn inside a rectangle use
// ui_paint::stroke_inset.)
#include <variant>

#include "ui/ui_core/linear_layout.hpp"

namespace velmar::ui_core {

struct Align {
    struct Centre {};
    struct Left {};
    struct Right {};
    struct AtPoint {
        Point at;
    };
    struct Below {
        Rect anchor;
    };
    struct Above {
        Rect anchor;
    };
    std::variant<Centre, Left, Right, AtPoint, Below, Above> how;
};

// A (width x height) box placed as `align` says, then kept inside the container with the margin.
Rect align_in_rect(const Rect& container, float width, float height, const Align& align, float margin);
// The box moved inside the container, size unchanged; the margin counts only on an axis where
// the box fits with it, and a box larger than the container sits at its left or top edge.
Rect clamp_into(const Rect& container, const Rect& box, float margin);

}  // namespace velmar::ui_core
