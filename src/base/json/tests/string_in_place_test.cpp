#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/string_in_place.hpp"

namespace velmar::json {
namespace {

// Each string body (between its quotes, as written) at every offset in a sixteen-byte step, with
// its quote at offsets that make the copy in place go both sixteen bytes and one byte a step:
// string_end must accept exactly what the reader accepts, and resolve_in_place must give the
// reader's bytes.
TEST(StringInPlace, ReadsEveryStringAsTheReaderDoes) {
    const std::string_view kBodies[] = {
        "",
        "plain text",
        R"(\"quoted\")",
        R"(a\\b\/c)",
        R"(\b\f\n\r\t)",
        R"(\u0000\u0041\u00e9\u20AC\uFFFF)",
        R"(\ud83d\ude00 and \uD83D\uDE00)",  // surrogate pairs
        "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80",
        R"(\\\\\\\")",  // a run of backslashes before an escaped quote
        // What the reader refuses:
        R"(\ud800)",         // a lone high surrogate
        R"(\ud800\n)",       // followed by another escape
        R"(\ud800\u0041)",   // followed by no low surrogate
        R"(\udc00)",         // a lone low surrogate
        R"(\x)",             // an unknown escape
        R"(\u12)",           // a short hex escape
        R"(\u12g4)",         // a bad hex digit
        "tab\there",         // a raw control byte
        "\x01",
        "\xC3",              // a lead byte alone
        "\xC3(",             // a bad continuation
        "\xC0\x80",          // an overlong form
        "\xED\xA0\x80",      // an encoded surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
    };
    for (const std::string_view body : kBodies) {
        for (std::size_t pad = 0; pad < 18; ++pad) {
            for (const std::size_t quote : {std::size_t{0}, std::size_t{3}, std::size_t{16}, std::size_t{21}}) {
                const std::string content = std::string(pad, 'x') + std::string(body) + std::string(pad % 5, 'y');
                const std::string text = std::string(quote, ' ') + '"' + content + "\", 1]" + std::string(20, ' ');
                SCOPED_TRACE(testing::Message() << "body=" << body << " pad=" << pad << " quote=" << quote);
                const auto read = parse('"' + content + '"');
                const auto end = string_end(text, quote);
                ASSERT_EQ(end.has_value(), read.has_value()) << (read ? "" : read.error().text());
                if (!end) continue;
                EXPECT_EQ(*end, quote + 1 + content.size());
                std::string resolved = text;
                resolved.resize(resolve_in_place(resolved, quote, *end));
                EXPECT_EQ(resolved, *read->as_string());
            }
        }
    }
}

// A string that runs to the end of its text, or stops at a backslash there, never reads.
TEST(StringInPlace, AStringLeftOpenDoesNotRead) {
    for (const std::string_view text : {R"(")", R"("abc)", R"("abc\)", R"("abc\")", R"("\u00)", R"("\ud83d\ude0)"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(string_end(text, 0).has_value());
    }
}

}  // namespace
}  // namespace velmar::json
