#pragma once
// Change marks on a freshly built view: group rows new since the previous answer are
// emphasised, and each numeric value column (and pivot measure) gets a " · Δ prev" companion
// holding, on every changed group row, the signed change of that column.
#include <set>
#include <string>
#include <vector>

#include "dataview/dataview/build/tree_build.hpp"
#include "dataview/dataview/diff/view_diff.hpp"

namespace velmar::dataview {

// The companion of `field`: its label and " · Δ prev", made unique against `taken` with " [2]",
// " [3]"... and added to it.
ViewColumn delta_column(const FieldSpec& field, std::set<std::string>& taken);

// The tree column's header key: the row groupings' keys joined with " / " (empty without
// groupings). A companion column never takes it.
std::string tree_column_label(const TableData& data);

struct GroupPath {
    table::NodeId node = 0;
    RowPath path;
};
// Every group node with its path, in pre-order.
std::vector<GroupPath> group_node_paths(const TableData& data);

// Writes the marks into table data that nobody else holds yet. In a pivot view each numeric
// measure also gets a companion measure under every pivot path.
void decorate_changes(TableData& data, const DataViewSpec& spec, const ViewDiff& diff);

}  // namespace velmar::dataview
