// The pointer-down handler: it closes what is open, then takes the press for a scrollbar, a
// level button, a header cell (click, reorder, resize, or a fit on a double click of a handle)
// or a body cell (a renderer's claim, a row's toggle, a row or cell selection, a row drag).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "base/log_line.hpp"
#include "shell/ui_shell/perf.hpp"
#include "ui/table/paint_step/frame_paint.hpp"
#include "ui/table/trace.hpp"

namespace velmar::table {
namespace {

// Decides what a press means by trying regions in a fixed order: scrollbars, the header band, then
// the body row and its cell; the first that takes it ends the search. Much of the result is only
// armed here, as a level button, header click, pending toggle or row drag. pointer_move cancels or
// promotes these once the pointer travels, and release carries out what is left. Selections and
// renderer claims are instead returned as events straight away.
constexpr std::uint64_t kDoubleClickMs = 400;

}  // namespace

// An empty result does not mean the press was ignored: thumbs, header gestures and pending toggles
// return nothing here and act later. fit_all matters only on the second press of a double click on
// a column handle.
std::optional<TableEvent> Table::press(double x, double y, std::uint64_t time_ms, bool fit_all) {
    // A gesture still open from an earlier press is ended with true, where release passes false,
    // and its event is discarded. This comes before the layout and the hit tests, so the new press
    // starts without leftovers.
    if (drag_row_) (void)finish_row_drag(true);
    cell_drag_select_ = false;
    pending_toggle_.reset();
    header_click_.armed = false;
    level_button_.reset();
    level_request_.reset();
    if (reorder_ || resize_) (void)finish_header_drag(true);
    layout();
    // Each press disarms the double click but keeps its node and time, so a press elsewhere
    // between two presses on a handle breaks the pair.
    const DoubleClick previous = std::exchange(double_click_, DoubleClick{false, double_click_.node, double_click_.time});
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);

    if (vertical_thumb_.press(vertical, vertical_track(), fx, fy)) return std::nullopt;
    if (settings.horizontal_scroll && horizontal_thumb_.press(horizontal, hscrollbar_rect(), fx, fy)) return std::nullopt;
    // With a reserved strip, a press there that no thumb took stops here and reaches neither
    // header nor body.
    if (settings.reserve_scrollbar &&
        (y < rect.y || y > rect.y + rect.height || x < rect.x || x > rect.x + available_width())) {
        return std::nullopt;
    }

    if (y >= rect.y && y < rect.y + header_band()) {
        const std::vector<LeafSpan> spans = leaf_spans();
        const HeaderHit hit =
            header_hit(header_, clip_spans(spans, false), rect.y, settings.header_row_height, fx, fy);
        const bool leaf = hit.kind != HeaderHitKind::kNothing && header_.is_leaf(hit.node);
        // A column handle wins over a level button lying under the same point; elsewhere in the
        // header the buttons come first.
        if (hit.kind != HeaderHitKind::kEdge) {
            if (const auto buttons = level_buttons(spans)) {
                const auto inside = [&](const RectF& r) {
                    return fx >= r.x && fx <= r.x + r.width && fy >= r.y && fy <= r.y + r.height;
                };
                const std::optional<std::uint8_t> button =
                    inside(buttons->first) ? std::optional<std::uint8_t>{0}
                                           : inside(buttons->second) ? std::optional<std::uint8_t>{1} : std::nullopt;
                if (button) {
                    // The press point is kept so that pointer_move can drop the button after
                    // enough travel.
                    level_button_ = LevelPress{*button, x, y};
                    return std::nullopt;
                }
            }
            double_click_.time = time_ms;
            if (!settings.header_gestures || hit.kind == HeaderHitKind::kNothing) {
                header_click_ = HeaderClick{leaf && hit.kind == HeaderHitKind::kBody, hit.node, x, y};
                return std::nullopt;
            }
        } else {
            double_click_.time = time_ms;
            if (!settings.header_gestures) {
                header_click_ = HeaderClick{leaf, hit.node, x, y};
                return std::nullopt;
            }
            if (settings.resizable_columns) {
                // The second press must hit the same node less than 400 ms later: 1000 then 1399
                // is a pair, 1000 then 1400 is not. Requiring a later time first also keeps the
                // unsigned subtraction from wrapping.
                const bool second = previous.armed && previous.node == hit.node && time_ms > previous.time &&
                                    time_ms - previous.time < kDoubleClickMs;
                if (second) {
                    // Left disarmed, so a third quick press begins a new pair instead of asking
                    // for another fit.
                    double_click_ = DoubleClick{false, hit.node, time_ms};
                    if (fit_all) {
                        ask_fit(FitAll{});
                    } else {
                        // On a group's handle this covers the leaves under that group.
                        ask_fit(FitLeaves{header_.leaves_under(hit.node)});
                    }
                    ui_shell::perf_mark_count("fit.asked", 1);
                    return std::nullopt;
                }
                double_click_ = DoubleClick{true, hit.node, time_ms};
            } else {
                double_click_ = DoubleClick{false, double_click_.node, time_ms};
            }
        }
        const bool resizing = hit.kind == HeaderHitKind::kEdge && settings.resizable_columns;
        if (resizing) {
            // The resize starts from the widths at the press and the press position x.
            auto [leaves, widths] = leaf_width_snapshot(header_.leaves_under(hit.node), spans);
            resize_ = Resize{std::move(widths), std::move(leaves), hit.node, x};
        } else if (hit.kind == HeaderHitKind::kBody && *settings.header_gestures) {
            (void)begin_reorder(hit.node, x, y);
        }
        // A press on a leaf's body may arm a click and a reorder together; release drops the click
        // if the reorder moved. A resize never arms one.
        header_click_ = HeaderClick{leaf && !resizing, hit.node, x, y};
        return std::nullopt;
    }

