/*
 * Sizes a text field from its reshaped content or the user's chosen height, then prepares the edit
 * at that height; also places the typing dots.
 */
#include "ui/ui_edit/growing_field.hpp"

#include <algorithm>

namespace velmar::ui_edit {

float GrowingTextField::layout(FontSystem& fonts, float limit, const SpellCheck& checker) {
    const float content = edit.reshape(fonts);
    // Raising the upper bound to min_height keeps the range valid: std::clamp is undefined when
    // low exceeds high.
    const float lowest = min_height, highest = std::max(max_height, min_height);
    // With padding 8 and the default bounds, content 20 gives 36 and content 200 gives 160.
    height = requested_height ? std::clamp(*requested_height, lowest, std::max(limit, lowest))
                              : std::clamp(content + 2.0f * edit.padding(), lowest, highest);
    // The frame's prepare scrolls the cursor into the view first (TextEdit::scroll_to_cursor).
    edit.prepare(checker, height - 2.0f * edit.padding());
    return edit.scroll();
}

TypingDots typing_dots(float label_top, float label_height, float label_x, float label_width) {
    constexpr float kSize = TypingDots::kSize, kStep = 11.0f, kGap = 8.0f;
    // A label at 10, 50 wide, puts the squares at 68, 79 and 90.
    const float x0 = label_x + label_width + kGap;
    const float top = label_top + (label_height - kSize) / 2.0f;
    return TypingDots{{render_core::RectF{x0, top, kSize, kSize}, render_core::RectF{x0 + kStep, top, kSize, kSize},
                       render_core::RectF{x0 + 2.0f * kStep, top, kSize, kSize}}};
}

}  // namespace velmar::ui_edit
