#pragma once
// The table filter as the build applies it: the user's queries (a table::FilterSpec) compiled
// against the header the view's table will show, and bound to the view's columns and pivot cells
// as the filter stage's RowFilter.
#include "dataview/dataview/build/filter_stage.hpp"
#include "dataview/dataview/build/tree_build.hpp"
#include "ui/table_model/column_filter.hpp"
#include "ui/table_model/header_tree.hpp"
#include "ui/table_model/table_columns.hpp"

namespace velmar::dataview {

// One view column as its table's header keys, names and sizes it: by its label.
table::ColumnInfo header_column(const ViewColumn& column);
// The view's columns as its table's header reads them; column indices are view column positions.
table::TableColumns header_columns(const TableData& data);
// The flat header of a tree view, or the pivot column tree with the measures of a pivot view.
table::HeaderTree view_header(const TableData& data);

// Global and column queries against the view's header; an empty spec gives an empty filter.
RowFilter compile_row_filter(const TableData& data, const table::FilterSpec& spec);

}  // namespace velmar::dataview
