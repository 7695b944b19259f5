/*
 * Walks a split tree from the root down, cutting each split's rectangle in two with split_rect,
 * and derives panes, divider handles, drop regions and the zoom from that one cut. level_rects is
 * the walk behind pane_rects and drop_regions; split_handles repeats the recursion but reports the
 * splits instead of the leaves. zoom_area treats the layout as a function to be inverted, running
 * it several times to find an area where one pane fills a given rectangle. No state survives a
 * call, so results line up only when callers pass the same area, scale and table.
 */
#include "ui/docking/layout.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::docking {
namespace {

float extent_of(Size size, Axis axis) { return axis == Axis::kHorizontal ? size.width : size.height; }

// Lays out the whole tree to find one pane, so every probe in solve_axis costs a full walk.
std::optional<Rect> rect_of(const DockNode& root, Rect area, PanelId id, float scale, std::span<const MinSizeRow> table) {
    for (const PaneRect& pane : pane_rects(&root, area, scale, table))
        if (pane.id == id) return pane.rect;
    return std::nullopt;
}

// Axis views of a rectangle, so the zoom solves x and y with one piece of code.
float pos(Rect r, Axis axis) { return axis == Axis::kHorizontal ? r.x : r.y; }
float ext(Rect r, Axis axis) { return axis == Axis::kHorizontal ? r.width : r.height; }
Rect with_axis(Rect r, Axis axis, float position, float extent) {
    if (axis == Axis::kHorizontal) {
        r.x = position;
        r.width = extent;
    } else {
        r.y = position;
        r.height = extent;
    }
    return r;
}

// One probe-and-solve step on one axis: lay out over `base` and over `base` enlarged by `probe`,
// read how fast the panel grows, and extrapolate the area in which it spans `inner`.
Rect solve_axis(const DockNode& root, Rect base, Rect inner, PanelId id, Axis axis, float probe, float scale,
                std::span<const MinSizeRow> table) {
    const std::optional<Rect> at_base = rect_of(root, base, id, scale, table);
    const std::optional<Rect> at_probe =
        rect_of(root, with_axis(base, axis, pos(base, axis), ext(base, axis) + probe), id, scale, table);
    if (!at_base || !at_probe) return base;
    const float extent = ext(*at_base, axis);
    const float slope = (ext(*at_probe, axis) - extent) / probe;
    // A pane held at a fixed size barely grows with the area, and dividing by a slope near zero
    // would throw the result far away.
    if (slope <= 1e-4f) return base;
    const float base_extent = ext(base, axis);
    // A pane at fraction 0.25 of an 800 wide base spans 200 and gains 200 from a probe of 800, so
    // the slope is 0.25; to span 800 the area must be 800 + 600 / 0.25 = 3200.
    const float grown = base_extent + (ext(inner, axis) - extent) / slope;
    const float growth = base_extent > 0.0f ? grown / base_extent : 1.0f;
    const float offset = pos(*at_base, axis) - pos(base, axis);
    // The space before the pane is taken to stretch in proportion to the area, so the origin moves
    // back by the stretched offset to put the pane's near edge on `inner`.
    return with_axis(base, axis, pos(inner, axis) - offset * growth, grown);
}

}  // namespace

float smootherstep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Horner form; 0.5 maps to 0.125 * 4 = 0.5, and the curve is flat at both ends.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}


std::pair<Rect, Rect> split_rect(Rect rect, Axis axis, float fraction, const DockNode& a, const DockNode& b,
                                 float scale, std::span<const MinSizeRow> table) {
    const float min_a = extent_of(a.min_size(table), axis);
    const float min_b = extent_of(b.min_size(table), axis);
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    const float start = pos(rect, axis);
    const float extent = ext(rect, axis);
    float position;
    if (extent <= min_a + min_b) {
        // Minimums of 100 and 300 in an extent of 200 put the divider at 50. The floor on the
        // divisor avoids 0 / 0 when both minimums and the extent are zero.
        position = start + min_a / std::max(min_a + min_b, 1e-6f) * extent;
    } else {
        position = std::min(std::max(start + f * extent, start + min_a), start + extent - min_b);
    }
    // Rounds the absolute position, not the offset from `start`, so the divider lands on the
    // device grid even if the rectangle doesn't start on it.
    position = std::round(position * scale) / scale;
    return {with_axis(rect, axis, start, position - start), with_axis(rect, axis, position, start + extent - position)};
}

std::vector<PaneRect> pane_rects(const DockNode* root, Rect area, float scale, std::span<const MinSizeRow> table) {
    std::vector<PaneRect> out;
    for (PaneLevels& pane : level_rects(root, area, scale, table)) out.push_back(PaneRect{pane.levels.front(), pane.id});
    return out;
}

