#pragma once
// A paint sink that fades everything it hands on by one factor: a sheet opening or closing is
// drawn through it at its eased progress. Owns nothing and lives for one paint call:
//   FadeSink faded(sink, eased);  painter.paint_body(faded, ...);
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::access_pane {

class FadeSink final : public ui_paint::PaintSink {
public:
    FadeSink(ui_paint::PaintSink& inner, float alpha) : inner_(inner), alpha_(alpha < 0.0f ? 0.0f : alpha) {}

    void fill_rect(const ui_paint::Rect& rect, ui_paint::Rgba colour) override { inner_.fill_rect(rect, fade(colour)); }
    void fill_rounded_rect(const ui_paint::Rect& rect, const ui_paint::Radii& radii, ui_paint::Rgba colour) override {
        inner_.fill_rounded_rect(rect, radii, fade(colour));
    }
    void stroke_rect(const ui_paint::Rect& rect, float line_width, ui_paint::Rgba colour) override {
        inner_.stroke_rect(rect, line_width, fade(colour));
    }
    void fill_rounded_rect_uniform(const ui_paint::Rect& rect, float radius, ui_paint::Rgba colour) override {
        inner_.fill_rounded_rect_uniform(rect, radius, fade(colour));
    }
    void fill_framed_rect(const ui_paint::Rect& rect, float border_width, const ui_paint::Radii& radii,
                          ui_paint::Rgba border, ui_paint::Rgba fill) override {
        inner_.fill_framed_rect(rect, border_width, radii, fade(border), fade(fill));
    }
    ui_paint::Inset frame_inner_rect(const ui_paint::Rect& rect, float border_width) override {
        return inner_.frame_inner_rect(rect, border_width);
    }
    void text(const ui_paint::TextBuffer& buffer, float x, float y, const ui_paint::Rect& clip,
              ui_paint::Rgba colour) override {
        inner_.text(buffer, x, y, clip, fade(colour));
    }
    void icon(std::string_view name, const ui_paint::Rect& rect, const ui_paint::Rect& clip,
              ui_paint::Rgba colour) override {
        inner_.icon(name, rect, clip, fade(colour));
    }
    void glyph(std::uint32_t code, const ui_paint::Rect& rect, ui_paint::Rgba colour) override {
        inner_.glyph(code, rect, fade(colour));
    }
    void outline(float a, float b, const ui_paint::Rect& rect) override { inner_.outline(a, b, rect); }
    void image(std::uint64_t texture, const ui_paint::Rect& rect, const ui_paint::Rect& clip, float radius,
               float alpha) override {
        inner_.image(texture, rect, clip, radius, alpha * alpha_);
    }
    void rounded_rect_record(const ui_paint::Rect& rect, const ui_paint::Radii& radii, ui_paint::Rgba colour) override {
        inner_.rounded_rect_record(rect, radii, fade(colour));
    }
    void framed_rect_record(const ui_paint::Rect& rect, float border_width, const ui_paint::Radii& radii,
                            ui_paint::Rgba first, ui_paint::Rgba second) override {
        inner_.framed_rect_record(rect, border_width, radii, fade(first), fade(second));
    }
    void hairline(const ui_paint::Rect& rect, ui_paint::Rgba colour) override { inner_.hairline(rect, fade(colour)); }
    void polyline(std::span<const ui_paint::Point> points, float line_width, const ui_paint::Rect& clip,
                  ui_paint::Rgba colour) override {
        inner_.polyline(points, line_width, clip, fade(colour));
    }
    void triangle(const ui_paint::Point (&points)[3], const ui_paint::Rgba (&colours)[3],
                  const ui_paint::Rect& clip) override {
        const ui_paint::Rgba faded[3]{fade(colours[0]), fade(colours[1]), fade(colours[2])};
        inner_.triangle(points, faded, clip);
    }

private:
    ui_paint::Rgba fade(ui_paint::Rgba colour) const noexcept {
        colour.a *= alpha_;
        return colour;
    }

    ui_paint::PaintSink& inner_;
    float alpha_;
};

}  // namespace velmar::access_pane
