/*
 * Formats a capped count and sizes its badge from the character count, without measuring glyphs.
 */
#include "ui/ui_core/count_label.hpp"

#include <algorithm>

namespace velmar::ui_core {

std::string CountLabel::text() const {
    const std::int64_t limit = std::max<std::int64_t>(cap, 0);
    if (count > limit) return std::to_string(limit) + "+";
    return std::to_string(std::max<std::int64_t>(count, 0));
}

float CountLabel::width() const {
    const std::size_t characters = text().size();
    // At font size 10 and height 16, "99+" has two further characters: 2 * 0.6 * 10 + 16 = 28.
    return static_cast<float>(characters == 0 ? 0 : characters - 1) * 0.6f * font_size + height;
}

Rect CountLabel::rect(float right, const Rect& row) const {
    const float w = width();
    return {right - w, row.y + (row.height - height) / 2, w, height};
}

}  // namespace velmar::ui_core
