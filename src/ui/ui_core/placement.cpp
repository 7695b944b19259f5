/*
 * Picks a position from the requested alignment, flipping point and anchor placements that would
 * pass an edge, then clamps the result into the container. The clamp runs for every alignment, so
 * a flip need not check that the other side has room.
 */
#include "ui/ui_core/placement.hpp"

#include <algorithm>

namespace velmar::ui_core {
namespace {

// Gap between an anchor and a box opened below or above it.
constexpr float kAnchorGap = 6.0f;

// Works on one axis. In an extent of 100 with margin 16, a box of 60 may start from 16 to 24; one
// of 80 does not fit with the margins, so it may start from 0 to 20.
float clamp_axis(float start, float extent, float box_start, float box_extent, float margin) {
    const float used = box_extent <= extent - 2 * margin ? margin : 0.0f;
    const float lo = start + used;
    // For a box larger than the container the upper bound would fall below the lower one; raising
    // it pins the box to the start.
    const float hi = std::max(start + extent - used - box_extent, lo);
    return std::min(std::max(box_start, lo), hi);
}

}  // namespace

Rect clamp_into(const Rect& container, const Rect& box, float margin) {
    return {clamp_axis(container.x, container.width, box.x, box.width, margin),
            clamp_axis(container.y, container.height, box.y, box.height, margin), box.width, box.height};
}

Rect align_in_rect(const Rect& container, float width, float height, const Align& align, float margin) {
    const Rect& c = container;
    const float centred_y = c.y + (c.height - height) / 2;
    Rect box{0, 0, width, height};
    struct Placer {
        const Rect& c;
        float width, height, margin, centred_y;
        Point operator()(Align::Centre) const { return {c.x + (c.width - width) / 2, centred_y}; }
        Point operator()(Align::Left) const { return {c.x + margin, centred_y}; }
        Point operator()(Align::Right) const { return {c.x + c.width - margin - width, centred_y}; }
        Point operator()(const Align::AtPoint& a) const {
            // In a container 200 wide at x 0 with margin 16, a box of 50 at x 180 would pass 184,
            // so it opens leftwards from 130.
            const float x = a.at.x + width > c.x + c.width - margin ? a.at.x - width : a.at.x;
            const float y = a.at.y + height > c.y + c.height - margin ? a.at.y - height : a.at.y;
            return {x, y};
        }
        Point operator()(const Align::Below& a) const {
            const float below = a.anchor.y + a.anchor.height + kAnchorGap;
            const float y = below + height <= c.y + c.height - margin ? below : a.anchor.y - kAnchorGap - height;
            return {a.anchor.x, y};
        }
        Point operator()(const Align::Above& a) const {
            const float above = a.anchor.y - kAnchorGap - height;
            const float y = above < c.y + margin ? a.anchor.y + a.anchor.height + kAnchorGap : above;
            return {a.anchor.x, y};
        }
    };
    // The variant's type selects the overload, so a new alternative needs its own operator here to
    // compile.
    const Point at = std::visit(Placer{c, width, height, margin, centred_y}, align.how);
    box.x = at.x;
    box.y = at.y;
    return clamp_into(container, box, margin);
}

}  // namespace velmar::ui_core
