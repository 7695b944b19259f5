#include "base/unicode.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace velmar::unicode {
namespace {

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

TEST(CompareLowered, ByteWiseWithPrefixFirst) {
    EXPECT_EQ(compare_lowered("Quant", "quant"), 0);
    EXPECT_LT(compare_lowered("quant", "Quants"), 0);
    EXPECT_GT(compare_lowered("é", "z"), 0);  // UTF-8 bytes, not collation
}

}  // namespace
}  // namespace velmar::unicode
