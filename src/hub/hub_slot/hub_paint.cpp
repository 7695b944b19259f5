#include "hub/hub_slot/hub_paint.hpp"

#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::hub_slot {
namespace {

// One sink over the target with the pane's glyphs, snapping and fade; the painter's own opacity
// (its vertices') is the paint's for the call and comes back after.
template <typename Draw>
void paint_through(HubCore& core, HubPaintTarget target, ui_paint::Point origin, ui_paint::Rect rect,
                   std::optional<float> opacity, float density, Draw draw) {
    const std::optional<PaneOpacity> fade = pane_opacity(opacity);
    // Nothing shows at no opacity: the pane is not drawn at all.
    if (fade && !fade->above_zero) return;
    ui_paint::PainterSink sink(target.painter, target.records, target.icons, origin, rect);
    sink.glyph_delegate = &core.pane().glyphs();
    // Fills land on whole device pixels, as in the hub's own section.
    if (density > 0.0f) {
        sink.density = density;
        sink.snap_fills = true;
    }
    const float before = target.painter.opacity;
    if (fade) {
        sink.set_opacity(fade->value);
        target.painter.set_opacity(fade->value);
    }
    draw(sink);
    target.painter.set_opacity(before);
}

}  // namespace

std::optional<PaneOpacity> pane_opacity(std::optional<float> opacity) {
    if (!opacity) return std::nullopt;
    return PaneOpacity{*opacity, *opacity > 0.0f};
}

void hub_paint(HubCore& core, HubPaintTarget target, ui_paint::Point origin, ui_paint::Rect rect,
               std::optional<float> opacity, float density) {
    paint_through(core, target, origin, rect, opacity, density,
                  [&core](ui_paint::PaintSink& sink) { core.pane().paint(sink); });
}

void hub_paint_overlay(HubCore& core, HubPaintTarget target, ui_paint::Point origin, ui_paint::Rect rect,
                       std::optional<float> opacity, float density) {
    paint_through(core, target, origin, rect, opacity, density,
                  [&core](ui_paint::PaintSink& sink) { core.pane().paint_overlays(sink); });
}

}  // namespace velmar::hub_slot
