#pragma once
// The catalogue column as a tree grid: a group row a schema, opening and closing with the table's
// motion, its summary at the right; under it a row a relation with its kind's icon and its row
// count. The pane keeps one CatalogueLine a shown row; the table's state keeps the open schemas
// and the selected relation by row path, so both survive a rebuild.
//
//   auto rows = catalogue_rows(lines);
//   table.set_view({rows, {}});  table.set_owned_rows(rows);
//   table.set_cell_renderer(table::kTreeCellKind, std::make_shared<CatalogueCellPainter>(painter));
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "agentdata/agentdata/records.hpp"
#include "paint/ui_paint/colour.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::sql_pane {

struct CatalogueLine {
    std::string schema;
    std::optional<std::string> relation;  // none on the schema's own line
    std::string detail;                   // the schema's summary, or a relation's row count
    agentdata::SqlRelationKind kind = agentdata::SqlRelationKind::kTable;
    agentdata::SchemaAccess level = agentdata::SchemaAccess::kViewer;  // the user's level on the schema
    ui_paint::Rect rect{};                // where the row shows now; empty while closed or scrolled away
};

using CatalogueRows = table::TreeRows<CatalogueLine>;

// Groups a schema, leaves its relations, in the lines' order; schema lines become groups.
std::shared_ptr<CatalogueRows> catalogue_rows(std::span<const CatalogueLine> lines);
// The table's row path of a line (the schema's group, or the relation under it).
std::string catalogue_path(const CatalogueRows& rows, const CatalogueLine& line);

// The catalogue tree's cell painter: a schema row's caret, name and summary badge; a relation
// row's kind icon, name and row count. Sizes are pixels; the row's depth counts from 1 at the
// schema rows.
struct CatalogueCellPainter final : table::CellRenderer {
    std::vector<std::pair<std::string, std::string>> badges;  // (schema name, badge text)
    ui_paint::Rgba dim;                                                // badges, counts and system tables
    float icon_size = 14.0f;
    float indent = 16.0f;  // per tree level
    float gap = 8.0f;
    float count_width = 48.0f;  // a relation's row count box; badges take up to 2.4 of it
    float text_size = 13.0f, line_height = 18.0f;
    float detail_size = 11.0f, detail_line = 14.0f;

    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override;
    // 0 anywhere on a schema's row (it opens or closes), 2 elsewhere and on relation rows.
    table::CellHitCode hit(const table::CellPaint& cell, const table::Rect& rect, float x, float y) const override;
};

}  // namespace velmar::sql_pane
