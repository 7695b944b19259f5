#include "hub/hub_slot/hub_paint.hpp"

#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::hub_slot {
namespace {

// Paints into `sink` with the pane's glyphs, snapping and fade set on it for the call (when it is a
// painter sink; the painter's own opacity, its vertices', too) and given back after. `through`, when
// given, is a sink forwarding to `sink` that the pane paints into instead.
template <typename Draw>
void paint_into(HubCore& core, ui_paint::PaintSink& sink, ui_paint::PaintSink* through, std::optional<float> opacity,
                float density, Draw draw) {
    const std::optional<PaneOpacity> fade = pane_opacity(opacity);
    // Nothing shows at no opacity: the pane is not drawn at all.
    if (fade && !fade->above_zero) return;
    ui_paint::PaintSink& target = through != nullptr ? *through : sink;
    auto* base = dynamic_cast<ui_paint::PainterSink*>(&sink);
    if (base == nullptr) {
        draw(target);
        return;
    }
    ui_paint::GlyphDelegate* const glyphs_before = base->glyph_delegate;
    const std::optional<float> density_before = base->density;
    const bool snap_before = base->snap_fills;
    const float opacity_before = base->opacity, painter_before = base->painter.opacity;
    base->glyph_delegate = &core.pane().glyphs();
    // Fills land on whole device pixels, as in the hub's own section.
    if (density > 0.0f) {
        base->density = density;
        base->snap_fills = true;
    }
    if (fade) {
        base->set_opacity(fade->value);
        base->painter.set_opacity(fade->value);
    }
    draw(target);
    base->glyph_delegate = glyphs_before;
    base->density = density_before;
    base->snap_fills = snap_before;
    base->opacity = opacity_before;
    base->painter.set_opacity(painter_before);
}

}  // namespace

std::optional<PaneOpacity> pane_opacity(std::optional<float> opacity) {
    if (!opacity) return std::nullopt;
    return PaneOpacity{*opacity, *opacity > 0.0f};
}

void hub_paint(HubCore& core, HubPaintTarget target, ui_paint::Point origin, ui_paint::Rect rect,
               std::optional<float> opacity, float density) {
    ui_paint::PainterSink sink(target.painter, target.records, target.icons, origin, rect);
    hub_paint(core, sink, opacity, density);
}

void hub_paint_overlay(HubCore& core, HubPaintTarget target, ui_paint::Point origin, ui_paint::Rect rect,
                       std::optional<float> opacity, float density) {
    ui_paint::PainterSink sink(target.painter, target.records, target.icons, origin, rect);
    hub_paint_overlay(core, sink, opacity, density);
}

void hub_paint(HubCore& core, ui_paint::PaintSink& sink, std::optional<float> opacity, float density,
               ui_paint::PaintSink* through) {
    paint_into(core, sink, through, opacity, density, [&core](ui_paint::PaintSink& into) { core.pane().paint(into); });
}

void hub_paint_overlay(HubCore& core, ui_paint::PaintSink& sink, std::optional<float> opacity, float density) {
    paint_into(core, sink, nullptr, opacity, density,
               [&core](ui_paint::PaintSink& into) { core.pane().paint_overlays(into); });
}

}  // namespace velmar::hub_slot
