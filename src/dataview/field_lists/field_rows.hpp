#pragma once
// The painters of the Fields tab's rows. The selected list draws section headings (a text with an
// optional count, chips and a feed note behind a lock) and field rows (placement glyph, name,
// detail, sort badge, chips); the available list draws category headings and field names.
// Chips are laid out from the row's right end and measured once, when the rows are built.
//
//   auto rows = std::make_shared<FieldRowRenderer>();  rows->decorations.emplace("Columns", decoration);
//   table.set_cell_renderer(table::kTreeCellKind, rows);  // the table paints through it
//   std::optional<std::uint32_t> code = rows->hit_test("Columns", rect, x);  // the chip's code
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dataview/field_lists/config_look.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::configure {

struct RowPalette {
    ui_paint::Rgba primary, secondary, note, separator, link;
    ui_paint::Rgba chip_base, chip_tint;  // the tint's opacity is its mix factor
    ui_paint::Rgba warning_text, warning_fill, warning_border;
    float radius = 8.0f;

    static RowPalette from(const ConfigColours& colours);
    RowPalette faded(float alpha) const;
};

// A chip's text and kind (0 filter, 1 limit, 2 hidden) before it is measured.
struct ChipEntry {
    std::string_view text;
    std::uint8_t kind = 0;
};
// A measured chip: its text, the text's semibold width rounded up plus 1, its code, and the
// warning flag of filters and limits (warning style).
struct ChipMeasure {
    std::string text;
    float width = 0.0f;
    std::uint32_t code = 0;
    bool flag = false;
};
using RowChip = ChipMeasure;
// The measures the chips are laid out with, in the entries' order, at the chips' text size.
std::vector<ChipMeasure> measure_chips(std::span<const ChipEntry> entries, float text_size, float line_height,
                                       ui_paint::FontSystem& fonts);

// What a section heading shows after its text: the field count, flag chips and a feed's note.
struct RowDecoration {
    std::string title;       // the heading's text as shown (upper case); the row's own text when empty
    std::string label;       // the field count, "(3)"
    float label_x = 0.0f;    // after the heading's text
    float label_width = 0.0f;
    std::vector<RowChip> chips;
    std::optional<std::string> note;  // "set by the feed"
    float note_width = 0.0f;
};

// A row of the selected fields table: a field of a section, with every text it shows and the
// widths measured when the rows were built.
struct SelectedEntry {
    std::string section;  // the section's title: the group it is filed under
    std::string id;       // the row's key
    std::string glyph;    // the placement's glyph
    std::string name;
    float name_width = 0.0f;
    std::string detail;   // aggregation and format
    float detail_width = 0.0f;
    std::string badge;    // the sort marks
    bool hidden = false;
    std::vector<RowChip> chips;
};
using SelectedTree = table::TreeRows<SelectedEntry>;

// The selected fields table's cells: section headings with their decorations and a separator,
// field rows with glyph, name, detail, badge and chips. Installed for the table's label column.
class FieldRowRenderer : public table::CellRenderer {
public:
    float text_size = 11.0f, line_height = 26.0f;
    float chip_height = 18.0f, chip_padding = 7.0f, chip_text_size = 11.0f, chip_text_max = 180.0f, chip_gap = 4.0f;
    float detail_size = 11.0f, detail_line = 14.0f;      // heading, count, detail, badge and note
    std::unordered_map<std::string, RowDecoration> decorations;  // by the heading's text
    RowPalette palette;  // the frame's colours, faded with the panel

    RowChip make_chip(std::string_view text, std::uint32_t code, ui_paint::FontSystem& fonts) const;

    void paint(const table::CellPaint& cell, const ui_paint::Rect& rect, table::PaintOps& ops) const override;
    // A heading's chip under x answers kChipHitCode with the chip's code as the detail.
    table::CellHitCode hit(const table::CellPaint& cell, const ui_paint::Rect& rect, float x, float y) const override;
    // The code of a heading's chip under x; field rows and undecorated headings answer none.
    std::optional<std::uint32_t> hit_test(std::string_view grouping_text, const ui_paint::Rect& cell, float x) const;
    // One rectangle a chip, the last chip ending 36 before the cell's right edge.
    std::vector<ui_paint::Rect> layout_chips(std::span<const RowChip> chips, const ui_paint::Rect& cell) const;
    void paint_chip(table::PaintOps& ops, const RowChip& chip, const ui_paint::Rect& rect, std::uint8_t order) const;
    // The width a heading's note may take between its count and its chips, lock included;
    // negative when not even the lock fits.
    float note_room(float heading_width, const RowDecoration& decoration, const ui_paint::Rect& cell) const;
};

// A row of the available fields table: its category (the group it is filed under), the field's
// id (its key) and the label it shows.
struct AvailableEntry {
    std::string category;
    std::string id;
    std::string label;
};
using AvailableTree = table::TreeRows<AvailableEntry>;

// The available fields table's cells: category rows with their label, field rows one level in
// with the field's label. Installed for the table's label column.
class PlainRowRenderer : public table::CellRenderer {
public:
    bool muted_groups = false;  // a feed's fields: its categories read as secondary
    float text_size = 13.0f, line_height = 18.0f;              // the field labels
    float group_text_size = 11.0f, group_line_height = 14.0f;  // the category labels, strong
    float indent = 18.0f;                                      // a tree level
    RowPalette palette;  // the frame's colours, faded with the panel

    void paint(const table::CellPaint& cell, const ui_paint::Rect& rect, table::PaintOps& ops) const override;
};

}  // namespace velmar::configure
