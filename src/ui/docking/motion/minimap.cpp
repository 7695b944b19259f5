/*
 * Draws a small map of a dock's layout next to the pointer. It picks a thumbnail rectangle that
 * keeps clear of the window's right and bottom edges, then maps the panes and the drop targets
 * from the dock's area into it. Painting goes from back to front, so the targets lie over the
 * panes, and the eased fade scales every alpha.
 */
#include "ui/docking/motion/minimap.hpp"

#include <algorithm>

#include "base/ease.hpp"

namespace velmar::docking {
namespace {

constexpr float kThumbWidth = 116.0f;
constexpr float kOffset = 18.0f;
constexpr float kWindowMargin = 4.0f;

Colour faded(Colour colour, float factor) {
    colour[3] *= factor;
    return colour;
}

Rect half_on(Rect rect, Side side) {
    switch (side) {
        case Side::kLeft: return {rect.x, rect.y, rect.width / 2, rect.height};
        case Side::kRight: return {rect.x + rect.width / 2, rect.y, rect.width / 2, rect.height};
        case Side::kTop: return {rect.x, rect.y, rect.width, rect.height / 2};
        case Side::kBottom: return {rect.x, rect.y + rect.height / 2, rect.width, rect.height / 2};
    }
    return rect;
}

ui_paint::Rect minimap_rect(Rect rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

void paint_layout_minimap(float fade, ui_paint::Painter& painter, const std::array<Colour, 4>& palette,
                          Size window, Point pointer, Rect area, std::span<const PaneRect> panes,
                          std::span<const MinimapTarget> targets) {
    const float e = smoothstep(fade);
    // The lower bound on the area also protects the divisions by its width and height below.
    if (e < 0.01f || area.width < 1.0f || area.height < 1.0f) return;
    // An area of 400 x 300 gives 116 * 300 / 400 = 87; one of 400 x 100 would give 29 and is
    // raised to 40.
    const float height = std::clamp(kThumbWidth * area.height / area.width, 40.0f, 160.0f);
    // Beside the pointer, flipped to its other side where it would leave the window.
    float x = pointer.x + kOffset, y = pointer.y + kOffset;
    // In a window 1000 wide with the pointer at 900, 918 + 116 passes 996, so the thumbnail starts
    // at 900 - 18 - 116 = 766.
    if (x + kThumbWidth > window.width - kWindowMargin) x = pointer.x - kOffset - kThumbWidth;
    if (y + height > window.height - kWindowMargin) y = pointer.y - kOffset - height;
    const Rect thumb{x, y, kThumbWidth, height};
    // Each axis has its own scale, because the clamped height may not keep the area's proportions.
    const float sx = kThumbWidth / area.width, sy = height / area.height;
    const auto mapped = [&](Rect rect) {
        return Rect{thumb.x + (rect.x - area.x) * sx, thumb.y + (rect.y - area.y) * sy, rect.width * sx, rect.height * sy};
    };
    painter.rounded_rect(minimap_rect(thumb), {6, 6, 6, 6}, faded(palette[1], 0.92f * e));
    for (const PaneRect& pane : panes) {
        const Rect m = mapped(pane.rect);
        // One unit off each side leaves gaps between panes; tiny panes stop at zero size.
        painter.rounded_rect(minimap_rect({m.x + 1, m.y + 1, std::max(m.width - 2, 0.0f), std::max(m.height - 2, 0.0f)}),
                             {3, 3, 3, 3}, faded(palette[2], 0.9f * e));
    }
    for (const MinimapTarget& target : targets) {
        const Rect m = mapped(target.rect);
        painter.rounded_rect(minimap_rect(m), {3, 3, 3, 3}, faded(palette[3], e * target.opacity));
        painter.rounded_rect(minimap_rect(half_on(m, target.side)), {3, 3, 3, 3}, faded(palette[3], 2.2f * e * target.opacity));
    }
}

}  // namespace velmar::docking
