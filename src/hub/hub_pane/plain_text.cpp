#include "hub/hub_pane/plain_text.hpp"

#include <string>

namespace velmar::hub_pane {

markdown::ShapedText shaped_line(std::string_view text, float size, float line, std::uint16_t weight,
                                 const markdown::FontSystem& fonts, const char* family,
                                 bool italic) {
    markdown::ShapedText shaped(size, line);
    shaped.set_text(std::string(text), {}, markdown::FontFace{family, weight, italic}, 0);
    shaped.shape(fonts);
    return shaped;
}

float line_width(const std::optional<markdown::ShapedText>& text) {
    return text && !text->lines().empty() ? text->lines().front().width : 0.0f;
}

}  // namespace velmar::hub_pane
