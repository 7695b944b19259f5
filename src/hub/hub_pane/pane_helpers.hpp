#pragma once
// Small helpers the pane's parts share: one line of text shaped at a size, line height and
// weight, and a hit test whose right and bottom edges count as inside.
#include <cstdint>
#include <string_view>

#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::hub_pane {

inline bool within(const ui_paint::Rect& rect, ui_paint::Point at) {
    return at.x >= rect.x && at.x <= rect.x + rect.width && at.y >= rect.y && at.y <= rect.y + rect.height;
}

inline ui_paint::TextBuffer shaped_label(std::string_view text, float size, float line, ui_paint::FontSystem& fonts,
                                         std::uint16_t weight = 400) {
    ui_paint::TextBuffer buffer(size, line);
    ui_paint::TextAttrs attrs;
    attrs.weight = weight;
    buffer.set_text(text, attrs);
    buffer.shape(fonts);
    return buffer;
}

}  // namespace velmar::hub_pane
