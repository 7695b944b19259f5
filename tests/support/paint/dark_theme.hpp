#pragma once
// A dark look for golden pictures of panes: the built-in light palette with its surfaces, code
// wash, lines and texts turned dark, derived like any other theme.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "paint/ui_paint/theme.hpp"

namespace velmar::test_support {

inline ui_paint::Theme dark_pane_theme() {
    ui_paint::Palette palette = ui_paint::Theme::light_palette();
    const auto set = [&](int slot, std::uint32_t rgb) {
        palette.slots[slot] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                               static_cast<std::uint8_t>(rgb), palette.slots[slot].a};
    };
    for (const auto& [slot, rgb] : std::initializer_list<std::pair<int, std::uint32_t>>{
             {8, 0x15191E}, {9, 0x1B2026}, {10, 0x232931}, {11, 0x1B2026}, {12, 0x2B313A}, {14, 0x15191E}, {19, 0x222933},
             {21, 0x4A525E}, {22, 0x3A414B}, {23, 0x2B313A}, {25, 0x4C8DE8}, {35, 0x5B6470}, {38, 0xD8DCE2},
             {39, 0xF2F4F7}, {40, 0x9AA3AF}, {31, 0xF87171}, {43, 0xE8B851}}) {
        set(slot, rgb);
    }
    return ui_paint::Theme::derive(palette);
}

}  // namespace velmar::test_support
