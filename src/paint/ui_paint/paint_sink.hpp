#pragma once
// The interface widgets and panes paint through, and its one implementation. `PainterSink`
// places caller coordinates on screen (offset + p x scale), cuts to its clip, optionally snaps
// to device pixels, converts `Rgba` to linear light and writes into a `Painter` and `Records`.
//   PainterSink sink(painter, records, icons, {x, y}, clip);
//   paint_button(sink, rect, ButtonStyle::Primary, LookState::Rest, 1, 1, &label, 18, theme);
// Tests use the recording sink of tests/support/paint instead.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/painter.hpp"

namespace velmar::ui_paint {

class PaintSink {
public:
    virtual ~PaintSink() = default;
    virtual void fill_rect(const Rect& rect, Rgba colour) = 0;
    virtual void fill_rounded_rect(const Rect& rect, const Radii& radii, Rgba colour) = 0;
    virtual void stroke_rect(const Rect& rect, float line_width, Rgba colour) = 0;
    virtual void fill_rounded_rect_uniform(const Rect& rect, float radius, Rgba colour) {
        fill_rounded_rect(rect, Radii{radius, radius, radius, radius}, colour);
    }
    virtual void fill_framed_rect(const Rect& rect, float border_width, const Radii& radii, Rgba border, Rgba fill) = 0;
    // The inner rectangle of a frame and the border's effective width, in caller units.
    virtual Inset frame_inner_rect(const Rect& rect, float border_width) = 0;
    virtual void text(const TextBuffer& buffer, float x, float y, const Rect& clip, Rgba colour) = 0;
    virtual void icon(std::string_view name, const Rect& rect, const Rect& clip, Rgba colour) = 0;
    virtual void glyph(std::uint32_t code, const Rect& rect, Rgba colour) = 0;
    virtual void outline(float, float, const Rect& rect) = 0;
    virtual void image(std::uint64_t texture, const Rect& rect, const Rect& clip, float radius, float alpha) = 0;
    // A picture named by its address (a document's image). The client's painter fetches none:
    // the reserved box shows as an empty frame in a grey that reads on light and dark grounds
    // alike (the outline colour marks missing glyphs); a sink that holds pictures draws them.
    virtual void draw_image(std::string_view address, const Rect& rect, const Rect& clip) {
        (void)address;
        (void)clip;
        stroke_rect(rect, 1.0f, Rgba{128, 128, 128, 0.45f});
    }
    virtual void rounded_rect_record(const Rect& rect, const Radii& radii, Rgba colour) = 0;
    virtual void framed_rect_record(const Rect& rect, float border_width, const Radii& radii, Rgba first,
                                    Rgba second) = 0;
    virtual void hairline(const Rect& rect, Rgba colour) = 0;
    virtual void polyline(std::span<const Point> points, float line_width, const Rect& clip, Rgba colour) = 0;
    virtual void triangle(const Point (&points)[3], const Rgba (&colours)[3], const Rect& clip) = 0;
};

// Draws coded glyphs (the codes are the delegate's) through the sink it is given.
class GlyphDelegate {
public:
    virtual ~GlyphDelegate() = default;
    virtual void paint_glyph(PaintSink& sink, std::uint32_t code, const Rect& rect, Rgba colour) = 0;
};

enum class ClipResult : std::uint8_t { Inside = 0, Cut = 1, Hidden = 2 };
struct ClipOutcome {
    ClipResult result = ClipResult::Inside;
    Rect rect{};  // the intersection for Cut
};
ClipOutcome clip_rect(const Rect& rect, const Rect& clip) noexcept;

class PainterSink final : public PaintSink {
public:
    PainterSink(Painter& painter, Records& records, const IconSource& icons, Point offset, Rect clip)
        : painter(painter), records(records), icons(icons), offset(offset), clip(clip) {}

    void set_opacity(float value) noexcept;

    void fill_rect(const Rect& rect, Rgba colour) override;
    void fill_rounded_rect(const Rect& rect, const Radii& radii, Rgba colour) override;
    void stroke_rect(const Rect& rect, float line_width, Rgba colour) override;
    void fill_framed_rect(const Rect& rect, float border_width, const Radii& radii, Rgba border, Rgba fill) override;
    Inset frame_inner_rect(const Rect& rect, float border_width) override;
    void text(const TextBuffer& buffer, float x, float y, const Rect& clip_rect, Rgba colour) override;
    void icon(std::string_view name, const Rect& rect, const Rect& clip_rect, Rgba colour) override;
    void glyph(std::uint32_t code, const Rect& rect, Rgba colour) override;
    void outline(float, float, const Rect& rect) override;
    void image(std::uint64_t texture, const Rect& rect, const Rect& clip_rect, float radius, float alpha) override;
    void rounded_rect_record(const Rect& rect, const Radii& radii, Rgba colour) override;
    void framed_rect_record(const Rect& rect, float border_width, const Radii& radii, Rgba first,
                            Rgba second) override;
    void hairline(const Rect& rect, Rgba colour) override;
    void polyline(std::span<const Point> points, float line_width, const Rect& clip_rect, Rgba colour) override;
    void triangle(const Point (&points)[3], const Rgba (&colours)[3], const Rect& clip_rect) override;

    std::optional<float> density;  // device pixels per screen unit; enables snapping
    Painter& painter;
    Records& records;
    const IconSource& icons;
    Point offset;
    Rect clip;
    Rgba outline_colour{255, 0, 255, 1.0f};
    GlyphDelegate* glyph_delegate = nullptr;
    float scale = 1.0f;
    float opacity = 1.0f;  // text runs and shape records only; vertices take the painter's
    bool snap_fills = false;

private:
    Rect transform(const Rect& rect) const noexcept {
        return {offset.x + rect.x * scale, offset.y + rect.y * scale, rect.width * scale, rect.height * scale};
    }
    Point transform(Point at) const noexcept { return {offset.x + at.x * scale, offset.y + at.y * scale}; }
    bool snapping() const noexcept { return density && *density > 0.0f; }
};

}  // namespace velmar::ui_paint
