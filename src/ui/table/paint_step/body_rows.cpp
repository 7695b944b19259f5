// The body half of the paint step: the rows of the window, each with its zebra stripe,
// selection pill, row line and cells, then the column lines.
#include <algorithm>
#include <cmath>

#include "shell/ui_shell/perf.hpp"
#include "ui/table/paint_step/frame_paint.hpp"
#include "ui/table/paint/visible_window.hpp"

namespace velmar::table {
namespace {

// Strength of the selection colour on emphasised rows, which keeps them apart from the selected
// row at full strength.
constexpr float kEmphasisShare = 0.35f;

// Moves the left edge to at while the right edge stays. A rectangle from 80 to 130 cut at 100
// becomes 100 to 130; one that ends before at gets width 0 and counts as empty.
Rect cut_left(Rect rect, float at) {
    const float right = rect.x + rect.width;
    rect.x = std::max(rect.x, at);
    rect.width = std::max(right - rect.x, 0.0f);
    return rect;
}

// The rectangle without the stretch [low, high) of one axis, keeping the larger part left:
// texts are drawn after every fill, so what an overlay covers must be cut out of the cells below.
Rect cut_out(Rect rect, float low, float high, bool vertical) {
    const float start = vertical ? rect.y : rect.x;
    const float end = start + (vertical ? rect.height : rect.width);
    if (high <= start || low >= end) return rect;
    // For a row from 100 to 128 and an overlay from 110 to 138, before is 10 and after is 0, so
    // 100 to 110 is kept. When the overlay covers everything both are 0 and the result is empty.
    const float before = std::max(low - start, 0.0f), after = std::max(end - high, 0.0f);
    const float keep_start = before >= after ? start : high;
    const float keep = std::max(before, after);
    (vertical ? rect.y : rect.x) = keep_start;
    (vertical ? rect.height : rect.width) = keep;
    return rect;
}

}  // namespace

// Works in two passes: it first collects a RowRecord for each ghost, live row and the carried row,
// then paints them in that order. Column lines follow, and the overlay is appended last, so the
// carried row and dragged columns cover the lines too. The record order is the stacking order, as
// later operations are drawn over earlier ones.
void Table::FramePaint::paint_rows() {
    const TreeArena* tree = t_.rows();
    const RowIndex* index = t_.row_index();
    const float row_height = t_.settings.row_height;
    std::vector<RowRecord> records;
    {
        const ui_shell::ScopedPerfSpan span("table.rows-walk");
        if (!tree || !index) return;
        float largest = 0.0f;
        // Taken over all sliding rows, not just those near the viewport, because a row far away in
        // the index may currently be drawn inside it.
        for (const auto& [node, offset] : t_.row_offsets_) largest = std::max(largest, std::fabs(offset));
        std::vector<std::uint64_t> far_rows;
        // The same limit as the cap in paint_window, which reads far_rows only beyond it. Nodes
        // that have no row in the index are left out.
        if (largest > std::max(body_.height, row_height)) {
            for (const auto& [node, offset] : t_.row_offsets_) {
                if (const auto row = index->row_of(*tree, node)) far_rows.push_back(*row);
            }
        }
        // The gap of a carried row pushes the rows after it one lower: walk one row further.
        const std::uint64_t extra = gap_ ? 1 : 0;
        std::vector<std::pair<std::uint64_t, float>> shifts;
        for (const SweepGeometry& geometry : geometries_) shifts.emplace_back(geometry.shift_row, geometry.shift);
        const auto ranges = paint_window(t_.vertical.offset, body_.height, row_height, index->visible(),
                                         largest + static_cast<float>(extra) * row_height, far_rows, shifts);
        // Ghosts first: the live rows moving up cover them.
        for (const Ghost& ghost : t_.ghosts_) {
            // An unanchored ghost stands on its own base and offset and is cut only by the body.
            // An anchored one belongs to a closing band and moves with it.
            if (!ghost.anchored) {
                const float y = snap(body_.y + ghost.base + ghost.offset - t_.vertical.offset);
                // Ghosts have no row position, so row is a placeholder 0. The kind set below is
                // what keeps them from being taken for the real row 0 when selection and hover are
                // matched.
                RowRecord record{0, ghost.node, ghost.depth, y, std::clamp(ghost.opacity, 0.0f, 1.0f), 0.0f, false, true, false};
                record.kind = RowKind::kGhost;
                if (y + row_height >= body_.y && y <= body_.y + body_.height) records.push_back(record);
                continue;
            }
            const auto geometry = std::find_if(geometries_.begin(), geometries_.end(),
                                               [&](const SweepGeometry& g) { return g.node == ghost.parent && g.closing; });
            // Without the closing band of its parent there is nothing to place or cut the ghost
            // by, so it is not painted.
            if (geometry == geometries_.end()) continue;
            // The parent is the row just before the band. The test for row 0 keeps the unsigned
            // subtraction from wrapping.
            const float parent_shift = geometry->first_row > 0 ? sweep_shift_at(geometries_, geometry->first_row - 1) : 0.0f;
            const float y = snap(body_.y + ghost.base + ghost.offset + geometry->trail - t_.vertical.offset);
            RowRecord record{0, ghost.node, ghost.depth, y, std::clamp(ghost.opacity, 0.0f, 1.0f), 0.0f, false, true, false};
            record.kind = RowKind::kGhost;
            // The band opens below the parent's bottom edge, wherever the parent's own slide puts it.
            const float band_top = screen_y(slot_of(geometry->first_row), parent_shift + slide_of(geometry->node));
            // A settling band covers its ghosts from below as it closes.
            const float band_bottom = geometry->style == SweepStyle::kSettling
                                          ? band_top + geometry->reveal_bottom - geometry->top
                                          : body_.y + body_.height;
            // The ghost starts at the lower of the band's top and its own cut: with the band at
            // 100, y at 90 and a cut of 4, it shows from 100. A settling band with top 200 and
            // reveal_bottom 240 then ends at 140.
            record.band = std::pair{std::max(band_top, y + ghost.cut), band_bottom};
            if (y + row_height >= body_.y && y <= body_.y + body_.height) records.push_back(record);
        }
        for (const auto& [first, last] : ranges) {
            index->window(*tree, first, static_cast<std::size_t>(last - first), window_rows_);
            for (std::size_t place = 0; place < window_rows_.size(); ++place) {
                const RowAt at = window_rows_[place];
                // place counts within this range only, so the range start has to be added to get
                // the row position.
                const std::uint64_t row = first + place;
                // slot_of gives the place on screen, which differs from the row position when a
                // carried row holds a gap open. Sweeps and bands are looked up by row, drawing
                // goes by slot.
                const std::uint64_t slot = slot_of(row);
                const auto offset = t_.row_offsets_.find(at.node);
                const float slide = offset == t_.row_offsets_.end() ? 0.0f : offset->second;
                const float shift = sweep_shift_at(geometries_, row);
                // Rounding is applied once, to the sum of slot, sweep and slide, so the parts do
                // not each add an error of their own.
                const float y = snap(screen_y(slot, shift) + slide);
                // The ranges include overscan, so many walked rows are still outside the body and
                // are dropped here, before the lookups below.
                if (y + row_height < body_.y || y > body_.y + body_.height) continue;
                // Children of an opening band show only below their parent's bottom edge; the row
                // just dropped glides in whole, over any band it lands in.
                std::optional<std::pair<float, float>> band;
                // The first opening band that contains the row decides the cut. Closing bands are
                // passed over, since they serve the ghosts above.
                for (const SweepGeometry& geometry : geometries_) {
                    if (t_.followed_row_ == at.node) break;
                    if (geometry.closing || row < geometry.first_row || row >= geometry.end_row) continue;
                    const float parent_shift = sweep_shift_at(geometries_, geometry.first_row - 1) + slide_of(geometry.node);
                    const float top = snap(screen_y(slot_of(geometry.first_row), parent_shift));
                    // A settling band shows its rows down to its reveal edge only.
                    const float bottom = geometry.style == SweepStyle::kSettling
                                             ? snap(top + geometry.reveal_bottom - geometry.top)
                                             : body_.y + body_.height;
                    band = std::pair{top, bottom};
                    break;
                }
                const auto fade = t_.row_fades_.find(at.node);
                const auto factor = t_.row_opacity_.find(at.node);
                // The two opacities multiply: a fade of 0.5 and a factor of 0.4 give 0.2. A
                // missing entry counts as 1.
                const float alpha = (fade == t_.row_fades_.end() ? 1.0f : std::clamp(fade->second, 0.0f, 1.0f)) *
                                    (factor == t_.row_opacity_.end() ? 1.0f : factor->second);
                const bool parent = !tree->children(at.node).empty();
                const bool emphasised = t_.view_->emphasised && t_.view_->emphasised(at.node);
                const auto deferred = t_.deferred_states_.find(at.node);
                // A deferred state takes precedence over the index, so the row can be shown as
                // open or closed independently of what the index already holds.
                const bool expanded =
                    deferred != t_.deferred_states_.end() ? deferred->second : !index->is_collapsed(at.node);
                RowRecord record{row, at.node, at.depth, y, alpha, 0.0f, parent, expanded, emphasised};
                // The sideways offset reaches only the cells; stripe, pill and row line are placed
                // from the table's own rectangle and stay put.
                if (t_.pending_node_ == at.node) record.dx = t_.pending_x_;
                record.band = band;
                records.push_back(record);
            }
        }
        if (held_) {
            // The carried row comes last, at full opacity and without a band. Its expanded state
            // is read from the table state by path, not from the index.
            RowRecord held{0, held_->node, held_->depth, held_->y, 1.0f, 0.0f, !tree->children(held_->node).empty(),
                           t_.state_.is_expanded(tree->path_of(held_->node)), false};
            held.kind = RowKind::kHeld;
            records.push_back(held);
        }
    }
    const ui_shell::ScopedPerfSpan span("table.rows-paint");
    for (const RowRecord& record : records) paint_row(record);
    column_lines();
    std::vector<TableOp>& ops = t_.paint_.ops;
    ops.insert(ops.end(), t_.paint_.overlay.begin(), t_.paint_.overlay.end());
    // Emptied after copying, or the carried row and dragged columns of this frame would be painted
    // again in the next.
    t_.paint_.overlay.clear();
}

Rect Table::FramePaint::row_clip(const RowRecord& record) const {
    if (!record.band) return body_;
    const auto [top, bottom] = *record.band;
    // A band whose bottom has passed its top gives height 0, which paint_row then skips.
    return ui_paint::intersect(body_, Rect{body_.x, top, body_.width, std::max(bottom - top, 0.0f)});
}

// Adds one row's operations from the bottom up: backing, stripe, pill, cell marks, drop highlight,
// row line, then the cells. The backing and cells of a carried row, and the cells of dragged
// columns, go to the overlay list; everything else goes to ops.
void Table::FramePaint::paint_row(const RowRecord& record) {
    std::vector<TableOp>& ops = t_.paint_.ops;
    std::vector<TableOp>& overlay = t_.paint_.overlay;
    const float row_height = t_.settings.row_height;
    const Rect bounds = row_clip(record);
    const Rect row_rect{t_.rect.x, record.y, t_.rect.width, row_height};
    const Rect visible = ui_paint::intersect(row_rect, bounds);
    // A remaining sliver of half a unit or less is not worth any operations, and this also drops
    // rows wholly outside their band.
    if (visible.height <= 0.5f) return;
    const bool live = record.kind == RowKind::kLive;
    const bool held = record.kind == RowKind::kHeld;

    // An opaque base under the carried row, pushed before its cells so that it hides the rows
    // below without hiding its own content.
    if (held) overlay.push_back(FillRecord{ui_paint::intersect({body_.x, record.y, body_.width, row_height}, body_), p_.base});

    // The stripe follows the row's position in the index, not its place on screen, so it travels
    // with a sliding row instead of flickering as the row passes others.
    if (live && t_.settings.zebra && record.row % 2 == 1 && p_.text_wash_faint.a > 0.0f) {
        ops.push_back(FillRecord{visible, faded(p_.text_wash_faint, record.alpha)});
    }

    // At most one pill is drawn: selection wins over hover, and hover over emphasis. With cell
    // selection on, the hovered row gets no wash, because paint_cell_marks marks the single cell,
    // but an emphasised row keeps its pill.
    std::optional<Rgba> pill;
    const bool emphasised = record.emphasised;
    if (!live) {
        // Ghosts and the carried row show no selection or hover.
    } else if (selected_ == record.row) {
        pill = p_.tone_3;
    } else if (hovered_ == record.row) {
        if (!t_.settings.cell_selection) {
            pill = p_.text_wash;
        } else if (emphasised) {
            pill = faded(p_.tone_3, kEmphasisShare);
        }
    } else if (emphasised) {
        pill = faded(p_.tone_3, kEmphasisShare);
    }
    if (pill) {
        // Limited to half the width so the two sides cannot cross. A width of 300 with an inset of
        // 8 leaves a pill 284 wide.
        const float inset = std::min(t_.rect.width / 2.0f, std::max(t_.settings.selection_inset, 0.0f));
        const Rect shape{t_.rect.x + inset, record.y, std::max(t_.rect.width - 2.0f * inset, 0.0f), row_height};
        const Rect cut = ui_paint::intersect(shape, bounds);
        const float radius = std::min(p_.corner_radius, row_height / 2.0f);
        // A corner is rounded only where the pill's real edge is visible. If the body cuts off the
        // top 10 units of a row, the top corners become square and the bottom ones stay round.
        const float top = cut.y > shape.y ? 0.0f : radius;
        const float bottom = cut.y + cut.height < shape.y + shape.height ? 0.0f : radius;
        if (!ui_paint::is_empty(cut)) ops.push_back(RoundedRectRecord{cut, {top, top, bottom, bottom}, faded(*pill, record.alpha)});
    }

    // Placed after the pill so that the cell range and the hovered cell show on top of it.
    if (live) paint_cell_marks(record);

    if (live && held_ && held_->onto == record.node) {
        ops.push_back(FillRecord{visible, faded(p_.accent, 0.18f)});
    }

    if (!held && t_.settings.row_lines && p_.rule.a > 0.0f) {
        const float device = std::max(std::round(scale_), 1.0f);
        // Height and position are rounded to device pixels separately, then the line's thickness
        // is taken off so it ends on the row's bottom edge. At scale 2, height 28 and y 100 this
        // is (56 + 200 - 2) / 2 = 127. Without a known scale the line sits one unit above the
        // bottom.
        const float top = scale_ > 0.0f ? (std::round(row_height * scale_) + std::round(record.y * scale_) - device) / scale_
                                        : record.y + row_height - 1.0f;
        const Rect line = ui_paint::intersect({t_.rect.x, top, t_.rect.width, hairline()}, bounds);
        if (!ui_paint::is_empty(line)) ops.push_back(FillRecord{line, faded(p_.rule, record.alpha)});
    }

    // order_ sets the painting order, while position stays the index into spans_ and dragged_leaf_
    // and tells pinned columns, which come first, from scrolled ones.
    for (const std::size_t position : order_) {
        const LeafSpan& span = spans_[position];
        const float x = span.x + column_offset(span.leaf) + record.dx;
        const Rect cell{x, record.y, span.width, row_height};
        Rect clip = ui_paint::intersect(cell, bounds);
        // Scrolled columns end at the pinned edge, otherwise their text would show through the
        // pinned columns.
        if (position >= pinned_ && pinned_ > 0) clip = cut_left(clip, pinned_edge_);
        if (ui_paint::is_empty(clip)) continue;
        const bool over = held || dragged_leaf_[position];
        // Only cells that stay below need the cut. Those of the carried row or a dragged column
        // are themselves the overlay and must remain whole.
        if (!over) {
            if (held_) clip = cut_out(clip, held_->y, held_->y + row_height, true);
            if (dragged_span_) clip = cut_out(clip, dragged_span_->first, dragged_span_->second, false);
            if (ui_paint::is_empty(clip)) continue;
        }
        // The base goes in just before the cell's own content, so the dragged column is opaque. A
        // carried row already has its backing from above.
        if (dragged_leaf_[position] && !held) overlay.push_back(FillRecord{clip, p_.base});
        paint_cell(record, position, cell, clip, over ? overlay : ops);
    }
}

// The cell range and the hovered cell, rounded where their edges are not cut by the body.
void Table::FramePaint::paint_cell_marks(const RowRecord& record) {
    std::vector<TableOp>& ops = t_.paint_.ops;
    const float row_height = t_.settings.row_height;
    const float radius = std::min(p_.corner_radius, row_height / 2.0f);
    // Draws one rounded rectangle over the columns first to last of this row. The pinned cut
    // applies only when the block starts in a scrolled column; one that starts in a pinned column
    // keeps its left edge.
    const auto block = [&](std::size_t first, std::size_t last, bool round_top, bool round_bottom, Rgba colour) {
        const float left = spans_[first].x, right = spans_[last].x + spans_[last].width;
        const Rect shape{left, record.y, right - left, row_height};
        Rect cut = ui_paint::intersect(shape, body_);
        if (first >= pinned_ && pinned_ > 0) cut = cut_left(cut, pinned_edge_);
        if (ui_paint::is_empty(cut)) return;
        const float top = round_top && cut.y <= shape.y ? radius : 0.0f;
        const float bottom = round_bottom && cut.y + cut.height >= shape.y + shape.height ? radius : 0.0f;
        ops.push_back(RoundedRectRecord{cut, {top, top, bottom, bottom}, faded(colour, record.alpha)});
    };
    // Each row draws its own slice of the range, and the slices join into one block. For rows 3 to
    // 5, row 3 rounds the top, row 4 nothing and row 5 the bottom; a range of one row rounds both.
    if (range_ && range_->first_row <= record.row && record.row <= range_->last_row) {
        block(range_->first_column, range_->last_column, record.row == range_->first_row,
              record.row == range_->last_row, p_.tone_3);
    }
    if (hovered_column_ && hovered_ == record.row) block(*hovered_column_, *hovered_column_, true, true, p_.text_wash);
}

// Gathers what a renderer needs for one cell: value, style, format, alignment and row flags. The
// result holds pointers into view_ and a renderer owned by paint_, so it must be used before
// either changes.
Table::CellContent Table::cell_content(const TablePalette& palette, const CellAt& at, HeaderNodeId leaf,
                                       std::size_t position) const {
    if (!view_ || !rows()) broken_rule("checked above: cells are painted and sampled only with rows in view");
    const TreeArena& tree = *rows();
    const ColumnRef ref = header_.node(leaf).column;
    const TableColumns& columns = view_->columns;
    const ColumnInfo* info = nullptr;
    // Starts as an empty text cell. A header leaf whose column or measure index is out of range
    // matches no branch below and stays that way.
    std::uint16_t kind = kTextCellKind;
    TableValue value;
    std::optional<std::size_t> extent_column;
    std::optional<PivotExtents> pivot_extent;
    if (header_.is_tree_column(leaf)) {
        kind = kTreeCellKind;
        // Leaf rows show the value of column 0 in the tree column; group rows leave the value
        // empty.
        if (!tree.is_group(at.node)) value = tree.node_cell_value(at.node, 0);
    } else if (ref.kind == ColumnRef::Kind::kColumn && ref.index < columns.columns.size()) {
        info = &columns.columns[ref.index];
        kind = info->cell_kind;
        value = tree.node_cell_value(at.node, ref.index);
        // Plain columns are identified by index for their extents, pivot columns by path and
        // measure, so at most one of the two is set.
        extent_column = ref.index;
    } else if (ref.is_pivot() && ref.measure < columns.measures.size()) {
        info = &columns.measures[ref.measure];
        kind = info->cell_kind;
        if (view_->pivot_cell_value) value = view_->pivot_cell_value(at.node, ref.path, ref.measure);
        pivot_extent = PivotExtents{&view_->pivot_cell_value, view_->pivot_extents, ref.path, ref.measure};
    }
    const auto found = paint_.renderers.find(kind);
    const auto fallback = paint_.renderers.find(kTextCellKind);
    // An entry with a null renderer counts as missing, so the text renderer steps in. own_kind
    // tells the caller whether that happened; renderer is null if there is no text renderer
    // either.
    const bool own_kind = found != paint_.renderers.end() && found->second;
    const CellRenderer* renderer = own_kind                                ? found->second.get()
                                   : fallback != paint_.renderers.end() ? fallback->second.get()
                                                                        : nullptr;
    return CellContent{CellPaint{std::move(value),
                                 tree,
                                 palette,
                                 extent_column,
                                 at.node,
                                 at.row,
                                 position,
                                 info ? &info->style : nullptr,
                                 info ? info->format : NumberFormat{},
                                 at.depth,
                                 at.expanded,
                                 at.has_children,
                                 at.emphasised,
                                 at.selected,
                                 at.hovered,
                                 info ? info->align : std::uint8_t{1},
                                 std::move(pivot_extent)},
                       renderer,
                       own_kind};
}

// Runs the cell's renderer into the shared scratch list and has translate turn the result into
// table operations in out, which is either the main list or the overlay.
void Table::FramePaint::paint_cell(const RowRecord& record, std::size_t position, const Rect& cell, const Rect& clip,
                                   std::vector<TableOp>& out) {
    // Ghosts and the carried row show no selection or hover, as their row marks do not.
    const bool live = record.kind == RowKind::kLive;
    // The position must lie inside the range in both directions; both ends are included.
    const bool in_range = range_ && range_->first_row <= record.row && record.row <= range_->last_row &&
                          range_->first_column <= position && position <= range_->last_column;
    const CellAt at{record.node,
                    record.row,
                    record.depth,
                    record.has_children,
                    record.expanded,
                    record.emphasised,
                    live && (selected_ == record.row || in_range),
                    live && hovered_ == record.row};
    const CellContent content = t_.cell_content(p_, at, spans_[position].leaf, position);
    if (!content.renderer) return;
    PaintOps& scratch = t_.paint_.scratch;
    // The scratch list is shared by all cells, so leftovers would be drawn again in this one.
    scratch.clear();
    // The renderer lays out in the whole cell, so a row half under the header keeps its text
    // where it was; what it paints is cut to the visible part.
    content.renderer->paint(content.paint, cell, scratch);
    translate(scratch, record, position, clip, out);
    scratch.clear();
}

// Draws a line at the right edge of every column but the last, over the full body height. They
// come after all the rows, so fills of the rows do not hide them.
void Table::FramePaint::column_lines() {
    if (!t_.settings.column_lines || !(p_.rule.a > 0.0f) || spans_.size() < 2) return;
    const float device = scale_ > 0.0f ? std::max(std::round(scale_), 1.0f) : 1.0f;
    for (std::size_t position = 0; position + 1 < spans_.size(); ++position) {
        const LeafSpan& span = spans_[position];
        const float right = span.x + span.width + column_offset(span.leaf);
        // Same pixel rounding as the row lines: a right edge at 200.3 at scale 2 gives (401 - 2) /
        // 2 = 199.5. column_offset is already included, so the line moves along with a shifted
        // column.
        const float left = scale_ > 0.0f ? (std::round(right * scale_) - device) / scale_ : right - 1.0f;
        Rect line = ui_paint::intersect({left, body_.y, hairline(), body_.height}, body_);
        // Lines of scrolled columns disappear once they pass under the pinned ones.
        if (position >= pinned_ && pinned_ > 0) line = cut_left(line, pinned_edge_);
        if (!ui_paint::is_empty(line)) t_.paint_.ops.push_back(FillRecord{line, p_.rule});
    }
}

}  // namespace velmar::table
