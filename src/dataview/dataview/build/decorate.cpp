/*
 * Adds the comparison with the previous answer to a built view. The group nodes are listed once
 * with their paths, and those paths are the keys that find each group's row in the diff. Value
 * columns, then pivot measures, are paired by position with the specification's fields; a
 * qualifying one gets a companion column filled from the diff's deltas. Group rows the diff lists
 * as added are flagged last, whether or not companions were made.
 */
#include "dataview/dataview/build/decorate.hpp"

#include <fmt/format.h>

#include "ui/table_model/table_columns.hpp"

namespace velmar::dataview {
namespace {

using table::NodeId;

// `path` is one buffer shared by the whole recursion: each segment is pushed before descending and
// popped after, and `out` receives a copy. Adding the group before its children gives pre-order. A
// child that is not a group is skipped together with anything below it.
void collect_group_paths(const TableData& data, NodeId parent, RowPath& path,
                         std::vector<GroupPath>& out) {
    for (const NodeId child : data.tree.children(parent)) {
        if (!data.tree.is_group(child)) continue;
        path.push_back(data.tree.segment_of(child));
        out.push_back({child, path});
        collect_group_paths(data, child, path, out);
        path.pop_back();
    }
}

bool is_number(const std::optional<CellValue>& value) {
    return value && std::holds_alternative<double>(*value);
}

// "INT", "LONG" or "DOUBLE".
bool is_number_of(const FieldSpec& field) {
    using Known = ValueTypeWords::Known;
    return field.return_type && (field.return_type->is(Known::kInt) || field.return_type->is(Known::kLong) ||
                                 field.return_type->is(Known::kDouble));
}

// Whether a value column gets a companion: numbers in its group cells, a numeric return type,
// or numbers on either side of a change the diff records under it.
bool qualifies(const TableData& data, const std::vector<GroupPath>& groups, std::size_t position,
               const FieldSpec& field, const ViewDiff& diff) {
    // Just group rows are examined here, so numbers found solely in leaf rows do not count by
    // themselves.
    for (const GroupPath& group : groups) {
        if (data.cell(group.node, position).is_number()) return true;
    }
    if (is_number_of(field)) return true;
    // A key without a pivot part addresses the plain column's cell. Every row of the diff is
    // searched, including any whose path matches no group in the view.
    const CellKey key{field.id, std::nullopt};
    for (const auto& [path, row] : diff.rows) {
        const auto cell = row.cells.find(key);
        if (cell != row.cells.end() && (is_number(cell->second.before) || is_number(cell->second.after))) {
            return true;
        }
    }
    return false;
}

// The text must equal the pivot part of the diff's cell keys, or the lookups find nothing:
// {"2024", "Q1"} gives "2024 / Q1".
std::string path_joined(const std::vector<std::string>& path) {
    std::string text;
    for (std::size_t level = 0; level < path.size(); ++level) {
        if (level > 0) text += " / ";
        text += path[level];
    }
    return text;
}

// A measure qualifies when, under any pivot path, a group holds a number in it, its field
// returns numbers, or the diff saw numbers in it.
bool measure_qualifies(const TableData& data, const std::vector<GroupPath>& groups, std::size_t measure,
                       const FieldSpec& field, const ViewDiff& diff, const std::vector<std::string>& pivot_keys) {
    for (std::size_t path = 0; path < data.pivot_paths.size(); ++path) {
        for (const GroupPath& group : groups) {
            if (data.pivot_cell_value(group.node, path, measure).is_number()) return true;
        }
    }
    if (is_number_of(field)) return true;
    for (const std::string& pivot : pivot_keys) {
        const CellKey key{field.id, pivot};
        for (const auto& [row_path, row] : diff.rows) {
            const auto cell = row.cells.find(key);
            if (cell != row.cells.end() && (is_number(cell->second.before) || is_number(cell->second.after))) {
                return true;
            }
        }
    }
    return false;
}

// Companion measures of a pivot view: each qualifying visible pivot column gets a "Δ prev"
// measure under every pivot path, filled from the diff's cells keyed by the path's text.
void decorate_measures(TableData& data, const DataViewSpec& spec, const std::vector<GroupPath>& groups,
                       const ViewDiff& diff) {
    // Companion names must avoid the measure keys, and also the path segments below the first
    // level. This set is separate from the one decorate_changes keeps for columns.
    std::set<std::string> taken;
    for (const ViewColumn& measure : data.measures) taken.insert(measure.key);
    for (const std::vector<std::string>& path : data.pivot_paths) {
        for (std::size_t level = 1; level < path.size(); ++level) taken.insert(path[level]);
    }
    std::vector<std::string> pivot_keys;
    for (const std::vector<std::string>& path : data.pivot_paths) pivot_keys.push_back(path_joined(path));
    // Measures with a range have no counterpart in this pairing, so they are left out before
    // matching by position. If the second of three measures has a range, the list is {0, 2} and
    // the second pivot field pairs with measure 2.
    std::vector<std::size_t> value_measures;
    for (std::size_t measure = 0; measure < data.measures.size(); ++measure) {
        if (!data.measures[measure].range) value_measures.push_back(measure);
    }
    std::vector<std::pair<const FieldSpec*, ViewColumn>> made;
    const std::size_t pairs = std::min(spec.pivot_columns.size(), value_measures.size());
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        const FieldSpec& field = spec.pivot_columns[pair];
        if (!measure_qualifies(data, groups, value_measures[pair], field, diff, pivot_keys) || field.hidden) continue;
        // The field pointer refers into `spec.pivot_columns`, which is not modified here, so it
        // stays valid until the cells are filled. delta_column also records the new name, keeping
        // later companions distinct.
        made.emplace_back(&field, delta_column(field, taken));
    }
    if (made.empty()) return;
    // Cells are addressed by path and measure, so every path's block widens by the new measures.
    const std::size_t old_count = data.measures.size();
    const std::size_t new_count = old_count + made.size();
    for (std::vector<table::TableValue>& cells : data.pivot_cells) {
        if (cells.empty()) continue;
        // Cells lie path by path. Going from 2 measures to 3, path 1's first cell moves from index
        // 2 to index 3, and indexes 2 and 5 become the companions' slots of paths 0 and 1. Without
        // this shift old values would be read under the wrong path or measure.
        std::vector<table::TableValue> wide(data.pivot_paths.size() * new_count);
        for (std::size_t path = 0; path < data.pivot_paths.size(); ++path) {
            for (std::size_t measure = 0; measure < old_count; ++measure) {
                const std::size_t from = path * old_count + measure;
                // A node may hold fewer cells than paths times measures; the places beyond its end
                // keep a default value.
                if (from < cells.size()) wide[path * new_count + measure] = std::move(cells[from]);
            }
        }
        cells = std::move(wide);
    }
    for (auto& [field, column] : made) data.measures.push_back(std::move(column));
    for (std::size_t path = 0; path < pivot_keys.size(); ++path) {
        for (std::size_t index = 0; index < made.size(); ++index) {
            const CellKey key{made[index].first->id, pivot_keys[path]};
            for (const GroupPath& group : groups) {
                const auto row = diff.rows.find(group.path);
                if (row == diff.rows.end()) continue;
                const auto cell = row->second.cells.find(key);
                if (cell == row->second.cells.end() || !cell->second.delta) continue;
                // Companions follow the old measures, so the one at `index` is measure old_count +
                // index, in the order they were appended. Groups without a recorded delta are
                // skipped.
                data.set_pivot_cell(group.node, path, old_count + index, table::TableValue::real(*cell->second.delta));
            }
        }
    }
}

}  // namespace

