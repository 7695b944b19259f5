#pragma once
// One font system with the embedded families, shared by the tests of a binary.
#include "platform/fonts.hpp"

namespace velmar::ui_paint::testing_fonts {
inline platform::FontSystem& fonts() {
    static platform::FontSystem* system = [] {
        auto* made = new platform::FontSystem();
        platform::install_embedded_fonts(*made);
        return made;
    }();
    return *system;
}
}  // namespace velmar::ui_paint::testing_fonts
