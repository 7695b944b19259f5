#pragma once
// Group cells from the cells below a group, one rule per TotalKind. Sum, Mean, Min and Max read
// Int and Float cells and pass over everything else, rows without a value included; integer
// sums are exact, and one past the 64-bit range becomes a float sum (logged once a run).
#include <cstddef>
#include <span>
#include <vector>

#include "ui/table/table_value.hpp"
#include "ui/table/tree/tree_arena.hpp"

namespace velmar::table {

// Over the data rows among `nodes` (group nodes are passed over); Count counts the data rows.
TableValue total_over_rows(const TreeArena& tree, TotalKind kind, std::span<const NodeId> nodes, std::size_t column);
// Over nodes of any kind, each read with node_cell_value; Count counts the nodes.
TableValue total_over_nodes(const TreeArena& tree, TotalKind kind, std::span<const NodeId> nodes, std::size_t column);
TableValue total_over_values(TotalKind kind, std::span<const TableValue> values);

}  // namespace velmar::table
