/*
 * Turns version rows into what the table widget shows: a header, a flat tree of rows with column
 * settings, and a renderer that paints the number cell. version_view hides the plain "v" column
 * because the tree column draws the number through the renderer registered under
 * kVersionNumberKind. That renderer takes its row from the cell's own tree and falls back to the
 * referenced VersionTable by position.
 */
#include "dashboard/dashboard_view/browser/cells.hpp"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "dashboard/dashboard_view/browser/versions.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::dashboard_view {
namespace {

table::Rect inset(const table::Rect& rect) {
    // The width stops at zero: a cell 10 wide would otherwise come out at 10 - 16 = -6.
    return {rect.x + kCellInset, rect.y, std::max(rect.width - 2.0f * kCellInset, 0.0f), rect.height};
}

class VersionNumberCell final : public table::CellRenderer {
public:
    explicit VersionNumberCell(const VersionTable& versions) : versions_(versions) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        const VersionRow* shown = version_row_of(cell);
        const std::vector<VersionRow>& rows = versions_.rows();
        // The fallback takes cell.row as a position in the table's rows, so both must be in the
        // same order; a position past the end paints nothing.
        if (!shown && cell.row < rows.size()) shown = &rows[cell.row];
        if (!shown) return;
        const VersionRow& row = *shown;
        ops.push_text_high_flags(0, fmt::format("v{}", row.number), inset(rect),
                                 static_cast<std::uint8_t>(table::TextAlign::kLeft),
                                 row.latest ? cell.palette.accent : cell.palette.text);
    }

private:
    const VersionTable& versions_;
};

}  // namespace

table::HeaderTree version_header() {
    table::HeaderTree header;
    header.add_node(table::kHeaderRoot, kVersionColumns[0].title, table::ColumnRef::group());
    // Starts at 1 because the first title already heads the tree column as a group node; the
    // column numbers stay those of kVersionColumns.
    for (std::uint32_t index = 1; index < std::size(kVersionColumns); ++index)
        header.add_node(table::kHeaderRoot, kVersionColumns[index].title, table::ColumnRef::column(index));
    return header;
}

const VersionRow* version_row_of(const table::CellPaint& cell) {
    const auto* tree = dynamic_cast<const table::TreeRows<VersionRow>*>(&cell.tree);
    // The cast gives null for a tree of another row type, and a group node is turned away before
    // its row is asked for. The result is borrowed from the tree.
    if (tree == nullptr || tree->is_group(cell.node)) return nullptr;
    return &tree->row(cell.node);
}

void add_version_renderers(table::CellRenderers& renderers, const VersionTable& versions) {
    renderers[kVersionNumberKind] = std::make_shared<VersionNumberCell>(versions);
}

table::TableView version_view(const std::vector<VersionRow>& rows) {
    using Column = table::TableColumn<VersionRow>;
    const auto text = [](auto get) {
        return [get](const VersionRow& row) { return std::optional{table::TableValue::text(get(row))}; };
    };
    auto tree = std::make_shared<table::TreeRows<VersionRow>>(
        std::vector<table::Grouping<VersionRow>>{},
        std::vector<Column>{{"v", text([](const VersionRow& row) { return std::to_string(row.number); })},
                            {"Saved", text([](const VersionRow& row) { return row.saved_at; })},
                            {"By", text([](const VersionRow& row) { return row.author; })}});
    for (const VersionRow& row : rows) tree->push_row(table::kRootNode, row);
    table::TableColumns columns;
    for (const VersionColumn& declared : kVersionColumns) {
        table::ColumnInfo column = table::ColumnInfo::keyed(std::string(declared.title));
        column.width = declared.width;
        column.align = 1;
        // A nonzero flags value is used directly as the cell kind: "By" declares 16, which equals
        // kVersionAuthorKind, while 0 keeps the column's default kind.
        if (declared.flags != 0) column.cell_kind = declared.flags;
        columns.columns.push_back(std::move(column));
    }
    columns.columns[0].hidden = true;  // shown by the tree column
    return table::TableView{std::move(tree), std::move(columns), {}, {}};
}

}  // namespace velmar::dashboard_view
