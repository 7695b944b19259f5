#pragma once
// Short texts of the hub's bodies shaped once on one line and painted many times: the labels of
// cards and message headers. Lines never wrap; only the text's own breaks start new lines.
#include <optional>
#include <string_view>

#include "ui/markdown/shaped_text.hpp"

namespace velmar::hub_pane {

// A short text shaped once at a size and line height with no width limit, and the width of its
// first line (0 when the text made no line).
struct PlainTextBody : markdown::ShapedText {
    PlainTextBody(const markdown::FontSystem& fonts, std::string_view text, float size, float line,
                  std::uint16_t weight, bool monospace = false, bool italic = false);
    // The line height is the size plus 5.
    static PlainTextBody with_size(const markdown::FontSystem& fonts, std::string_view text, float size,
                                   std::uint16_t weight, bool monospace = false) {
        return PlainTextBody(fonts, text, size, size + 5.0f, weight, monospace);
    }

    float width = 0.0f;
};
// Coded glyphs take no clip: a body draws one only while it lies wholly inside its clip's rows,
// so a tile scrolled half out of the transcript does not spill over its neighbours.
inline bool rows_inside(const ui_paint::Rect& rect, const ui_paint::Rect& clip) {
    return rect.y >= clip.y && rect.y + rect.height <= clip.y + clip.height;
}
// The first line's width; 0 for a text not shaped yet or with no line.
inline float line_width(const std::optional<PlainTextBody>& text) { return text ? text->width : 0.0f; }

}  // namespace velmar::hub_pane
