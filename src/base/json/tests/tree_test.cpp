/*
 * Checks JSON trees from three sides: text parsed into a Value, a Value written back as text, and
 * a Value assembled or edited in code. Input is generated in the test or listed in a table, goes
 * through parse, and is judged by the written text, typed accessors, or the error's message and
 * position. Where several readers take the same input, Document::parse and read<double> run beside
 * parse and must give the same answer. Tests share no state, so each one can be run or changed
 * alone.
 */
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace velmar::json {
namespace {

// Builds `levels` arrays one inside the other around `inner`: nested(2, "1") gives [[1]], and with
// no inner text the innermost array is empty.
std::string nested(int levels, std::string_view inner = "") {
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(inner) +
           std::string(static_cast<std::size_t>(levels), ']');
}

// The edges are the 64-bit ones: 2^63 - 1, -2^63 and 2^64 - 1 are still held as integers, while a
// step past either end keeps its digits as text. A point or an exponent also keeps the text, so
// 1.50 does not shrink to 1.5. Minus zero is held as the integer 0 and loses its sign.
TEST(Parse, NumbersKeepTheirTextUnlessWhole64BitIntegers) {
    constexpr std::tuple<std::string_view, std::string_view, bool> kCases[] = {
        // text                    written back             held as integer
        {"0", "0", true},
        {"-0", "0", true},
        {"1.50", "1.50", false},
        {"1e3", "1e3", false},
        {"-1E-7", "-1E-7", false},
        {"9223372036854775807", "9223372036854775807", true},
        {"-9223372036854775808", "-9223372036854775808", true},
        {"18446744073709551615", "18446744073709551615", true},
        {"18446744073709551616", "18446744073709551616", false},
        {"-9223372036854775809", "-9223372036854775809", false},
        {"123456789012345678901234567890", "123456789012345678901234567890", false},
    };
    for (auto [text, written, integer] : kCases) {
        SCOPED_TRACE(text);
        auto value = parse(text);
        ASSERT_TRUE(value) << value.error().text();
        EXPECT_EQ(write(*value), written);
        EXPECT_EQ(value->is_integer(), integer);
    }
    EXPECT_EQ(parse("18446744073709551615")->as_u64(), 18446744073709551615u);
    EXPECT_EQ(parse("-5")->as_i64(), -5);
    // A negative number has no unsigned reading, so the accessor gives none instead of wrapping
    // around to 2^64 - 5.
    EXPECT_EQ(parse("-5")->as_u64(), std::nullopt);
    EXPECT_EQ(parse("1.5")->as_f64(), 1.5);
    EXPECT_EQ(parse("0.1")->as_f32(), 0.1f);
    // The largest float is about 3.4e38, so 1e39 reads as infinity and not as an absent value.
    EXPECT_EQ(parse("1e39")->as_f32(), HUGE_VALF);
}

// A later duplicate overwrites the value where the key first stood: "a" stays ahead of "b" but
// holds the last object.
TEST(Parse, RepeatedKeyKeepsFirstPlaceAndLastValue) {
    auto value = parse(R"({"a":1,"b":2,"a":{"k":[1, true]}})");
    ASSERT_TRUE(value);
    EXPECT_EQ(write(*value), R"({"a":{"k":[1,true]},"b":2})");
    // Past the size where keys are indexed, too.
    std::string text = "{";
    // Each member leaves a comma behind it, so the two repeats can follow directly; they hit k3 in
    // the middle and k39, the last key added.
    for (int key = 0; key < 40; ++key) text += "\"k" + std::to_string(key) + "\":" + std::to_string(key) + ",";
    text += "\"k3\":\"last\",\"k39\":null}";
    auto large = parse(text);
    ASSERT_TRUE(large);
    // Both repeats must land on existing members, so 40 keys stay 40 and k3 keeps index 3.
    EXPECT_EQ(large->as_object()->size(), 40u);
    EXPECT_EQ(*large->find("k3"), Value("last"));
    EXPECT_EQ(large->as_object()->members()[3].key, "k3");
    EXPECT_TRUE(large->find("k39")->is_null());
}

TEST(Parse, StringsResolveEscapes) {
    // The second string mixes hex digits of both cases with a surrogate pair: d83d and de00 join
    // as 0x10000 + (0x3d << 10) + 0x200 = U+1F600, a single four-byte character. The third holds
    // the same kind of characters raw, which pass through unchanged.
    auto value = parse(R"(["a\"b\\c\/\b\f\n\r\t", "\u00e9\u20AC\ud83d\ude00", "é€"])");
    ASSERT_TRUE(value) << value.error().text();
    EXPECT_EQ(*value->at(0)->as_string(), "a\"b\\c/\b\f\n\r\t");
    EXPECT_EQ(*value->at(1)->as_string(), "é€😀");
    EXPECT_EQ(*value->at(2)->as_string(), "é€");
}

// Texts of hundreds of kilobytes with escapes (a tool's answer inside its envelope) are written
// in place once long; what they hold and where a bad escape is reported stay the same.
TEST(Parse, LongEscapedStringsReadWhole) {
    // Each piece is 21 bytes of escaped text and resolves to 12, so about 420,000 bytes shrink to
    // 240,000; a resolver that lost track of its read or write position would show it in the
    // comparison.
    std::string quoted = "\"", expected;
    for (int piece = 0; piece < 20'000; ++piece) {
        quoted += R"({\"k\":\"v\u00e9\"}\n)";
        expected += "{\"k\":\"v\xC3\xA9\"}\n";
    }
    quoted += '"';
    auto tree = parse(quoted);
    ASSERT_TRUE(tree) << tree.error().text();
    EXPECT_EQ(*tree->as_string(), expected);
    auto doc = Document::parse(quoted);
    ASSERT_TRUE(doc) << doc.error().text();
    EXPECT_EQ(doc->root().as_string(), expected);

    std::string bad = quoted;
    // The last three bytes are a backslash, an n and the closing quote. Swapping the first two
    // keeps the size, and the q then stands at index size - 2, which is column size - 1 counted
    // from one.
    bad.replace(bad.size() - 3, 2, "\\q");
    EXPECT_EQ(parse(bad).error().text(),
              "invalid escape at line 1 column " + std::to_string(bad.size() - 1));
}

// Once in place, plain runs are copied sixteen bytes a step: runs of every length around a step,
// and faults in the last bytes of the text, where no whole step is left.
TEST(Parse, LongEscapedStringsKeepEveryRunLength) {
    std::string quoted = "\"", expected;
    // Run lengths cycle through 0 to 40, from no whole step up to two steps and eight bytes over.
    // The letter changes on a different cycle, so bytes copied from a neighbouring run are
    // noticed.
    for (int piece = 0; piece < 4'000; ++piece) {
        const std::string run(static_cast<std::size_t>(piece % 41), static_cast<char>('a' + piece % 26));
        quoted += run + "\\\"";
        expected += run + "\"";
    }
    // The tails have 0, 1, 15, 16 and 17 bytes, so the final run ends just before, on and just
    // after a whole step.
    for (const char* tail : {"", "x", "0123456789abcde", "0123456789abcdef", "0123456789abcdefg"}) {
        SCOPED_TRACE(tail);
        const std::string text = quoted + tail + '"';
        auto doc = Document::parse(text);
        ASSERT_TRUE(doc) << doc.error().text();
        EXPECT_EQ(doc->root().as_string(), expected + tail);
        EXPECT_EQ(*parse(text)->as_string(), expected + tail);

        // Without the closing quote the error points at the last byte, so its column equals the
        // size of the text.
        const std::string open = quoted + tail;
        EXPECT_EQ(parse(open).error().text(), "EOF while parsing a string at line 1 column " + std::to_string(open.size()));
        // The control byte is followed only by the quote, which puts it at index size - 2 and
        // column size - 1.
        std::string control = quoted + tail + "\x01\"";
        EXPECT_EQ(parse(control).error().text(),
                  "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                      std::to_string(control.size() - 1));
    }
}

// Short decimals take a quick path to the nearest double; it must agree with the full conversion.
TEST(Parse, DecimalsReadAsTheNearestDouble) {
    // Some of these lie beyond the 15 digits short_decimal accepts: 9007199254740993.0 is 2^53 +
    // 1, which no double holds, so it must round exactly as strtod does.
    std::vector<std::string> texts = {"0.1", "-0.0", "5.25", "1.50", "0.000001", "123456789012345",
                                      "12345678901234.5", "1.234567890123456", "9007199254740993.0",
                                      "0.30000000000000004", "-7.999999999999999", "1e3", "2.5E-3"};
    // A fixed seed with wrapping unsigned arithmetic gives the same texts in every run, so a
    // failure can be repeated.
    std::uint64_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {  // digits and point positions of many lengths
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // One to 17 digits, so the texts fall on both sides of the 15-digit limit.
        const int digits = 1 + static_cast<int>((seed >> 33) % 17);
        std::string text = (seed >> 20) % 2 ? "-" : "";
        for (int digit = 0; digit < digits; ++digit) text += static_cast<char>('0' + ((seed >> (digit * 3 % 60)) % 10));
        // The count of digits after the point is below `digits`, so at least one digit stays ahead
        // of it; zero means no point at all.
        const std::size_t point = (seed >> 40) % static_cast<std::uint64_t>(digits);
        text.insert(text.size() - point, point > 0 ? "." : "");
        // JSON allows no leading zero, so texts such as 012 are dropped. This also drops a bare
        // -0, which the tree holds as integer 0 and whose sign would differ from strtod's.
        if (text.size() > 1 && text[text[0] == '-' ? 1 : 0] == '0' && text[text[0] == '-' ? 2 : 1] != '.') continue;
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const double nearest = std::strtod(text.c_str(), nullptr);
        auto value = parse(text);
        ASSERT_TRUE(value) << value.error().text();
        ASSERT_TRUE(value->as_f64());
        // Minus zero compares equal to zero, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(*value->as_f64()), std::signbit(nearest));
        EXPECT_EQ(*value->as_f64(), nearest);
        auto doc = Document::parse(text);
        ASSERT_TRUE(doc);
        EXPECT_EQ(*doc->root().as_f64(), nearest);
        EXPECT_EQ(read<double>(text), nearest);
    }
}

TEST(Parse, ErrorsNameTheFaultWithLineAndColumn) {
    // Columns count bytes from one and restart after a newline. A fault at a byte names that byte,
    // while an early end names the last byte read, which is why empty text gives column 0. So
    // "[nul]" fails on the bracket at column 5, but "nul" simply ends at column 3.
    constexpr std::tuple<std::string_view, std::string_view> kCases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  ", "EOF while parsing a value at line 1 column 2"},
        {"{}x", "trailing characters at line 1 column 3"},
        {"{}\n\n  {}", "trailing characters at line 3 column 3"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\"}", "expected `,` or `}` at line 1 column 8"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"[nul]", "expected ident at line 1 column 5"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"[x]", "expected value at line 1 column 2"},
        {"[01]", "invalid number at line 1 column 3"},
        {"[1.]", "invalid number at line 1 column 4"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
        {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
        {"[1,2", "EOF while parsing a list at line 1 column 4"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"[\n  1,\n  x]", "expected value at line 3 column 3"},
    };
    for (auto [text, message] : kCases) {
        SCOPED_TRACE(text);
        auto value = parse(text);
        ASSERT_FALSE(value);
        EXPECT_EQ(value.error().text(), message);
    }
}

TEST(Parse, NestingStopsAt127Levels) {
    EXPECT_TRUE(parse(nested(127)));
    auto deep = parse(nested(128));
    ASSERT_FALSE(deep);
    // The 128th opening bracket is refused as it is met, before any bracket closes.
    EXPECT_EQ(deep.error().text(), "recursion limit exceeded at line 1 column 128");
    // Far deeper input fails the same way instead of exhausting the stack.
    EXPECT_EQ(parse(nested(100000)).error().message, "recursion limit exceeded");
}

TEST(Write, CompactAndPretty) {
    auto value = parse(R"( {"b" : [1, 2.50, {"x": null}], "a": {}, "c": [], "d": "q\"\u0001"} )");
    ASSERT_TRUE(value);
    EXPECT_EQ(write(*value), R"({"b":[1,2.50,{"x":null}],"a":{},"c":[],"d":"q\"\u0001"})");
    // Empty containers stay on one line even in the pretty form, and 2.50 keeps its written digits
    // in both forms.
    EXPECT_EQ(write_pretty(*value),
              "{\n"
              "  \"b\": [\n"
              "    1,\n"
              "    2.50,\n"
              "    {\n"
              "      \"x\": null\n"
              "    }\n"
              "  ],\n"
              "  \"a\": {},\n"
              "  \"c\": [],\n"
              "  \"d\": \"q\\\"\\u0001\"\n"
              "}");
    // Written text reads back to the same tree.
    EXPECT_EQ(*parse(write_pretty(*value)), *value);
}

TEST(Value, BuiltInCodeWritesAsExpected) {
    // The list follows the parser's rule for repeated keys: "last" replaces "desk" in first place.
    // A whole double is written as 2.0, which keeps it from reading back as an integer.
    Value value = Object{{"name", "desk"},
                         {"count", 3},
                         {"ratio", 0.5},
                         {"whole", 2.0},
                         {"big", std::uint64_t{18446744073709551615u}},
                         {"list", Array{true, nullptr, "x"}},
                         {"name", "last"}};
    EXPECT_EQ(write(value),
              R"({"name":"last","count":3,"ratio":0.5,"whole":2.0,"big":18446744073709551615,"list":[true,null,"x"]})");
    // NaN has no JSON form and becomes the same value as a default Value. Number text is
    // normalised as in parsing, so "-0" equals integer 0 while "1.50" keeps its text.
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()), Value());
    EXPECT_EQ(Value(NumberText{"-0"}), Value(0));
    EXPECT_EQ(Value(NumberText{"1.50"}).number_text(), "1.50");
}

