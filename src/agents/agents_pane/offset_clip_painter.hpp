#pragma once
// Lets a chart paint in its own coordinates inside a pane: every position is moved by an offset
// before it reaches the inner sink, and every clip rectangle is narrowed to the chart's area.
// Sizes never change. A small value owning nothing; build one per chart pass.
//
//   OffsetClipPainter chart_sink(frame_sink, {inner.x, inner.y}, chart_rect);
//   chart.paint(chart_sink, palette, dark);
#include "paint/ui_paint/forwarding_sink.hpp"

namespace velmar::agents_pane {

class OffsetClipPainter final : public ui_paint::ForwardingSink {
public:
    OffsetClipPainter(ui_paint::PaintSink& inner, ui_paint::Point offset, ui_paint::Rect clip)
        : ForwardingSink(inner), offset_(offset), clip_(clip) {}

    // A clip rectangle in chart coordinates, moved and cut to the painter's clip; an empty
    // intersection has zero size, and a NaN edge falls back to the painter's own.
    ui_paint::Rect narrow(const ui_paint::Rect& clip) const noexcept;

    ui_paint::Inset frame_inner_rect(const ui_paint::Rect& rect, float border_width) override;

private:
    std::optional<ui_paint::Rect> shape(const ui_paint::Rect& rect) const override { return move(rect); }
    ui_paint::Rect move(const ui_paint::Rect& rect) const override {
        return {rect.x + offset_.x, rect.y + offset_.y, rect.width, rect.height};
    }
    ui_paint::Point move(ui_paint::Point at) const override { return {at.x + offset_.x, at.y + offset_.y}; }
    std::optional<ui_paint::Rect> cut(const ui_paint::Rect& clip) const override { return narrow(clip); }
    bool moves_points() const override { return true; }

    ui_paint::Point offset_;
    ui_paint::Rect clip_;
};

}  // namespace velmar::agents_pane
