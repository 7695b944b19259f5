#pragma once
// Shaping of one buffer line into caret stops: the x of every grapheme boundary along the line
// in logical order (HarfBuzz over the face the font system picks for the family, weight 400,
// upright; a line with right-to-left text or characters from fallback faces is shaped run by
// run as labels are, and keeps each grapheme's bidi level for placing carets). Without a
// usable face every grapheme advances by 0.6 em, which keeps layout working on bare machines.
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmar::platform {
class FontSystem;
}

namespace velmar::ui_edit {

struct ShapedLine {
    std::vector<std::uint32_t> stops;  // grapheme boundaries, 0 and the line's size included
    std::vector<float> x;              // pen x at each stop
    std::vector<std::uint8_t> break_before;  // a wrap may start a new visual line at this stop
    std::vector<std::uint8_t> white;   // per grapheme (stops.size() - 1): white space that may hang
    // Per grapheme: bidi embedding level (odd is right to left); empty when the line is all left
    // to right, so that x is also where every caret stands.
    std::vector<std::uint8_t> level;
};

ShapedLine shape_line(platform::FontSystem& fonts, std::string_view family, float font_size, std::string_view line);

}  // namespace velmar::ui_edit
