#pragma once
// A thumbnail of a dock's layout beside the pointer, which the viewer draws while a panel is
// dragged toward a dock: the panes, and the drop targets with the half they would take.
#include <array>
#include <span>

#include "paint/ui_paint/painter.hpp"
#include "ui/docking/geometry.hpp"
#include "ui/docking/layout.hpp"
#include "ui/docking/tree.hpp"

namespace velmar::docking {

struct MinimapTarget {
    Rect rect;
    Side side = Side::kLeft;
    float opacity = 1.0f;
};

// Palette: 1 background, 2 panes, 3 targets (0 is unused).
void paint_layout_minimap(float fade, ui_paint::Painter& painter, const std::array<Colour, 4>& palette,
                          Size window, Point pointer, Rect area, std::span<const PaneRect> panes,
                          std::span<const MinimapTarget> targets);

}  // namespace velmar::docking
