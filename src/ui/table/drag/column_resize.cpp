// Dragging a header cell's handle: the columns under it share the travel in proportion and
// never go under the minimum. Widths derive from the start widths and the whole travel, so
// moving back restores them exactly; they are stored on every move so the table relays out live.
#include <cmath>

#include "ui/table/header/width_rules.hpp"
#include "ui/table/table.hpp"

namespace velmar::table {

void Table::resize_motion(double x) {
    const double travel = x - resize_->start_x;
    if (std::fabs(travel) >= 3.0) double_click_.armed = false;  // a drag is not half of a double click
    const std::vector<float> widths =
        distribute_group_width(resize_->start_widths, static_cast<float>(travel), kMinColumnWidth);
    for (std::size_t at = 0; at < widths.size() && at < resize_->leaves.size(); ++at) {
        store_column_width(resize_->leaves[at], widths[at]);
    }
}

std::optional<TableEvent> Table::finish_resize(bool cancel) {
    const Resize drag = *std::exchange(resize_, std::nullopt);
    if (cancel) return std::nullopt;
    layout();
    const std::vector<LeafSpan> spans = leaf_spans();
    const auto [first_leaf, last_leaf] = header_.leaf_span(drag.node);
    const LeafSpan* first = nullptr;
    const LeafSpan* last = nullptr;
    for (const LeafSpan& span : spans) {
        if (span.leaf == first_leaf) first = &span;
        if (span.leaf == last_leaf) last = &span;
    }
    if (!first || !last) return std::nullopt;
    const float width = last->x + last->width - first->x;
    float start = 0.0f;
    for (const float part : drag.start_widths) start += part;
    if (std::fabs(width - start) <= 0.5f) return std::nullopt;
    return ColumnResized{header_.path_key(drag.node), width};
}

}  // namespace velmar::table