std::vector<PaneLevels> level_rects(const DockNode* root, Rect area, float scale, std::span<const MinSizeRow> table) {
    std::vector<PaneLevels> out;
    if (!root) return out;
    struct Levels {
        float scale;
        std::span<const MinSizeRow> table;
        std::vector<Rect> stack;  // rectangles of the splits above the current node, root first
        std::vector<PaneLevels>& out;
        void walk(const DockNode& node, Rect rect) {
            if (node.is_leaf()) {
                PaneLevels pane{node.id, {rect}};
                // The stack runs root first and levels run pane first, hence the reverse
                // iterators: under split S inside root R the result is pane, S, R.
                pane.levels.insert(pane.levels.end(), stack.rbegin(), stack.rend());
                out.push_back(std::move(pane));
                return;
            }
            const auto [first, second] = split_rect(rect, node.axis, node.fraction, *node.a, *node.b, scale, table);
            stack.push_back(rect);
            walk(*node.a, first);
            walk(*node.b, second);
            // Popped only after both children, so they see the same ancestors.
            stack.pop_back();
        }
    };
    Levels{scale, table, {}, out}.walk(*root, area);
    return out;
}

std::vector<SplitHandle> split_handles(const DockNode* root, Rect area, float scale, std::span<const MinSizeRow> table,
                                       float pad) {
    std::vector<SplitHandle> out;
    if (!root) return out;
    struct Handles {
        float scale;
        float pad;
        std::span<const MinSizeRow> table;
        std::vector<std::uint8_t> path;
        std::vector<SplitHandle>& out;
        void walk(const DockNode& node, Rect rect) {
            if (node.is_leaf()) return;
            const auto [first, second] = split_rect(rect, node.axis, node.fraction, *node.a, *node.b, scale, table);
            // Built from the snapped edge of `first`, so the band follows the divider as laid out,
            // not the raw fraction.
            const Rect band = node.axis == Axis::kHorizontal
                                  ? Rect{first.x + first.width - pad, rect.y, 2.0f * pad, rect.height}
                                  : Rect{rect.x, first.y + first.height - pad, rect.width, 2.0f * pad};
            out.push_back(SplitHandle{path, band, rect, extent_of(node.a->min_size(table), node.axis),
                                      extent_of(node.b->min_size(table), node.axis), node.axis});
            // The handle above already holds its own copy of the path. The root split has an empty
            // path, and a split that is its second child has {1}.
            path.push_back(0);
            walk(*node.a, first);
            path.back() = 1;
            walk(*node.b, second);
            path.pop_back();
        }
    };
    Handles{scale, pad, table, {}, out}.walk(*root, area);
    return out;
}

std::vector<DropRegion> drop_regions(const DockNode* root, Rect area, Rect viewport, float scale,
                                     std::span<const MinSizeRow> table, float margin) {
    std::vector<DropRegion> out;
    if (!root) {
        out.push_back(DropRegion{true, 0, {}, viewport});
        return out;
    }
    for (PaneLevels& pane : level_rects(root, area, scale, table)) {
        const Rect own = pane.levels.front();
        const float left = std::max(own.x - margin, viewport.x);
        const float top = std::max(own.y - margin, viewport.y);
        const float right = std::min(own.right() + margin, viewport.right());
        const float bottom = std::min(own.bottom() + margin, viewport.bottom());
        // A pane wholly outside the viewport would give a negative extent; zero leaves it an empty
        // region.
        const Rect grown{left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
        out.push_back(DropRegion{false, pane.id, std::move(pane.levels), grown});
    }
    return out;
}

std::optional<Rect> region_level_rect(std::span<const DropRegion> regions, PanelId id, std::uint64_t level) {
    for (const DropRegion& region : regions) {
        // Root regions also carry id 0, so the flag, not the id, keeps them out.
        if (region.root || region.id != id) continue;
        if (level >= region.levels.size()) return std::nullopt;
        return region.levels[level];
    }
    return std::nullopt;
}

Rect zoom_area(const DockNode& root, Rect inner, PanelId id, float eased, float scale, std::span<const MinSizeRow> table) {
    if (eased <= 0.0f) return inner;
    Rect target = inner;
    // Each axis can be solved alone from `inner`, since a split's cut depends only on extents
    // along its own axis.
    for (Axis axis : {Axis::kHorizontal, Axis::kVertical}) {
        const float probe = std::max(ext(inner, axis), 64.0f);
        const Rect first = solve_axis(root, inner, inner, id, axis, probe, scale, table);
        // Minimums make growth piecewise linear, so the first slope may mix clamped and free
        // sizes. With fraction 0.25, a minimum of 300 and an extent of 800, the first step
        // overshoots to 4800; probing again from there reads the true 0.25 and gives 3200.
        const Rect second = solve_axis(root, first, inner, id, axis, probe, scale, table);
        target = with_axis(target, axis, pos(second, axis), ext(second, axis));
    }
    return Rect{inner.x + eased * (target.x - inner.x), inner.y + eased * (target.y - inner.y),
                inner.width + eased * (target.width - inner.width), inner.height + eased * (target.height - inner.height)};
}

}  // namespace velmar::docking
