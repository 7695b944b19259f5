// Carrying a row to another place: lifting it out of the visible rows so a one-row gap stands
// where it would land, moving the gap under the pointer (or targeting a group row's middle),
// and at the release moving the node in the tree, renaming the stored paths and sliding the
// row from where it was let go.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "ui/table_model/row_drop.hpp"
#include "ui/table/table.hpp"

namespace velmar::table {
namespace {

constexpr float kOntoLow = 0.3f, kOntoHigh = 0.7f;  // the middle of a group row takes the row in

}  // namespace

void Table::set_owned_rows(std::shared_ptr<TreeArena> rows) { owned_rows_ = std::move(rows); }

bool Table::can_drag_row(NodeId node) const {
    if (settings.row_drag_mode == RowDragMode::kOff || !owned_rows_ || owned_rows_.get() != rows()) return false;
    return !settings.drag_leaves_only || !rows()->is_group(node);
}

std::optional<std::uint64_t> Table::drop_gap() const {
    if (!drag_row_ || !row_drag_active_) return outside_gap_;
    return drag_row_->slot;
}

void Table::lift_dragged_row() {
    settle_rows();
    if (!drag_row_) return;
    std::uint64_t slot = 0;
    if (rows() && row_index()) slot = row_index()->row_of(*rows(), drag_row_->node).value_or(0);
    // The gap stands where the row was; the rows below its subtree close up on it, and its
    // children in view stay behind as ghosts fading out where they were.
    relayout_animated([&] {
        row_drag_active_ = true;
        drag_row_->slot = slot;
        row_drag_.lifted = drag_row_->node;
    });
}

void Table::shift_row_offsets(std::uint64_t from, std::uint64_t to, float distance, std::uint64_t gap) {
    if (!rows() || !row_index()) return;
    const std::uint64_t end = std::min(to, row_index()->visible());
    const float h = settings.row_height, s = vertical.offset, v = vertical.view;
    for (std::uint64_t row = from; row < end; ++row) {
        const float y = static_cast<float>(row >= gap ? row + 1 : row) * h;
        if (y < s - v - h || y > s + 2.0f * v) continue;  // rows outside the window keep still
        if (const auto at = row_index()->node_at(*rows(), row)) row_offsets_[at->node] += distance;
    }
}

void Table::update_drop_slot() {
    if (!drag_row_ || !row_drag_active_) return;
    const float h = settings.row_height;
    if (!(h > 0.0f)) return;
    const float header = header_height();
    const float top = rect.y + header;
    const float lowest = std::max(top, top + std::max(rect.height - header, 0.0f) - h);
    const float y = std::clamp(static_cast<float>(drag_row_->y) - row_drag_grab_, top, lowest);
    const double centre = std::max(static_cast<double>(y) + 0.5 * h - top + vertical.offset, 0.0);
    const auto under = static_cast<std::uint64_t>(centre / h);
    const std::uint64_t slot = drag_row_->slot;
    drag_row_->target = DropKind::kBetween;
    if (under == slot) return;
    const std::uint64_t count = row_index() ? row_index()->visible() : 0;
    const std::uint64_t other = under > slot ? under - 1 : under;  // the row under the centre
    std::uint64_t next;
    if (other >= count) {
        next = count;
    } else if (!settings.drop_into_groups || !rows()) {
        next = std::min(count, under);
    } else if (const auto at = row_index()->node_at(*rows(), other); at && rows()->is_group(at->node)) {
        const double within = centre - static_cast<double>(under) * h;
        if (within >= kOntoLow * h && within < kOntoHigh * h) {
            drag_row_->target = DropKind::kOnto;
            drag_row_->target_node = at->node;
            return;
        }
        next = within >= 0.5 * h ? std::min(count, other + 1) : std::min(count, other);
    } else {
        next = std::min(count, under);
    }
    if (next == slot) return;
    layout();
    shift_row_offsets(std::min(next, slot), std::max(next, slot), next > slot ? h : -h, next);
    drag_row_->slot = next;
}

std::optional<Table::DropPlace> Table::row_drop_target() const {
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    if (!tree || !index || !drag_row_) return std::nullopt;
    const NodeId dragged = drag_row_->node;
    const bool restricted = settings.row_drag_mode == RowDragMode::kSiblings && dragged != kRootNode;
    const NodeId start_parent = tree->parent(dragged);
    const std::uint64_t gap = drag_row_->slot;
    const std::uint64_t count = index->visible();
    const std::uint16_t preferred =
        row_drop_depth(*tree, dragged, drag_row_->press_x, drag_row_->x, static_cast<std::uint8_t>(RowDragMode::kReparent))
            .wanted_depth;
    const bool group = tree->is_group(dragged);

    std::optional<RowAt> above, below;
    if (gap > 0 && count > 0) above = index->node_at(*tree, gap - 1);
    if (gap < count) below = index->node_at(*tree, gap);
    const std::uint16_t depth_above = above ? above->depth : 1;
    const std::uint16_t depth_below = below ? below->depth : 1;
    std::uint16_t deepest = std::max(depth_above, depth_below);
    if (above && (!below || depth_below <= depth_above) && tree->is_group(above->node) &&
        state_.is_expanded(tree->path_of(above->node))) {
        deepest = static_cast<std::uint16_t>(depth_above + 1);
    }
    std::vector<std::uint16_t> candidates;
    for (std::uint32_t depth = depth_below; depth <= deepest; ++depth) candidates.push_back(static_cast<std::uint16_t>(depth));
    const int aim = std::clamp<int>(preferred, depth_below, deepest);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [aim](std::uint16_t a, std::uint16_t b) { return std::abs(a - aim) < std::abs(b - aim); });
    if (candidates.empty()) return std::nullopt;

