#pragma once
// The first step of a row drag's drop target: how deep the dragged row wants to land, from how
// far the pointer travelled sideways since the press, and whether it must keep its parent.
#include <cstdint>

#include "ui/table_model/tree_arena.hpp"

namespace velmar::table {

struct DropDepth {
    std::uint16_t wanted_depth = 1;  // one level per 16 px of travel to the right; at least 1
    bool keep_parent = true;
};

// Row-move modes 1 and 2 let a row change its parent; any other mode keeps it.
DropDepth row_drop_depth(const TreeArena& tree, NodeId dragged, double press_x, double now_x,
                         std::uint8_t row_move_mode);

}  // namespace velmar::table
