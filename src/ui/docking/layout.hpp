#pragma once
// A split tree laid out into rectangles: pane rectangles, the rectangles of the levels above every
// pane that a drop can split, divider handles and drop regions. All computed afresh from the tree,
// the minimum size table, the area and the display scale, so they always agree with each other.
// The dock wraps these with its own state (Dock::panel_rects and friends).
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ui/docking/geometry.hpp"
#include "ui/docking/tree.hpp"

namespace velmar::docking {

struct PaneRect {
    Rect rect;
    PanelId id = 0;
    bool operator==(const PaneRect&) const = default;
};

// Entry 0 is the pane itself, entry k the k-th split above it, the last the whole area: exactly
// the nodes DockTree::insert_beside wraps at those levels.
struct PaneLevels {
    PanelId id = 0;
    std::vector<Rect> levels;
};

struct SplitHandle {
    std::vector<std::uint8_t> path;  // from the root: 0 child `a`, 1 child `b`
    Rect handle;
    Rect split;
    float min_a = 0.0f;  // minimum extents of the children along the axis
    float min_b = 0.0f;
    Axis axis = Axis::kHorizontal;
};

struct DropRegion {
    bool root = false;  // the empty dock's one region
    PanelId id = 0;     // 0 for the root region
    std::vector<Rect> levels;
    Rect rect;
};

// Divides `rect` between the children of a split: the fraction, clamped so neither child falls
// below its minimum, and shared by the minimums when the room is too small for both; the divider
// is snapped to device pixels. The stored fraction is never changed by layout.
std::pair<Rect, Rect> split_rect(Rect rect, Axis axis, float fraction, const DockNode& a, const DockNode& b,
                                 float scale, std::span<const MinSizeRow> table);

std::vector<PaneRect> pane_rects(const DockNode* root, Rect area, float scale, std::span<const MinSizeRow> table);
std::vector<PaneLevels> level_rects(const DockNode* root, Rect area, float scale, std::span<const MinSizeRow> table);
// Handles are bands 2 x pad thick centred on each divider, a split before the splits inside it.
std::vector<SplitHandle> split_handles(const DockNode* root, Rect area, float scale, std::span<const MinSizeRow> table,
                                       float pad);
// Panes grown by the margin and clipped to the viewport; neighbours overlap in the gaps and the
// first in leaf order wins. An empty tree has one root region over the whole viewport.
std::vector<DropRegion> drop_regions(const DockNode* root, Rect area, Rect viewport, float scale,
                                     std::span<const MinSizeRow> table, float margin);
// The level rectangle of a pane's region (root regions excluded), or none.
std::optional<Rect> region_level_rect(std::span<const DropRegion> regions, PanelId id, std::uint64_t level);

// The area that zooms the maximized panel `id` onto `inner` as `eased` goes from 0 to 1: the whole
// arrangement is enlarged around it rather than the others hidden.
Rect zoom_area(const DockNode& root, Rect inner, PanelId id, float eased, float scale, std::span<const MinSizeRow> table);

// 6t^5 - 15t^4 + 10t^3 of t clamped to 0..1.
float smootherstep(float t);

}  // namespace velmar::docking
