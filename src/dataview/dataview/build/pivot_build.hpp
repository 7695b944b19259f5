#pragma once
// The pivot build: a pivot-form answer (the specification has column groupings) adopted into the
// row arena like a tree answer, with each group's measures spread over the pivot column paths
// the answer names. Pivot key texts are the paths' values joined with " / ".
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dataview/dataview/build/tree_build.hpp"
#include "ui/table_model/header_tree.hpp"
#include "ui/table_model/paths.hpp"

namespace velmar::dataview {

// A key text's path: split on every " / ", empty parts kept.
std::vector<std::string> split_pivot_key(std::string_view key);

// Key text -> pivot path index, for one build.
using PivotKeyMap = table::TextMap<std::size_t>;
// (field id, column position) of the plain columns or of the measures, in column order.
using FieldPlacements = std::vector<std::pair<std::string, std::size_t>>;

struct PivotBuild {
    // The table data of a pivot answer: pivot paths in order of first appearance among the
    // answer's key texts, the totals row under the root when asked for, then the measure ranges.
    // The plain columns' ranges are left to the caller.
    static TableData from_answer(const DataViewSpec& spec, const PivotAnswer& answer, bool with_totals);
    // Answer nodes into groups under `parent` (equal keys share one), with their plain cells and
    // their measures under every pivot path the key map knows; then their children, likewise.
    static void adopt_rows(TableData& data, table::NodeId parent, RowRange nodes, const FieldPlacements& plain,
                           const FieldPlacements& measures, const PivotKeyMap& keys);
    // The header of a pivot's table: the tree column and the plain columns, then one group per
    // pivot value (shared by paths with the same prefix) over a leaf per visible measure.
    static table::HeaderTree column_tree(const TableData& data);
};
// Adopts the answer's totals row under the root as "Total"; true when that added a node.
bool add_pivot_totals(TableData& data, const DataViewSpec& spec, const PivotAnswer& answer);

}  // namespace velmar::dataview
