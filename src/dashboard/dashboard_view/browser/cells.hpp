#pragma once
// The version table's own cell renderer, registered beside the table's defaults: the version
// number (the latest in the accent colour).
//
//   table::CellRenderers renderers = table::default_cell_renderers();
//   add_version_renderers(renderers, versions);     // kind 1
//   table.set_view(version_view(versions.rows()));
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/table/paint/cell_paint.hpp"
#include "ui/table/table.hpp"

namespace velmar::dashboard_view {

class VersionTable;

struct VersionRow;

// The version number is the version table's tree column: the table's tree-cell kind.
inline constexpr std::uint16_t kVersionNumberKind = table::kTreeCellKind;
inline constexpr std::uint16_t kVersionAuthorKind = 16;
inline constexpr float kCellInset = 8.0f;

// The renderer reads the rows of `versions`, which must outlive the table that paints them.
void add_version_renderers(table::CellRenderers& renderers, const VersionTable& versions);

// The version table's rows for the table widget, keyed by the version number in decimal: "v"
// (the tree column, kind 1), "Saved", and "By" (kind 16, the author's avatar and name).
table::TableView version_view(const std::vector<VersionRow>& rows);
// Its header: the tree column titled "v", then "Saved" and "By".
table::HeaderTree version_header();
// The version row a cell of that table paints; none for another table's cell.
const VersionRow* version_row_of(const table::CellPaint& cell);

}  // namespace velmar::dashboard_view
