#pragma once
// The browser's own cell renderers, registered in its tables beside the table's defaults:
// the version number of the version table (the latest in the accent colour) and the dashboard
// list's text and wrapped-text cells.
//
//   table::CellRenderers renderers = table::default_cell_renderers();
//   add_list_renderers(renderers, mark);            // kinds 17 and 18
//   add_version_renderers(renderers, versions);     // kind 1
#include <functional>
#include <optional>
#include <string>

#include "ui/table/paint/cell_paint.hpp"

namespace velmar::dashboard_view {

class VersionTable;

inline constexpr std::uint16_t kVersionNumberKind = 1;
inline constexpr std::uint16_t kListTextKind = 17;
inline constexpr std::uint16_t kListWrappedKind = 18;
inline constexpr float kCellInset = 8.0f;

// A mark shown before a list cell's text (a status dot), or none.
using CellMark = std::function<std::optional<std::string>(const table::CellPaint& cell)>;

void add_list_renderers(table::CellRenderers& renderers, CellMark mark, std::int32_t wrapped_detail = 0);
// The renderer reads the rows of `versions`, which must outlive the table that paints them.
void add_version_renderers(table::CellRenderers& renderers, const VersionTable& versions);

}  // namespace velmar::dashboard_view
