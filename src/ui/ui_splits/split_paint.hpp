#pragma once
// Painting of a split pane's chrome: the divider, the header strip with its title and icon
// buttons (the collapse caret last). The bodies belong to the host.
//   pane.update_title(fonts);  paint_split_pane(sink, pane, theme);
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_splits/split_pane.hpp"

namespace velmar::ui_splits {

void paint_split_divider(ui_paint::PaintSink& sink, const Split& split, const ui_paint::Theme& theme);
void paint_split_pane(ui_paint::PaintSink& sink, const SplitPane& pane, const ui_paint::Theme& theme);

}  // namespace velmar::ui_splits
