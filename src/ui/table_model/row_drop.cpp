/*
 * Turns sideways pointer travel into whole levels, adds them to the dragged row's depth and limits
 * the sum to 1 through 65535.
 */
#include "ui/table_model/row_drop.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmar::table {
namespace {

constexpr double kLevelsPerPixel = 1.0 / 16.0;

// Rounded half away from zero, saturated to 32 bits, NaN as 0.
std::int32_t levels_of(double travel) {
    const double levels = std::round(travel * kLevelsPerPixel);
    if (std::isnan(levels)) return 0;
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    // Clamped before the cast, because converting an out-of-range double to an integer is
    // undefined.
    return static_cast<std::int32_t>(std::clamp(levels, kLow, kHigh));
}

}  // namespace

DropDepth row_drop_depth(const TreeArena& tree, NodeId dragged, double press_x, double now_x,
                         std::uint8_t row_move_mode) {
    // Added in 64 bits, since a depth plus a saturated travel can exceed 32 bits. Depth 3 with -40
    // px gives 3 - 3 = 0, raised to 1 below.
    const std::int64_t wanted = std::int64_t{tree.depth(dragged)} + levels_of(now_x - press_x);
    DropDepth drop;
    drop.wanted_depth = static_cast<std::uint16_t>(std::clamp<std::int64_t>(wanted, 1, 0xFFFF));
    drop.keep_parent = dragged != kRootNode && row_move_mode != 1 && row_move_mode != 2;
    return drop;
}

}  // namespace velmar::table
