#pragma once
// The viewer's three colour themes ("Light", "Dark", "Terminal") as base palettes, and the
// derived look painters read. Both select by index modulo 3; the values never change at run time.
//   const ui_paint::Theme look = theme_palette(theme_index);
#include <array>
#include <cstdint>
#include <string_view>

#include "paint/ui_paint/theme.hpp"

namespace velmar::dashboard_view {

inline constexpr std::array<std::string_view, 3> kThemeNames{"Light", "Dark", "Terminal"};

ui_paint::Theme theme_palette(std::uint64_t index);
// Fills `base` with the base palette of theme index modulo 3 (the application derives it itself).
void theme_palette_into(ui_paint::Palette& base, std::uint64_t index);

}  // namespace velmar::dashboard_view
