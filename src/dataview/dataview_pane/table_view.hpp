#pragma once
// A finished build as the table widget's view: the build's row arena shared by reference (the
// view keeps the build's data alive), its columns with their formats and cell kinds, and for a
// pivot its measures, paths and pivot cells.
//   table.set_view(table_view_for(*built));
#include "dataview/dataview/build/built_view.hpp"
#include "ui/table/table.hpp"

namespace velmar::dataview_pane {

table::TableView table_view_for(const dataview::BuiltView& built);

}  // namespace velmar::dataview_pane
