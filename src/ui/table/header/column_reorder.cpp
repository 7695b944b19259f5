// Moving a header node among its siblings by dragging its label: the node moves as soon as its
// dragged edge passes a neighbour's middle, and the new order is stored at once.
#include <algorithm>
#include <cmath>

#include "ui/table/header/width_rules.hpp"
#include "ui/table/table.hpp"

namespace velmar::table {
namespace {

constexpr double kDragTravel = 3.0;
constexpr float kSlideEpsilon = 0.1f;

}  // namespace

// The grab is how far right of the node's left edge the press fell, so x minus grab is the left
// edge that keeps the pointer over the same spot. A node at 200 pressed at 230 has grab 30, and x
// 250 asks for 220 before the limits apply.
float Table::clamped_left(const SiblingSpans& siblings, double x, float grab) const {
    return clamp_f32_checked(siblings.extents, siblings.position, siblings.first_movable, static_cast<float>(x) - grab);
}

bool Table::begin_reorder(HeaderNodeId node, double x, double y) {
    layout();
    if (node == kHeaderRoot || header_.is_tree_column(node)) return false;
    const auto extent = node_extent(node, leaf_spans());
    if (!extent) return false;
    const auto index = header_.child_position(header_.node(node).parent, node);
    // The start index is kept so that finish_header_drag can tell whether the node ended
    // elsewhere. The last field stays false until the pointer has travelled far enough, so a plain
    // click reorders nothing.
    reorder_ = Reorder{node, index.value_or(0), x, y, x, y, static_cast<float>(x) - extent->first, false};
    return true;
}

bool Table::reorder_motion(double x, double y) {
    if (!reorder_) return false;
    Reorder& drag = *reorder_;
    drag.x = x;
    drag.y = y;
    // Once set, the flag stays set: coming back to the press point does not turn the drag into a
    // click again.
    if (!drag.moved) drag.moved = std::hypot(x - drag.press_x, y - drag.press_y) >= kDragTravel;
    if (!drag.moved) return true;
    layout();
    const std::vector<LeafSpan> before = leaf_spans();
    const auto siblings = sibling_spans(drag.node, before);
    // sibling_spans may shorten the extents to the pinned columns, so the position is checked
    // before it is used as an index.
    if (!siblings || siblings->position >= siblings->extents.size()) return true;
    const auto& extents = siblings->extents;
    const std::size_t at = siblings->position;
    const float left = clamped_left(*siblings, x, drag.grab);
    const float width = extents[at].second;
    std::size_t target;
    // One call moves the node by at most one place. With a left neighbour at 100 and 80 wide the
    // middle is 140: a left edge of 139 swaps, 140 does not.
    if (at > siblings->first_movable && left < extents[at - 1].first + 0.5f * extents[at - 1].second) {
        target = at - 1;
    } else if (at + 1 < extents.size() && left + width > extents[at + 1].first + 0.5f * extents[at + 1].second) {
        target = at + 1;
    } else {
        return true;
    }

    std::unordered_map<HeaderNodeId, float> drawn;  // where each column is drawn before the move
    for (const LeafSpan& span : before) {
        const auto slide = column_offsets_.find(span.leaf);
        drawn[span.leaf] = span.x + (slide != column_offsets_.end() ? slide->second : 0.0f);
    }
    const HeaderNodeId parent = siblings->parent;
    header_.move_child(parent, at, target);
    const auto& children = header_.node(parent).children;
    std::vector<std::string> keys = header_.keys_of(children);
    const bool all_measures = std::all_of(children.begin(), children.end(),
                                          [&](HeaderNodeId child) { return header_.node(child).column.is_pivot(); });
    if (all_measures) {
        // One measure order for every pivot group.
        state_.set_pivot_order(keys);
        for (HeaderNodeId other = 0; other < header_.size(); ++other) {
            const auto& others = header_.node(other).children;
            // Nodes without children must be skipped here, because all_of is true for an empty
            // list.
            if (other == parent || others.empty()) continue;
            if (std::all_of(others.begin(), others.end(),
                            [&](HeaderNodeId child) { return header_.node(child).column.is_pivot(); })) {
                header_.sort_children(other, keys);
            }
        }
    } else {
        state_.set_order(header_.path_key(parent), std::move(keys));
    }

    const std::vector<HeaderNodeId> dragged = header_.leaves_under(drag.node);
    column_offsets_.clear();
    for (const LeafSpan& span : leaf_spans()) {
        // The dragged leaves get no slide here; finish_header_drag gives them theirs from the last
        // pointer position.
        if (std::find(dragged.begin(), dragged.end(), span.leaf) != dragged.end()) continue;
        const auto was = drawn.find(span.leaf);
        if (was == drawn.end()) continue;
        // A column drawn at 100 whose new place is 180 gets -80, so it starts where it was last
        // drawn, an unfinished slide included.
        const float slide = was->second - span.x;
        if (std::fabs(slide) > kSlideEpsilon) column_offsets_[span.leaf] = slide;
    }
    return true;
}

std::optional<TableEvent> Table::finish_header_drag(bool cancel) {
    if (resize_) return finish_resize(cancel);
    // The drag is taken out before the checks, so it is over on every path below.
    const std::optional<Reorder> drag = std::exchange(reorder_, std::nullopt);
    if (!drag || !drag->moved) return std::nullopt;
    layout();
    const auto siblings = sibling_spans(drag->node, leaf_spans());
    if (!siblings || siblings->position >= siblings->extents.size()) return std::nullopt;
    const float left = clamped_left(*siblings, drag->x, drag->grab);
    // The node glides into its slot from where the pointer left it, whether or not its position
    // changed.
    const float slide = left - siblings->extents[siblings->position].first;
    if (std::fabs(slide) > kSlideEpsilon) {
        for (const HeaderNodeId leaf : header_.leaves_under(drag->node)) column_offsets_[leaf] = slide;
    }
    // A cancelled drag keeps the order it stored on the way; when that moved the node, the host
    // hears of it like after a release, or the order it persists would differ from the table's.
    if (siblings->position == drag->start_index) return std::nullopt;
    return ColumnMoved{header_.path_key(drag->node), siblings->position};
}

}  // namespace velmar::table
