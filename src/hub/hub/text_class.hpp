#pragma once
// The character classes that decide where a mention starts and ends.
#include <string_view>

namespace velmar::hub {

bool is_letter_or_number(char32_t code_point) noexcept;  // ASCII or Unicode alphabetic or numeric
// Characters that continue a name: letters, numbers and "-", ".", "_" (and "@" where `with_at`).
bool is_name_char(char32_t code_point, bool with_at) noexcept;

}  // namespace velmar::hub
