/*
 * Fills in the pane's sizes for a text size and scales widths to match.
 */
#include "agentdata/sql_pane/look.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::sql_pane {

SqlPaneLook SqlPaneLook::for_size(std::uint64_t size) {
    // The member defaults are the middle look, and the other cases assign only what differs. A
    // field missing from a case keeps its middle value, as title_weight does at 600.
    SqlPaneLook look;  // the middle size
    // Clamped first, so a size of 7 becomes 2 and takes the default branch.
    switch (std::min<std::uint64_t>(size, 2)) {
        case 0:
            look.density = 0;
            look.header_height = 24, look.edge_pad = 8, look.icon_button = 18, look.icon_gap = 4;
            look.body_line = 16, look.small_line = 13, look.editor_line = 16;
            look.space_xs = 3, look.space_s = 5, look.space_m = 7, look.space_l = 11, look.space_xl = 14;
            look.button_font = 11.5f, look.button_line = 16, look.square_button = 18;
            look.table_row_height = 22, look.button_height = 22, look.menu_icon = 12;
            look.title_size = 11, look.title_line = 14;
            look.body_size = 12, look.small_size = 10, look.editor_size = 11;
            break;
        case 1: break;
        default:
            look.density = 2;
            look.header_height = 32, look.edge_pad = 12, look.icon_button = 22, look.icon_gap = 6;
            look.body_line = 20, look.small_line = 16, look.editor_line = 20;
            look.space_xs = 5, look.space_s = 7, look.space_m = 9, look.space_l = 14, look.space_xl = 18;
            look.button_font = 15, look.button_line = 21, look.square_button = 22;
            look.table_row_height = 27, look.button_height = 26, look.menu_icon = 16;
            look.title_size = 13, look.title_line = 18;
            look.body_size = 14, look.small_size = 12, look.editor_size = 13;
            break;
    }
    return look;
}

// 13 is the middle look's body_size and must change with it. A width of 44 stays 44 there, becomes
// 41 in the small look (44 × 12 / 13 = 40.6) and 47 in the large one (47.4).
float SqlPaneLook::wide(float middle_width) const { return std::round(middle_width * body_size / 13.0f); }

}  // namespace velmar::sql_pane
