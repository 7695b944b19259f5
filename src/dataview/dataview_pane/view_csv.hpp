#pragma once
// A built view as CSV text for the host's "Copy CSV": one header line, then every row of the
// view's tree depth first. The first column is the row's path (group keys joined by " / "),
// then the shown columns; a pivot adds one column a pivot path and measure. Fields holding a
// comma, a quote or a line break are quoted, quotes doubled.
//   if (action.kind == PaneAction::Kind::kCopyCsv) copy_view_csv(pane);
#include <string>

#include "dataview/dataview/build/built_view.hpp"

namespace velmar::dataview_pane {

class DataViewPane;

std::string view_csv(const dataview::BuiltView& built);
// The pane's current view onto the system clipboard; false without a view or a clipboard.
bool copy_view_csv(const DataViewPane& pane);

}  // namespace velmar::dataview_pane
