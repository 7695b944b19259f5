// The table's paint step: rows and header brought up to date, fits applied, the frame's geometry
// settled, the trace line, then the body, the header and the scrollbars recorded, and the label
// cache kept from growing without bound.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <unordered_set>

#include <fmt/format.h>

#include "base/log_line.hpp"
#include "paint/ui_paint/text.hpp"
#include "shell/ui_shell/perf.hpp"
#include "ui/table/header/width_rules.hpp"
#include "ui/table/perf_records.hpp"
#include "ui/table/paint_step/frame_paint.hpp"
#include "ui/table/trace.hpp"

namespace velmar::table {
namespace {

// A cache of this many labels or fewer is left alone, and the same number is added as slack to the
// threshold in prune_labels.
constexpr std::size_t kLabelCacheFloor = 64;

}  // namespace

// Measures from the request alone and copies its ticket and rows_generation into the result, which
// lets apply_fit tell later whether the answer still fits the table.
FitResult measure_fit_request(const FitRequest& request, ui_paint::FontSystem& fonts) {
    FitResult result{request.ticket, request.rows_generation, {}};
    for (const FitColumn& column : request.columns) {
        float widest = 0.0f;
        for (const FitEntry& entry : column.entries) {
            const float width =
                ui_paint::text_width_weighted(entry.text, entry.size, entry.line_height, entry.weight, fonts);
            // The running maximum has to stay the first argument: std::max then keeps it when a
            // width comes out as NaN.
            widest = std::max(widest, width + entry.padding);
        }
        // Rounding up and adding one leaves the text a little spare room: a widest entry of 49.3
        // gives 50 + 1 = 51. A column without entries measures 1, so its min_width decides
        // whenever that is larger.
        const float measured = column.entries.empty() ? 1.0f : std::ceil(widest) + 1.0f;
        result.columns.emplace_back(column.key, std::fmax(measured, column.min_width));  // a NaN side yields the other
    }
    return result;
}

void Table::paint(ui_paint::FontSystem& fonts, const TablePalette& palette, float scale) {
    FramePaint(*this, fonts, palette).run(scale);
}

// Without a positive scale there is no pixel grid to snap to, so the value passes through
// unchanged.
float Table::FramePaint::snap(float value) const {
    return scale_ > 0.0f ? ui_paint::snap(value, scale_) : value;
}

// The thickness, in logical units, of a line covering a whole number of device pixels, at least
// one. At scale 1.5 that is 2 / 1.5 = 1.33 units, at 1.25 it is 1 / 1.25 = 0.8. The negated test
// sends a NaN scale to the fallback of 1 as well.
float Table::FramePaint::hairline() const {
    if (!(scale_ > 0.0f)) return 1.0f;
    return std::max(std::round(scale_), 1.0f) / scale_;
}

// The order matters. The operation list is emptied before anything records into it, layout runs
// before the fits sample rows, and fits are applied before geometry reads the column spans.
// resolve_rows needs the body rectangle and the drop gap that geometry sets, and prune_labels
// needs the finished operation list. The inner braces end each performance span where its stage
// ends.
void Table::FramePaint::run(float scale) {
    scale_ = scale;
    t_.settings.pixel_scale = scale;
    t_.paint_.ops.clear();
    {
        const ui_shell::ScopedPerfSpan span("table.ensure_rows");
        t_.layout();
    }
    refit_tree_column();
    apply_fits();
    {
        const ui_shell::ScopedPerfSpan span("table.prepare.pre-rows");
        geometry();
        resolve_rows();
        if (table_trace_on()) trace_line();
    }
    paint_rows();
    {
        const ui_shell::ScopedPerfSpan span("table.header-paint");
        paint_header();
        paint_scrollbars();
    }
    prune_labels();
}

// Asks for a fit of the first leaf column, if it is the tree column, once for each pairing of rows
// generation and row set. The ask is only queued here; apply_fits, called next, turns it into a
// request.
void Table::FramePaint::refit_tree_column() {
    // Frozen rows wait: the refit samples them once the deferred rebuild has settled.
    if (!t_.settings.fit_tree_column || !t_.view_ || !t_.row_index() || t_.deferred_) return;
    const std::pair seen{t_.rows_generation_, t_.rows()};
    if (t_.fit_tree_seen_ == seen) return;
    // Noted before the leaf is examined, so a table whose first column is not a tree column does
    // not repeat the check every frame for the same rows.
    t_.fit_tree_seen_ = seen;
    const std::vector<HeaderNodeId> leaves = t_.header_.leaves();
    if (!leaves.empty() && t_.header_.is_tree_column(leaves.front())) t_.ask_fit(FitLeaves{{leaves.front()}});
}

// Takes the queued asks as one request, measures it on the spot and hands the answer to apply_fit.
// With fits_off set the asks stay queued.
void Table::FramePaint::apply_fits() {
    if (t_.settings.fits_off || t_.fit_asks_.empty()) return;
    std::optional<FitRequest> request;
    {
        const ui_shell::ScopedPerfSpan span("table.fit_sample");
        request = t_.take_fit_request();
    }
    if (!request) return;
    FitResult result;
    {
        const ui_shell::ScopedPerfSpan span("table.fit_inline");
        const auto started = std::chrono::steady_clock::now();
        result = measure_fit_request(*request, fonts_);
        // The time covers measuring only; sampling the rows has its own span above.
        perf_set_last_fit({request->columns.size(), std::chrono::steady_clock::now() - started});
    }
    (void)t_.apply_fit(result);
}

// Accepts a result only if its ticket is newer than the last one applied and no newer than the
// last one issued. With 4 applied and 6 issued, 5 and 6 pass; once 6 is in, a late 5 is turned
// away. The return value tells whether the widths were taken.
bool Table::apply_fit(const FitResult& result) {
    if (result.ticket <= fit_applied_ || result.ticket > fit_ticket_) {
        ui_shell::perf_mark_count("fit.rejected", 1);
        return false;
    }
    // The ticket counts as used even if the generation check below turns the result away, so the
    // same answer cannot come in twice.
    fit_applied_ = result.ticket;
    const std::vector<HeaderNodeId> leaves = header_.leaves();
    // Widths sampled from another generation of rows are dropped, and their columns are asked for
    // again. A rows_generation_ that tests false skips this check.
    if (rows_generation_ && result.rows_generation != rows_generation_) {
        ui_shell::perf_mark_count("fit.rejected", 1);
        for (const auto& [key, width] : result.columns) {
            // Keys are matched against every header node from 1 upward, not just the leaves, and
            // the first match is asked for through the leaves under it.
            for (HeaderNodeId node = 1; node < header_.size(); ++node) {
                if (header_.path_key(node) != key) continue;
                ask_fit(FitLeaves{header_.leaves_under(node)});
                break;
            }
        }
        return false;
    }
    const bool any_pivot = std::any_of(leaves.begin(), leaves.end(),
                                       [&](HeaderNodeId leaf) { return header_.node(leaf).column.is_pivot(); });
    // Sharing applies to a single fitted column in a table without horizontal scrolling or pivot
    // columns. Otherwise each width is stored by itself and neighbours keep theirs.
    if (!settings.horizontal_scroll && !any_pivot && result.columns.size() == 1) {
        share_fitted_width(result.columns.front().first, result.columns.front().second);
        return true;
    }
    for (const auto& [key, width] : result.columns) {
        // A column that has left the header since the request was made is skipped.
        if (const auto leaf = find_leaf_by_key(leaves, header_, key)) store_column_width(*leaf, width);
    }
    return true;
}

// Columns that share the table's width keep their total: the fitted column takes its width
// from its neighbours instead of pushing the last column out of view.
void Table::share_fitted_width(std::string_view key, float width) {
    const std::vector<LeafSpan> spans = leaf_spans();
    std::optional<std::size_t> position;
    std::vector<float> widths;
    widths.reserve(spans.size());
    // widths and the result of fit_column_width run parallel to spans, so one index serves all
    // three.
    for (std::size_t at = 0; at < spans.size(); ++at) {
        widths.push_back(spans[at].width);
        if (!position && header_.path_key(spans[at].leaf) == key) position = at;
    }
    if (!position) return;
    const std::vector<float> shared = fit_column_width(widths, *position, width, kMinColumnWidth);
    for (std::size_t at = 0; at < spans.size(); ++at) {
        const std::string path = header_.path_key(spans[at].leaf);
        const auto stored = state_.column_width(path);
        // Writes just the widths that differ, so columns the fit did not move cause no state
        // change.
        if (!stored || *stored != shared[at]) state_.set_column_width(path, shared[at]);
    }
}

// column_paint_order reads the spans and pinned count set here, and row_drag_state reads body_, so
// both come after those assignments.
void Table::FramePaint::geometry() {
    spans_ = t_.leaf_spans();
    const std::vector<HeaderNodeId> leaves = t_.header_.leaves();
    pinned_ = t_.pinned_count(leaves);
    pinned_edge_ = t_.pinned_edge(spans_, pinned_);
    const float header = t_.header_height();
    const RectF& r = t_.rect;
    // A header taller than the table leaves a body of height zero, not a negative one.
    body_ = {r.x, r.y + header, r.width, std::max(r.height - header, 0.0f)};
    content_width_ = t_.settings.reserve_scrollbar ? t_.available_width() : r.width;
    column_paint_order();
    row_drag_state();
    geometries_ = t_.sweep_geometries();
}

// From a row slot to a y on screen: with the body at 30, rows of 24 and a scroll offset of 100,
// slot 10 with no shift lands at 30 + 240 - 100 = 170.
float Table::FramePaint::screen_y(std::uint64_t slot, float shift) const {
    return body_.y + static_cast<float>(slot) * t_.settings.row_height + shift - t_.vertical.offset;
}

// Pinned columns cover scrolled ones and the columns being reordered cover all: they are drawn
// last, at the pointer's clamped edge rather than in their slot.
void Table::FramePaint::column_paint_order() {
    // A copy, so the drag shift written below lasts for this frame's painting and leaves the
    // table's own offsets untouched.
    offsets_ = t_.column_offsets_;
    dragged_leaf_.assign(spans_.size(), false);
    dragged_node_.assign(t_.header_.size(), false);
    dragged_span_.reset();
    if (t_.reorder_ && t_.reorder_->moved) {
        const Reorder& drag = *t_.reorder_;
        if (const auto siblings = t_.sibling_spans(drag.node, spans_); siblings && siblings->position < siblings->extents.size()) {
            const float left = t_.clamped_left(*siblings, drag.x, drag.grab);
            // How far the dragged group has moved from its slot. Every leaf under it takes this
            // one shift, which keeps a group of columns together.
            const float shift = left - siblings->extents[siblings->position].first;
            const std::vector<HeaderNodeId> leaves = t_.header_.leaves_under(drag.node);
            for (std::size_t position = 0; position < spans_.size(); ++position) {
                if (std::find(leaves.begin(), leaves.end(), spans_[position].leaf) == leaves.end()) continue;
                dragged_leaf_[position] = true;
                offsets_[spans_[position].leaf] = shift;
                const float left = spans_[position].x + shift, right = left + spans_[position].width;
                // Grows to the union of the moved leaves' extents, so a dragged group yields one
                // span from its leftmost to its rightmost edge.
                dragged_span_ = dragged_span_ ? std::pair{std::min(dragged_span_->first, left), std::max(dragged_span_->second, right)}
                                              : std::pair{left, right};
            }
            // Marks the dragged header node and everything below it, so header cells at each level
            // of the group count as dragged, not just its leaves.
            std::vector<HeaderNodeId> subtree{drag.node};
            while (!subtree.empty()) {
                const HeaderNodeId node = subtree.back();
                subtree.pop_back();
                dragged_node_[node] = true;
                for (const HeaderNodeId child : t_.header_.node(node).children) subtree.push_back(child);
            }
        }
    }
    order_.resize(spans_.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    // Sorts scrolled columns first, then pinned ones, then dragged ones; stability keeps
    // left-to-right order within each band. With four columns, the first pinned and the third
    // dragged, the indices come out as 1, 3, 0, 2.
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) -> bool {
        if (dragged_leaf_[a] != dragged_leaf_[b]) return dragged_leaf_[b];
        return a >= pinned_ && b < pinned_;
    });
}

