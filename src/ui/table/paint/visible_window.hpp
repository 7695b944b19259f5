#pragma once
// Which rows a table walks: never all of them, only a window around the viewport whose size
// follows the view, not the row count.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace velmar::table {

struct RowWindow {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    friend bool operator==(const RowWindow&, const RowWindow&) = default;
};

// A row count or position from a float: NaN and negatives give 0, values past the range its maximum.
std::uint64_t saturate(double value);
// From one view length above the viewport to one below it, plus one row: what the animation
// plans over, so rows moving into view are already known. Float conversions saturate.
RowWindow visible_window(float scroll, float view, float row_height);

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
