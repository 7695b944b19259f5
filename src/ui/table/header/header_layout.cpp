// Header tree operations of the table and the header's geometry: resolved widths, leaf spans in
// both layout modes, pinning, clipping, hit tests and the header's buttons and scrollbar track.
#include <algorithm>
#include <cmath>

#include "ui/table/table.hpp"
#include "ui/ui_splits/split.hpp"

namespace velmar::table {
namespace {

float snap(float value, float scale) {
    // Written as a negation so that a NaN scale also leaves the value as it is. With scale 2, 10.3
    // becomes 21 / 2 = 10.5.
    if (!(scale > 0.0f)) return value;
    return std::round(value * scale) / scale;  // std::round takes halves away from zero
}

}  // namespace

Table::Table() : state_(TableState::empty()) {}

void Table::set_state(TableState state) {
    state_ = std::move(state);
    // The row index was made under the replaced state, so it may no longer pass as current.
    rows_slot_.current = false;
}

// --- Header tree ---------------------------------------------------------------------------

void Table::apply_column_order() {
    for (HeaderNodeId node = 0; node < header_.size(); ++node) {
        const auto& children = header_.node(node).children;
        // An empty list would pass all_of below and be taken for a group of measures.
        if (children.empty()) continue;
        const bool all_measures = std::all_of(children.begin(), children.end(),
                                              [&](HeaderNodeId child) { return header_.node(child).column.is_pivot(); });
        // A level with at least one ordinary column has its own order under its path key, while
        // all groups made of measures share one. reorder_motion stores them by the same split.
        if (!all_measures) {
            if (auto order = state_.order_of(header_.path_key(node))) header_.sort_children(node, *order);
        } else if (const auto& measures = state_.pivot_order()) {
            header_.sort_children(node, *measures);
        }
    }
}

// Drops what is keyed by rows or header nodes of the previous view, a running header drag
// included. install_view calls this once the new header and view are in place, because the column
// order is applied to them here, and then puts slides, fades and the selection anchor back by row
// path.
void Table::reset_view_caches() {
    rows_slot_ = RowIndexSlot{};
    row_offsets_.clear();
    row_fades_.clear();
    column_offsets_.clear();
    sweeps_.clear();
    ghosts_.clear();
    deferred_.reset();
    deferred_states_.clear();
    selection_anchor_.reset();
    reorder_.reset();
    apply_column_order();
}

std::optional<float> Table::stored_or_declared(HeaderNodeId leaf) const {
    return stored_or_declared(leaf, header_.path_key(leaf));
}

// The first width found wins: the leaf's own stored one, the measure's shared one, the tree column
// setting, then the one the view declares. The key must be the leaf's path key; layout passes it
// in from a buffer it reuses.
std::optional<float> Table::stored_or_declared(HeaderNodeId leaf, std::string_view key) const {
    const HeaderNode& node = header_.node(leaf);
    if (auto stored = state_.column_width(key)) return stored;
    if (node.column.is_pivot()) {
        if (auto stored = state_.pivot_width(node.key)) return stored;
    }
    if (header_.is_tree_column(leaf)) return settings.tree_column_width;
    if (!view_) return std::nullopt;
    const TableColumns& columns = view_->columns;
    // An index beyond the view's columns gives no width, and callers then fall back to
    // kDefaultColumnWidth.
    if (node.column.kind == ColumnRef::Kind::kColumn && node.column.index < columns.columns.size()) {
        return columns.columns[node.column.index].width;
    }
    if (node.column.is_pivot() && node.column.measure < columns.measures.size()) {
        return columns.measures[node.column.measure].width;
    }
    return std::nullopt;
}

std::vector<float> Table::leaf_widths(std::span<const HeaderNodeId> leaves) const {
    std::vector<float> widths;
    widths.reserve(leaves.size());
    for (const HeaderNodeId leaf : leaves) widths.push_back(stored_or_declared(leaf).value_or(kDefaultColumnWidth));
    return widths;
}

bool Table::is_tree_column_at(std::size_t position) const {
    const std::vector<HeaderNodeId> leaves = header_.leaves();
    return position < leaves.size() && header_.is_tree_column(leaves[position]);
}

// --- Geometry ------------------------------------------------------------------------------

float Table::available_width() const {
    float width = rect.width;
    if (settings.reserve_scrollbar) width -= std::max(settings.scrollbar_width, 0.0f);
    return std::max(width, 0.0f);
}

std::vector<std::string> Table::leading_column_keys() const {
    std::vector<HeaderNodeId> leaves = header_.leaves();
    // Cuts the list down to the leading leaves that could be pinned, whatever number the settings
    // pin.
    leaves.resize(header_.pinnable_prefix(leaves, kHeaderRoot));
    return header_.keys_of(leaves);
}

float Table::header_height() const {
    // A header without levels still takes one row.
    const float rows = static_cast<float>(std::max<std::uint16_t>(header_.depth(), 1));
    return settings.header_row_height * rows + std::max(settings.filter_row_height, 0.0f);
}

std::size_t Table::pinned_count(std::span<const HeaderNodeId> leaves) const {
    if (!settings.horizontal_scroll || settings.pinned_columns == 0) return 0;
    // Asking for 3 pinned columns when only the first 2 leaves can be pinned gives 2.
    return std::min<std::size_t>(settings.pinned_columns, header_.pinnable_prefix(leaves, kHeaderRoot));
}

float Table::pinned_edge(std::span<const LeafSpan> spans, std::size_t pinned) const {
    // With nothing pinned the edge is the table's left side, so callers can cut at it without a
    // special case.
    if (pinned == 0 || pinned > spans.size()) return rect.x;
    return spans[pinned - 1].x + spans[pinned - 1].width;
}

// Gives one span per leaf, in leaf order; callers rely on that when they index spans by leaf
// position. In scrolling mode the columns may run past the view, otherwise they are sized for the
// available width.
std::vector<LeafSpan> Table::leaf_spans() const {
    const std::vector<HeaderNodeId> leaves = header_.leaves();
    std::vector<float> widths = leaf_widths(leaves);
    std::vector<LeafSpan> spans;
    spans.reserve(leaves.size());
    const float available = available_width();
    if (settings.horizontal_scroll) {
        float total = 0.0f;
        for (float& width : widths) {
            // The minimum is applied before summing, so the stretch factor starts from the widths
            // really used.
            width = std::max(width, kMinColumnWidth);
            total += width;
        }
        // Stretching only ever widens: 100 and 200 in 600 give factor 2, while a total of 700
        // keeps factor 1 and scrolls.
        const float factor = settings.stretch_columns && total > 0.0f && total < available ? available / total : 1.0f;
        const std::size_t pinned = pinned_count(leaves);
        float sum = 0.0f;
        for (std::size_t position = 0; position < leaves.size(); ++position) {
            // Pinned columns ignore the scroll offset. The sum runs on across both kinds, so at
            // offset 0 the first scrolling column starts where the last pinned one ends.
            const float base = position < pinned ? rect.x : rect.x - horizontal.offset;
            const float left = snap(base + sum, settings.pixel_scale);
            sum += widths[position] * factor;
            // Edges are snapped, not widths, so neighbours share an edge and rounding does not add
            // up. Three columns of 33.3 at scale 1 have edges 0, 33, 67 and 100, thus widths 33,
            // 34 and 33.
            const float right = snap(base + sum, settings.pixel_scale);
            spans.push_back({left, right - left, leaves[position]});
        }
        return spans;
    }
    float total = 0.0f;
    for (const float width : widths) total += width;
    // Only a total that falls short is scaled here; wider ones go to proportional_sizes as they
    // are.
    if (total > 0.0f && total < available) {
        for (float& width : widths) width *= available / total;
    }
    const auto sizes = ui_splits::proportional_sizes(available, widths, kMinColumnWidth, settings.pixel_scale);
    for (std::size_t position = 0; position < leaves.size(); ++position) {
        spans.push_back({rect.x + sizes[position].first, sizes[position].second, leaves[position]});
    }
    return spans;
}

// Expects the unclipped spans of all leaves in order, since pinned columns are told apart by
// position. Columns hidden completely stay in the list with width 0, so positions still match the
// leaves.
std::vector<LeafSpan> Table::clip_spans(std::vector<LeafSpan> spans, bool clip_to_view) const {
    const std::vector<HeaderNodeId> leaves = header_.leaves();
    const std::size_t pinned = pinned_count(leaves);
    const float edge = pinned_edge(spans, pinned);
    // Keeps the right edge while moving the left: a span from 80 to 180 cut at 120 becomes 60
    // wide, and one that ends before the cut gets width 0.
    const auto cut_left = [](LeafSpan& span, float at) {
        const float right = span.x + span.width;
        span.x = std::max(span.x, at);
        span.width = std::max(right - span.x, 0.0f);
    };
    if (!clip_to_view) {
        if (pinned == 0) return spans;
        for (std::size_t position = pinned; position < spans.size(); ++position) cut_left(spans[position], edge);
        return spans;
    }
    const float view_right = rect.x + available_width();
    for (std::size_t position = 0; position < spans.size(); ++position) {
        LeafSpan& span = spans[position];
        // Scrolling columns are cut at the pinned edge so that they do not show or take hits
        // beneath the pinned ones.
        cut_left(span, position < pinned ? rect.x : edge);
        span.width = std::max(std::min(span.x + span.width, view_right) - span.x, 0.0f);
    }
    return spans;
}

std::optional<std::pair<std::size_t, std::string>> Table::header_leaf_at(float x) const {
    const std::vector<LeafSpan> spans = clip_spans(leaf_spans(), settings.reserve_scrollbar);
    for (std::size_t position = 0; position < spans.size(); ++position) {
        const LeafSpan& span = spans[position];
        // The right edge is excluded, so a shared edge belongs to the column on its right and a
        // column of width 0 is not hit.
        if (span.x <= x && x < span.x + span.width) {
            if (header_.is_tree_column(span.leaf)) return std::nullopt;
            return std::pair{position, header_.path_key(span.leaf)};
        }
    }
    return std::nullopt;
}

HeaderHit Table::header_hit(const HeaderTree& tree, std::span<const LeafSpan> spans, float header_top,
                            float header_row_height, float x, float y) {
    const double row_at = std::floor((y - header_top) / header_row_height);
    const auto rows = static_cast<double>(std::max<std::uint16_t>(tree.depth(), 1));
    // The negated test also turns away NaN, which a row height of 0 gives when y is right at the
    // header's top. A tree of one node has only the root.
    if (!(row_at >= 0.0) || row_at >= rows || tree.size() <= 1) return {};
    const std::uint32_t row = row_at > 65535.0 ? 65535u : static_cast<std::uint32_t>(row_at);
    const auto span_of = [&](HeaderNodeId leaf) -> const LeafSpan* {
        for (const LeafSpan& span : spans) {
            if (span.leaf == leaf) return &span;
        }
        return nullptr;
    };
    for (HeaderNodeId node = 1; node < tree.size(); ++node) {
        const std::uint32_t depth = tree.depth_of(node);
        // A node without children reaches down to the last header row. In a tree of depth 3, a
        // leaf at depth 1 covers rows 0 to 2, while a group at depth 1 covers row 0 alone.
        const std::uint32_t last_row = tree.node(node).children.empty() ? tree.depth() : depth;
        if (row + 1 < depth || row >= last_row) continue;
        const auto [first_leaf, last_leaf] = tree.leaf_span(node);
        const LeafSpan* first = span_of(first_leaf);
        const LeafSpan* last = span_of(last_leaf);
        if (first == nullptr || last == nullptr) continue;
        const float right = last->x + last->width;
        if (first->x <= x && x < right) {
            // The last 8 units before the right edge count as the edge: for a node ending at 200,
            // 195 is the edge and 192 still the body.
            return {x > right - 8.0f ? HeaderHitKind::kEdge : HeaderHitKind::kBody, node};
        }
    }
    return {};
}

// Returns the left and right edges, not a width. Only the node's first and last leaves need a
// span.
std::optional<std::pair<float, float>> Table::node_extent(HeaderNodeId node, std::span<const LeafSpan> spans) const {
    const auto [first_leaf, last_leaf] = header_.leaf_span(node);
    const LeafSpan* first = nullptr;
    const LeafSpan* last = nullptr;
    for (const LeafSpan& span : spans) {
        if (span.leaf == first_leaf) first = &span;
        if (span.leaf == last_leaf) last = &span;
    }
    if (first == nullptr || last == nullptr) return std::nullopt;
    return std::pair{first->x, last->x + last->width};
}

// The extents hold left edge and width in sibling order, so position and first_movable index into
// them. One sibling without an extent makes the whole result empty.
std::optional<SiblingSpans> Table::sibling_spans(HeaderNodeId node, std::span<const LeafSpan> spans) const {
    if (node == kHeaderRoot) return std::nullopt;
    const HeaderNodeId parent = header_.node(node).parent;
    const auto position = header_.child_position(parent, node);
    if (!position) return std::nullopt;
    SiblingSpans out{{}, parent, *position, 0};
    const auto& siblings = header_.node(parent).children;
    for (const HeaderNodeId sibling : siblings) {
        const auto extent = node_extent(sibling, spans);
        if (!extent) return std::nullopt;
        out.extents.emplace_back(extent->first, extent->second - extent->first);
    }
    while (out.first_movable < siblings.size() && header_.is_tree_column(siblings[out.first_movable])) {
        ++out.first_movable;
    }
    // With nothing but tree columns the count would point past the end, so it goes back to 0.
    if (out.first_movable == siblings.size()) out.first_movable = 0;
    if (parent == kHeaderRoot && settings.horizontal_scroll && settings.pinned_columns > 0) {
        std::vector<HeaderNodeId> order;
        for (const LeafSpan& span : spans) order.push_back(span.leaf);
        if (header_.pinnable_prefix(order, kHeaderRoot) > 0) {
            const std::size_t pinned = pinned_count(order);
            // A drag does not cross the pinned edge. With 2 pinned columns, a node at position 3
            // can go no further left than 2, and a node at position 1 sees only the extents 0 and
            // 1.
            if (out.position >= pinned) {
                out.first_movable = std::max(out.first_movable, pinned);
            } else {
                out.extents.resize(std::min(out.extents.size(), pinned));
            }
        }
    }
    return out;
}

// Returns the collapse button first, then the expand button, both inside the first column's header
// cell. There are none without groupings or when the cell is too small.
std::optional<std::pair<RectF, RectF>> Table::level_buttons(std::span<const LeafSpan> spans) const {
    if (!(settings.header_row_height > 0.0f) || !view_ || view_->columns.groupings.empty() || spans.empty()) {
        return std::nullopt;
    }
    const LeafSpan& cell = spans.front();
    const auto rows = static_cast<float>(std::max<std::uint16_t>(header_.depth(), 1));
    const float height =
        settings.header_row_height * (rows - static_cast<float>(header_.depth_of(cell.leaf)) + 1.0f);
    const float size = std::min(height - 2.0f, 16.0f);
    if (size < 8.0f) return std::nullopt;
    const float expand_left = cell.x + cell.width - 10.0f - size;
    const float collapse_left = expand_left - 4.0f - size;
    // Eight units at the left of the cell stay free. With buttons of 16 the cell must be at least
    // 8 + 16 + 4 + 16 + 10 = 54 wide.
    if (collapse_left < cell.x + 8.0f) return std::nullopt;
    const float top = rect.y + (height - size) / 2.0f;
    return std::pair{RectF{collapse_left, top, size, size}, RectF{expand_left, top, size, size}};
}

RectF Table::hscrollbar_rect() const {
    const std::vector<LeafSpan> spans = leaf_spans();
    const float edge = pinned_edge(spans, pinned_count(header_.leaves()));
    // Uses the vertical lengths the last layout left, so the track is right only after a layout.
    const bool vertical_shown = settings.reserve_scrollbar || vertical.content > vertical.view;
    const float bar = vertical_shown ? settings.scrollbar_width : 0.0f;
    // The track starts after the pinned columns, as only the others scroll. In a table from 0 to
    // 600 with the edge at 150, inset 2 and a vertical bar of 10, it begins at 152 and is 436
    // wide.
    const float width = rect.x + rect.width - edge - 2.0f * settings.scrollbar_inset - bar;
    return RectF{edge + settings.scrollbar_inset, rect.y + rect.height - settings.scrollbar_width,
                 std::max(width, 0.0f), settings.scrollbar_width};
}

// The cells are not clipped: scrolled ones may reach under the pinned columns, so the pinned count
// and edge are handed out with them.
FilterRowCells Table::filter_row_cells() const {
    const std::vector<LeafSpan> spans = leaf_spans();
    FilterRowCells out;
    out.pinned = pinned_count(header_.leaves());
    out.pinned_edge = pinned_edge(spans, out.pinned);
    // Directly below the header rows, with the same minimum of one row as in header_height.
    const float top =
        rect.y + settings.header_row_height * static_cast<float>(std::max<std::uint16_t>(header_.depth(), 1));
    const float height = std::max(settings.filter_row_height, 0.0f);
    for (const LeafSpan& span : spans) {
        out.cells.emplace_back(header_.path_key(span.leaf), RectF{span.x, top, span.width, height});
    }
    return out;
}

std::pair<std::vector<HeaderNodeId>, std::vector<float>> Table::leaf_width_snapshot(
    std::span<const HeaderNodeId> leaves, std::span<const LeafSpan> spans) {
    std::pair<std::vector<HeaderNodeId>, std::vector<float>> out;
    for (const HeaderNodeId leaf : leaves) {
        for (const LeafSpan& span : spans) {
            // A leaf without a span is left out of both lists, so they stay equally long and
            // matched by index.
            if (span.leaf != leaf) continue;
            out.first.push_back(leaf);
            out.second.push_back(span.width);
            break;
        }
    }
    return out;
}

}  // namespace velmar::table