// A leaf without an entry stands in its slot, at offset 0. For dragged leaves the value is the
// drag shift.
float Table::FramePaint::column_offset(HeaderNodeId leaf) const {
    const auto found = offsets_.find(leaf);
    return found == offsets_.end() ? 0.0f : found->second;
}

// Sets gap_ from the drop gap, and held_ only when one of the table's own rows is actively
// dragged. held_ stays empty otherwise.
void Table::FramePaint::row_drag_state() {
    held_.reset();
    gap_ = t_.drop_gap();
    if (!gap_ || !t_.rows() || !t_.drag_row_ || !t_.row_drag_active_) return;  // an outside preview holds no row
    const RowDrag& drag = *t_.drag_row_;
    const float row_height = t_.settings.row_height;
    Held held;
    held.node = drag.node;
    held.depth = t_.rows()->depth(drag.node);
    if (drag.target == DropKind::kOnto) {
        held.onto = drag.target_node;
        // Dropping onto a row makes the held row its child, so it is shown one level deeper: a
        // target at depth 2 gives 3. Between rows the drop place decides, and with no place the
        // row keeps its own depth.
        held.depth = static_cast<std::uint16_t>(t_.rows()->depth(drag.target_node) + 1);
    } else if (const auto place = t_.row_drop_target()) {
        held.depth = place->depth;
    }
    // std::clamp needs its bounds in order, so a body shorter than one row still gets a lower
    // bound no higher than its top.
    const float lowest = std::max(body_.y + body_.height - row_height, body_.y);
    held.y = snap(std::clamp(static_cast<float>(drag.y) - t_.row_drag_grab_, body_.y, lowest));
    held_ = held;
}

