/*
 * Turns the flat catalogue lines into a two-level tree, then paints and hit-tests its cells.
 * Schemas become groups and relations their leaves, and `catalogue_path` names the same rows by
 * path for the table's state. The painter tells the two levels apart with `is_group` and reads a
 * leaf back as a CatalogueLine, so it belongs only on a table whose rows are CatalogueRows.
 */
#include "agentdata/sql_pane/catalogue_tree.hpp"

#include <algorithm>

#include "ui/table_model/paths.hpp"

namespace velmar::sql_pane {
namespace {

constexpr std::uint8_t kLeft = 1, kRight = 2;

// kTable leaves the switch for the final return, which also serves a value outside the enum.
std::string_view relation_icon(const CatalogueLine& line) {
    switch (line.kind) {
        case agentdata::SqlRelationKind::kView: return "eye";
        case agentdata::SqlRelationKind::kSystem: return "database";
        case agentdata::SqlRelationKind::kTable: break;
    }
    return "table";
}

}  // namespace

std::shared_ptr<CatalogueRows> catalogue_rows(std::span<const CatalogueLine> lines) {
    auto rows = std::make_shared<CatalogueRows>(
        std::vector<table::Grouping<CatalogueLine>>{},
        std::vector<table::TableColumn<CatalogueLine>>{
            {"id", [](const CatalogueLine& line) -> std::optional<table::TableValue> {
                 // Only lines with a relation are pushed as rows, so the empty string merely
                 // satisfies the optional.
                 return table::TableValue::text(line.relation.value_or(std::string()));
             }}});
    // The catalogue lists schemas in its own order; groups keep the order they were made in.
    rows->set_ordered_groups(true);
    for (const CatalogueLine& line : lines) {
        const table::TableValue key = table::TableValue::text(line.schema);
        const table::NodeId schema = rows->insert_group_path(table::kRootNode, std::span(&key, 1));
        // A line without a relation adds only its group, so a schema with no relations still
        // shows.
        if (line.relation) rows->push_row(schema, line);
    }
    return rows;
}

// Must agree with the keys used in `catalogue_rows`, the schema text and then the "id" column, or
// selections and row lookups by path miss.
std::string catalogue_path(const CatalogueRows&, const CatalogueLine& line) {
    return line.relation ? table::join_path(line.schema, *line.relation) : line.schema;
}

void CatalogueCellPainter::paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const {
    const table::TablePalette& palette = cell.palette;
    const float right = rect.x + rect.width;
    // With the default sizes, a 200 pixel cell at x 0 and depth 1 has its icon at 16 + 8 = 24 and
    // its text at 24 + 14 + 8 = 46.
    const table::Rect icon{rect.x + static_cast<float>(cell.depth) * indent + gap, rect.y + (rect.height - icon_size) * 0.5f,
                           icon_size, icon_size};
    const float text_left = icon.x + icon_size + gap;
    if (cell.tree.is_group(cell.node)) {
        ops.push_static_text(cell.expanded ? "caret-down" : "caret-right", icon, palette.icon);
        std::string name = cell.tree.segment_of(cell.node);
        const auto badge = std::ranges::find(badges, name, &std::pair<std::string, std::string>::first);
        const bool has_badge = badge != badges.end() && !badge->second.empty();
        // The badge takes at most 45% of the cell: with a count_width of 48, a 200 pixel cell
        // gives min(90, 115.2) = 90, a 300 pixel one 115.2.
        const float badge_width = has_badge ? std::min(0.45f * rect.width, 2.4f * count_width) : 0.0f;
        const float name_width = std::max(0.0f, std::max(0.0f, right - text_left - gap) - badge_width);
        ops.push_text(0, std::move(name), {text_left, rect.y, name_width, rect.height}, kLeft, palette.text);
        if (has_badge)
            ops.push_text_box(1, badge->second, {right - gap - badge_width, rect.y, badge_width, rect.height}, kRight, dim,
                              detail_size, detail_line);
        return;
    }
    // Reached only for leaves, since groups returned above; the cast relies on the tree being
    // CatalogueRows.
    const CatalogueLine& line = static_cast<const CatalogueRows&>(cell.tree).row(cell.node);
    const ui_paint::Rgba ink = line.kind == agentdata::SqlRelationKind::kSystem ? dim : palette.text;
    ops.push_static_text(relation_icon(line), icon, ink);
    const bool counted = !line.detail.empty();
    // An empty detail gives the count box's width back to the name.
    const float name_width = std::max(0.0f, right - text_left - gap - (counted ? count_width : 0.0f));
    // The dereference holds because `catalogue_rows` pushes no row without a relation.
    ops.push_text_high_flags(0, *line.relation, {text_left, rect.y, name_width, rect.height}, kLeft, ink);
    if (counted)
        ops.push_text_box(1, line.detail, {right - gap - count_width, rect.y, count_width, rect.height}, kRight, dim,
                          detail_size, detail_line);
}

table::CellHitCode CatalogueCellPainter::hit(const table::CellPaint& cell, const table::Rect& rect, float x, float y) const {
    const bool inside = x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
    // `&&` binds before `?:`, so 0 needs both a group and a point inside; the edges count as
    // inside.
    return table::CellHitCode{cell.tree.is_group(cell.node) && inside ? 0 : 2, 0};
}

}  // namespace velmar::sql_pane
