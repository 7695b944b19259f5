#include "agentdata/sql_pane/catalogue_tree.hpp"

#include <algorithm>

#include "ui/table_model/paths.hpp"

namespace velmar::sql_pane {
namespace {

constexpr std::uint8_t kLeft = 1, kRight = 2;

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
                 return table::TableValue::text(line.relation.value_or(line.schema));
             }}});
    // The catalogue lists schemas in its own order; groups keep the order they were made in.
    rows->set_ordered_groups(true);
    for (const CatalogueLine& line : lines) {
        const table::TableValue key = table::TableValue::text(line.schema);
        const table::NodeId schema = rows->insert_group_path(table::kRootNode, std::span(&key, 1));
        if (line.relation) rows->push_row(schema, line);
    }
    return rows;
}

std::string catalogue_path(const CatalogueRows&, const CatalogueLine& line) {
    return line.relation ? table::join_path(line.schema, *line.relation) : line.schema;
}

void CatalogueCell::paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const {
    const CatalogueMetrics& m = metrics_;
    const table::TablePalette& palette = cell.palette;
    const float x0 = rect.x + m.base + m.indent * static_cast<float>(std::max(static_cast<int>(cell.depth) - 1, 0));
    const table::Rect icon{x0, rect.y + (rect.height - m.icon) * 0.5f, m.icon, m.icon};
    const bool group = cell.tree.is_group(cell.node);
    std::string name, detail;
    if (group) {
        name = cell.tree.segment_of(cell.node);
        if (const auto found = summaries_.find(name); found != summaries_.end()) detail = found->second;
        // A schema with nothing under the filter keeps the caret's place, so names stay aligned.
        if (cell.has_children) ops.push_static_text(cell.expanded ? "caret-down" : "caret-right", icon, palette.icon);
    } else {
        const CatalogueLine& line = static_cast<const CatalogueRows&>(cell.tree).row(cell.node);
        name = *line.relation;
        detail = line.detail;
        const bool system = line.kind == agentdata::SqlRelationKind::kSystem;
        ops.push_static_text(relation_icon(line), icon, system ? palette.muted : palette.text);
    }
    const float right = rect.x + rect.width - m.base;
    float name_right = right;
    if (!detail.empty()) {
        // The detail keeps its room; a long name gives way to it.
        const float detail_width = std::min(static_cast<float>(detail.size()) * m.detail_size * 0.62f, rect.width * 0.45f);
        const table::Rect box{right - detail_width, rect.y, detail_width, rect.height};
        ops.push_text_box(1, std::move(detail), box, kRight, palette.muted, m.detail_size, m.detail_line);
        name_right = box.x - m.gap;
    }
    const float name_left = icon.x + icon.width + m.gap;
    const table::Rect box{name_left, rect.y, std::max(name_right - name_left, 0.0f), rect.height};
    const bool system = !group && static_cast<const CatalogueRows&>(cell.tree).row(cell.node).kind ==
                                      agentdata::SqlRelationKind::kSystem;
    if (group) ops.push_text(0, std::move(name), box, kLeft, palette.text);
    else ops.push_text_high_flags(0, std::move(name), box, kLeft, system ? palette.muted : palette.text);
}

table::CellHitCode CatalogueCell::hit(const table::CellPaint& cell, const table::Rect& rect, float x, float y) const {
    const bool inside = x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
    return table::CellHitCode{cell.tree.is_group(cell.node) && cell.has_children && inside ? 0 : 2, 0};
}

}  // namespace velmar::sql_pane
