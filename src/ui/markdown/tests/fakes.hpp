#pragma once
// Test doubles: a monospace font system (every grapheme cluster is half its font size wide) and a
// paint sink that records its calls as text.
#include <string>
#include <vector>

#include <fmt/format.h>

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

class RecordingSink : public PaintSink {
public:
    void fill_rect(const Rect& rect, Rgba colour) override {
        calls.push_back(fmt::format("fill {} {}", rect_text(rect), colour_text(colour)));
    }
    void stroke_rect(const Rect& rect, float line_width, Rgba colour) override {
        calls.push_back(fmt::format("stroke {} w{} {}", rect_text(rect), line_width, colour_text(colour)));
    }
    void draw_buffer(const ShapedText& text, float x, float y, const Rect& clip, Rgba colour) override {
        calls.push_back(fmt::format("text \"{}\" at {},{} size {} clip {} {}", text.text(), x, y, text.font_size(),
                                    rect_text(clip), colour_text(colour)));
    }
    void draw_image(std::string_view url, const Rect& rect, const Rect& clip) override {
        calls.push_back(fmt::format("image {} {} clip {}", url, rect_text(rect), rect_text(clip)));
    }

    static std::string rect_text(const Rect& rect) {
        return fmt::format("({},{} {}x{})", rect.x, rect.y, rect.width, rect.height);
    }
    static std::string colour_text(Rgba colour) { return fmt::format("#{:08x}", colour.to_u32()); }

    std::vector<std::string> calls;
};

}  // namespace velmar::markdown::testing
