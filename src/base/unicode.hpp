#pragma once
// Text rules shared across the client: white space, trimming and letter case over UTF-8, so that
// a stray space is dropped and a name is matched the same way everywhere. Bytes that are not
// valid UTF-8 are never white space, stop a Unicode trim and pass through lower-casing unchanged.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmar::unicode {

// True for the code points of the Unicode White_Space property (tab to carriage return, space,
// U+0085, no-break space and the other space separators, line and paragraph separators).
bool is_white_space(char32_t code_point) noexcept;
// Bytes of the white-space character at `at`, or 0 where there is none.
std::size_t white_space_length(std::string_view text, std::size_t at) noexcept;

// The text without Unicode white space at either end / at its end; views into `text`.
std::string_view trim(std::string_view text) noexcept;
std::string_view trim_end(std::string_view text) noexcept;

// What C's isspace counts. Formats with their own set (a line-based one keeps "\n", XML has no
// "\f") pass it to trim_ascii.
inline constexpr std::string_view kAsciiWhiteSpace = " \t\n\r\f\v";
// The text without the bytes of `space` at either end; a view into `text`.
std::string_view trim_ascii(std::string_view text, std::string_view space = kAsciiWhiteSpace) noexcept;

// Two lower-casings on purpose: keywords, units and e-mail-like handles are ASCII by definition
// and must not change with the Unicode tables, while names people type get the full mapping.
// Letters a-z, A-Z and digits 0-9 only: the characters of names and tokens that formats define
// in ASCII.
constexpr bool is_ascii_alnum(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
std::string ascii_lower(std::string_view text);
constexpr char ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// ASCII letters upper-cased, every other byte as it is (column captions in capitals).
std::string ascii_upper(std::string_view text);
bool equals_ascii_ignoring_case(std::string_view a, std::string_view b) noexcept;
// Each code point mapped on its own (U+0130 becomes "i", a capital sigma always "σ"), so that a
// pattern and the text it is matched against lower-case alike, piece by piece.
std::string to_lower_simple(std::string_view text);
// Each code point upper-cased on its own ("é" becomes "É"); bytes that are no UTF-8 stay as they are.
std::string to_upper_simple(std::string_view text);
// The complete Unicode lower-case mapping of `text`: one-to-many mappings (U+0130) and the final
// sigma rule included.
std::string to_lower(std::string_view text);
// Byte-wise comparison of the lower-cased texts (a prefix sorts first): -1, 0 or 1.
int compare_lowered(std::string_view a, std::string_view b);

}  // namespace velmar::unicode
