/*
 * Turns a column list into (id, order) pairs in the order the sorts apply. Columns become keys or
 * drop out, the keys are sorted by index, and the index and position are then stripped off.
 */
#include "dataview/velmar_dataview/mock/sort_keys.hpp"

#include <algorithm>
#include <limits>

namespace velmar::velmar_dataview {

std::optional<ColumnSortKey> column_sort_key(const dataview::FieldSpec& column, std::size_t position) {
    if (!column.sort_order || column.sort_order->is(dataview::SortOrder::Known::kNone)) return std::nullopt;
    // Without an index a column sorts after those with smaller ones: indexes unset, 2, 1 at
    // positions 0, 1, 2 come out as positions 2, 1, 0.
    return ColumnSortKey{position, column.sort_idx.value_or(std::numeric_limits<std::int32_t>::max()),
                         column.id, *column.sort_order};
}

std::vector<std::pair<std::string, dataview::SortOrder>> column_sort_keys(
    const std::vector<dataview::FieldSpec>& columns) {
    std::vector<ColumnSortKey> keys;
    for (std::size_t position = 0; position < columns.size(); ++position) {
        if (auto key = column_sort_key(columns[position], position)) keys.push_back(std::move(*key));
    }
    // Positions are unique and ascending already, so a stable sort by index alone suffices.
    std::stable_sort(keys.begin(), keys.end(), [](const ColumnSortKey& a, const ColumnSortKey& b) {
        return a.sort_index < b.sort_index;
    });
    std::vector<std::pair<std::string, dataview::SortOrder>> out;
    out.reserve(keys.size());
    for (ColumnSortKey& key : keys) out.emplace_back(std::move(key.id), std::move(key.order));
    return out;
}

}  // namespace velmar::velmar_dataview
