#pragma once
// Labels fitted to one width at one size and weight, for panes that lay out a row of captions
// the way the table lays out its own.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "paint/ui_paint/label.hpp"

namespace velmar::table {

// One label a text, in order, each elided to `max_width`; the line height is the table's 18.
std::vector<ui_paint::Label> fit_labels(std::span<const std::string> texts, float font_size, std::uint16_t weight,
                                        float max_width, ui_paint::FontSystem& fonts);

}  // namespace velmar::table
