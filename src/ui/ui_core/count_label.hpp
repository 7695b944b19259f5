#pragma once
// A small count badge: the count, or its cap followed by "+" (99+). One character is a circle
// of the badge's height; each further character widens it.
#include <cstdint>
#include <string>

#include "ui/ui_core/linear_layout.hpp"

namespace velmar::ui_core {

struct CountLabel {
    std::int64_t count = 0;
    std::int64_t cap = 0;
    float height = 0.0f;
    float font_size = 0.0f;

    std::string text() const;
    float width() const;
    Rect rect(float right, const Rect& row) const;  // right-aligned at x, centred in the row
};

}  // namespace velmar::ui_core
