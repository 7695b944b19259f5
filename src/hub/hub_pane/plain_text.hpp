#pragma once
// Short texts of the hub's bodies shaped once on one line and painted many times: the labels of
// cards and message headers. Lines never wrap; only the text's own breaks start new lines.
#include <optional>
#include <string_view>

#include "ui/markdown/shaped_text.hpp"

namespace velmar::hub_pane {

markdown::ShapedText shaped_line(std::string_view text, float size, float line, std::uint16_t weight,
                                 const markdown::FontSystem& fonts, const char* family = "sans-serif",
                                 bool italic = false);
// The line height is the size plus 5.
inline markdown::ShapedText shaped_with_size(std::string_view text, float size, std::uint16_t weight,
                                             const markdown::FontSystem& fonts, bool monospace = false) {
    return shaped_line(text, size, size + 5.0f, weight, fonts, monospace ? "monospace" : "sans-serif");
}
// Coded glyphs take no clip: a body draws one only while it lies wholly inside its clip's rows,
// so a tile scrolled half out of the transcript does not spill over its neighbours.
inline bool rows_inside(const ui_paint::Rect& rect, const ui_paint::Rect& clip) {
    return rect.y >= clip.y && rect.y + rect.height <= clip.y + clip.height;
}
// The first line's width; 0 for a text not shaped yet or with no line.
float line_width(const std::optional<markdown::ShapedText>& text);

}  // namespace velmar::hub_pane
