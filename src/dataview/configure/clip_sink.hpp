#pragma once
// A paint sink that cuts every drawing to one rectangle before handing it on, so that what a
// region of the configure dialog draws stays inside it. Fills are cut to the clip; texts, icons
// and images keep their place and only their clip shrinks; rounded shapes get their corner radii
// clamped to the cut size. Owns nothing and lives for one paint call:
//   ClipSink clipped(sink, page_rect);
//   section.paint(clipped, colours, opacity);
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::configure {

class ClipSink final : public ui_paint::PaintSink {
public:
    ClipSink(ui_paint::PaintSink& inner, ui_paint::Rect clip) : inner_(inner), clip_(clip) {}

    // The rectangle cut to the clip; a NaN edge keeps the rectangle's own. Empty when no area is left.
    ui_paint::Rect cut(const ui_paint::Rect& rect) const noexcept;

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
    ui_paint::PaintSink& inner_;
    ui_paint::Rect clip_;
};

}  // namespace velmar::configure
