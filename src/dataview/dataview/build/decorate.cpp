#include "dataview/dataview/build/decorate.hpp"

#include <fmt/format.h>

namespace velmar::dataview {
namespace {

using table::NodeId;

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

// Whether a value column gets a companion: numbers in its group cells, a numeric return type,
// or numbers on either side of a change the diff records under it.
bool qualifies(const TableData& data, const std::vector<GroupPath>& groups, std::size_t position,
               const FieldSpec& field, const ViewDiff& diff) {
    for (const GroupPath& group : groups) {
        if (data.cell(group.node, position).is_number()) return true;
    }
    using Known = ValueTypeWords::Known;
    if (field.return_type && (field.return_type->is(Known::kInt) || field.return_type->is(Known::kLong) ||
                              field.return_type->is(Known::kDouble))) {
        return true;
    }
    const CellKey key{field.id, std::nullopt};
    for (const auto& [path, row] : diff.rows) {
        const auto cell = row.cells.find(key);
        if (cell != row.cells.end() && (is_number(cell->second.before) || is_number(cell->second.after))) {
            return true;
        }
    }
    return false;
}

}  // namespace

ViewColumn delta_column(const FieldSpec& field, std::set<std::string>& taken) {
    const std::string base = fmt::format("{} · Δ prev", field.name ? *field.name : field.id);
    std::string key = base;
    for (int number = 2; taken.contains(key); ++number) key = fmt::format("{} [{}]", base, number);
    taken.insert(key);
    ViewColumn column;
    column.key = key;
    column.label = key;
    column.format = field.format;
    column.cell_kind = 4;
    return column;
}

std::string tree_column_label(const TableData& data) {
    std::string label;
    for (const ViewColumn& grouping : data.row_groupings) {
        if (!label.empty()) label += " / ";
        label += grouping.key;
    }
    return label;
}

std::vector<GroupPath> group_node_paths(const TableData& data) {
    std::vector<GroupPath> out;
    RowPath path;
    collect_group_paths(data, table::kRootNode, path, out);
    return out;
}

void decorate_changes(TableData& data, const DataViewSpec& spec, const ViewDiff& diff) {
    const std::vector<GroupPath> groups = group_node_paths(data);
    if (!spec.row_groupings.empty()) {
        std::set<std::string> taken{tree_column_label(data)};
        std::vector<std::size_t> value_positions;
        for (std::size_t position = 0; position < data.columns.size(); ++position) {
            taken.insert(data.columns[position].key);
            if (!data.columns[position].range) value_positions.push_back(position);
        }
        const std::size_t pairs = std::min(spec.columns.size(), value_positions.size());
        for (std::size_t pair = 0; pair < pairs; ++pair) {
            const FieldSpec& field = spec.columns[pair];
            if (field.hidden || !qualifies(data, groups, value_positions[pair], field, diff)) continue;
            const std::size_t target = data.columns.size();
            data.columns.push_back(delta_column(field, taken));
            const CellKey key{field.id, std::nullopt};
            for (const GroupPath& group : groups) {
                const auto row = diff.rows.find(group.path);
                if (row == diff.rows.end()) continue;
                const auto cell = row->second.cells.find(key);
                if (cell == row->second.cells.end() || !cell->second.delta) continue;
                data.tree.set_group_cell(group.node, target, table::TableValue::real(*cell->second.delta));
            }
        }
    }
    data.emphasised.assign(data.tree.node_count(), 0);
    for (const GroupPath& group : groups) {
        const auto row = diff.rows.find(group.path);
        data.emphasised[group.node] = row != diff.rows.end() && row->second.kind == ChangeKind::kAdded;
    }
}

}  // namespace velmar::dataview
