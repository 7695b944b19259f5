/*
 * Copies a table's six persisted values into a live TableState and back out into a record. Both
 * directions pass widths through a filter, so a width that is NaN or infinite does not reach the
 * other side and its key is left without an entry.
 */
#include "dataview/dataview/spec/table_record.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::dataview {
namespace {

table::WidthMap to_width_map(const std::map<std::string, float>& widths) {
    table::WidthMap out;
    out.reserve(widths.size());
    for (const auto& [key, width] : widths) {
        if (std::isfinite(width)) out.emplace(key, width);
    }
    return out;
}

std::map<std::string, float> from_width_map(const table::WidthMap& widths) {
    std::map<std::string, float> out;
    for (const auto& [key, width] : widths) {
        // JSON has no number for NaN or infinity, so such a width is dropped before it gets into a
        // record.
        if (std::isfinite(width)) out.emplace(key, width);
    }
    return out;
}

}  // namespace

table::TableState to_table_state(const TableStateRecord& record) {
    table::PathSet collapsed(record.collapsed.begin(), record.collapsed.end());
    table::OrderMap order(record.order.begin(), record.order.end());
    return table::TableState(std::move(collapsed), record.selected, to_width_map(record.widths),
                             std::move(order), record.pivot_order)
        .with_pivot_widths(to_width_map(record.pivot_widths));
}

TableStateRecord record_of(const table::TableState& state) {
    TableStateRecord out;
    // One result is held for both iterators, so begin and end belong to the same set.
    const auto collapsed = state.collapsed();
    out.collapsed.assign(collapsed->begin(), collapsed->end());
    std::sort(out.collapsed.begin(), out.collapsed.end());
    out.selected = state.selected();
    out.widths = from_width_map(state.column_widths());
    out.order.insert(state.column_order().begin(), state.column_order().end());
    out.pivot_order = state.pivot_order();
    out.pivot_widths = from_width_map(state.pivot_widths());
    return out;
}

}  // namespace velmar::dataview