// Texts of up to 14 bytes live inside the value or key, longer ones apart: every length around
// that edge must survive copies, moves, list growth and edits in the middle of a list.
TEST(Value, TextsAndListsKeepTheirContentAcrossEdits) {
    for (const std::size_t length : {0, 1, 13, 14, 15, 16, 40}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'a');
        const std::string number = "-1." + std::string(length + 1, '5');  // 4 to 44 bytes
        Array list;
        Object object;
        for (int entry = 0; entry < 9; ++entry) {  // past the first block, so the lists move
            // The added digit shifts the lengths by one: a 13-byte text makes a 14-byte key that
            // still fits inside, a 14-byte text one that does not.
            const std::string key = text + std::to_string(entry);
            list.push_back(Value(key));
            list.push_back(*Value::number(number));
            object.insert(key, Value(key));
        }
        // The list starts as 18 values, a string and a number for each entry. After the insertion,
        // indexes 4 and 5 hold entry 1's number and entry 2's string; erasing them leaves 18 + 1 -
        // 2 = 17.
        list.insert(list.begin() + 1, Value(text));
        list.erase(list.begin() + 4, list.begin() + 6);
        EXPECT_TRUE(object.erase(text + "3"));
        EXPECT_FALSE(object.erase(text + "3"));
        object.insert(text + "0", *Value::number(number));  // a new value in the first place
        const Value tree = Object{{"list", list}, {"object", object}};
        Value copy = tree;
        Value moved = std::move(copy);
        copy = moved;
        // The source lives inside the target, so an assignment that released the old tree first
        // would then read freed memory. The move below has the same hazard.
        copy = *copy.find("list");  // a part of itself, copied
        Value part = tree;
        part = std::move(*part.find("object"));  // and moved
        ASSERT_EQ(moved, tree);
        ASSERT_EQ(*copy.as_array(), list);
        ASSERT_EQ(*part.as_object(), object);
        ASSERT_EQ(list.size(), 17u);
        EXPECT_EQ(*list[0].as_string(), text + "0");
        EXPECT_EQ(*list[1].as_string(), text);
        EXPECT_EQ(list[2].number_text(), number);
        EXPECT_EQ(*list[3].as_string(), text + "1");
        EXPECT_EQ(*list[5].as_string(), text + "3");  // entry 2 and a number were taken out
        const Object& kept = *moved.find("object")->as_object();
        ASSERT_EQ(kept.size(), 8u);
        EXPECT_EQ(kept.members()[0].key, text + "0");
        EXPECT_EQ(kept.find(text + "0")->number_text(), number);
        // With entry 3 erased the members run 0, 1, 2, 4, so entry 4 moves up to index 3.
        EXPECT_EQ(kept.members()[3].key, text + "4");
        // A member behind the erased one must still be found by its key after the shift.
        EXPECT_EQ(write(*kept.find(text + "8")), "\"" + text + "8\"");
    }
}

