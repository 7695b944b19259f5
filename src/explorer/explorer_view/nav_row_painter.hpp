#pragma once
// Draws the cell of one navigator row and tells what a press on it does. An asset row shows its
// kind's icon in the kind's ink, a severity dot on the icon's corner and its title; a folder or
// kind group row shows a caret (when it has children), a folder icon and its label. The
// navigator builds one painter per style (kind inks, the two finding colours, the metrics) and
// rebuilds it only when that style changes.
//
//   NavRowPainter painter(marks, error, warning, metrics);
//   painter.paint(row, cell, &label, colours, clip, sink);
//   if (painter.hit(row, cell, x, y) == CellHit::kToggle) ...toggle the row...
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "explorer/explorer/config.hpp"
#include "explorer/explorer/metrics.hpp"
#include "explorer/explorer_view/nav_rows.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::explorer_view {

// A kind's icon (none: no icon) and its ink for the current theme.
struct KindMark {
    std::optional<std::string> icon;
    ui_paint::Rgba ink;
};

// The three table palette colours the rows are drawn in.
struct NavRowColours {
    ui_paint::Rgba text;        // asset titles
    ui_paint::Rgba group_text;  // folder and group labels
    ui_paint::Rgba icon;        // carets and folder icons
};

// A press in a cell that does more than select its row.
enum class CellHit : std::uint8_t { kToggle };

class NavRowPainter {
public:
    NavRowPainter(std::vector<KindMark> kind_marks, ui_paint::Rgba error, ui_paint::Rgba warning,
                  const explorer::ExplorerMetrics& metrics);

    void paint(const NavRow& row, const ui_paint::Rect& cell, const ui_paint::Label* label, const NavRowColours& colours,
               const ui_paint::Rect& clip, ui_paint::PaintSink& sink) const;
    // Folder and group rows toggle wherever they are pressed; asset rows only select.
    std::optional<CellHit> hit(const NavRow& row, const ui_paint::Rect& cell, float x, float y) const;
    // Where the row's text starts, from the cell's left edge.
    float text_offset(const NavRow& row) const;

private:
    float indent_start(const NavRow& row) const;  // x0 less the cell's left edge

    std::vector<KindMark> kind_marks_;
    ui_paint::Rgba error_, warning_;
    float icon_size_, indent_, left_pad_, dot_radius_, line_height_;
};

}  // namespace velmar::explorer_view