    const auto row = body_row_at(x, y);
    if (!row || !rows()) return std::nullopt;
    const auto at = row_index()->node_at(*rows(), *row);
    if (!at) return std::nullopt;
    const std::string path = rows()->path_of(at->node);
    // The row's top on screen, the inverse of body_row_at: body top 100, row 3, height 20 and
    // offset 50 give 110.
    const float row_top = body_top() + static_cast<float>(*row) * settings.row_height - vertical.offset;

    CellHitCode claim;
    std::size_t column = 0;
    const std::vector<LeafSpan> spans = clip_spans(leaf_spans(), settings.reserve_scrollbar);
    for (std::size_t position = 0; position < spans.size(); ++position) {
        const LeafSpan& span = spans[position];
        // Spans are half open, so a point on the border between two columns belongs to the right
        // one.
        if (!(span.x <= fx && fx < span.x + span.width)) continue;
        column = position;
        const bool parent = !rows()->children(at->node).empty();
        const CellAt cell_at{at->node,
                             *row,
                             at->depth,
                             parent,
                             state_.is_expanded(path),
                             view_->emphasised && view_->emphasised(at->node),
                             state_.selected() == path || in_cell_range(*row, position, spans),
                             true};
        const TablePalette palette{};
        const CellContent content = cell_content(palette, cell_at, span.leaf, position);
        // An unregistered kind paints with the text renderer, which never claims a press.
        if (!content.own_kind || !content.renderer) break;
        claim = content.renderer->hit(content.paint, Rect{span.x, row_top, span.width, settings.row_height}, fx, fy);
        break;
    }
    if (table_trace_on()) {
        log::line("table", fmt::format("[table-trace] press at ({:.1f},{:.1f}) row={} node={} claimed={} scroll={:.2f} rows={}",
                                       x, y, *row, at->node, claim.code, vertical.offset, row_index()->visible()));
    }

    // The press point is stored twice, as the fixed start for measuring travel and as the current
    // position. The grab is the distance from the row's top to the pointer, 5 for a press at 115
    // on a row at 110. The drag stays inactive until pointer_move sees enough travel.
    const auto arm_row_drag = [&] {
        if (!can_drag_row(at->node)) return;
        drag_row_ = RowDrag{DropKind::kBetween, kRootNode, path, at->node, x, y, x, y, 0};
        row_drag_grab_ = static_cast<float>(y) - row_top;
        row_drag_active_ = false;
    };
    // Code 0 toggles the row, but only on release, so that the same press can still turn into a
    // row drag.
    if (claim.code == 0) {
        pending_toggle_ = path;
        arm_row_drag();
        return std::nullopt;
    }
    // Code 2 selects at once. A cell selection leaves the row drag unarmed, since further moves
    // extend the range; without a leaf under the pointer the whole row is selected instead.
    if (claim.code == 2) {
        if (settings.cell_selection) {
            if (const auto leaf = header_leaf_at(fx)) {
                state_.select_cell(path, leaf->second);
                cell_drag_select_ = true;
                return CellSelected{path, leaf->second};
            }
        }
        state_.set_selection(path);
        arm_row_drag();
        return RowSelected{path};
    }
    // Other codes go to the caller, with the column given as a position among the clipped spans,
    // not as a leaf id.
    return CellHit{path, claim.code, claim.detail, column};
}

// Tests a cell against the rectangle between anchor and focus, borders included and in either
// order: anchor row 5 and focus row 2 cover rows 2 to 5. The position must be an index into the
// same spans that are passed in.
bool Table::in_cell_range(std::uint64_t row, std::size_t position, const std::vector<LeafSpan>& spans) const {
    const auto& cells = state_.cell_range();
    if (!settings.cell_selection || !cells || !rows() || !row_index()) return false;
    // The range holds paths and keys, so its corners are looked up again in the current rows and
    // columns on each call.
    const auto row_of = [&](const std::string& path) -> std::optional<std::uint64_t> {
        const auto node = rows()->row_by_path(path);
        return node ? row_index()->row_of(*rows(), *node) : std::nullopt;
    };
    std::vector<HeaderNodeId> leaves;
    leaves.reserve(spans.size());
    for (const LeafSpan& span : spans) leaves.push_back(span.leaf);
    const auto anchor = row_of(cells->anchor_row), focus = row_of(cells->focus_row);
    const auto anchor_column = leaf_position_by_key(leaves, header_, cells->anchor_column);
    const auto focus_column = leaf_position_by_key(leaves, header_, cells->focus_column);
    // If one corner can't be found, for example because its column is not in the spans, no cell
    // counts as in the range.
    if (!anchor || !focus || !anchor_column || !focus_column) return false;
    return std::min(*anchor, *focus) <= row && row <= std::max(*anchor, *focus) &&
           std::min(*anchor_column, *focus_column) <= position && position <= std::max(*anchor_column, *focus_column);
}

}  // namespace velmar::table
