#pragma once
// Shaping of one buffer line into caret stops: the x of every grapheme boundary along the line
// (HarfBuzz over the face the font system picks for the family, weight 400, upright). Without a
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
};

ShapedLine shape_line(platform::FontSystem& fonts, std::string_view family, float font_size, std::string_view line);

}  // namespace velmar::ui_edit
