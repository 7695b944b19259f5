#pragma once
// What a markdown body needs of the host's painter: four drawing operations. The client's frame
// painter implements it; tests record the calls.
#include <string_view>

#include "ui/markdown/style.hpp"

namespace velmar::markdown {

class ShapedText;

class PaintSink {
public:
    virtual ~PaintSink() = default;
    virtual void fill_rect(const Rect& rect, Rgba colour) = 0;
    virtual void stroke_rect(const Rect& rect, float line_width, Rgba colour) = 0;
    // Draws the laid-out glyphs with the buffer's top-left at (x, y), clipped; glyphs whose span
    // carries no colour of its own take `colour`.
    virtual void draw_buffer(const ShapedText& text, float x, float y, const Rect& clip, Rgba colour) = 0;
    // The sink decides how an image address is fetched; the rectangle is the reserved box.
    virtual void draw_image(std::string_view url, const Rect& rect, const Rect& clip) = 0;
};

}  // namespace velmar::markdown
