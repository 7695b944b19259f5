#pragma once
// The viewer's three colour themes ("Light", "Dark", "Terminal") as base palettes, and the
// derived look painters read. Both select by index modulo 3; the values never change at run time.
//   const ui_paint::Theme look = theme_palette(theme_index);
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "paint/ui_paint/theme.hpp"

namespace velmar::dashboard_view {

inline constexpr std::array<std::string_view, 3> kThemeNames{"Light", "Dark", "Terminal"};

// A look's base palette: the widget kit's 63 colour slots and five numbers, here under the names
// of their entries (`base.slots[BaseEntry::kLayer6]`, `base.factors[BaseFactor::kTint3]`).
using BasePalette = ui_paint::Palette;
struct BaseEntry {
    enum : std::size_t {
        kSwatch1 = 0, kSwatch2, kSwatch3, kSwatch4, kSwatch5, kSwatch6, kSwatch7, kSwatch8, kBackground, kLayer1,
        kLayer2, kLayer3, kLayer4, kLayer5, kLayer6, kLayer7, kLayer8, kInk, kLayer9, kLayer10, kLayer11, kLayer12,
        kLayer13, kLayer14, kLayer15, kAccent, kAccentSoft, kWash, kPositiveSoft, kPositive, kNegativeSoft,
        kNegative, kCautionSoft, kCautionEdge, kInkTitle, kLayer16, kInkMuted, kAttention, kMark1, kMark2, kMark3,
        kMark4, kMark5, kMark6, kMark7, kSeries1, kSeries2, kSeries3, kSeries4, kSeries5, kSeries6, kVeil1, kVeil2,
        kExtra1, kExtra2, kExtra3, kSeries7, kSeries8, kSeries9, kSeries10, kSeries11, kSeries12, kPaper, kCount,
    };
};
struct BaseFactor {
    enum : std::size_t { kTint1 = 0, kFactor, kTint2, kTint3, kCornerRadius, kCount };
};
static_assert(BaseEntry::kCount == std::tuple_size_v<decltype(BasePalette::slots)>);
static_assert(BaseFactor::kCount == std::tuple_size_v<decltype(BasePalette::factors)>);

ui_paint::Theme theme_palette(std::uint64_t index);
// Fills `base` with the base palette of theme index modulo 3 (the application derives it itself).
void theme_palette_into(BasePalette& base, std::uint64_t index);

}  // namespace velmar::dashboard_view
