#pragma once
// A two-state switch whose label area, when set, toggles too. Acts on a release over the
// switch or its label after a press there.
#include <optional>

#include "ui/ui_core/button.hpp"

namespace velmar::ui_core {

struct ToggleHover {
    bool changed = false;
    bool hovered = false;
};

class Toggle {
public:
    Button button;
    std::optional<Rect> label_rect;
    bool value = false;

    bool press(Point at);
    ToggleHover hover(Point at);
    std::optional<bool> click(Point at);  // the new value when it flipped

private:
    bool over(Point at) const { return button.contains(at) || (label_rect && ui_paint::contains(*label_rect, at)); }
};

}  // namespace velmar::ui_core
