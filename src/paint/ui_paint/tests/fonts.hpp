#pragma once
// One font system with the embedded families, shared by the tests of a binary.
#include "platform/fonts.hpp"

namespace velmar::ui_paint::testing_fonts {
inline platform::FontSystem& fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}
}  // namespace velmar::ui_paint::testing_fonts
