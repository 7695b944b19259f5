#pragma once
// The base of paint sinks that hand every call on to another sink, changed on the way: a
// decorator overrides the hooks it needs (where a shape goes, what clip a run gets, what colour
// arrives) and the few calls it treats otherwise, and the forwarding of the rest stays here.
//
//   class FadeSink final : public ForwardingSink {
//       Rgba paint(Rgba colour) const override { colour.a *= alpha_; return colour; }
//       ...
//   };
#include <optional>

#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::ui_paint {

class ForwardingSink : public PaintSink {
public:
    explicit ForwardingSink(PaintSink& inner) : inner_(inner) {}

    void fill_rect(const Rect& rect, Rgba colour) override;
    void fill_rounded_rect(const Rect& rect, const Radii& radii, Rgba colour) override;
    void stroke_rect(const Rect& rect, float line_width, Rgba colour) override;
    void fill_rounded_rect_uniform(const Rect& rect, float radius, Rgba colour) override;
    void fill_framed_rect(const Rect& rect, float border_width, const Radii& radii, Rgba border, Rgba fill) override;
    Inset frame_inner_rect(const Rect& rect, float border_width) override;
    void text(const TextBuffer& buffer, float x, float y, const Rect& clip, Rgba colour) override;
    void icon(std::string_view name, const Rect& rect, const Rect& clip, Rgba colour) override;
    void glyph(std::uint32_t code, const Rect& rect, Rgba colour) override;
    void outline(float a, float b, const Rect& rect) override;
    void image(std::uint64_t texture, const Rect& rect, const Rect& clip, float radius, float alpha) override;
    void draw_image(std::string_view address, const Rect& rect, const Rect& clip) override;
    void rounded_rect_record(const Rect& rect, const Radii& radii, Rgba colour) override;
    void framed_rect_record(const Rect& rect, float border_width, const Radii& radii, Rgba first,
                            Rgba second) override;
    void hairline(const Rect& rect, Rgba colour) override;
    void polyline(std::span<const Point> points, float line_width, const Rect& clip, Rgba colour) override;
    void triangle(const Point (&points)[3], const Rgba (&colours)[3], const Rect& clip) override;

protected:
    // Where a shape (fill, stroke, glyph, hairline, record) goes; nothing drops it.
    virtual std::optional<Rect> shape(const Rect& rect) const { return rect; }
    // The corner radii of a shape placed at `placed`.
    virtual Radii corners(const Radii& radii, const Rect& placed) const {
        (void)placed;
        return radii;
    }
    // Where a positioned item (a text run's origin, an icon, an image, a polyline's points) goes.
    virtual Rect move(const Rect& rect) const { return rect; }
    virtual Point move(Point at) const { return at; }
    // The clip a run, icon, image or line gets; nothing drops it.
    virtual std::optional<Rect> cut(const Rect& clip) const { return clip; }
    virtual Rgba paint(Rgba colour) const { return colour; }
    virtual float fade(float alpha) const { return alpha; }
    // False while `move(Point)` is the identity, so that polylines pass on without a copy.
    virtual bool moves_points() const { return false; }

    PaintSink& inner() const noexcept { return inner_; }

private:
    PaintSink& inner_;
};

}  // namespace velmar::ui_paint
