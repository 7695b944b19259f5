/*
 * Turns a pivot-form answer into a row tree plus, for each group, one flat list of measure cells
 * addressed by pivot path and measure. Column layouts and the key map are made first, then the
 * rows are adopted depth first, then the optional totals row, and the measure ranges last because
 * they read the children's finished cells. Pivot paths are only appended, so a path index stays
 * valid once cells use it.
 */
#include "dataview/dataview/build/pivot_build.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>

#include "dataview/dataview/build/table_filter.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::dataview {
namespace {

using table::NodeId;
using table::TableValue;

TableValue pivot_table_value(const CellView& value) {
    if (const double* number = std::get_if<double>(&value)) return TableValue::real(*number);
    return TableValue::text(std::get<std::string_view>(value));
}

// Key text -> pivot path index; a path already known (equal parts) is reused. Joining a key's
// parts with the separator gives back its text, so equal part lists come from equal texts: the
// texts alone find known paths, and each distinct text is split once.
PivotKeyMap pivot_key_map(TableData& data, const PivotAnswer& answer) {
    PivotKeyMap known;
    known.reserve(data.pivot_paths.size() + answer.pivot_keys.size());
    for (std::size_t index = 0; index < data.pivot_paths.size(); ++index) {
        const std::vector<std::string>& parts = data.pivot_paths[index];
        std::string text;
        for (std::size_t part = 0; part < parts.size(); ++part) {
            if (part != 0) text += " / ";
            text += parts[part];
        }
        known.emplace(std::move(text), index);
    }
    PivotKeyMap map;
    map.reserve(answer.pivot_keys.size());
    for (const std::string& text : answer.pivot_keys) {
        if (map.contains(text)) continue;
        auto found = known.find(text);
        if (found == known.end()) {
            // The index is the list's size before the append: with two paths present the new key
            // gets 2, and its parts become element 2.
            found = known.emplace(text, data.pivot_paths.size()).first;
            data.pivot_paths.push_back(split_pivot_key(text));
        }
        map.emplace(text, found->second);
    }
    return map;
}

void adopt_cells(TableData& data, NodeId group, RowRef node, const FieldPlacements& plain,
                 const FieldPlacements& measures, const PivotKeyMap& keys) {
    const CellsRef node_cells = node.cells();
    for (const auto& [id, position] : plain) {
        const auto found = node_cells.find(id);
        if (found != node_cells.end()) data.tree.set_cell(group, position, pivot_table_value(found->second));
    }
    if (keys.empty()) return;
    for (const auto [text, values] : node.pivot_cells()) {  // ascending key text
        const auto path = keys.find(text);
        if (path == keys.end()) continue;
        // Positions count range columns too: a first measure with one range takes 0 and its range
        // 1, so the next measure sits at 2.
        for (const auto& [id, measure] : measures) {
            const auto found = values.find(id);
            if (found != values.end()) data.set_pivot_cell(group, path->second, measure, pivot_table_value(found->second));
        }
    }
}

}  // namespace

std::vector<std::string> split_pivot_key(std::string_view key) {
    constexpr std::string_view kSeparator = " / ";
    std::vector<std::string> parts;
    for (std::size_t at = key.find(kSeparator); at != std::string_view::npos; at = key.find(kSeparator)) {
        parts.emplace_back(key.substr(0, at));
        key.remove_prefix(at + kSeparator.size());
    }
    // What follows the last separator is always a part: "EU /  / 2024" gives "EU", an empty part
    // and "2024", and an empty key gives one empty part.
    parts.emplace_back(key);
    return parts;
}

bool add_pivot_totals(TableData& data, const DataViewSpec& spec, const PivotAnswer& answer) {
    if (!answer.totals) return false;
    const FieldColumns plain = columns_for_fields(spec.columns);
    const FieldColumns measures = columns_for_fields(spec.pivot_columns);
    const auto keys = pivot_key_map(data, answer);
    // Equal labels share a group, so where a top-level "Total" already exists its cells take the
    // values, the count stays and the result is false.
    const std::size_t before = data.tree.node_count();
    RowNode totals = *answer.totals;
    totals.label = "Total";
    totals.children.clear();  // the totals row stands alone
    const Rows row(std::vector<RowNode>{std::move(totals)});
    PivotBuild::adopt_rows(data, table::kRootNode, row, plain.placements, measures.placements, keys);
    return data.tree.node_count() > before;
}

void PivotBuild::adopt_rows(TableData& data, NodeId parent, RowRange nodes, const FieldPlacements& plain,
                            const FieldPlacements& measures, const PivotKeyMap& keys) {
    for (const RowRef node : nodes) {
        const TableValue key = TableValue::text(node.label());
        // Made before its children, which gives parents lower numbers than the nodes below them;
        // `retain_marked` depends on that order.
        const NodeId group = data.tree.insert_group_path(parent, std::span<const TableValue>(&key, 1));
        adopt_cells(data, group, node, plain, measures, keys);
        adopt_rows(data, group, node.children(), plain, measures, keys);
    }
}

TableData PivotBuild::from_answer(const DataViewSpec& spec, const PivotAnswer& answer, bool with_totals) {
    FieldColumns plain = columns_for_fields(spec.columns);
    FieldColumns measures = columns_for_fields(spec.pivot_columns);
    // Initialisers in braces run left to right, so the arena's columns are read from
    // `plain.columns` before it is moved away.
    TableData data{AnswerTree({}, arena_columns(plain.columns)), std::move(plain.columns), {}};
    for (const FieldSpec& grouping : spec.row_groupings) data.row_groupings.push_back(column_from_field(grouping));
    for (const table::ChildExtent& extent : plain.extents) data.tree.add_child_extent(extent);
    // Has to precede `adopt_rows`: `set_pivot_cell` ignores measures beyond this list and uses its
    // size as the stride, so with 3 measures, path 2 and measure 1 land in slot 7.
    data.measures = std::move(measures.columns);
    data.pivot_extents = std::move(measures.extents);
    const auto keys = pivot_key_map(data, answer);
    adopt_rows(data, table::kRootNode, answer.rows, plain.placements, measures.placements, keys);
    if (with_totals) add_pivot_totals(data, spec, answer);
    data.recompute_pivot_extents();
    const std::uint64_t nodes = data.tree.node_count();
    ui_shell::perf_mark_count("build.nodes", nodes);
    // An upper bound, as an answer may leave cells out: 10 nodes, 2 plain columns, 3 measures and
    // 4 paths give 10 * (2 + 12) = 140. Range columns are not counted.
    ui_shell::perf_mark_count("build.cells",
                              nodes * (plain.placements.size() + measures.placements.size() * data.pivot_paths.size()));
    return data;
}

table::HeaderTree PivotBuild::column_tree(const TableData& data) {
    return table::pivot_column_tree(header_columns(data));
}

}  // namespace velmar::dataview