// A tree built in code can nest far past the reader's limit; at this depth a destructor that
// recursed once a level would overflow the stack.
TEST(Value, DeepTreesBuiltInCodeAreFreed) {
    constexpr int kLevels = 200000;
    const auto build = [] {
        Value root = Array{};
        Value* tip = &root;
        for (int level = 0; level < kLevels; ++level) {
            if (Array* array = tip->as_array()) {
                // The leaf goes in before the child: adding it afterwards could grow the list and
                // move the child that `tip` points to.
                array->emplace_back(1);  // a leaf sibling at every other level
                tip = &array->emplace_back(level % 4 == 0 ? Value(Object{}) : Value(Array{}));
            } else {
                // Only levels that leave a remainder of 1 by four arrive here, since the level
                // before them added an object; the other three extend an array.
                tip = &tip->as_object()->insert("k", level % 4 == 1 ? Value(Array{}) : Value(Object{}));
            }
        }
        return root;
    };
    { const Value dropped = build(); }
    Value replaced = build();
    // Assignment has to free the old deep tree itself, a different route from a value going out of
    // scope.
    replaced = Value("flat");
    EXPECT_EQ(replaced, Value("flat"));
    Value moved_from = build();
    // The tree changes owner here, and both values are destroyed at the end of the test, so it
    // must be freed once and without recursion.
    const Value moved = std::move(moved_from);
    EXPECT_TRUE(moved.is_array());
}

