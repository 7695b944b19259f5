/*
 * Builds a text in one pass: set_text takes it with its face, shape turns it into lines, and only
 * then can the front line's width be read.
 */
#include "hub/hub_pane/plain_text.hpp"

#include <string>

namespace velmar::hub_pane {

PlainTextBody::PlainTextBody(const markdown::FontSystem& fonts, std::string_view text, float size, float line,
                             std::uint16_t weight, bool monospace, bool italic)
    : markdown::ShapedText(size, line) {
    set_text(std::string(text), {}, markdown::FontFace{monospace ? "monospace" : "sans-serif", weight, italic}, 0);
    shape(fonts);
    width = lines().empty() ? 0.0f : lines().front().width;
}

}  // namespace velmar::hub_pane
