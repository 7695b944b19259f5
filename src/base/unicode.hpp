#pragma once
// Unicode white space, trimming and full lower-casing over UTF-8, shared by the widget kit's lists,
// the panes that match names and the data store's filters, so a stray space is dropped and a name
// matched the same way everywhere. Bytes that are not valid UTF-8 are never white space, stop a
// trim and pass through lower-casing unchanged.
#include <string>
#include <string_view>

namespace velmar::unicode {

// True for the code points of the Unicode White_Space property (tab to carriage return, space,
// U+0085, no-break space and the other space separators, line and paragraph separators).
bool is_white_space(char32_t code_point) noexcept;

// The text without Unicode white space at either end / at its end; views into `text`.
std::string_view trim(std::string_view text) noexcept;
std::string_view trim_end(std::string_view text) noexcept;

// The complete Unicode lower-case mapping of `text`: one-to-many mappings (U+0130) and the final
// sigma rule included.
std::string to_lower(std::string_view text);

// Byte-wise comparison of the lower-cased texts (a prefix sorts first).
int compare_lowered(std::string_view a, std::string_view b);

}  // namespace velmar::unicode
