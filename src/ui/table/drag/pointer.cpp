// Pointer tracking: the hover a move changes, the 3 px that turn a press into a drag (and cancel
// a pending click), the scrollbar thumbs, the cell range that follows a pressed cell, and the
// hand-over to the header and row gestures.
#include <algorithm>
#include <cmath>

#include "ui/table/table.hpp"

namespace velmar::table {
namespace {

// Turns pointer positions into rows, header parts and buttons, and feeds each move to the gesture
// in progress. pointer_move lays the table out, takes the hover at the old position, stores the
// new one, then offers the move to the thumbs, the header reorder, the resize, the cell selection
// and the row drag, in that order. The first four return at once, while a row drag runs on to the
// closing hover comparison. The lookups before it read the same rectangle, settings and scroll
// offset, so they need a current layout.
constexpr double kDragTravel = 3.0;

// Straight-line distance with the limit included: a move of (3, 0) counts, one of (2, 2) is about
// 2.83 and does not.
bool travelled(double from_x, double from_y, double x, double y) {
    return std::hypot(x - from_x, y - from_y) >= kDragTravel;
}

}  // namespace

// A header of depth 0 still gets a band one row high.
float Table::header_band() const {
    return static_cast<float>(std::max<std::uint16_t>(header_.depth(), 1)) * settings.header_row_height;
}

// The track is what remains of the height under the header, less an inset at both ends and the
// horizontal bar if shown. With height 400, header 30, inset 2 and bar width 10 it is 400 - 30 - 4
// - 10 = 356. Both clamps keep a very small table from giving a negative height.
RectF Table::vertical_track() const {
    const float header = header_height();
    const bool horizontal_bar = settings.horizontal_scroll && horizontal.content > horizontal.view;
    const float below = horizontal_bar ? settings.scrollbar_width : 0.0f;
    const float height =
        std::max(std::max(rect.height - header, 0.0f) - 2.0f * settings.scrollbar_inset - below, 0.0f);
    return {rect.x + rect.width - settings.scrollbar_width, rect.y + header + settings.scrollbar_inset,
            settings.scrollbar_width, height};
}

bool Table::hand_cursor_at(double x, double y) const {
    // Tested before any geometry, so the cursor stays a hand when a resize carries the pointer off
    // the header.
    if (resize_) return true;  // a column drag does not count
    if (!settings.header_gestures) return false;
    const float px = static_cast<float>(x), py = static_cast<float>(y);
    // The vertical scroll bar's strip is the bar's, not a column grip's.
    if (vertical.max_offset() > 0.0f) {
        const float right = rect.x + std::max(rect.width - std::max(settings.scrollbar_width, 0.0f), 0.0f);
        if (px < rect.x || py < rect.y || py > rect.y + rect.height || px > right) return false;
    }
    if (!settings.resizable_columns) return false;
    if (py < rect.y || py >= rect.y + header_band()) return false;
    const std::vector<LeafSpan> spans = leaf_spans();
    return header_hit(header_, spans, rect.y, settings.header_row_height, px, py).kind == HeaderHitKind::kEdge;
}

bool Table::over_header() const {
    // A header drag counts as over the header wherever the pointer is, even when none is stored.
    if (reorder_ || resize_) return true;
    if (!pointer || !settings.header_gestures) return false;
    const float x = pointer->x, y = pointer->y;
    return x >= rect.x && x < rect.x + available_width() && y >= rect.y && y < rect.y + header_band();
}

// Gives the index among the visible rows, scroll included. With the body top at 100, rows 20 high
// and an offset of 50, y = 115 gives floor(65 / 20) = row 3.
std::optional<std::uint64_t> Table::body_row_at(double x, double y) const {
    const double top = body_top();
    const double bottom = top + std::max(rect.height - header_height(), 0.0f);
    if (y < top || x < rect.x || x > rect.x + rect.width || y > bottom) return std::nullopt;
    if (settings.reserve_scrollbar && (y < rect.y || y > rect.y + rect.height || x > rect.x + available_width())) {
        return std::nullopt;
    }
    // Written as a negation so that a NaN height is refused along with zero and negative ones,
    // before the division.
    if (!row_index() || !(settings.row_height > 0.0f)) return std::nullopt;
    const double row = std::floor((y - top + vertical.offset) / settings.row_height);
    // The range is checked while the value is still a double; a negative or NaN row must not reach
    // the unsigned cast. Space below the last row yields no row.
    if (!(row >= 0.0) || row >= static_cast<double>(row_index()->visible())) return std::nullopt;
    return static_cast<std::uint64_t>(row);
}

// Lays out first so that the row index matches the current state. The flag in the pair is true for
// a row that is not a group.
std::optional<std::pair<std::string, bool>> Table::row_at(double x, double y) {
    layout();
    const auto row = body_row_at(x, y);
    if (!row || !rows()) return std::nullopt;
    const auto at = row_index()->node_at(*rows(), *row);
    if (!at) return std::nullopt;
    return std::pair{rows()->path_of(at->node), !rows()->is_group(at->node)};
}

// Returns 0 for the first button, 1 for the second and 2 for neither. Button edges are inclusive,
// so a point on a shared edge goes to the first.
std::uint8_t Table::level_button_at() const {
    if (!pointer) return 2;
    const float x = pointer->x, y = pointer->y;
    if (y < rect.y || y >= rect.y + header_band() || x < rect.x || x >= rect.x + available_width()) return 2;
    const auto buttons = level_buttons(leaf_spans());
    if (!buttons) return 2;
    const auto inside = [&](const RectF& button) {
        return x >= button.x && x <= button.x + button.width && y >= button.y && y <= button.y + button.height;
    };
    if (inside(buttons->first)) return 0;
    if (inside(buttons->second)) return 1;
    return 2;
}

// Returns true when the move changed something to draw, or when a thumb or resize drag consumed
// it.
bool Table::pointer_move(double x, double y) {
    layout();
    struct Hover {
        std::optional<std::uint64_t> row;
        bool header = false;
        std::uint8_t button = 2;
        std::optional<std::size_t> leaf;
        bool operator==(const Hover&) const = default;
    };
    const auto hover_now = [&]() {
        Hover hover;
        if (!pointer) return hover;
        hover.row = body_row_at(pointer->x, pointer->y);
        hover.header = over_header();
        hover.button = level_button_at();
        if (settings.cell_selection) {
            if (const auto leaf = header_leaf_at(pointer->x)) hover.leaf = leaf->first;
        }
        return hover;
    };
    // Must be taken before the pointer is overwritten, because hover_now reads the stored
    // position.
    const Hover before = hover_now();
    pointer = ui_paint::Point{static_cast<float>(x), static_cast<float>(y)};

    // Once disarmed, a click stays cancelled even if the pointer comes back to where it was
    // pressed.
    if (header_click_.armed && travelled(header_click_.x, header_click_.y, x, y)) header_click_.armed = false;
    if (level_button_ && travelled(level_button_->x, level_button_->y, x, y)) level_button_.reset();

    bool hover_repaint = false;
    const bool inside = x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
    if (inside != hovered_) {
        hovered_ = inside;
        // Crossing the border matters only while the fade is not yet at its end value for that
        // side.
        hover_repaint = inside ? pointer_inside_fade != 1.0f : pointer_inside_fade != 0.0f;
    }

    if (vertical_thumb_.is_dragging()) {
        vertical_thumb_.drag_to(vertical, vertical_track(), static_cast<float>(y));
        return true;
    }
    if (horizontal_thumb_.is_dragging()) {
        horizontal_thumb_.drag_to(horizontal, hscrollbar_rect(), static_cast<float>(x));
        return true;
    }
    if (reorder_) return reorder_motion(x, y);
    if (resize_) {
        resize_motion(x);
        return true;
    }

    if (cell_drag_select_) {
        const auto row = body_row_at(x, y);
        const auto leaf = header_leaf_at(static_cast<float>(x));
        // Off the rows or columns the range keeps its last extent, and the drag stays on.
        if (!row || !leaf || !rows()) return hover_repaint;
        const auto at = row_index()->node_at(*rows(), *row);
        if (!at) return hover_repaint;
        // Comparing revisions shows whether the extension changed the state.
        const std::uint64_t revision = state_.revision();
        state_.extend_cell_selection(rows()->path_of(at->node), leaf->second);
        return hover_repaint || state_.revision() != revision;
    }
    if (drag_row_) {
        drag_row_->x = x;
        drag_row_->y = y;
        if (!row_drag_active_ && travelled(drag_row_->press_x, drag_row_->press_y, x, y)) {
            // The press has become a drag, so release must not toggle the row as well.
            pending_toggle_.reset();
            lift_dragged_row();
        }
        update_drop_slot();
    }
    if (hover_repaint || (drag_row_ && row_drag_active_)) return true;
    return !(hover_now() == before);
}

}  // namespace velmar::table
