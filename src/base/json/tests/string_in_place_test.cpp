#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/string_in_place.hpp"

namespace velmar::json {
namespace {

// Checks one string at `quote` in `text` both ways against the reader: string_end must accept
// exactly what the reader reads, end where it ends, and resolve_in_place give its bytes.
void expect_as_the_reader(const std::string& text, std::size_t quote) {
    Reader reader(text);
    const auto read = reader.string();
    const auto end = string_end(text, quote);
    ASSERT_EQ(end.has_value(), read.has_value()) << (read ? "" : read.error().text());
    if (!end) return;
    EXPECT_EQ(*end + 1, reader.offset());
    std::string resolved = text;
    resolved.resize(resolve_in_place(resolved, quote, *end));
    EXPECT_EQ(resolved, *read);
}

// Each string body at every offset of a 64-byte block, with its quote at offsets that make the
// copy in place go both sixteen bytes and one byte a step.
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
        R"(\\\\\\)",    // a run that escapes only backslashes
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
        for (std::size_t pad = 0; pad < 70; ++pad) {
            for (const std::size_t quote : {std::size_t{0}, std::size_t{3}, std::size_t{16}, std::size_t{21}}) {
                SCOPED_TRACE(testing::Message() << "body=" << body << " pad=" << pad << " quote=" << quote);
                const std::string content = std::string(pad, 'x') + std::string(body) + std::string(pad % 7, 'y');
                expect_as_the_reader(std::string(quote, ' ') + '"' + content + "\", 1]" + std::string(pad % 3, ' '),
                                     quote);
            }
        }
    }
}

// A long string of escapes that the 64-byte blocks take whole, with one piece put in at every
// place: an escape or character the blocks leave to the byte-at-a-time check, a fault, or a
// quote or backslash that changes where the string ends or what is escaped.
TEST(StringInPlace, APieceAtEveryPlaceOfALongStringReadsAsTheReaderReadsIt) {
    // With a run of backslashes in every block, and with none (each escape at every place of a
    // block, one a block's last byte among them).
    for (const std::string_view unit : {R"(ab\"c\\d\/e\n)", R"(ab\"c\td\/e\n\"\b\f\rg)"}) {
        std::string base;
        while (base.size() < 200) base += unit;
        const std::string_view kPieces[] = {R"(\u00e9)", R"(\ud83d\ude00)", "\xC3\xA9", R"(\x)", "\x01", "\xC3",
                                            R"(")", R"(\)", R"(\u00)", R"(\\)",
                                            "a plain run longer than two of the copy's steps"};
        for (const std::string_view piece : kPieces) {
            for (std::size_t at = 0; at <= base.size(); ++at) {
                SCOPED_TRACE(testing::Message() << "unit=" << unit << " piece=" << piece << " at=" << at);
                const std::string content = base.substr(0, at) + std::string(piece) + base.substr(at);
                expect_as_the_reader(std::string(21, ' ') + '"' + content + R"(", "next"])", 21);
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
