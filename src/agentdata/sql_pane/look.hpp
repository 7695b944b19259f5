#pragma once
// The SQL pane's sizes at one of the host's three text sizes (0 small, 1 middle, 2 large): header
// rows, spacing steps, buttons, table rows and the text styles. The host hands the pane a look with
// SqlPane::set_look; the pane adopts it only when some field differs, since adopting one re-shapes
// every label and lays the pane out again.
//
//   pane.set_look(SqlPaneLook::for_size(settings.text_size));
#include <cstdint>

namespace velmar::sql_pane {

struct SqlPaneLook {
    float header_height = 28;  // header rows and the notice strip
    float edge_pad = 10;       // inner margin of the header buttons and the relation filter
    float icon_button = 20;    // side of a square header button
    float icon_gap = 5;
    float body_line = 18;
    float small_line = 14;
    float editor_line = 18;
    float space_xs = 4, space_s = 6, space_m = 8, space_l = 12, space_xl = 16;
    float button_font = 13;  // button labels, and the side of Run's play icon
    float button_line = 18;
    float square_button = 20;  // dismiss, confirm and cancel
    float table_row_height = 24;  // also one wheel line in a table
    float button_height = 24;
    float menu_icon = 14;
    float title_size = 12, title_line = 16;
    std::uint16_t title_weight = 600;
    std::uint8_t density = 1;  // the size the look was made for: 0, 1 or 2
    float body_size = 13;
    float small_size = 11;
    float editor_size = 12;

    // Size 0, 1 or 2; anything above 2 is the large look.
    static SqlPaneLook for_size(std::uint64_t size);
    // Widths given for the middle size (a filter box, a tab's longest title), grown or shrunk with
    // the body text.
    float wide(float middle_width) const;
    // Floats compare exactly: a NaN differs from every look, so it is never kept by mistake.
    bool operator==(const SqlPaneLook&) const = default;
};

}  // namespace velmar::sql_pane
