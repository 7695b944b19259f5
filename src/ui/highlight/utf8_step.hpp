#pragma once
// Byte helpers shared by the highlighters (internal to the highlight component).
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "base/utf8.hpp"

namespace velmar::highlight::detail {

inline bool is_ascii_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Length of the UTF-8 sequence starting at `at`; 1 for a malformed byte.
inline std::size_t utf8_length(std::string_view text, std::size_t at) {
    return std::max<std::size_t>(1, utf8::sequence_length(text, at));
}

}  // namespace velmar::highlight::detail