    if (!above) {
        const bool fits = group || tree->group_count(kRootNode) == 0;
        if (tree->node_count() > 1 && fits && (!restricted || start_parent == kRootNode)) {
            return DropPlace{kRootNode, 0, candidates.front()};
        }
        return std::nullopt;
    }
    for (const std::uint16_t depth : candidates) {
        NodeId parent;
        std::uint64_t place;
        if (depth == depth_above + 1) {
            parent = above->node;
            place = 0;
        } else {
            if (depth > depth_above) continue;
            NodeId walk = above->node;
            bool reached_root = false;
            for (int step = 0; step < depth_above - depth; ++step) {
                walk = tree->parent(walk);
                if (walk == kRootNode) reached_root = true;
            }
            if (reached_root || walk == kRootNode) continue;
            parent = tree->parent(walk);
            const auto siblings = tree->children(parent);
            if (std::find(siblings.begin(), siblings.end(), walk) == siblings.end()) continue;
            place = tree->position_of(walk) + 1;
        }
        const std::uint64_t groups = tree->group_count(parent);
        if (group ? place > groups : place < groups) continue;
        if (restricted && parent != start_parent) continue;
        return DropPlace{parent, place, depth};
    }
    return std::nullopt;
}

std::optional<TableEvent> Table::finish_row_drag(bool cancel) {
    if (!drag_row_ || !row_drag_active_) {
        drag_row_.reset();
        row_drag_active_ = false;
        return std::nullopt;
    }
    layout();
    const RowDrag drag = *drag_row_;
    const NodeId node = drag.node;
    const float dropped_y =
        static_cast<float>(drag.y) - row_drag_grab_ - body_top() + vertical.offset;  // content coordinates

    std::optional<DropPlace> place;
    std::optional<std::string> open_group;
    TreeArena* tree = owned_rows_ && owned_rows_.get() == rows() ? owned_rows_.get() : nullptr;
    const auto inside_subtree = [&](NodeId candidate) {
        for (NodeId up = candidate;; up = tree->parent(up)) {
            if (up == node) return true;
            if (up == kRootNode) return false;
        }
    };
    if (!cancel && tree) {
        if (drag.target == DropKind::kOnto) {
            const NodeId onto = drag.target_node;
            const bool allowed = tree->is_group(onto) && !inside_subtree(onto) &&
                                 (settings.row_drag_mode != RowDragMode::kSiblings || onto == tree->parent(node));
            if (allowed) {
                place = DropPlace{onto, tree->is_group(node) ? 0 : std::uint64_t{tree->group_count(onto)}, 0};
                open_group = tree->path_of(onto);
            }
        } else {
            place = row_drop_target();
        }
        if (place && inside_subtree(place->parent)) place.reset();
        if (place && place->parent == tree->parent(node)) {
            const std::uint64_t at = tree->position_of(node);
            if (place->index == at || place->index == at + 1) place.reset();  // it would land where it was
        }
    }

    // Where the rows in view are drawn now, gap and slides included, and the carried row where
    // it was let go: once the row has landed they glide on from there instead of jumping, and
    // the carried row's children come out from under it.
    const float h = settings.row_height;
    WindowPlan before = window_plan();
    before.row_y[node] = {dropped_y, dropped_y};
    std::optional<RowIndex> old_index = std::move(rows_slot_.index);
    rows_slot_.index.reset();

    drag_row_.reset();
    row_drag_active_ = false;
    row_drag_.lifted.reset();
    rows_slot_.current = false;

    std::optional<TableEvent> event;
    if (place) {
        const std::string old_path = tree->path_of(node);
        // A refused move reports nothing: the host would otherwise persist an order the rows do not have.
        if (tree->move_node(node, place->parent, place->index)) {
            // The groups the row left and joined total other rows now.
            tree->recompute_totals();
            state_.rename_path(old_path, tree->path_of(node));
            event = RowMoved{old_path, place->parent == kRootNode ? std::string{} : tree->path_of(place->parent),
                             place->index};
            mark_rows_changed();
        }
    }
    if (open_group) state_.set_expanded(*open_group, true);
    std::optional<std::vector<ToggleEntry>> log = state_.take_armed_list();
    layout();
    // No bands either way: the carried row's children come out from under it and fade in, also
    // when it is let go where it was.
    reseed(before, true, event ? std::nullopt : old_index, log);
    layout();
    list_offset_ = 0.0f;  // the dropped row glides alone; the list around it stays put
    if (rows() && row_index() && h > 0.0f) {
        if (const auto row = row_index()->row_of(*rows(), node)) {
            const float offset = dropped_y - static_cast<float>(*row) * h;
            if (std::fabs(offset) > 0.1f) {
                row_offsets_[node] = offset;
                followed_row_ = node;
            } else {
                row_offsets_.erase(node);
            }
        }
    }
    row_fades_.erase(node);
    return event;
}

}  // namespace velmar::table