// Works out the hovered row, the selected row and the selected cell block as positions among the
// visible rows. Each is cleared first, so an early return leaves it empty and not stale.
void Table::FramePaint::resolve_rows() {
    hovered_.reset();
    const std::uint64_t count = t_.row_index() ? t_.row_index()->visible() : 0;
    // Nothing is hovered while a drop gap, column reorder, resize or scrollbar drag is under way.
    const bool gesture = gap_ || t_.reorder_ || t_.resize_ || t_.vertical_thumb_.is_dragging() ||
                         t_.horizontal_thumb_.is_dragging();
    if (t_.pointer && !gesture && t_.settings.row_height > 0.0f) {
        const ui_paint::Point at = *t_.pointer;
        const bool inside_x = at.x >= t_.rect.x && at.x < t_.rect.x + content_width_;
        const bool inside_y = at.y >= body_.y && at.y < body_.y + body_.height;
        if (inside_x && inside_y) {
            // A pointer 65 below the body's top, scrolled by 100 with rows of 24, gives floor(165
            // / 24) = row 6. The space below the last row yields no hover.
            const double row = std::floor((at.y - body_.y + t_.vertical.offset) / t_.settings.row_height);
            if (row >= 0.0 && row < static_cast<double>(count)) hovered_ = static_cast<std::uint64_t>(row);
        }
    }
    // Looks a path up only when the path, row set, collapse revision or visible count has changed.
    // The key is stored before the lookup, so a path that is not found is remembered too and not
    // searched for on each frame.
    const auto resolve = [&](PathRow& cache, const std::optional<std::string>& path) {
        const PathRow::Key key{path, t_.rows(), t_.state_.collapse_revision(), count};
        if (cache.key == key) return cache.row;
        cache.key = key;
        cache.row.reset();
        if (path && t_.rows() && t_.row_index()) {
            if (const auto node = t_.rows()->row_by_path(*path)) cache.row = t_.row_index()->row_of(*t_.rows(), *node);
        }
        return cache.row;
    };
    TablePaintState& paint = t_.paint_;
    selected_ = resolve(paint.selected, t_.state_.selected());

    range_.reset();
    hovered_column_.reset();
    if (!t_.settings.cell_selection) return;
    if (hovered_ && t_.pointer) {
        for (std::size_t position = 0; position < spans_.size(); ++position) {
            const LeafSpan& span = spans_[position];
            // The bounds are half-open, so a pointer on a shared edge belongs to the column on the
            // right. The tree column does not count as a hovered cell.
            if (span.x <= t_.pointer->x && t_.pointer->x < span.x + span.width && !t_.header_.is_tree_column(span.leaf)) {
                hovered_column_ = position;
            }
        }
    }
    const auto& cells = t_.state_.cell_range();
    if (!cells) return;
    std::vector<HeaderNodeId> leaves;
    leaves.reserve(spans_.size());
    for (const LeafSpan& span : spans_) leaves.push_back(span.leaf);
    const auto column_of = [&](std::string_view key) { return leaf_position_by_key(leaves, t_.header_, key); };
    const auto anchor = resolve(paint.anchor, cells->anchor_row);
    const auto focus = resolve(paint.focus, cells->focus_row);
    const auto anchor_column = column_of(cells->anchor_column);
    const auto focus_column = column_of(cells->focus_column);
    if (!anchor || !focus || !anchor_column || !focus_column) return;
    // The anchor may lie below or to the right of the focus, so the corners are put in order:
    // anchor row 9 and focus row 4 give rows 4 to 9. If either end is hidden or gone, there is no
    // block.
    range_ = CellBlock{std::min(*anchor, *focus), std::max(*anchor, *focus), std::min(*anchor_column, *focus_column),
                       std::max(*anchor_column, *focus_column)};
}

