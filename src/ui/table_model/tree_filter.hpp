#pragma once
// A compiled filter applied to a table's row tree: rows that fail leave the tree, groups left
// without rows go with them, and the groups that lost rows get their cells totalled again from
// what remains. The pane filters a freshly built tree before its visible rows are derived.
//
//   if (!spec.is_empty()) (void)apply_filter(rows, compile_filter(spec, header));
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/table_model/column_filter.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

struct FilterOutcome {
    std::vector<std::size_t> na_columns;  // columns whose new group totals became "n/a", once each
    std::uint64_t hidden = 0;             // nodes removed, groups included
    friend bool operator==(const FilterOutcome&, const FilterOutcome&) = default;
};

// Sets keep[node] (one flag a node, the root's set by the caller) for every node the filter
// keeps. A row or childless group is kept when the global query matched it or a node above it,
// or was never tested on its path, and every column query matches its cell; a group with
// children is kept when a child is. Returns the kept groups that lost a row somewhere below, in
// the order their walk finished (deepest first; the root last when it lost a child).
std::vector<NodeId> mark_filtered_tree(const TreeArena& tree, const CompiledFilter& filter,
                                       std::vector<std::uint8_t>& keep);

// A data row; or a group with children that all pass.
bool has_only_row_leaves(const TreeArena& tree, NodeId node);

// Narrows the tree in place and reports what went; the root always stays.
FilterOutcome apply_filter(TreeArena& tree, const CompiledFilter& filter);

}  // namespace velmar::table
