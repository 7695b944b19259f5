#include <gtest/gtest.h>

#include <tuple>

#include "base/unicode.hpp"

namespace velmar::unicode {
namespace {

TEST(WhiteSpace, SeparatorsAndControlsButNotFormatCharacters) {
    constexpr std::tuple<char32_t, bool> kCases[] = {
        {U'\t', true},   {U'\r', true},   {U' ', true},    {0x85, true},   {0xA0, true},
        {0x1680, true},  {0x2000, true},  {0x200A, true},  {0x2028, true}, {0x2029, true},
        {0x202F, true},  {0x205F, true},  {0x3000, true},  {U'a', false},  {0x08, false},
        {0x180E, false},  // Mongolian vowel separator: a format character now
        {0x200B, false},  // zero-width space
        {0xFEFF, false},  // byte order mark
    };
    for (auto [code_point, space] : kCases) {
        SCOPED_TRACE(static_cast<unsigned>(code_point));
        EXPECT_EQ(is_white_space(code_point), space);
    }
}

TEST(Trim, UnicodeWhiteSpaceAtBothEnds) {
    constexpr std::tuple<const char*, const char*, const char*> kCases[] = {
        // text                                   trim                    trim_end
        {"  two words \t", "two words", "  two words"},
        {"\xE3\x80\x80name\xC2\xA0", "name", "\xE3\x80\x80name"},  // ideographic, no-break space
        {"\xE2\x80\x8Bname", "\xE2\x80\x8Bname", "\xE2\x80\x8Bname"},  // zero-width space is not white space
        {"   ", "", ""},
        {"", "", ""},
        {" a\xFF ", "a\xFF", " a\xFF"},           // a stray byte is kept
        {"a \x80", "a \x80", "a \x80"},           // a stray continuation byte stops the trim
        {"\xE2\xC2\xA0", "\xE2", "\xE2"},         // a cut sequence before a no-break space
        {"\xE3\x80", "\xE3\x80", "\xE3\x80"},     // a cut ideographic space is no space
    };
    for (auto [text, trimmed, end_trimmed] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(trim(text), trimmed);
        EXPECT_EQ(trim_end(text), end_trimmed);
    }
}

}  // namespace
}  // namespace velmar::unicode
