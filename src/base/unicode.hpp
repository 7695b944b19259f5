#pragma once
// Unicode white space and trimming over UTF-8, shared by the panes that match names and the data
// store's filters, so a stray space is dropped the same way everywhere. Bytes that are not valid
// UTF-8 are never white space and stop a trim.
#include <string_view>

namespace velmar::unicode {

// True for the code points of the Unicode White_Space property (tab to carriage return, space,
// U+0085, no-break space and the other space separators, line and paragraph separators).
bool is_white_space(char32_t code_point) noexcept;

// The text without Unicode white space at either end / at its end; views into `text`.
std::string_view trim(std::string_view text) noexcept;
std::string_view trim_end(std::string_view text) noexcept;

}  // namespace velmar::unicode
