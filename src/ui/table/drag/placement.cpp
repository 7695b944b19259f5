// What a host does to the rows from outside the table's own gestures: a row it has just put in
// appears where the host let it go and glides into its slot; per-row opacity factors dim rows;
// a drag that started elsewhere opens a gap where its row would land and hands back that place;
// a chip on a group row is found under a point; and the offsets scroll by a step.
#include <algorithm>
#include <cmath>

#include "ui/table/table.hpp"
#include "ui/table/paint/cell_paint.hpp"

namespace velmar::table {
namespace {

constexpr float kPlaced = 0.1f;  // closer than this to its slot a row counts as in place

}  // namespace

void Table::place_row(std::string_view path, float x, float y) {
    layout();
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    if (!tree || !index || index->visible() == 0) return;
    const std::optional<NodeId> node = tree->row_by_path(path);
    if (!node) return;
    const std::optional<std::uint64_t> row = index->row_of(*tree, *node);
    if (!row) return;
    row_offsets_.erase(*node);
    if (pending_node_ == *node) {
        pending_node_.reset();
        pending_x_ = 0.0f;
    }
    const float rows_top = rect.y + header_height();
    const std::optional<std::uint64_t> gap = drop_gap();
    const std::uint64_t slot = gap && *row >= *gap ? *row + 1 : *row;
    const float dy = (y - rows_top) + vertical.offset - static_cast<float>(slot) * settings.row_height;
    const float dx = x - rect.x;
    if (std::fabs(dx) > kPlaced || std::fabs(dy) > kPlaced) {
        if (std::fabs(dy) > kPlaced) row_offsets_[*node] = dy;
        pending_node_ = *node;
        pending_x_ = std::fabs(dx) > kPlaced ? dx : 0.0f;
    }
    row_fades_.erase(*node);
}

void Table::set_row_opacity(const std::vector<std::pair<std::string, float>>& pairs) {
    row_opacity_.clear();
    const TreeArena* tree = rows();
    if (!tree) return;
    for (const auto& [path, factor] : pairs) {
        if (const std::optional<NodeId> node = tree->row_by_path(path))
            row_opacity_[*node] = std::max(0.0f, std::min(factor, 1.0f));
    }
}

float Table::row_alpha(std::string_view path) const {
    const TreeArena* tree = rows();
    const std::optional<NodeId> node = tree ? tree->row_by_path(path) : std::nullopt;
    if (!node) return 1.0f;
    const auto opacity = row_opacity_.find(*node);
    const auto fade = row_fades_.find(*node);
    return (opacity == row_opacity_.end() ? 1.0f : opacity->second) *
           (fade == row_fades_.end() ? 1.0f : std::clamp(fade->second, 0.0f, 1.0f));
}

std::optional<RectF> Table::row_slot_rect(std::string_view path) {
    layout();
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    if (!tree || !index || index->visible() == 0) return std::nullopt;
    const std::optional<NodeId> node = tree->row_by_path(path);
    if (!node) return std::nullopt;
    const std::optional<std::uint64_t> row = index->row_of(*tree, *node);
    if (!row) return std::nullopt;
    const std::optional<std::uint64_t> gap = drop_gap();
    const std::uint64_t slot = gap && *row >= *gap ? *row + 1 : *row;
    const auto offset = row_offsets_.find(*node);
    const float rows_top = rect.y + header_height();
    const float rows_height = std::max(rect.height - header_height(), 0.0f);
    const float h = settings.row_height;
    const float y = rows_top + static_cast<float>(slot) * h - vertical.offset +
                    (offset == row_offsets_.end() ? 0.0f : offset->second);
    const float x = rect.x + (pending_node_ == *node ? pending_x_ : 0.0f);
    if (y < rows_top + rows_height && y + h > rows_top) return RectF{x, y, rect.width, h};
    return std::nullopt;
}

void Table::move_outside_gap(std::optional<std::uint64_t> next) {
    if (next == outside_gap_) return;
    layout();
    const float h = settings.row_height;
    const std::uint64_t count = row_index() ? row_index()->visible() : 0;
    // The rows between the old slot and the new one each move one row; they glide on from where
    // they were drawn.
    if (outside_gap_ && next) {
        const std::uint64_t from = std::min(*outside_gap_, *next), to = std::max(*outside_gap_, *next);
        shift_row_offsets(from, to, *next > *outside_gap_ ? h : -h, *next);
    } else if (next) {
        shift_row_offsets(*next, count, -h, *next);
    } else {
        shift_row_offsets(*outside_gap_, count, h, count);
    }
    outside_gap_ = next;
    // While an outside drag holds a gap open the rows under it must not be swapped or patched.
    row_drag_.external_gap = next.has_value();
}

bool Table::drag_over(float x, float y, float grab_y, std::optional<std::string_view> dragged) {
    (void)dragged;  // the dragged row keeps its own slot: the gap shows where the drop lands
    layout();
    const std::optional<std::uint64_t> before = outside_gap_;
    const float h = settings.row_height;
    const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
    if (!inside || !rows() || !row_index() || !(h > 0.0f)) {
        move_outside_gap(std::nullopt);
        return before != outside_gap_;
    }
    // The held row's middle picks the slot: over the upper half of a row it lands before it, over
    // its lower half after it. Counted on the rows' own slots, so the open gap does not move the
    // answer.
    const float rows_top = rect.y + header_height();
    const float at = (y - grab_y + h / 2.0f) - rows_top + vertical.offset;
    const std::uint64_t count = row_index()->visible();
    const auto slot = static_cast<std::uint64_t>(std::clamp(std::floor(at / h + 0.5f), 0.0f, static_cast<float>(count)));
    move_outside_gap(slot);
    return before != outside_gap_;
}

std::optional<std::pair<std::string, std::uint64_t>> Table::take_drop_target() {
    if (!outside_gap_) return std::nullopt;
    layout();
    const std::uint64_t gap = *outside_gap_;
    move_outside_gap(std::nullopt);
    const TreeArena* tree = rows();
    const RowIndex* index = row_index();
    if (!tree || !index || index->visible() == 0) return std::nullopt;
    const auto parent_path = [&](NodeId parent) { return parent == kRootNode ? std::string{} : tree->path_of(parent); };
    // Above the first row: the first row's own place, or the first child of a first group.
    if (gap == 0) {
        const std::optional<RowAt> first = index->node_at(*tree, 0);
        if (!first) return std::nullopt;
        if (tree->is_group(first->node)) return std::pair{tree->path_of(first->node), std::uint64_t{0}};
        return std::pair{parent_path(tree->parent(first->node)), std::uint64_t{tree->position_of(first->node)}};
    }
    const std::optional<RowAt> above = index->node_at(*tree, gap - 1);
    if (!above) return std::nullopt;
    // Right under a group: its first child, or its end while it is folded.
    if (tree->is_group(above->node)) {
        const bool open = !index->is_collapsed(above->node);
        return std::pair{tree->path_of(above->node),
                         open ? std::uint64_t{0} : static_cast<std::uint64_t>(tree->children(above->node).size())};
    }
    return std::pair{parent_path(tree->parent(above->node)), std::uint64_t{tree->position_of(above->node)} + 1};
}

void Table::end_interaction() {
    if (drag_row_) (void)finish_row_drag(true);
    pending_toggle_.reset();
    cell_drag_select_ = false;
    move_outside_gap(std::nullopt);
}

std::optional<std::pair<std::string, std::uint32_t>> Table::chip_at(float x, float y) {
    layout();
    const std::optional<std::uint64_t> row = body_row_at(x, y);
    if (!row || !rows() || !view_) return std::nullopt;
    const std::optional<RowAt> at = row_index()->node_at(*rows(), *row);
    if (!at || !rows()->is_group(at->node)) return std::nullopt;
    const std::string path = rows()->path_of(at->node);
    const float row_top = body_top() + static_cast<float>(*row) * settings.row_height - vertical.offset;
    const std::vector<LeafSpan> spans = clip_spans(leaf_spans(), settings.reserve_scrollbar);
    for (std::size_t position = 0; position < spans.size(); ++position) {
        const LeafSpan& span = spans[position];
        if (!(span.x <= x && x < span.x + span.width)) continue;
        const CellAt cell_at{at->node, *row, at->depth, true, state_.is_expanded(path), false, false, true};
        const TablePalette palette{};
        const CellContent content = cell_content(palette, cell_at, span.leaf, position);
        if (!content.own_kind || !content.renderer) return std::nullopt;
        const CellHitCode hit =
            content.renderer->hit(content.paint, Rect{span.x, row_top, span.width, settings.row_height}, x, y);
        if (hit.code != kChipHitCode) return std::nullopt;
        return std::pair{path, static_cast<std::uint32_t>(hit.detail)};
    }
    return std::nullopt;
}

CellHitCode Table::cell_hit_at(float x, float y) {
    layout();
    const std::optional<std::uint64_t> row = body_row_at(x, y);
    if (!row || !rows() || !view_) return {};
    const std::optional<RowAt> at = row_index()->node_at(*rows(), *row);
    if (!at) return {};
    const std::string path = rows()->path_of(at->node);
    const float row_top = body_top() + static_cast<float>(*row) * settings.row_height - vertical.offset;
    const std::vector<LeafSpan> spans = clip_spans(leaf_spans(), settings.reserve_scrollbar);
    for (std::size_t position = 0; position < spans.size(); ++position) {
        const LeafSpan& span = spans[position];
        if (!(span.x <= x && x < span.x + span.width)) continue;
        const bool parent = !rows()->children(at->node).empty();
        const CellAt cell_at{at->node, *row, at->depth, parent, state_.is_expanded(path), false, false, true};
        const TablePalette palette{};
        const CellContent content = cell_content(palette, cell_at, span.leaf, position);
        if (!content.own_kind || !content.renderer) return {};
        return content.renderer->hit(content.paint, Rect{span.x, row_top, span.width, settings.row_height}, x, y);
    }
    return {};
}

bool Table::scroll(float delta, bool horizontal_axis) {
    layout();
    ui_lists::Scroll& axis = horizontal_axis ? horizontal : vertical;
    if (horizontal_axis && !settings.horizontal_scroll) return false;
    const float before = axis.offset;
    axis.scroll_by(delta);
    axis.offset = std::clamp(axis.offset, 0.0f, std::max(axis.content - axis.view, 0.0f));
    return axis.offset != before;
}

}  // namespace velmar::table
