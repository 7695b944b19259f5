#pragma once
// The behaviour-tree node kinds the agents pane's tree chart knows: each with its icon and a
// fill and an ink colour for light and for dark themes.
#include <string_view>
#include <vector>

#include "paint/ui_paint/colour.hpp"

namespace velmar::velmar_client {

struct NodeKindStyle {
    std::string_view key;
    std::string_view display_name;
    std::string_view icon;  // a built-in vector icon
    ui_paint::Rgba light_fill, light_ink, dark_fill, dark_ink;
};

// The seventeen built-in kinds, in the chart's order.
std::vector<NodeKindStyle> bt_node_palette();

}  // namespace velmar::velmar_client
