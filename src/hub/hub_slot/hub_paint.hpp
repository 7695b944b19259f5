#pragma once
// The two paints every hosting of the hub pane makes (its tab, its slot surface, the assistant
// panel): the pane itself into the hosting's rectangle, and its overlay layer (question card,
// notice, menus, mention list) in a later pass over every pane. Both place the pane at the origin
// and fade it by the host's opacity when one is given.
//
//   hub_paint(core, {painter, records, icons}, origin, rect, dock_opacity, density);
//   hub_paint_overlay(core, {overlay_painter, overlay_records, icons}, origin, window_area, dock_opacity, density);
//   hub_paint(core, page_sink, std::nullopt, scale);  // into a sink a host already holds
#include <optional>

#include "hub/hub_slot/core.hpp"
#include "paint/ui_paint/painter.hpp"

namespace velmar::ui_paint {
class PaintSink;
}

namespace velmar::hub_slot {

// Where a paint lands: the layer's painter and records, and the icons the pane draws with.
struct HubPaintTarget {
    ui_paint::Painter& painter;
    ui_paint::Records& records;
    const ui_paint::IconSource& icons;
};

// The opacity handed to the pane: its value and whether anything shows at it.
struct PaneOpacity {
    float value = 1.0f;
    bool above_zero = true;
    bool operator==(const PaneOpacity&) const = default;
};
std::optional<PaneOpacity> pane_opacity(std::optional<float> opacity);

// Paints the pane (laid out beforehand) at `origin`, cut to `rect` (window pixels). `density`
// is the device pixels per window pixel that fills snap to; 0 leaves them unsnapped.
void hub_paint(HubCore& core, HubPaintTarget target, ui_paint::Point origin, ui_paint::Rect rect,
               std::optional<float> opacity, float density = 0.0f);
// Paints the pane's overlay layer at `origin`, cut to `rect` (the area it may float over).
void hub_paint_overlay(HubCore& core, HubPaintTarget target, ui_paint::Point origin, ui_paint::Rect rect,
                       std::optional<float> opacity, float density = 0.0f);
// The same two paints into a sink the host already holds (the deck's hub page, the assistant
// panel): the sink's origin and clip stand. `through`, when given, forwards to `sink` and is what
// the pane paints into (a host noting what the pane draws).
void hub_paint(HubCore& core, ui_paint::PaintSink& sink, std::optional<float> opacity, float density = 0.0f,
               ui_paint::PaintSink* through = nullptr);
void hub_paint_overlay(HubCore& core, ui_paint::PaintSink& sink, std::optional<float> opacity, float density = 0.0f);

}  // namespace velmar::hub_slot
