#pragma once
// A PaintSink that records every call in order, in the caller's units, untransformed. Tests
// check what a widget painted: `sink.ops`, `sink.count(PaintOp::Kind::kText)`, `sink.texts()`.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::test_support {

struct PaintOp {
    enum class Kind : std::uint8_t {
        kFillRect, kFillRoundedRect, kStrokeRect, kFillFramedRect, kFrameInnerRect, kText, kIcon, kGlyph,
        kOutline, kImage, kRoundedRectRecord, kFramedRectRecord, kHairline, kPolyline, kTriangle,
    };
    Kind kind = Kind::kFillRect;
    ui_paint::Rect rect{};
    ui_paint::Radii radii{0, 0, 0, 0};
    ui_paint::Rgba colour{};   // fill, text or line colour; the border of a framed rect
    ui_paint::Rgba second{};   // the fill of a framed rect, the second colour of a record
    float width = 0.0f;        // line or border width; image radius
    float alpha = 0.0f;        // image alpha
    ui_paint::Rect clip{};
    float x = 0.0f, y = 0.0f;  // text origin
    const ui_paint::TextBuffer* buffer = nullptr;
    std::string text;          // the buffer's text at the call, or the icon name
    std::uint32_t code = 0;    // glyph code
    std::uint64_t texture = 0;
    std::vector<ui_paint::Point> points;
    std::vector<ui_paint::Rgba> colours;  // triangle corners
};

class RecordingSink : public ui_paint::PaintSink {
public:
    std::vector<PaintOp> ops;

    std::size_t count(PaintOp::Kind kind) const;
    std::vector<const PaintOp*> of(PaintOp::Kind kind) const;
    std::vector<std::string> texts() const;  // texts of the text calls, in order
    std::vector<std::string> icons() const;  // names of the icon calls, in order
    void clear() { ops.clear(); }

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
    void outline(float, float, const ui_paint::Rect& rect) override;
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
};

// A flat icon source for tests: every name maps to one unit square made of two triangles.
class SquareIcons : public ui_paint::IconSource {
public:
    ui_paint::IconMeshView icon_mesh(std::string_view) const override { return {kSquare, {1.0f, 1.0f}}; }

private:
    static constexpr ui_paint::Point kSquare[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
};

}  // namespace velmar::test_support
