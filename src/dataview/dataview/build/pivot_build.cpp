#include "dataview/dataview/build/pivot_build.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>

#include "shell/ui_shell/perf.hpp"

namespace velmar::dataview {
namespace {

using table::NodeId;
using table::TableValue;
using Placements = std::vector<std::pair<std::string, std::size_t>>;

TableValue pivot_table_value(const CellView& value) {
    if (const double* number = std::get_if<double>(&value)) return TableValue::real(*number);
    return TableValue::text(std::get<std::string_view>(value));
}

// Key text -> pivot path index; a path already known (equal parts) is reused.
std::map<std::string, std::size_t, std::less<>> pivot_key_map(TableData& data, const PivotAnswer& answer) {
    std::map<std::string, std::size_t, std::less<>> map;
    for (const std::string& text : answer.pivot_keys) {
        std::vector<std::string> parts = split_pivot_key(text);
        std::size_t index = 0;
        while (index < data.pivot_paths.size() && data.pivot_paths[index] != parts) ++index;
        if (index == data.pivot_paths.size()) data.pivot_paths.push_back(std::move(parts));
        map.emplace(text, index);
    }
    return map;
}

struct Adoption {
    TableData& data;
    const Placements& plain;
    const Placements& measures;
    const std::map<std::string, std::size_t, std::less<>>& keys;

    void cells(NodeId group, RowRef node) {
        const CellsRef node_cells = node.cells();
        for (const auto& [id, position] : plain) {
            const auto found = node_cells.find(id);
            if (found != node_cells.end()) data.tree.set_group_cell(group, position, pivot_table_value(found->second));
        }
        if (keys.empty()) return;
        for (const auto [text, values] : node.pivot_cells()) {  // ascending key text
            const auto path = keys.find(text);
            if (path == keys.end()) continue;
            for (const auto& [id, measure] : measures) {
                const auto found = values.find(id);
                if (found != values.end()) data.set_pivot_cell(group, path->second, measure, pivot_table_value(found->second));
            }
        }
    }

    void adopt_rows(NodeId parent, RowRange nodes) {
        for (const RowRef node : nodes) {
            const TableValue key = TableValue::text(node.label());
            const NodeId group = data.tree.insert_group_path(parent, std::span<const TableValue>(&key, 1));
            cells(group, node);
            adopt_rows(group, node.children());
        }
    }
};

}  // namespace

std::vector<std::string> split_pivot_key(std::string_view key) {
    constexpr std::string_view kSeparator = " / ";
    std::vector<std::string> parts;
    for (std::size_t at = key.find(kSeparator); at != std::string_view::npos; at = key.find(kSeparator)) {
        parts.emplace_back(key.substr(0, at));
        key.remove_prefix(at + kSeparator.size());
    }
    parts.emplace_back(key);
    return parts;
}

bool add_pivot_totals(TableData& data, const DataViewSpec& spec, const PivotAnswer& answer) {
    if (!answer.totals) return false;
    const FieldColumns plain = columns_for_fields(spec.columns);
    const FieldColumns measures = columns_for_fields(spec.pivot_columns);
    const auto keys = pivot_key_map(data, answer);
    const std::size_t before = data.tree.node_count();
    RowNode totals = *answer.totals;
    totals.label = "Total";
    totals.children.clear();  // the totals row stands alone
    const Rows row(std::vector<RowNode>{std::move(totals)});
    Adoption{data, plain.placements, measures.placements, keys}.adopt_rows(table::kRootNode, row);
    return data.tree.node_count() > before;
}

void recompute_pivot_extents(TableData& data) {
    if (data.pivot_extents.empty()) return;
    for (NodeId node = 0; node < data.tree.node_count(); ++node) {
        for (std::size_t path = 0; path < data.pivot_paths.size(); ++path) {
            for (const table::ChildExtent& extent : data.pivot_extents) {
                double range = 0.0;
                for (const NodeId child : data.tree.children(node)) {
                    const TableValue value = data.pivot_cell_value(child, path, extent.source);
                    if (!value.is_number()) continue;
                    const double number = value.kind() == TableValue::Kind::kInt
                                              ? static_cast<double>(value.as_int())
                                              : value.as_float();
                    if (std::isnan(number)) continue;
                    range = extent.minimum ? std::min(range, number) : std::max(range, number);
                }
                data.set_pivot_cell(node, path, extent.target, TableValue::real(range));
            }
        }
    }
}

TableData PivotBuild::from_answer(const DataViewSpec& spec, const PivotAnswer& answer, bool with_totals) {
    FieldColumns plain = columns_for_fields(spec.columns);
    FieldColumns measures = columns_for_fields(spec.pivot_columns);
    TableData data{AnswerTree({}, arena_columns(plain.columns)), std::move(plain.columns), {}};
    for (const FieldSpec& grouping : spec.row_groupings) data.row_groupings.push_back(column_from_field(grouping));
    for (const table::ChildExtent& extent : plain.extents) data.tree.add_child_extent(extent);
    data.measures = std::move(measures.columns);
    data.pivot_extents = std::move(measures.extents);
    const auto keys = pivot_key_map(data, answer);
    Adoption{data, plain.placements, measures.placements, keys}.adopt_rows(table::kRootNode, answer.rows);
    if (with_totals) add_pivot_totals(data, spec, answer);
    data.tree.recompute_extents();
    recompute_pivot_extents(data);
    const std::uint64_t nodes = data.tree.node_count();
    ui_shell::perf_mark_count("build.nodes", nodes);
    ui_shell::perf_mark_count("build.cells",
                              nodes * (plain.placements.size() + measures.placements.size() * data.pivot_paths.size()));
    return data;
}

}  // namespace velmar::dataview
