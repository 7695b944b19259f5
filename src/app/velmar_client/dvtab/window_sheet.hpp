#pragma once
// The configure sheet of a dashboard window's data-view tab, shown over the whole window rather
// than over its tab: a pane is often far narrower than the sheet wants. The window paints it
// after everything else it draws and hands it every event while it stands open, so the stage
// and its panes get none. Frame thread only.
//
//   if (auto taken = window_sheet_input(stage.panels(), stage.advance_scale(), event)) return *taken;  // before the stage
//   if (auto shape = window_sheet_cursor(stage.panels())) window.set_cursor(*shape);  // after a move
//   if (DvTab* tab = window_sheet_tab(stage.panels())) tab->paint_sheet(sink, window_area, fonts);
#include <optional>
#include <span>

#include "app/velmar_client/app/window_types.hpp"

namespace velmar::dashboard_view {
struct Panel;
class Stage;
}
namespace velmar::ui_shell_gfx {
struct RunnerEvent;
}

namespace velmar::velmar_client {

class DvTab;

// The first data-view tab of these panels whose sheet shows (opening, open or closing); null when
// none does.
DvTab* window_sheet_tab(std::span<dashboard_view::Panel> panels);

// An event of the window (logical window coordinates): none when no tab's sheet is open, else
// whether something shown changed. The sheet is modal over the window: it takes every pointer and
// key event, wherever it lands. `scale` is the window's, in physical pixels per logical one (a
// touchpad's wheel pixels are read at it).
std::optional<bool> window_sheet_input(std::span<dashboard_view::Panel> panels, float scale,
                                       const ui_shell_gfx::RunnerEvent& event);

// The window's cursor while a tab's sheet is open: a resize cursor over the sheet's edges where
// the pointer last moved, else the arrow; none when no sheet is open (the stage's cursor holds).
std::optional<CursorShape> window_sheet_cursor(std::span<dashboard_view::Panel> panels);

// The data-view tab of the docked dashboard whose actions menu is open; null when none is, or
// when no dashboard shows docked (the menu stands only over a page that takes input). The window
// paints it after its panes, so it reaches over the tab's neighbours whole:
//   if (DvTab* tab = window_menu_tab(stage)) tab->paint_menu(sink);
DvTab* window_menu_tab(dashboard_view::Stage& stage);

// While a tab's actions menu is open it takes the window's input, wherever it lands: a press
// beside the menu closes it (over another pane too, which hears nothing of it), a release on an
// entry runs it, Escape closes it and other keys wait. None when no menu is open, else whether
// something shown changed.
std::optional<bool> window_menu_input(dashboard_view::Stage& stage, const ui_shell_gfx::RunnerEvent& event);

}  // namespace velmar::velmar_client
