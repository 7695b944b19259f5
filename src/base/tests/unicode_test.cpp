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

TEST(WhiteSpaceLength, WholeCharactersOnly) {
    constexpr std::tuple<const char*, std::size_t> kCases[] = {
        {" x", 1}, {"\xE3\x80\x80x", 3}, {"\xC2\xA0", 2}, {"x ", 0},
        {"\xE3\x80", 0},  // a cut ideographic space
        {"", 0},
    };
    for (auto [text, length] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(white_space_length(text, 0), length);
    }
}

TEST(TrimAscii, OnlyTheGivenBytes) {
    constexpr std::tuple<const char*, const char*, const char*> kCases[] = {
        // text                 set          trimmed
        {" \t\v\fname\r\n", nullptr, "name"},  // C's isspace set by default
        {"\n name \n", " \t\r", "\n name \n"},
        {"\xC2\xA0name ", nullptr, "\xC2\xA0name"},  // no-break space is not ASCII
        {" \t ", nullptr, ""},
        {"", nullptr, ""},
    };
    for (auto [text, set, trimmed] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(set ? trim_ascii(text, set) : trim_ascii(text), trimmed);
    }
}

TEST(AsciiLower, LeavesOtherBytesAlone) {
    EXPECT_EQ(ascii_lower("HTTPS://Host.EXAMPLE"), "https://host.example");
    EXPECT_EQ(ascii_lower("\xC3\x84RGER"), "\xC3\x84rger");  // Ä stays
    EXPECT_TRUE(equals_ascii_ignoring_case("Legacy", "lEGACY"));
    EXPECT_FALSE(equals_ascii_ignoring_case("Legacy", "Legacy "));
    EXPECT_FALSE(equals_ascii_ignoring_case("\xC3\x84", "\xC3\xA4"));
}

TEST(ToLower, FullUnicodeMapping) {
    constexpr std::tuple<const char*, const char*> kCases[] = {
        {"Research", "research"},
        {"ÄÖÜ Straße", "äöü straße"},
        {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},            // U+0130 lower-cases to i + U+0307
        {"ΟΔΟΣ", "οδος"},                                  // final sigma ends the word
        {"ΣΑ", "σα"},                                      // a leading sigma stays medial
        {"ΟΔΟΣ.", "οδος."},
        {"ΑΣ'Β", "ασ'β"},                                  // an apostrophe does not end the word
        {"Σ", "σ"},                                        // nothing cased before it
        {"ǅ", "ǆ"},                                        // title case
        {"a\xFF" "B", "a\xFF" "b"},                        // a stray byte passes through
    };
    for (auto [text, lowered] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(to_lower(text), lowered);
    }
}

TEST(ToLowerSimple, EachCodePointOnItsOwn) {
    constexpr std::tuple<const char*, const char*> kCases[] = {
        {"Research", "research"},
        {"\xC4\xB0stanbul", "istanbul"},  // U+0130 maps to a plain i, unlike the full mapping
        {"ΟΔΟΣ", "οδοσ"},                // no final sigma
        {"a\xFF" "B", "a\xFF" "b"},      // a stray byte passes through
    };
    for (auto [text, lowered] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(to_lower_simple(text), lowered);
    }
}

TEST(CompareLowered, ByteWiseWithPrefixFirst) {
    EXPECT_EQ(compare_lowered("Quant", "quant"), 0);
    EXPECT_LT(compare_lowered("quant", "Quants"), 0);
    EXPECT_GT(compare_lowered("é", "z"), 0);  // UTF-8 bytes, not collation
}

}  // namespace
}  // namespace velmar::unicode
