#pragma once
// What the header reads of a table's view: its columns (hidden ones included, so indices stay
// those of the view), the keys of its row groupings, and for a pivot view its measures and pivot
// paths. The two header builders turn it into a HeaderTree.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/table_model/header_tree.hpp"
#include "ui/table_model/paths.hpp"
#include "ui/table_model/table_value.hpp"

namespace velmar::table {

inline constexpr float kDefaultColumnWidth = 110.0f;  // no stored and no declared width
inline constexpr float kMinColumnWidth = 40.0f;       // no column is laid out narrower

// Cell kinds of the bar renderers in the table's default renderer set.
inline constexpr std::uint16_t kBarCellKind = 2;
inline constexpr std::uint16_t kDivergingBarCellKind = 3;

// Cell-type words whose columns draw bars: the extents they read (0 the maximum, 1 the minimum
// child extent) and their renderer. Column builders add one hidden extent column an index.
struct BarEntry {
    std::vector<std::uint8_t> extents;
    std::uint16_t renderer = 0;
};
using BarMap = TextMap<BarEntry>;
BarMap bar_map();
const BarEntry* bar_map_find(const BarMap& map, std::string_view word);  // exact, case-sensitive

// A column's cell type as the cell renderers read it: the bar renderers pick their colour
// family by `colour` ("Amber", "Red", else blue).
struct ColumnStyle {
    std::string kind;  // the cell-type word, "Bar" for instance
    std::string colour;
    std::string background;
    std::string text_colour;
    TextMap<std::string> value_colours;  // value colour aliases
    static ColumnStyle of_kind(std::string kind) {
        ColumnStyle style;
        style.kind = std::move(kind);
        return style;
    }
    friend bool operator==(const ColumnStyle&, const ColumnStyle&) = default;
};

struct ColumnInfo {
    // The header node's key and the lookup key of everything kept per column (widths, orders,
    // column queries). The data view keys its columns by their labels, so that state stored under
    // a label follows the column.
    std::string key;
    float width = kDefaultColumnWidth;  // declared width
    bool hidden = false;                // hidden columns get no header leaf
    std::uint16_t cell_kind = 0;        // selects the column's cell renderer
    NumberFormat format{};
    ColumnStyle style{};
    std::uint8_t align = 0;  // 0: by value (numbers right); 1 left, 2 right, 3 centre
    std::string label;       // the name a pane shows for the column; the key until set
    std::string extra_text;  // a pane's own text about the column (the field's description)

    // A column under `key` with the default width, an empty style and the key as its label.
    static ColumnInfo keyed(std::string key) {
        ColumnInfo column;
        column.label = key;
        column.key = std::move(key);
        return column;
    }
    ColumnInfo with_label(std::string replacement) && {
        label = std::move(replacement);
        return std::move(*this);
    }
    ColumnInfo with_extra_text(std::string replacement) && {
        extra_text = std::move(replacement);
        return std::move(*this);
    }
    ColumnInfo with_style(ColumnStyle replacement) && {
        style = std::move(replacement);
        return std::move(*this);
    }
};

struct TableColumns {
    std::vector<ColumnInfo> columns;
    std::vector<std::string> groupings;  // row groupings' keys, outermost first
    std::vector<ColumnInfo> measures;    // pivot views: the value fields under every pivot path
    std::vector<std::vector<std::string>> pivot_paths;  // pivot views: values, outermost first
};

// The tree column's key: the groupings' keys joined with " / " (empty without groupings).
std::string tree_column_label(std::span<const std::string> groupings);

// One level: the tree column, then every visible column.
HeaderTree build_flat_header(const TableColumns& view);
// The flat header, then a group a pivot value per path level (shared by paths with the same
// prefix) with one measure leaf a visible measure under each path's deepest group.
HeaderTree pivot_column_tree(const TableColumns& view);

}  // namespace velmar::table