TEST(Value, Pointer) {
    auto value = parse(R"({"a":[{"b/c":1,"d~e":2}],"":3,"0":{"":4}})");
    ASSERT_TRUE(value);
    // The second column is the written value, "-" for nothing found, or null for the root. In a
    // pointer ~1 stands for a slash and ~0 for a tilde. "/" names the empty key, and "0" is a
    // plain key in an object but an index in an array, where 00 and - match no element.
    constexpr std::tuple<std::string_view, const char*> kCases[] = {
        {"", nullptr},  // the whole value
        {"/a/0/b~1c", "1"},
        {"/a/0/d~0e", "2"},
        {"/", "3"},
        {"/0/", "4"},
        {"/a/1", "-"},
        {"/a/00", "-"},
        {"/a/-", "-"},
        {"/x", "-"},
        {"a", "-"},
        {"/a/0/b~2c", "-"},
    };
    for (auto [pointer, expected] : kCases) {
        SCOPED_TRACE(pointer);
        const Value* found = value->pointer(pointer);
        if (expected == nullptr) {
            // Compares addresses: the empty pointer must give the value itself, not an equal copy.
            EXPECT_EQ(found, &*value);
        } else if (std::string_view(expected) == "-") {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(write(*found), expected);
        }
    }
    *value->pointer("/a/0/b~1c") = "changed";
    // The assignment through the pointer must show up in the tree when the same place is reached
    // by find and at.
    EXPECT_EQ(*value->find("a")->at(0)->find("b/c"), Value("changed"));
}

}  // namespace
}  // namespace velmar::json
