/*
 * Works out column widths and the drag clamp from plain numbers, keeping no state between calls.
 * Both width functions return a new list and leave the input alone: one moves width between
 * neighbours, the other rescales a whole group until no further column falls below the minimum.
 */
#include "ui/table/header/width_rules.hpp"

#include <cmath>
#include <limits>

#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

std::vector<float> fit_column_width(std::span<const float> widths, std::size_t index, float width, float minimum) {
    std::vector<float> out(widths.begin(), widths.end());
    if (index >= out.size()) return out;
    const float before = out[index];
    out[index] = std::fmax(width, minimum);
    float excess = out[index] - before;
    constexpr float kAbsorbed = std::numeric_limits<float>::epsilon();
    // A neighbour gives only what it has above the minimum, so one already under it gives nothing.
    // Widths 100, 60, 80 with the first set to 150 and a minimum of 40 become 150, 40, 50.
    const auto give = [&](std::size_t neighbour) {
        if (excess > 0.0f) {
            const float taken = std::min(excess, std::max(out[neighbour] - minimum, 0.0f));
            out[neighbour] -= taken;
            excess -= taken;
        } else {
            out[neighbour] -= excess;
            excess = 0.0f;
        }
    };
    for (std::size_t right = index + 1; right < out.size() && std::fabs(excess) > kAbsorbed; ++right) give(right);
    // `left` stays one past the neighbour, so the unsigned index stops at 0 without wrapping.
    for (std::size_t left = index; left > 0 && std::fabs(excess) > kAbsorbed; --left) give(left - 1);
    return out;
}

std::vector<float> distribute_group_width(std::span<const float> widths, float delta, float minimum) {
    const std::size_t count = widths.size();
    if (count == 0) return {};
    float total = -0.0f;
    for (const float width : widths) total += width;
    // Negated so that a NaN total also leaves the widths as they are.
    if (!(total > 0.0f)) return {widths.begin(), widths.end()};
    const float floor = static_cast<float>(count) * minimum;
    const float sum = total + delta;
    const float target = sum > floor ? sum : floor;  // a NaN sum counts as the smaller
    if (count == 1) return {target};
    std::vector<bool> held(count, false);  // held at the minimum
    // Each pass holds at least one more column or returns, so the loop ends. Widths 200, 50, 50
    // with delta -100 and minimum 40: scale 200/300 holds the last two, then 120/200 gives 120,
    // 40, 40.
    for (;;) {
        std::size_t held_count = 0;
        float free_sum = 0.0f;
        for (std::size_t column = 0; column < count; ++column) {
            if (held[column]) {
                ++held_count;
            } else {
                free_sum += widths[column];
            }
        }
        const float left_over = target - static_cast<float>(held_count) * minimum;
        if (left_over <= 0.0f || free_sum <= 0.0f) return std::vector<float>(count, minimum);
        const float scale = left_over / free_sum;
        bool held_more = false;
        for (std::size_t column = 0; column < count; ++column) {
            if (!held[column] && minimum > widths[column] * scale) held[column] = held_more = true;
        }
        if (held_more) continue;
        std::vector<float> out(count);
        for (std::size_t column = 0; column < count; ++column) out[column] = held[column] ? minimum : widths[column] * scale;
        return out;
    }
}

float clamp_f32_checked(std::span<const std::pair<float, float>> extents, std::size_t dragged,
                         std::size_t first_movable, float x) {
    if (dragged >= extents.size() || first_movable >= extents.size()) broken_rule("column indices below the count");
    const float low = extents[first_movable].first;
    const auto& last = extents.back();
    // Raised to `low` when the dragged column is wider than the movable span, so the bounds never
    // cross.
    const float high = std::max(last.first + last.second - extents[dragged].second, low);
    return std::min(high, std::max(low, x));
}

}  // namespace velmar::table
