#pragma once
// A paint sink that cuts every drawing to one rectangle before handing it on, so that what a
// region of the configure dialog draws stays inside it. Fills are cut to the clip; texts, icons
// and images keep their place and only their clip shrinks; rounded shapes get their corner radii
// clamped to the cut size. Owns nothing and lives for one paint call:
//   ClipSink clipped(sink, page_rect);
//   section.paint(clipped, colours, opacity);
#include "paint/ui_paint/forwarding_sink.hpp"

namespace velmar::configure {

class ClipSink final : public ui_paint::ForwardingSink {
public:
    ClipSink(ui_paint::PaintSink& inner, ui_paint::Rect clip) : ForwardingSink(inner), clip_(clip) {}

    void stroke_rect(const ui_paint::Rect& rect, float line_width, ui_paint::Rgba colour) override;
    void fill_rounded_rect_uniform(const ui_paint::Rect& rect, float radius, ui_paint::Rgba colour) override;
    void outline(float a, float b, const ui_paint::Rect& rect) override;
    void framed_rect_record(const ui_paint::Rect& rect, float border_width, const ui_paint::Radii& radii,
                            ui_paint::Rgba first, ui_paint::Rgba second) override;

private:
    // The rectangle cut to the clip; a NaN edge keeps the rectangle's own. Empty when no area is left.
    ui_paint::Rect clipped(const ui_paint::Rect& rect) const noexcept;
    std::optional<ui_paint::Rect> shape(const ui_paint::Rect& rect) const override;
    ui_paint::Radii corners(const ui_paint::Radii& radii, const ui_paint::Rect& placed) const override;
    std::optional<ui_paint::Rect> cut(const ui_paint::Rect& clip) const override { return shape(clip); }

    ui_paint::Rect clip_;
};

}  // namespace velmar::configure
