/*
 * Turns a theme and the metrics into the colours and corner radius the canvas paints with; both
 * helpers convert a linear colour to bytes and put the caller's alpha in place of the converted
 * one.
 */
#include <algorithm>

#include "explorer/explorer_canvas/canvas.hpp"

namespace velmar::explorer_canvas {

namespace {

explorer::Rgba ink_of(const ui_paint::Linear& colour, float alpha) {
    const ui_paint::Rgba bytes = ui_paint::from_linear(colour);
    return explorer::Rgba{bytes.r, bytes.g, bytes.b, alpha};
}

ui_paint::Rgba with(const ui_paint::Linear& colour, float alpha) {
    ui_paint::Rgba bytes = ui_paint::from_linear(colour);
    bytes.a = alpha;
    return bytes;
}

}  // namespace

// The radius is raised to at least 2 before the metrics' cap is applied, so the cap wins: a theme
// radius of 0 gives 2, or 1 under a cap of 1.
CanvasStyle CanvasStyle::from_theme(const ui_paint::Theme& theme, const ExplorerMetrics& metrics) {
    ui_paint::Rgba edge = ui_paint::from_word(theme.secondary_text_word);
    edge.a = 0.56f;
    const ui_paint::Rgba text = ui_paint::from_word(theme.text_word);
    return CanvasStyle{
        edge,
        with(theme.accent, 1.0f),
        with(theme.accent, 0.35f * theme.accent[3]),
        explorer::InkTriple{ink_of(theme.surface, theme.surface[3]), ink_of(theme.hover, theme.hover[3]),
                            explorer::Rgba{text.r, text.g, text.b, 1.0f}},
        std::min(metrics.max_corner_radius, std::max(theme.corner_radius, 2.0f)),
    };
}

}  // namespace velmar::explorer_canvas