std::string Table::FramePaint::drag_text() const {
    if (t_.drag_row_) {
        return fmt::format("row(node={},slot={},active={})", t_.drag_row_->node, t_.drag_row_->slot, t_.row_drag_active_);
    }
    if (t_.reorder_) return "column";
    if (t_.resize_) return "resize";
    return "none";
}

void Table::FramePaint::trace_line() const {
    const auto pointer = t_.pointer ? fmt::format("({:.1f},{:.1f})", t_.pointer->x, t_.pointer->y) : std::string("none");
    std::string line = fmt::format(
        "[table-trace] rows={} scroll={:.2f} vp={:.1f} virt={:.1f} offsets={} sweeps={} ghosts={} fades={} drag={} "
        "pending_toggle={} cursor={} body=({:.1f},{:.1f},{:.1f},{:.1f})",
        t_.row_index() ? t_.row_index()->visible() : 0, t_.vertical.offset, t_.vertical.view, t_.vertical.content,
        t_.row_offsets_.size(), t_.sweeps_.size(), t_.ghosts_.size(), t_.row_fades_.size(), drag_text(), t_.pending_toggle_.value_or("none"), pointer, body_.x,
        body_.y, body_.width, body_.height);
    // Logs only when something in the text has changed, so a still table is silent while tracing
    // is on.
    if (line == t_.paint_.trace) return;
    log::line("table", line);
    t_.paint_.trace = std::move(line);
}

// Drops labels that no text operation of this frame names, but only once the cache has well
// outgrown the frame. With 50 labels named, pruning starts above 4 * 50 + 64 = 264 entries, so
// small scrolls do not discard labels that may soon return. The first size check spares small
// caches the walk over the operations.
void Table::FramePaint::prune_labels() {
    LabelCache& labels = t_.paint_.labels;
    if (labels.size() <= kLabelCacheFloor) return;
    std::unordered_set<LabelKey, LabelKeyHash> named;
    for (const TableOp& op : t_.paint_.ops) {
        if (const auto* text = std::get_if<CellTextRecord>(&op)) named.insert(text->label);
    }
    if (labels.size() <= 4 * named.size() + kLabelCacheFloor) return;
    std::erase_if(labels, [&](const auto& entry) { return !named.contains(entry.first); });
}

}  // namespace velmar::table
