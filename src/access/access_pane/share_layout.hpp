#pragma once
// The sharing dialog's sizes and where its layout puts each section: the sheet with its close
// button, content and header band, the search field, the two headings, the "WHO HAS ACCESS"
// list, the hint line, the notice with its button, the general-access box and its option rows,
// the description lines, the footer and "Done". `ShareView::layout` fills it once a pass; the
// painter and the pointer read it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "paint/ui_paint/colour.hpp"

namespace velmar::ui_frames {
class FloatWindow;
}

namespace velmar::access_pane {

// The sheets' sizes (the dialog's and the picker's are the same record). Fixed once made; only
// the painter scale follows the host.
struct ShareMetrics {
    float title_size = 13, title_line = 18, secondary_size = 11, secondary_line = 14;
    float gap = 8, inset = 12, row_height = 40, sheet_width = 520;
    float header = 34, padding = 10;  // the floating sheet's title bar and padding
    // A section heading's row and text ("WHO HAS ACCESS", "GENERAL ACCESS"), and the room inside a
    // notice box or a level cell before its text.
    float heading_height = 28, heading_size = 12, heading_line = 16, row_padding = 6;
    std::uint16_t heading_weight = 600;
    float section_gap = 16;                   // between sections
    float avatar = 30, member_avatar = 26;    // a row's avatar, a team member's
    float button_height = 28;                 // "Done" and the level cells
    float check_size = 14, caret_gap = 4;     // the menu's check and the level cell's caret, and the gap before it
    float scale = 1;                          // device pixels a point where the dialog paints
};

// The rectangle of a sheet `height` high (never more than the host less 48, and that never below
// 200) and the metrics' width: centred in the host and kept within the host less the sheet's
// margins, or where the user moved or sized `placed`.
ui_paint::Rect sheet_rect(const ShareMetrics& m, ui_paint::Rect host, float height,
                          const ui_frames::FloatWindow* placed);

struct ShareLayout {
    using Rect = ui_paint::Rect;
    std::array<Rect, 2> option_rows{};  // the first two general-access options
    Rect sheet{}, close{}, content{}, header{}, search{}, first_heading{}, list{}, hint{}, notice{},
        second_heading{}, general_access{}, description{}, footer{}, done{};
    Rect notice_button{};  // "Open team"
    Rect add_button{};     // the search's "Add" on its current result row
    std::size_t result_rows = 1;  // the search's drop-down shows at most these
    float dropdown = 0;           // the drop-down's height while it shows
};

}  // namespace velmar::access_pane
