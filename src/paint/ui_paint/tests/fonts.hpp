#pragma once
// One font system with the embedded families, shared by the tests of a binary, and text shaped
// with it.
#include <cstdint>
#include <string_view>

#include "paint/ui_paint/text.hpp"
#include "platform/fonts.hpp"

namespace velmar::ui_paint::testing_fonts {
inline platform::FontSystem& fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

inline TextBuffer shaped(std::string_view text, float size = 13.0f, float line = 18.0f,
                         std::uint16_t weight = 400) {
    TextBuffer buffer(size, line);
    TextAttrs attrs;
    attrs.weight = weight;
    buffer.set_text(text, attrs);
    buffer.shape(fonts());
    return buffer;
}
}  // namespace velmar::ui_paint::testing_fonts
