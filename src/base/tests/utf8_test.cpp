#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "base/utf8.hpp"

namespace velmar::utf8 {
namespace {

TEST(Utf8, EncodesAndDecodesEachLength) {
    constexpr std::tuple<char32_t, const char*> kCases[] = {
        {U'A', "A"},           {0x7F, "\x7F"},        {0x80, "\xC2\x80"},         {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"}, {0xFFFD, "\xEF\xBF\xBD"}, {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (auto [code_point, bytes] : kCases) {
        SCOPED_TRACE(static_cast<unsigned>(code_point));
        EXPECT_EQ(encode(code_point), bytes);
        const Decoded decoded = decode(bytes, 0);
        EXPECT_EQ(decoded.code_point, code_point);
        EXPECT_EQ(decoded.length, std::string_view(bytes).size());
    }
}

TEST(Utf8, RefusesMalformedSequences) {
    constexpr const char* kCases[] = {
        "\x80",              // a continuation byte alone
        "\xC0\xAF",          // overlong forms
        "\xE0\x9F\xBF",
        "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xF5\x80\x80\x80",
        "\xE2\x80",          // cut short
        "\xC3(",             // a lead byte without its continuation
    };
    for (const char* bytes : kCases) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(is_valid(std::string("ok ") + bytes));
        EXPECT_EQ(sequence_length(bytes, 0), 0u);
        const Decoded decoded = decode(bytes, 0);
        EXPECT_EQ(decoded.length, 0u);
        EXPECT_EQ(decoded.code_point, kReplacement);
    }
    EXPECT_EQ(decode("a", 1).length, 0u);  // the end is no character
}

TEST(Utf8, FirstCharsCountsCharactersAndAMalformedByteAsOne) {
    constexpr std::tuple<const char*, std::size_t, const char*> kCases[] = {
        {"abc", 2, "ab"},
        {"abc", 5, "abc"},                      // a shorter text whole
        {"\u00e9t\u00e9", 2, "\u00e9t"},         // characters, not bytes
        {"\U0001F600x", 1, "\U0001F600"},
        {"a\xFF\xFE" "b", 3, "a\xFF\xFE"},      // stray bytes one each
        {"\xE2\x80", 1, "\xE2"},                 // a sequence cut short
        {"abc", 0, ""},
    };
    for (const auto& [text, count, expected] : kCases) {
        SCOPED_TRACE(testing::Message() << text << " " << count);
        EXPECT_EQ(first_chars(text, count), expected);
    }
    EXPECT_TRUE(is_valid("\u00e9t\u00e9 \U0001F600"));
    EXPECT_TRUE(is_valid(""));
}

TEST(Utf8, PreviousStartStepsOverOneCharacterOrOneStrayByte) {
    constexpr std::tuple<const char*, std::size_t, std::size_t> kCases[] = {
        // text                       at  start
        {"a\xC3\xA9", 3, 1},          // a two-byte character
        {"a\xF0\x9F\x98\x80", 5, 1},  // a four-byte one
        {"ab", 2, 1},
        {"\xC3\xA9\x80", 3, 2},       // a stray continuation byte after a whole character
        {"\x80\x80\x80\x80", 4, 3},   // continuation bytes with no lead
        {"\xE2\x80", 2, 1},           // a cut sequence
    };
    for (auto [text, at, start] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(previous_start(text, at), start);
    }
}

TEST(Utf8, ScalarValues) {
    EXPECT_TRUE(is_scalar(0x10FFFF));
    EXPECT_TRUE(is_scalar(0xE000));
    EXPECT_FALSE(is_scalar(0xD800));
    EXPECT_FALSE(is_scalar(0xDFFF));
    EXPECT_FALSE(is_scalar(0x110000));
    EXPECT_FALSE(is_scalar(-1));
}

}  // namespace
}  // namespace velmar::utf8
