#pragma once
// Test doubles: a monospace font system (every grapheme cluster is half its font size wide) and a
// paint sink that records its calls as text.
#include <string>
#include <vector>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "tests/support/paint/recording_sink.hpp"
#include "ui/markdown/paint_sink.hpp"
#include "ui/markdown/shaped_text.hpp"

namespace velmar::markdown::testing {

class MonospaceFonts : public FontSystem {
public:
    MonospaceFonts() = default;
    // Every cluster exactly `fixed` wide, whatever its size.
    explicit MonospaceFonts(float fixed) : fixed_(fixed) {}
    float advance(std::string_view, const FontFace&, float size) const override {
        return fixed_ > 0.0f ? fixed_ : size / 2.0f;
    }

private:
    float fixed_ = 0.0f;
};

// Rectangles compared as their four numbers (the kit's rectangle has no equality).
inline std::array<float, 4> edges(const Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// The shared recording sink, its calls rendered as one line of text each.
class RecordingSink : public test_support::RecordingSink {
public:
    // Images by address, kept as the address (the shared sink would only frame the box).
    void draw_image(std::string_view address, const Rect& rect, const Rect& clip) override {
        ops.push_back({.kind = test_support::PaintOp::Kind::kImage, .rect = rect, .clip = clip,
                       .text = std::string(address)});
    }
    std::vector<std::string> calls() const {
        using Kind = test_support::PaintOp::Kind;
        std::vector<std::string> out;
        for (const test_support::PaintOp& op : ops) {
            switch (op.kind) {
                case Kind::kFillRect: out.push_back(fmt::format("fill {} {}", rect_text(op.rect), colour_text(op.colour))); break;
                case Kind::kStrokeRect:
                    out.push_back(fmt::format("stroke {} w{} {}", rect_text(op.rect), op.width, colour_text(op.colour)));
                    break;
                case Kind::kText:
                    out.push_back(fmt::format("text \"{}\" at {},{} size {} clip {} {}", op.text, op.x, op.y,
                                              op.buffer->font_size(), rect_text(op.clip), colour_text(op.colour)));
                    break;
                case Kind::kFillFramedRect:
                    out.push_back(fmt::format("frame {} w{} {} fill {}", rect_text(op.rect), op.width,
                                              colour_text(op.colour), colour_text(op.second)));
                    break;
                case Kind::kPolyline: {
                    std::string points;
                    for (const ui_paint::Point& point : op.points) points += fmt::format(" {},{}", point.x, point.y);
                    out.push_back(fmt::format("line{} w{} {}", points, op.width, colour_text(op.colour)));
                    break;
                }
                case Kind::kImage:
                    out.push_back(fmt::format("image {} {} clip {}", op.text, rect_text(op.rect), rect_text(op.clip)));
                    break;
                default: out.push_back("other"); break;
            }
        }
        return out;
    }

    static std::string rect_text(const Rect& rect) {
        return fmt::format("({},{} {}x{})", rect.x, rect.y, rect.width, rect.height);
    }
    // #RRGGBBAA, alpha in bytes.
    static std::string colour_text(Rgba colour) {
        return fmt::format("#{:02x}{:02x}{:02x}{:02x}", colour.r, colour.g, colour.b,
                           std::lround(std::clamp(colour.a, 0.0f, 1.0f) * 255.0f));
    }
};

}  // namespace velmar::markdown::testing
