#pragma once
// How the table describes one visible cell to the renderer of the cell's kind, the renderer
// interface, and the renderers every table has: plain and signed text, the tree column with its
// indent and caret, and the bar and diverging bar cells that scale by their parent's extents.
//
//   const CellRenderers renderers = default_cell_renderers();
//   renderers.at(kTreeCellKind)->paint(cell, rect, ops);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/table_model/table_columns.hpp"
#include "ui/table/paint/paint_ops.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table_model/paths.hpp"
#include "ui/table_model/table_value.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

// Cell kinds of the default renderer set (the bar kinds with the bar map, table_columns.hpp).
inline constexpr std::uint16_t kTextCellKind = 0;
inline constexpr std::uint16_t kTreeCellKind = 1;
inline constexpr std::uint16_t kSignedTextCellKind = 4;

// Where a pivot cell's bars find their parent's extents: the view's pivot cells, and the ranges
// registered among its measures (source and target are measure indices).
struct PivotExtents {
    const std::function<TableValue(NodeId, std::size_t, std::size_t)>* pivot_cell_value = nullptr;
    std::span<const ChildExtent> extents;
    std::size_t path = 0;
    std::size_t measure = 0;

    TableValue at(bool minimum, NodeId parent) const {
        if (!pivot_cell_value || !*pivot_cell_value) return {};
        for (const ChildExtent& extent : extents) {
            if (extent.source == measure && extent.minimum == minimum) return (*pivot_cell_value)(parent, path, extent.target);
        }
        return {};
    }
};

struct CellPaint {
    TableValue value;  // the tree column: Empty on a group, the first column's value on a leaf
    const TreeArena& tree;
    const TablePalette& palette;
    std::optional<std::size_t> extent_column;  // the column whose child extents bars read
    NodeId node = kRootNode;
    std::uint64_t row = 0;     // position among the visible rows
    std::uint64_t column = 0;  // position among the laid-out columns
    const ColumnStyle* style = nullptr;  // the bar colour family comes from its colour
    NumberFormat format{};
    std::uint16_t depth = 0;
    bool expanded = true;
    bool has_children = false;
    bool emphasised = false;  // bars take their second fill and ink
    bool selected = false;    // the selected row, or inside the cell range
    bool hovered = false;     // the row under the pointer
    // The column's display flag, its alignment (0: by value, 1 left, 2 right, 3 centre); 1 for
    // the tree column and for columns the rows do not know.
    std::uint8_t align = 0;
    std::optional<PivotExtents> pivot_extent;  // a pivot cell's, instead of extent_column
    std::uint8_t reserved = 0;  // always 0

    // The parent's maximum (or minimum) child extent in this cell's column; Empty when none.
    TableValue extent(bool minimum, NodeId parent) const {
        if (extent_column) return tree.extent_cell(*extent_column, minimum, parent);
        return pivot_extent ? pivot_extent->at(minimum, parent) : TableValue{};
    }
};

struct CellHitCode {
    std::int32_t code = 2;  // 0: the row's toggle; 2: not claimed; other codes are the renderer's
    std::int32_t detail = 0;
};
// "Toggle", "Custom(7)" for a renderer's own code, "None" when nothing was claimed.
std::string debug_text(const CellHitCode& hit);

// A renderer's answer for a chip drawn in its cell; the chip's own code is the detail.
inline constexpr std::int32_t kChipHitCode = 5;

class CellRenderer {
public:
    virtual ~CellRenderer() = default;
    virtual void paint(const CellPaint& cell, const Rect& rect, PaintOps& ops) const = 0;
    virtual CellHitCode hit(const CellPaint&, const Rect&, float, float) const { return {}; }
};

using CellRenderers = std::unordered_map<std::uint16_t, std::shared_ptr<const CellRenderer>>;
// Text (0), tree column (1), bar (2), diverging bar (3), signed text (4).
CellRenderers default_cell_renderers();

void paint_text_cell(const CellPaint& cell, const Rect& rect, PaintOps& ops);
// Negative numbers in the negative text colour.
void paint_signed_text_cell(const CellPaint& cell, const Rect& rect, PaintOps& ops);
void paint_tree_cell(const CellPaint& cell, const Rect& rect, PaintOps& ops);
void paint_bar_cell(const CellPaint& cell, const Rect& rect, PaintOps& ops);
void paint_diverging_bar_cell(const CellPaint& cell, const Rect& rect, PaintOps& ops);
// 0 on the caret zone (or anywhere in the cell with `whole_cell`) of a row with children, else 2.
CellHitCode tree_cell_hit(bool whole_cell, const CellPaint& cell, const Rect& rect, float x, float y);

}  // namespace velmar::table
