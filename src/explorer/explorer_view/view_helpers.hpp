#pragma once
// Small helpers the explorer's panes share: the separator of their meta lines, the hit test of
// their boxes (edges included), a label fitted to a width and a colour faded by a factor.
#include <string_view>

#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::explorer_view {

inline constexpr std::string_view kMiddleDot = " \xC2\xB7 ";

// The inks of findings: errors and warnings, in the issues list, the inspector and the navigator.
inline constexpr ui_paint::Rgba kErrorInk{220, 38, 38, 1.0f};
inline constexpr ui_paint::Rgba kWarningInk{217, 119, 6, 1.0f};

inline bool inside(const ui_paint::Rect& rect, float x, float y) {
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

inline void fit_label(ui_paint::Label& label, float width, ui_paint::FontSystem& fonts) {
    label.max_width = width;
    label.fit(fonts);
}

inline ui_paint::Rgba scaled(ui_paint::Rgba colour, float factor) {
    colour.a *= factor;
    return colour;
}

}  // namespace velmar::explorer_view
