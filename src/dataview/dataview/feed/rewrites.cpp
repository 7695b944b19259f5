// The feed card's rewrites of a specification: a presentation applied and derived, header sorts
// folded in, and a specification moved to another data type.
#include <algorithm>
#include <array>
#include <limits>

#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview {

namespace {

// Gives pointers into `spec`, so edits land in it. The order matters: hidden_ids collects in it
// and find_field returns the first match along it.
std::array<std::vector<FieldSpec>*, 4> lists_of(DataViewSpec& spec) {
    return {&spec.row_groupings, &spec.column_groupings, &spec.columns, &spec.pivot_columns};
}
std::array<const std::vector<FieldSpec>*, 4> lists_of(const DataViewSpec& spec) {
    return {&spec.row_groupings, &spec.column_groupings, &spec.columns, &spec.pivot_columns};
}

bool contains(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A field hidden in two lists is named twice. derive compares these results as sequences, so the
// same ids in another order count as a change.
std::vector<std::string> hidden_ids(const DataViewSpec& spec) {
    std::vector<std::string> ids;
    for (const auto* list : lists_of(spec))
        for (const FieldSpec& field : *list)
            if (field.hidden) ids.push_back(field.id);
    return ids;
}

std::vector<std::string> column_ids(const DataViewSpec& spec) {
    std::vector<std::string> ids;
    ids.reserve(spec.columns.size());
    for (const FieldSpec& column : spec.columns) ids.push_back(column.id);
    return ids;
}

const FieldSpec* find_field(const DataViewSpec& spec, std::string_view id) {
    for (const auto* list : lists_of(spec))
        for (const FieldSpec& field : *list)
            if (field.id == id) return &field;
    return nullptr;
}

// The first remaining column with each named id moves up, in the order named; the rest follow.
void reorder_columns(std::vector<FieldSpec>& columns, const std::vector<std::string>& order) {
    std::vector<FieldSpec> reordered;
    reordered.reserve(columns.size());
    std::vector<bool> taken(columns.size(), false);
    for (const std::string& id : order) {
        for (std::size_t index = 0; index < columns.size(); ++index) {
            // A taken column has been moved from, so its flag is tested before its id. Columns a,
            // b, c, a with order c, a, x become c, a, b, a; x matches nothing.
            if (taken[index] || columns[index].id != id) continue;
            taken[index] = true;
            reordered.push_back(std::move(columns[index]));
            break;
        }
    }
    for (std::size_t index = 0; index < columns.size(); ++index)
        if (!taken[index]) reordered.push_back(std::move(columns[index]));
    columns = std::move(reordered);
}

}  // namespace

std::optional<ColumnSortKey> column_sort_key(const FieldSpec& column, std::uint64_t position) {
    // An explicit kNone counts as unsorted, like no order at all. A sorted column without an index
    // gets the largest int32 and so follows the indexed ones.
    if (!column.sort_order || column.sort_order->is(SortOrder::Known::kNone)) return std::nullopt;
    return ColumnSortKey{position, column.sort_idx.value_or(std::numeric_limits<std::int32_t>::max()), column.id,
                         *column.sort_order};
}

std::vector<ColumnSortKey> ordered_column_sort_keys(const std::vector<FieldSpec>& columns) {
    std::vector<ColumnSortKey> keys;
    for (std::size_t position = 0; position < columns.size(); ++position)
        if (std::optional<ColumnSortKey> key = column_sort_key(columns[position], position)) keys.push_back(std::move(*key));
    // Equal indexes fall back to column position: columns with indexes none, 1, 0, none come out
    // as positions 2, 1, 0, 3.
    std::stable_sort(keys.begin(), keys.end(), [](const ColumnSortKey& a, const ColumnSortKey& b) {
        return a.sort_index != b.sort_index ? a.sort_index < b.sort_index : a.position < b.position;
    });
    return keys;
}

std::vector<SortKey> column_sort_keys(const std::vector<FieldSpec>& columns) {
    std::vector<SortKey> out;
    // Index and position are dropped once they have set the order, so indexes 5 and 9 give the
    // same keys as 0 and 1.
    for (ColumnSortKey& key : ordered_column_sort_keys(columns)) out.push_back(SortKey{std::move(key.id), std::move(key.order)});
    return out;
}

DataViewSpec Presentation::apply(const DataViewSpec& spec) const {
    DataViewSpec out = spec;
    for (auto* list : lists_of(out)) {
        for (FieldSpec& field : *list) {
            // A present list is the complete set: a field it does not name becomes visible, so an
            // empty list shows everything.
            if (hidden) field.hidden = contains(*hidden, field.id);
            if (const auto entry = format.find(field.id); entry != format.end()) field.format = entry->second;
        }
    }
    if (order) reorder_columns(out.columns, *order);
    if (sort) {
        for (FieldSpec& column : out.columns) {
            // A present sort replaces the column's own, so an empty one clears them all. The rank
            // becomes the index: for b then a, b gets 0 and a gets 1. The first entry naming an id
            // wins.
            column.sort_order.reset();
            column.sort_idx.reset();
            for (std::size_t rank = 0; rank < sort->size(); ++rank) {
                if ((*sort)[rank].id != column.id) continue;
                column.sort_order = (*sort)[rank].order;
                column.sort_idx = static_cast<std::int32_t>(rank);
                break;
            }
        }
    }
    return out;
}

// A part on which both specifications agree stays unset, and apply then leaves it alone. A sort
// removed since `base` becomes a present but empty list, which apply reads as a clearing.
Presentation Presentation::derive(const DataViewSpec& base, const DataViewSpec& current) {
    Presentation out;
    if (auto now = hidden_ids(current); now != hidden_ids(base)) out.hidden = std::move(now);
    if (auto now = column_ids(current); now != column_ids(base)) out.order = std::move(now);
    if (auto now = column_sort_keys(current.columns); now != column_sort_keys(base.columns)) out.sort = std::move(now);
    for (const auto* list : lists_of(current)) {
        for (const FieldSpec& field : *list) {
            const FieldSpec* before = find_field(base, field.id);
            // A field that `base` lacks counts as having had no format. A removed format is
            // recorded as an empty entry, so that apply clears it too.
            const std::optional<std::string> base_format = before ? before->format : std::nullopt;
            if (field.format != base_format) out.format.insert_or_assign(field.id, field.format);
        }
    }
    return out;
}

// Edits a copy, in each list that holds the id. A later override of the same id overwrites the
// order; one without a position keeps the field's index.
DataViewSpec::Sorted DataViewSpec::with_sort(const std::vector<SortOverride>& overrides) const {
    Sorted out{*this, {}};
    for (const SortOverride& entry : overrides) {
        bool matched = false;
        for (auto* list : lists_of(out.spec)) {
            for (FieldSpec& field : *list) {
                if (field.id != entry.id) continue;
                matched = true;
                field.sort_order = entry.order;
                if (entry.position) field.sort_idx = entry.position;
            }
        }
        if (matched) out.matched.push_back(entry.id);
    }
    return out;
}

// Consumes the object, whose moved members should not be read afterwards. Only what is assigned
// here carries over: the field lists and the rest of data_spec start from their defaults.
DataViewSpec DataViewSpec::retype(std::string_view type) && {
    DataViewSpec out;
    out.name = std::move(name);
    out.description = std::move(description);
    out.category = std::move(category);
    out.data_spec.type = std::string(type);
    out.chart_spec = std::move(chart_spec);
    out.include_leaves = include_leaves;
    out.show_totals = show_totals;
    return out;
}

}  // namespace velmar::dataview
