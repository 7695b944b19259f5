/*
 * Paints one navigator row and answers whether a press on it toggles a branch. The constructor
 * turns the metrics into fixed sizes; paint(), hit() and text_offset() then only read them, so one
 * painter serves many rows. The x positions in paint() and text_offset() must agree, because the
 * navigator fits each label to the room left after text_offset().
 */
#include "explorer/explorer_view/nav_row_painter.hpp"

#include <algorithm>

#include "explorer/explorer_view/view_helpers.hpp"

namespace velmar::explorer_view {

NavRowPainter::NavRowPainter(std::vector<KindMark> kind_marks, ui_paint::Rgba error, ui_paint::Rgba warning,
                             const explorer::ExplorerMetrics& m)
    : kind_marks_(std::move(kind_marks)),
      error_(error),
      warning_(warning),
      icon_size_(m.icon_size),
      indent_(1.4f * m.padding),
      left_pad_(0.6f * m.padding),
      dot_radius_(m.dot_radius),
      line_height_(m.line_height) {}

// Depths 0 and 1 both start at the left padding. With a padding of 10, depth 3 starts at 6 + 2 *
// 14 = 34.
float NavRowPainter::indent_start(const NavRow& row) const {
    return left_pad_ + static_cast<float>(std::max<int>(static_cast<int>(row.depth) - 1, 0)) * indent_;
}

float NavRowPainter::text_offset(const NavRow& row) const {
    const float x0 = indent_start(row);
    return row.item ? x0 + icon_size_ + 6 : x0 + 0.75f * icon_size_ + 4 + icon_size_ + 6;
}

void NavRowPainter::paint(const NavRow& row, const ui_paint::Rect& cell, const ui_paint::Label* label,
                          const NavRowColours& colours, const ui_paint::Rect& clip, ui_paint::PaintSink& sink) const {
    const float x0 = cell.x + indent_start(row), icon = icon_size_;
    const ui_paint::Rect text_clip = ui_paint::intersect(cell, clip);
    const float text_y = cell.y + (cell.height - line_height_) / 2;
    if (row.item) {
        const explorer::NavItem& item = *row.item;
        const ui_paint::Rect box{x0, cell.y + (cell.height - icon) / 2, icon, icon};
        if (item.kind < kind_marks_.size() && kind_marks_[item.kind].icon)
            sink.icon(*kind_marks_[item.kind].icon, box, clip, kind_marks_[item.kind].ink);
        // Severity 1 takes the error colour; other values below kNoSeverity take the warning
        // colour.
        if (item.severity < explorer::kNoSeverity) {
            // On the icon's upper right corner.
            const float r = dot_radius_;
            sink.fill_rounded_rect(ui_paint::Rect{x0 + icon - r, box.y - r / 2, 2 * r, 2 * r}, ui_paint::Radii{r, r, r, r},
                                   item.severity == 1 ? error_ : warning_);
        }
        if (label) sink.text(label->buffer(), x0 + icon + 6, text_y, text_clip, colours.text);
        return;
    }
    const float caret = 0.75f * icon;
    // The caret's width stays reserved without children, so sibling labels line up.
    if (row.has_children)
        sink.icon(row.expanded ? "caret-down" : "caret-right", ui_paint::Rect{x0, cell.y + (cell.height - caret) / 2, caret, caret},
                  clip, colours.icon);
    sink.icon("folder", ui_paint::Rect{x0 + caret + 4, cell.y + (cell.height - icon) / 2, icon, icon}, clip, colours.icon);
    if (label) sink.text(label->buffer(), x0 + caret + 4 + icon + 6, text_y, text_clip, colours.group_text);
}

// A childless branch also answers kToggle; Navigator::release() checks has_children before it
// acts.
std::optional<CellHit> NavRowPainter::hit(const NavRow& row, const ui_paint::Rect& cell, float x, float y) const {
    if (row.item || !inside(cell, x, y)) return std::nullopt;
    return CellHit::kToggle;
}

}  // namespace velmar::explorer_view
