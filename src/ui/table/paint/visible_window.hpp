#pragma once
// Which rows a table walks: never all of them, only a window around the viewport whose size
// follows the view, not the row count.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ui/table/sweeps.hpp"
#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

struct RowWindow {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    friend bool operator==(const RowWindow&, const RowWindow&) = default;
};

// From one view length above the viewport to one below it, plus one row: what the animation
// plans over, so rows moving into view are already known. Float conversions saturate.
RowWindow visible_window(float scroll, float view, float row_height);

struct PlannedRow {
    std::uint64_t position = 0;
    NodeId node = kRootNode;
    std::uint16_t depth = 0;
    friend bool operator==(const PlannedRow&, const PlannedRow&) = default;
};

// Where the rows near the viewport stand before a change, for the animation to compare with the
// rows after it. Content coordinates: 0 is the first row's top edge.
struct WindowPlan {
    std::optional<std::uint64_t> gap;  // a lifted row's slot: rows at or after it sit one lower
    std::vector<SweepGeometry> sweeps;  // the live sweeps where they stood, in the table's order
    std::vector<PlannedRow> rows;       // ascending by position, each node once
    std::unordered_map<NodeId, std::pair<float, float>> row_y;  // node: (y with its slide, base y)
    std::unordered_set<NodeId> hidden;                          // rows an opening sweep still hides
    std::unordered_map<NodeId, float> ghost_y;
    std::unordered_map<NodeId, float> ghost_opacity;
    float row_height = 0.0f;
    float scroll = 0.0f;
};

using RowRange = std::pair<std::uint64_t, std::uint64_t>;  // [first, last)

// The rows the paint walks: those meeting the body, plus an overscan of the largest slide offset
// (capped at one view) plus one row above and two below. Rows slid in from further away than that
// come as one-row ranges of their own. Ascending, merged; empty without rows or row height.
std::vector<RowRange> paint_window(float scroll, float view, float row_height, std::uint64_t row_count,
                                   float largest_offset, std::span<const std::uint64_t> far_rows);
// The same where sweeps displace rows: `shifts` are (first displaced row, distance), and each
// stretch of rows with the same total displacement gets its own window.
std::vector<RowRange> paint_window(float scroll, float view, float row_height, std::uint64_t row_count,
                                   float largest_offset, std::span<const std::uint64_t> far_rows,
                                   std::span<const std::pair<std::uint64_t, float>> shifts);

}  // namespace velmar::table
