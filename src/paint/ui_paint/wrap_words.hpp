#pragma once
// The words wrap_text breaks a line between, for callers that measure words once and break the
// same rows again at other widths.
#include <string_view>
#include <vector>

namespace velmar::ui_paint {

// The runs between white space of one line (no line feed), in order.
std::vector<std::string_view> wrap_words(std::string_view line);

}  // namespace velmar::ui_paint
