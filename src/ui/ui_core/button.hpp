#pragma once
// The button record every clickable box of the kit embeds (close boxes, prompt buttons, caption
// buttons, pager arrows, toggles). The owner lays it out and sets the flags from the pointer; the
// widget painters read it through view().
#include <array>
#include <cstdint>
#include <string_view>

#include "paint/ui_paint/theme.hpp"
#include "ui/ui_core/linear_layout.hpp"

namespace velmar::ui_core {

struct Button {
    Rect rect{};
    std::string_view label;                // a label or an icon name; empty when the owner keeps the text
    std::array<float, 2> inset{16.0f, 6.0f};  // icon buttons keep their icon size in the first
    bool hovered = false;
    bool pressed = false;
    bool active = false;
    bool enabled = true;

    bool contains(Point at) const noexcept { return ui_paint::contains(rect, at); }
    // 0 idle, 1 hover, 2 down; held with the pointer moved off paints idle, disabled paints 0.
    std::uint8_t paint_state() const noexcept {
        if (!enabled) return 0;
        if (pressed) return hovered || active ? 2 : 0;
        return active ? 2 : hovered ? 1 : 0;
    }
    ui_paint::ButtonView view() const noexcept { return {rect, hovered, pressed, active, enabled}; }
};

}  // namespace velmar::ui_core
