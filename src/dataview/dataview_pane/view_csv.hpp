#pragma once
// A built view as CSV text for the host's "Copy CSV": one header line, then every row of the
// view's tree depth first. The first column is the row's path (group keys joined by " / "),
// then the shown columns; a pivot adds one column a pivot path and measure. Fields holding a
// comma, a quote or a line break are quoted, quotes doubled.
//   if (action.kind == PaneAction::Kind::kCopyCsv) put_text(view_csv(*pane.current_build()));
#include <string>

#include "dataview/dataview/build/built_view.hpp"

namespace velmar::dataview_pane {

std::string view_csv(const dataview::BuiltView& built);

}  // namespace velmar::dataview_pane