ViewColumn delta_column(const FieldSpec& field, std::set<std::string>& taken) {
    const std::string base = fmt::format("{} · Δ prev", field.name ? *field.name : field.id);
    std::string key = base;
    // Numbering starts at 2 because the bare name counts as the first: a second "Sales · Δ prev"
    // becomes "Sales · Δ prev [2]".
    for (int number = 2; taken.contains(key); ++number) key = fmt::format("{} [{}]", base, number);
    taken.insert(key);
    ViewColumn column;
    column.key = key;
    column.label = key;
    // The change is shown in the same format as the field it is derived from.
    column.format = field.format;
    column.cell_kind = 4;
    return column;
}

std::string tree_column_label(const TableData& data) {
    std::vector<std::string> keys;
    for (const ViewColumn& grouping : data.row_groupings) keys.push_back(grouping.key);
    return table::tree_column_label(keys);
}

std::vector<GroupPath> group_node_paths(const TableData& data) {
    std::vector<GroupPath> out;
    RowPath path;
    collect_group_paths(data, table::kRootNode, path, out);
    return out;
}

void decorate_changes(TableData& data, const DataViewSpec& spec, const ViewDiff& diff) {
    const std::vector<GroupPath> groups = group_node_paths(data);
    // Without row groupings neither columns nor measures get companions, but the emphasis flags
    // below are still set up.
    if (!spec.row_groupings.empty()) {
        std::set<std::string> taken{tree_column_label(data)};
        for (const std::vector<std::string>& path : data.pivot_paths) {
            if (!path.empty()) taken.insert(path.front());
        }
        // Collected before any companion is appended. Companions go to the end of the columns, so
        // these positions stay correct throughout the loop.
        std::vector<std::size_t> value_positions;
        for (std::size_t position = 0; position < data.columns.size(); ++position) {
            taken.insert(data.columns[position].key);
            if (!data.columns[position].range) value_positions.push_back(position);
        }
        const std::size_t pairs = std::min(spec.columns.size(), value_positions.size());
        for (std::size_t pair = 0; pair < pairs; ++pair) {
            const FieldSpec& field = spec.columns[pair];
            if (field.hidden || !qualifies(data, groups, value_positions[pair], field, diff)) continue;
            // Read before the push_back, so it is the index the new companion is about to take.
            const std::size_t target = data.columns.size();
            data.columns.push_back(delta_column(field, taken));
            const CellKey key{field.id, std::nullopt};
            for (const GroupPath& group : groups) {
                const auto row = diff.rows.find(group.path);
                if (row == diff.rows.end()) continue;
                const auto cell = row->second.cells.find(key);
                // A group with no change recorded for this field, or a change without a delta,
                // leaves its companion cell unset.
                if (cell == row->second.cells.end() || !cell->second.delta) continue;
                data.tree.set_cell(group.node, target, table::TableValue::real(*cell->second.delta));
            }
        }
        if (!data.measures.empty()) decorate_measures(data, spec, groups, diff);
    }
    // One flag per tree node, indexed by node id. Resetting them all to 0 first means nodes that
    // are not groups stay unmarked.
    data.emphasised.assign(data.tree.node_count(), 0);
    for (const GroupPath& group : groups) {
        const auto row = diff.rows.find(group.path);
        // A group absent from the diff, or present with another kind of change, is not emphasised.
        data.emphasised[group.node] = row != diff.rows.end() && row->second.kind == ChangeKind::kAdded;
    }
}

}  // namespace velmar::dataview
