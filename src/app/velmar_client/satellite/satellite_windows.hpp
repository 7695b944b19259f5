#pragma once
// The App's satellite contents: start-up puts the inspector ("Event"), the data view editor
// and the "Teams & people" contents in their tool-pane slots, so their windows are created hidden;
// each tick shows a window whose content asked for it, hides one whose content closed itself and
// hands the shown windows' redraw reasons to the shell; closing a window asks its content first.
// Frame thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/velmar_client/app/look.hpp"
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::velmar_client {

class App;

class SatelliteContent;

inline constexpr std::size_t kBrowserSlot = 0, kEventSlot = 3, kEditorSlot = 4, kTeamsWindowSlot = 5;

// The App's current colours (the root viewer holds the theme; the first before there is one),
// read at every call. The App must outlive the source.
std::function<ui_paint::Palette()> app_palette_source(const App& app);

// Fill the tool-pane slots of the inspector (only with a hub), the editor and the Teams window;
// none without fonts and icons.
void install_inspector(App& app, std::shared_ptr<ui_paint::FontSystem> fonts,
                       std::shared_ptr<const ui_paint::IconSource> icons);
void install_editor(App& app, std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons);
void install_teams_window(App& app, std::shared_ptr<ui_paint::FontSystem> fonts,
                          std::shared_ptr<const ui_paint::IconSource> icons);

// The content in `slot`, if it is a satellite content.
SatelliteContent* satellite_content(App& app, std::size_t slot);

// Shows and hides the windows their contents asked for; a shown window's redraw reasons stay in its
// record for take_redraw_requests.
void step_satellite_windows(App& app);

// The window's close button: true when it may hide now (the content may ask first).
bool close_satellite_window(App& app, std::size_t slot);

// Hands the asset slot's editor asks, in order, to the data view editor window and the editor's
// commit or close back to the slot; without an editor the asks are dropped with one line. True
// when the editor took anything.
bool drain_asset_editor_asks(App& app);

// The settings' "Teams & people…": opens the teams content and shows its window; false when this
// session has no Teams window.
bool open_teams_window(App& app);

}  // namespace velmar::velmar_client
