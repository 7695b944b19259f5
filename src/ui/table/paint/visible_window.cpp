/*
 * Computes which row positions are worth visiting for a given scroll offset, view length and row
 * height, without touching the rows themselves. visible_window gives one wide window for planning,
 * while paint_window gives a sorted list of half-open ranges for painting, split where rows are
 * displaced. Float results pass through saturate before they become row numbers, so extreme
 * offsets end at a limit.
 */
#include "ui/table/paint/visible_window.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmar::table {
namespace {

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
    // The comparison is made before adding, since the unsigned sum would wrap to a small number.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

std::uint64_t saturate(double value) {
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0.0)) return 0;
    // The bound is 2^64, the first double beyond the range; casting it or anything larger would be
    // undefined behaviour.
    if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

// The row height must be positive; it is not checked here. With scroll 1000, view 300 and rows of
// 28, from is 700, first is 25 and count is ceil(900 / 28) + 1 = 34. The extra row makes up for
// first being rounded down.
RowWindow visible_window(float scroll, float view, float row_height) {
    const float from = std::max(scroll - view, 0.0f);
    const std::uint64_t first = saturate(std::floor(from / row_height));
    const std::uint64_t count = add_saturating(saturate(std::ceil((scroll + 2.0f * view - from) / row_height)), 1);
    return {first, count};
}

std::vector<RowRange> paint_window(float scroll, float view, float row_height, std::uint64_t row_count,
                                   float largest_offset, std::span<const std::uint64_t> far_rows) {
    return paint_window(scroll, view, row_height, row_count, largest_offset, far_rows, {});
}

std::vector<RowRange> paint_window(float scroll, float view, float row_height, std::uint64_t row_count,
                                   float largest_offset, std::span<const std::uint64_t> far_rows,
                                   std::span<const std::pair<std::uint64_t, float>> shifts) {
    std::vector<RowRange> ranges;
    if (row_count == 0 || !(row_height > 0.0f)) return ranges;
    const float cap = std::max(view, row_height);
    // A slide of 40 with rows of 28 gives ceil(1.43) + 1 = 3 rows of overscan.
    const std::uint64_t overscan = saturate(std::ceil(std::min(largest_offset, cap) / row_height)) + 1;
    std::vector<std::uint64_t> cuts;
    for (const auto& [row, shift] : shifts) {
        if (row < row_count) cuts.push_back(row);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // The row count closes the last stretch, so without shifts the loop runs once over all rows.
    cuts.push_back(row_count);
    std::uint64_t segment = 0;
    for (const std::uint64_t end : cuts) {
        if (end > segment) {
            float moved = 0.0f;  // the displacement shared by the rows of this stretch
            for (const auto& [row, shift] : shifts) {
                // A shift moves its own row and the rows after it, so shifts add up from one
                // stretch to the next.
                if (row <= segment) moved += shift;
            }
            const std::uint64_t top = saturate(std::floor(std::max(scroll - moved, 0.0f) / row_height));
            // With scroll 280, view 100, rows of 28 and no slide, top is 10 and bottom 14, which
            // gives [9, 16). The test before subtracting keeps the unsigned value from wrapping
            // near row 0.
            const std::uint64_t first = std::max(top > overscan ? top - overscan : 0, segment);
            const std::uint64_t bottom = saturate(std::ceil(std::max(view + scroll - moved, 0.0f) / row_height));
            const std::uint64_t last = std::min(add_saturating(bottom, overscan + 1), end);
            if (first < last) ranges.emplace_back(first, last);
        }
        segment = end;
    }
    if (largest_offset > cap) {
        for (const std::uint64_t row : far_rows) {
            if (row < row_count) ranges.emplace_back(row, row + 1);
        }
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<RowRange> merged;
    for (const RowRange& range : ranges) {
        // Ranges that touch are joined as well as those that overlap, so a row is visited once
        // even if it is also a far row.
        if (!merged.empty() && range.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, range.second);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

}  // namespace velmar::table
