#pragma once
// UTF-8 stepping and the character classes the editor needs (graphemes, word characters),
// over utf8proc. Invalid bytes count as one character each.
#include <cstddef>
#include <string_view>

namespace velmar::ui_edit {

struct Decoded {
    char32_t code_point = 0;
    std::size_t length = 1;  // bytes taken, at least 1
};
Decoded decode(std::string_view text, std::size_t at) noexcept;
// Start of the character holding byte `at - 1` (at > 0).
std::size_t previous_char(std::string_view text, std::size_t at) noexcept;

// Grapheme cluster boundaries: the next after `at` (or the size) and the previous before it (or 0).
std::size_t next_grapheme(std::string_view text, std::size_t at) noexcept;
std::size_t previous_grapheme(std::string_view text, std::size_t at) noexcept;

bool is_alphabetic(char32_t code_point) noexcept;  // letters, letter numbers, combining marks
bool is_numeric(char32_t code_point) noexcept;     // decimal, letter and other numbers
bool is_word_char(char32_t code_point) noexcept;   // alphabetic, numeric, connector punctuation
std::size_t count_chars(std::string_view text) noexcept;

}  // namespace velmar::ui_edit
