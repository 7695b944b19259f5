/*
 * Each paint call is appended to `ops` as one PaintOp with just the fields that call carries, the
 * others keeping their defaults, so the order of `ops` is the order of painting. The queries scan
 * that list afresh: `of` filters by kind, and `texts` and `icons` build on it. Nothing is drawn or
 * checked against a clip.
 */
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::test_support {

using namespace ui_paint;
using Kind = PaintOp::Kind;

std::size_t RecordingSink::count(Kind kind) const {
    std::size_t total = 0;
    for (const PaintOp& op : ops) total += op.kind == kind ? 1 : 0;
    return total;
}

// The pointers lead into `ops` itself, so they hold until the next recorded call or `clear()`; ask
// for them after the painting is done.
std::vector<const PaintOp*> RecordingSink::of(Kind kind) const {
    std::vector<const PaintOp*> out;
    for (const PaintOp& op : ops)
        if (op.kind == kind) out.push_back(&op);
    return out;
}

// Returns copies of the recorded strings, which outlast later calls, unlike the pointers from
// `of`.
std::vector<std::string> RecordingSink::texts() const {
    std::vector<std::string> out;
    for (const PaintOp* op : of(Kind::kText)) out.push_back(op->text);
    return out;
}

std::vector<std::string> RecordingSink::icons() const {
    std::vector<std::string> out;
    for (const PaintOp* op : of(Kind::kIcon)) out.push_back(op->text);
    return out;
}

void RecordingSink::fill_rect(const Rect& rect, Rgba colour) { ops.push_back({.kind = Kind::kFillRect, .rect = rect, .colour = colour}); }

void RecordingSink::fill_rounded_rect(const Rect& rect, const Radii& radii, Rgba colour) {
    ops.push_back({.kind = Kind::kFillRoundedRect, .rect = rect, .radii = radii, .colour = colour});
}

void RecordingSink::stroke_rect(const Rect& rect, float line_width, Rgba colour) {
    ops.push_back({.kind = Kind::kStrokeRect, .rect = rect, .colour = colour, .width = line_width});
}

// Recorded as the rounded fill it stands for, so tests see one kind of call.
void RecordingSink::fill_rounded_rect_uniform(const Rect& rect, float radius, Rgba colour) {
    // Goes through the other override, so a radius of 4 is counted under kFillRoundedRect with
    // radii 4, 4, 4, 4.
    fill_rounded_rect(rect, Radii{radius, radius, radius, radius}, colour);
}

void RecordingSink::fill_framed_rect(const Rect& rect, float border_width, const Radii& radii, Rgba border, Rgba fill) {
    ops.push_back({.kind = Kind::kFillFramedRect, .rect = rect, .radii = radii, .colour = border, .second = fill,
                   .width = border_width});
}

Inset RecordingSink::frame_inner_rect(const Rect& rect, float border_width) {
    ops.push_back({.kind = Kind::kFrameInnerRect, .rect = rect, .width = border_width});
    const float b = border_width;
    // The caller lays out with this answer, so it is computed as well as recorded. A 10 by 3 rect
    // with a border of 2 moves in by 2 and becomes 6 by 0: the height would be -1 and is held at
    // zero.
    return {{rect.x + b, rect.y + b, std::max(rect.width - 2 * b, 0.0f), std::max(rect.height - 2 * b, 0.0f)}, b};
}

void RecordingSink::text(const TextBuffer& buffer, float x, float y, const Rect& clip, Rgba colour) {
    // The text is copied as it reads now, so a buffer changed or destroyed later doesn't alter the
    // record. The pointer only tells which buffer was painted and must not be followed after its
    // end.
    ops.push_back({.kind = Kind::kText, .colour = colour, .clip = clip, .x = x, .y = y, .buffer = &buffer,
                   .text = buffer.text()});
}

void RecordingSink::icon(std::string_view name, const Rect& rect, const Rect& clip, Rgba colour) {
    ops.push_back({.kind = Kind::kIcon, .rect = rect, .colour = colour, .clip = clip, .text = std::string(name)});
}

void RecordingSink::glyph(std::uint32_t code, const Rect& rect, Rgba colour) {
    ops.push_back({.kind = Kind::kGlyph, .rect = rect, .colour = colour, .code = code});
}

// The two leading numbers are dropped; a test can check only the rectangle.
void RecordingSink::outline(float, float, const Rect& rect) { ops.push_back({.kind = Kind::kOutline, .rect = rect}); }

void RecordingSink::image(std::uint64_t texture, const Rect& rect, const Rect& clip, float radius, float alpha) {
    ops.push_back({.kind = Kind::kImage, .rect = rect, .width = radius, .alpha = alpha, .clip = clip, .texture = texture});
}

void RecordingSink::rounded_rect_record(const Rect& rect, const Radii& radii, Rgba colour) {
    ops.push_back({.kind = Kind::kRoundedRectRecord, .rect = rect, .radii = radii, .colour = colour});
}

void RecordingSink::framed_rect_record(const Rect& rect, float border_width, const Radii& radii, Rgba first, Rgba second) {
    ops.push_back({.kind = Kind::kFramedRectRecord, .rect = rect, .radii = radii, .colour = first, .second = second,
                   .width = border_width});
}

void RecordingSink::hairline(const Rect& rect, Rgba colour) { ops.push_back({.kind = Kind::kHairline, .rect = rect, .colour = colour}); }

void RecordingSink::polyline(std::span<const Point> points, float line_width, const Rect& clip, Rgba colour) {
    // A span doesn't own its points, so they are copied to outlive the caller's array.
    ops.push_back({.kind = Kind::kPolyline, .colour = colour, .width = line_width, .clip = clip,
                   .points = std::vector<Point>(points.begin(), points.end())});
}

void RecordingSink::triangle(const Point (&points)[3], const Rgba (&colours)[3], const Rect& clip) {
    // Points and colours keep their order, so colour i belongs to corner i.
    ops.push_back({.kind = Kind::kTriangle, .clip = clip, .points = {points[0], points[1], points[2]},
                   .colours = {colours[0], colours[1], colours[2]}});
}

}  // namespace velmar::test_support
