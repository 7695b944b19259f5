#pragma once
// Lets a chart paint in its own coordinates inside a pane: every position is moved by an offset
// before it reaches the inner sink, and every clip rectangle is narrowed to the chart's area.
// Sizes never change. A small value owning nothing; build one per chart pass.
//
//   OffsetClipPainter chart_sink(frame_sink, {inner.x, inner.y}, chart_rect);
//   chart.paint(chart_sink, palette, dark);
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::agents_pane {

class OffsetClipPainter final : public ui_paint::PaintSink {
public:
    OffsetClipPainter(ui_paint::PaintSink& inner, ui_paint::Point offset, ui_paint::Rect clip)
        : inner_(inner), offset_(offset), clip_(clip) {}

    // A clip rectangle in chart coordinates, moved and cut to the painter's clip; an empty
    // intersection has zero size, and a NaN edge falls back to the painter's own.
    ui_paint::Rect narrow(const ui_paint::Rect& clip) const noexcept;

    void fill_rect(const ui_paint::Rect& rect, ui_paint::Rgba colour) override;
    void fill_rounded_rect(const ui_paint::Rect& rect, const ui_paint::Radii& radii, ui_paint::Rgba colour) override;
    void stroke_rect(const ui_paint::Rect& rect, float line_width, ui_paint::Rgba colour) override;
    void fill_rounded_rect_uniform(const ui_paint::Rect& rect, float radius, ui_paint::Rgba colour) override;
    void fill_framed_rect(const ui_paint::Rect& rect, float border_width, const ui_paint::Radii& radii,
                          ui_paint::Rgba border, ui_paint::Rgba fill) override;
    ui_paint::Inset frame_inner_rect(const ui_paint::Rect& rect, float border_width) override;
    void text(const ui_paint::TextBuffer& buffer, float x, float y, const ui_paint::Rect& clip,
              ui_paint::Rgba colour) override;
    void icon(std::string_view name, const ui_paint::Rect& rect, const ui_paint::Rect& clip,
              ui_paint::Rgba colour) override;
    void glyph(std::uint32_t code, const ui_paint::Rect& rect, ui_paint::Rgba colour) override;
    void outline(float a, float b, const ui_paint::Rect& rect) override;
    void image(std::uint64_t texture, const ui_paint::Rect& rect, const ui_paint::Rect& clip, float radius,
               float alpha) override;
    void rounded_rect_record(const ui_paint::Rect& rect, const ui_paint::Radii& radii, ui_paint::Rgba colour) override;
    void framed_rect_record(const ui_paint::Rect& rect, float border_width, const ui_paint::Radii& radii,
                            ui_paint::Rgba first, ui_paint::Rgba second) override;
    void hairline(const ui_paint::Rect& rect, ui_paint::Rgba colour) override;
    void polyline(std::span<const ui_paint::Point> points, float line_width, const ui_paint::Rect& clip,
                  ui_paint::Rgba colour) override;
    void triangle(const ui_paint::Point (&points)[3], const ui_paint::Rgba (&colours)[3],
                  const ui_paint::Rect& clip) override;

private:
    ui_paint::Rect moved(const ui_paint::Rect& rect) const noexcept {
        return {rect.x + offset_.x, rect.y + offset_.y, rect.width, rect.height};
    }
    ui_paint::Point moved(ui_paint::Point at) const noexcept { return {at.x + offset_.x, at.y + offset_.y}; }

    ui_paint::PaintSink& inner_;
    ui_paint::Point offset_;
    ui_paint::Rect clip_;
};

}  // namespace velmar::agents_pane
