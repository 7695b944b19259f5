#pragma once
// The table's retained drawing: every Table::paint empties the list and refills it in paint
// order; the host pane replays it through its paint sink (Table::paint_overlay), later operations
// over earlier ones. Texts are named, not held: a CellText names a label cache entry and a
// HeaderText a header label, so the shaping lives on in the table from frame to frame.
#include <cstdint>
#include <string_view>
#include <variant>

#include "paint/ui_paint/colour.hpp"

namespace velmar::table {

struct FillRecord {
    ui_paint::Rect rect;
    ui_paint::Rgba colour;
};
struct HairlineRecord {
    ui_paint::Rect rect;
    ui_paint::Rgba colour;
};
struct RoundedRectRecord {
    ui_paint::Rect rect;
    ui_paint::Radii radii;
    ui_paint::Rgba colour;
};
struct StrokedRectRecord {
    ui_paint::Rect rect;
    float line_width = 1.0f;
    ui_paint::Radii radii;
    ui_paint::Rgba stroke;
    ui_paint::Rgba fill;
};
struct LabelKey {
    std::uint64_t row = 0;     // the row's tree node
    std::uint64_t column = 0;  // the column's position among the laid-out columns
    std::uint8_t slot = 0;
    friend bool operator==(const LabelKey&, const LabelKey&) = default;
};
struct CellTextRecord {
    LabelKey label;
    float x = 0.0f, y = 0.0f;
    ui_paint::Rgba colour;
    ui_paint::Rect clip;
};
struct HeaderTextRecord {
    std::uint64_t node = 0;
    float x = 0.0f, y = 0.0f;
    ui_paint::Rgba colour;
    ui_paint::Rect clip;
};
struct IconRecord {
    ui_paint::Rect rect;
    ui_paint::Rect clip;
    ui_paint::Rgba colour;
    std::string_view name;  // a built-in icon name; static
};
struct ImageRecord {
    float radius = 0.0f;
    float alpha = 1.0f;
    std::uint64_t image = 0;
    ui_paint::Rect rect;
    ui_paint::Rect clip;
};

using TableOp = std::variant<FillRecord, HairlineRecord, RoundedRectRecord, StrokedRectRecord, CellTextRecord,
                             HeaderTextRecord, IconRecord, ImageRecord>;

}  // namespace velmar::table
