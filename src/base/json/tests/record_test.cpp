/*
 * Pins down how structs described by json_fields are read, from text and from an already parsed
 * tree, down to the exact wording and column of each error. The small structs at the top each
 * combine different field rules and types, and most tests run a table of inputs through one of
 * them. Text errors carry a line and column, while tree errors have none and sometimes use other
 * words, so the two are checked separately or by message alone. The order of fields in json_fields
 * matters throughout, because it is also the order of elements in the positional array form.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace velmar::json {
namespace {

// No field is required, so an empty object or a short array is accepted. In positional form
// ["t","n",3] fills text, note and count, and leaves tags and flag at their defaults.
struct Probe {
    std::string text;
    std::optional<std::string> note;
    std::uint64_t count = 0;
    std::optional<std::vector<std::string>> tags;
    bool flag = false;
};
constexpr auto json_fields(Tag<Probe>) {
    return record("Probe", field("text", &Probe::text), field("note", &Probe::note),
                  field("count", &Probe::count), field("tags", &Probe::tags),
                  field("flag", &Probe::flag));
}

// Each field has a different rule: left must be present in both forms, right may be left out of an
// object but not of an array, and extra may be missing from either and then keeps "default". Hence
// {"left":"l"} reads but ["l"] does not.
struct Pair {
    std::string left;
    std::int64_t right = 0;
    std::string extra = "default";
};
constexpr auto json_fields(Tag<Pair>) {
    return record("Pair", field("left", &Pair::left).required(),
                  field("right", &Pair::right).required_in_array(), field("extra", &Pair::extra));
}

// A single field, to check that the length error says "1 element" and not "1 elements".
struct Single {
    std::string only;
};
constexpr auto json_fields(Tag<Single>) {
    return record("Single", field("only", &Single::only).required());
}

// Gathers the field types with reading rules of their own: nested records, string-valued objects,
// raw source text, an optional tree and a float.
struct Holder {
    std::optional<Pair> pair;
    std::vector<Pair> pairs;
    StringValueObject choices;
    std::vector<RawJson> raws;
    std::optional<Value> value;
    float ratio = 0.0f;
};
constexpr auto json_fields(Tag<Holder>) {
    return record("Holder", field("pair", &Holder::pair), field("pairs", &Holder::pairs),
                  field("choices", &Holder::choices), field("raws", &Holder::raws),
                  field("value", &Holder::value), field("ratio", &Holder::ratio));
}

// Reads `text` as T and gives the error text, or "ok".
template <class T>
std::string outcome(std::string_view text, ReadOptions options = {}) {
    auto out = read<T>(text, options);
    return out ? "ok" : out.error().text();
}

TEST(Record, ObjectAndPositionalForms) {
    auto object = read<Probe>(R"({"flag":true,"count":7,"text":"t","note":null,"tags":["a","b"]})");
    ASSERT_TRUE(object) << object.error().text();
    EXPECT_EQ(object->text, "t");
    EXPECT_EQ(object->note, std::nullopt);
    EXPECT_EQ(object->count, 7u);
    EXPECT_EQ(object->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(object->flag);

    auto positional = read<Probe>(R"(["t", "n", 3])");
    ASSERT_TRUE(positional) << positional.error().text();
    EXPECT_EQ(positional->note, "n");
    EXPECT_EQ(positional->count, 3u);
    EXPECT_EQ(positional->tags, std::nullopt);  // past the end: as if missing

    auto pair = read<Pair>(R"({"left":"l"})");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->right, 0);
    EXPECT_EQ(pair->extra, "default");  // a missing field keeps the struct's default
}

TEST(Record, KeysMatchAfterUnescapingAndByteForByte) {
    // "Text" and "TEXT" differ from the field name in case, so they count as unknown and are
    // skipped; the 5 under "TEXT" would otherwise be a type error.
    auto probe = read<Probe>(R"({"t\u0065xt":"x","Text":"ignored","TEXT":5})");
    ASSERT_TRUE(probe) << probe.error().text();
    EXPECT_EQ(probe->text, "x");
    // Duplicates are found on the unescaped name, so the escaped and plain spellings collide.
    // Column 24 is the colon just after the second key, before its value is read.
    EXPECT_EQ(outcome<Probe>(R"({"t\u0065xt":"x","text":"y"})"),
              "duplicate field `text` at line 1 column 24");
}

TEST(Record, ErrorTexts) {
    // For a scalar of the wrong type, the column is that of the character after it, or of its last
    // character when the text ends there: the 5 in {"text":5} is at column 9 and the error says
    // 10, while a bare null gives 4. For an array or object it is the opening bracket, column 9 in
    // {"text":[1]}. The array with six elements fails at the sixth, since the record has five
    // fields.
    constexpr std::tuple<std::string_view, std::string_view> kCases[] = {
        {R"({"text":null})", "invalid type: null, expected a string at line 1 column 13"},
        {R"({"text":5})", "invalid type: integer `5`, expected a string at line 1 column 10"},
        {R"({"text":-2.5})", "invalid type: floating point `-2.5`, expected a string at line 1 column 13"},
        {R"({"text":[1]})", "invalid type: sequence, expected a string at line 1 column 9"},
        {R"({"text":{}})", "invalid type: map, expected a string at line 1 column 9"},
        {R"({"flag":"yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 14"},
        {R"({"flag":null})", "invalid type: null, expected a boolean at line 1 column 13"},
        {R"({"tags":["a",null]})", "invalid type: null, expected a string at line 1 column 18"},
        {R"({"tags":"a"})", "invalid type: string \"a\", expected a sequence at line 1 column 12"},
        {R"({"count":1}{})", "trailing characters at line 1 column 12"},
        {R"({"count":1} )", "ok"},
        {R"("text")", "invalid type: string \"text\", expected struct Probe at line 1 column 6"},
        {R"(null)", "invalid type: null, expected struct Probe at line 1 column 4"},
        {R"(["a",null,0,null,false,1])", "trailing characters at line 1 column 24"},
        {R"(["a",null,0,null,false,])", "trailing comma at line 1 column 24"},
        {R"({"text":"a",})", "trailing comma at line 1 column 13"},
        {R"({"zzz":[1,{"a":}]})", "expected value at line 1 column 16"},
        {R"({"count":)", "EOF while parsing a value at line 1 column 9"},
    };
    for (auto [text, expected] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(outcome<Probe>(text), expected);
    }
}

TEST(Record, RequiredFieldsAndLengths) {
    // An object is found incomplete only at its closing brace, so {"right":1} reports column 11. A
    // short array reports how many elements it had, and ["l",2] is long enough because extra is
    // optional. An i64 field takes no fraction, not even 1.0, and 9223372036854775808 is one more
    // than it can hold.
    constexpr std::tuple<std::string_view, std::string_view> kCases[] = {
        {R"({"right":1})", "missing field `left` at line 1 column 11"},
        {R"({})", "missing field `left` at line 1 column 2"},
        {R"([])", "invalid length 0, expected struct Pair with 3 elements at line 1 column 2"},
        {R"(["l"])", "invalid length 1, expected struct Pair with 3 elements at line 1 column 5"},
        {R"(["l",2])", "ok"},
        {R"(["l",2,"x","y"])", "trailing characters at line 1 column 12"},
        {R"({"left":"l","left":"m"})", "duplicate field `left` at line 1 column 19"},
        {R"({"left":"l","right":1.0})", "invalid number at line 1 column 24"},
        {R"({"left":"l","right":"1"})", "invalid type: string \"1\", expected i64 at line 1 column 24"},
        {R"({"left":"l","right":9223372036854775808})", "invalid number at line 1 column 40"},
    };
    for (auto [text, expected] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(outcome<Pair>(text), expected);
    }
    EXPECT_EQ(outcome<Single>("[]"),
              "invalid length 0, expected struct Single with 1 element at line 1 column 2");
}

TEST(Record, StrictUnsignedIntegers) {
    constexpr std::tuple<std::string_view, std::string_view> kCases[] = {
        {"0", "ok"},
        {"18446744073709551615", "ok"},
        {"18446744073709551616",
         "invalid type: floating point `18446744073709552000.0`, expected u64"},
        {"12.0", "invalid type: floating point `12.0`, expected u64"},
        {"1e3", "invalid type: floating point `1000.0`, expected u64"},
        {"-1", "invalid value: integer `-1`, expected u64"},
        {"null", "invalid type: null, expected u64"},
        {"\"12\"", "invalid type: string \"12\", expected u64"},
        {"true", "invalid type: boolean `true`, expected u64"},
    };
    for (auto [number, expected] : kCases) {
        SCOPED_TRACE(number);
        // The number goes in third place, after an empty text and a null note, so that it lands in
        // count. Only the message is compared, because the same text is then read through a tree,
        // which has no columns to report.
        const std::string text = "[\"\",null," + std::string(number) + "]";
        auto probe = read<Probe>(text);
        EXPECT_EQ(probe ? "ok" : probe.error().message, expected);
        auto tree = from_value<Probe>(*parse(text));
        EXPECT_EQ(tree ? "ok" : tree.error().message, expected);
    }
    EXPECT_EQ(read<Probe>(R"({"count":18446744073709551615})")->count, 18446744073709551615u);
    // A plain u32 says only "invalid number" when the value is out of range, while StrictInt names
    // the value and the type. The u64 field above gets the detailed texts without asking for
    // StrictInt.
    EXPECT_EQ(read<std::uint32_t>("4294967296").error().message, "invalid number");
    Reader in("4294967296");
    EXPECT_EQ(StrictInt<std::uint32_t>::read(in).error().message,
              "invalid value: integer `4294967296`, expected u32");
}

// Whole numbers at the edges of each type and of the 18 digits read in one pass: the value, or
// the same text the number grammar gives.
TEST(Record, WholeNumbersAtTheEdgesOfTheirTypes) {
    // Reads one number and never asks the reader to finish, so text after it is left alone: " 7,"
    // gives 7. The two helpers below go through read, which takes the text as a whole.
    const auto strict = [](std::string_view text) -> std::string {
        Reader in(text);
        auto number = StrictInt<std::int32_t>::read(in);
        return number ? std::to_string(*number) : number.error().message;
    };
    const auto unsigned_text = [](std::string_view text) -> std::string {
        auto number = read<std::uint32_t>(text);
        return number ? std::to_string(*number) : number.error().message;
    };
    const auto wide = [](std::string_view text) -> std::string {
        auto number = read<std::int64_t>(text);
        return number ? std::to_string(*number) : number.error().message;
    };
    EXPECT_EQ(strict("-2147483648"), "-2147483648");
    EXPECT_EQ(strict("2147483647"), "2147483647");
    EXPECT_EQ(strict("2147483648"), "invalid value: integer `2147483648`, expected i32");
    EXPECT_EQ(strict("-2147483649"), "invalid value: integer `-2147483649`, expected i32");
    EXPECT_EQ(strict("-0"), "0");
    EXPECT_EQ(strict(" 7,"), "7");
    EXPECT_EQ(strict("07"), "invalid number");
    EXPECT_EQ(strict("7.5"), "invalid type: floating point `7.5`, expected i32");
    EXPECT_EQ(unsigned_text("-0"), "0");
    EXPECT_EQ(unsigned_text("-1"), "invalid number");
    EXPECT_EQ(unsigned_text("4294967295"), "4294967295");
    EXPECT_EQ(unsigned_text("7e0"), "invalid number");
    // Eighteen nines are the longest run the single pass covers; the next line has nineteen digits
    // and must give an equally exact value. The i64 limits, also nineteen digits, follow, and then
    // the first value past the upper one.
    EXPECT_EQ(wide("999999999999999999"), "999999999999999999");
    EXPECT_EQ(wide("-1000000000000000000"), "-1000000000000000000");
    EXPECT_EQ(wide("-9223372036854775808"), "-9223372036854775808");
    EXPECT_EQ(wide("9223372036854775807"), "9223372036854775807");
    EXPECT_EQ(wide("9223372036854775808"), "invalid number");
    EXPECT_EQ(wide("00"), "invalid number");
}

TEST(Record, OptionalReadsNullAsAbsent) {
    auto spaced = read<std::optional<Pair>>(" \n null ");
    ASSERT_TRUE(spaced);
    EXPECT_FALSE(spaced->has_value());
    Reader in("null]");
    auto absent = Form<std::optional<Pair>>::read(in);
    ASSERT_TRUE(absent);
    EXPECT_FALSE(absent->has_value());
    // Exactly the four letters are consumed, which leaves the bracket for whoever reads the
    // enclosing array.
    EXPECT_EQ(in.offset(), 4u);  // just after the literal
    // A leading n settles that the value is null, so a broken literal is reported as such and not
    // as a wrong type for Pair. In " ni" the column points at the i, the first letter that does
    // not fit.
    EXPECT_EQ(outcome<std::optional<Pair>>("nul"), "EOF while parsing a value at line 1 column 3");
    EXPECT_EQ(outcome<std::optional<Pair>>(" ni"), "expected ident at line 1 column 3");
}

TEST(Record, StringValueObjectEntries) {
    auto holder = read<Holder>(R"({"choices":{"a":"x","b":2,"c":null,"a":{"k":[1, true]},"d":1.50,"e":-0}})");
    ASSERT_TRUE(holder) << holder.error().text();
    // A string is stored without its quotes, and other values as compact JSON text: [1, true]
    // loses its space, 1.50 keeps its zero and -0 becomes 0. Entries stay in document order, and
    // the repeated "a" appears twice because nothing is merged when reading from text. A null
    // member becomes the text "null", whereas null in place of the whole object gives no entries.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"a", "x"}, {"b", "2"}, {"c", "null"}, {"a", R"({"k":[1,true]})"}, {"d", "1.50"}, {"e", "0"}};
    EXPECT_EQ(holder->choices.entries, expected);
    EXPECT_TRUE(read<Holder>(R"({"choices":null})")->choices.entries.empty());
    EXPECT_TRUE(read<Holder>(R"({"choices":{}})")->choices.entries.empty());
    EXPECT_EQ(outcome<Holder>(R"({"choices":"x"})"),
              "invalid type: string \"x\", expected an object of string values at line 1 column 15");
    EXPECT_EQ(outcome<Holder>(R"({"choices":3})"),
              "invalid type: integer `3`, expected an object of string values at line 1 column 13");
    // From a tree the repeated key was already merged by the parser.
    auto tree = from_value<Holder>(*parse(R"({"choices":{"a":"x","b":[1, 2]}})"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->choices.entries,
              (std::vector<std::pair<std::string, std::string>>{{"a", "x"}, {"b", "[1,2]"}}));
}

TEST(Record, RawJsonKeepsExactSourceText) {
    auto holder = read<Holder>("{\"raws\": [ {\"n\": 1} ,  \"a\\nb\",1.50,\n[ ] ]}");
    ASSERT_TRUE(holder) << holder.error().text();
    ASSERT_EQ(holder->raws.size(), 4u);
    // Spaces inside a value are kept, as here and in "[ ]", but those around it are not. The
    // string keeps its quotes and its escape as written.
    EXPECT_EQ(holder->raws[0].text, R"({"n": 1})");
    EXPECT_EQ(holder->raws[1].text, R"("a\nb")");
    EXPECT_EQ(holder->raws[2].text, "1.50");
    EXPECT_EQ(holder->raws[3].text, "[ ]");
    // Raw text is still checked while it is skipped: the second object has no value after its
    // colon, and the error points at the bracket found there.
    EXPECT_EQ(outcome<Holder>(R"({"raws":[{"n":1},{"n":]})"), "expected value at line 1 column 23");
}

TEST(Record, NestedRecordsAndValues) {
    auto holder = read<Holder>(
        R"({"pair":["l",1],"pairs":[{"left":"a"},["b",2,"x"]],"value":{"b":1,"a":[2]},"ratio":0.1})");
    ASSERT_TRUE(holder) << holder.error().text();
    EXPECT_EQ(holder->pair->left, "l");
    ASSERT_EQ(holder->pairs.size(), 2u);
    // The second pair is in positional form inside an array whose first pair is an object; each
    // element chooses its form for itself.
    EXPECT_EQ(holder->pairs[1].extra, "x");
    EXPECT_EQ(write(*holder->value), R"({"b":1,"a":[2]})");
    EXPECT_EQ(holder->ratio, 0.1f);
    // The optional takes null as absent, so this field never holds a tree whose value is null.
    EXPECT_FALSE(read<Holder>(R"({"value":null})")->value.has_value());
    EXPECT_EQ(outcome<Holder>(R"({"pairs":[{"left":"a"},{}]})"),
              "missing field `left` at line 1 column 25");
    EXPECT_EQ(outcome<Holder>(R"({"pair":5})"),
              "invalid type: integer `5`, expected struct Pair at line 1 column 10");
    EXPECT_EQ(outcome<Holder>(R"({"ratio":"x"})"),
              "invalid type: string \"x\", expected f32 at line 1 column 13");
}

TEST(Record, NestingLimitCountsSkippedValues) {
    const auto with_unknown = [](int levels) {
        return "{\"zzz\":" + std::string(static_cast<std::size_t>(levels), '[') +
               std::string(static_cast<std::size_t>(levels), ']') + "}";
    };
    // The prefix {"zzz": takes 7 characters, so the 127th bracket stands at column 134. With the
    // record's own level it is the 128th, and the error is raised there, on opening.
    EXPECT_EQ(outcome<Probe>(with_unknown(126)), "ok");  // 127 levels with the record's own
    EXPECT_EQ(outcome<Probe>(with_unknown(127)), "recursion limit exceeded at line 1 column 134");
    // Where skipped values are not counted, hostile depth is still skipped without recursion.
    EXPECT_EQ(outcome<Probe>(with_unknown(200000), ReadOptions{.limit_skipped_depth = false}), "ok");
    // Levels inside a value that is kept count in the same way: the prefix is 9 characters here,
    // which puts the 127th bracket at column 136.
    EXPECT_EQ(outcome<Holder>("{\"value\":" + std::string(127, '[') + std::string(127, ']') + "}"),
              "recursion limit exceeded at line 1 column 136");
}

TEST(Record, FromTreeUsesTreeTexts) {
    const Value tree = *parse(R"({"left":"l","right":null})");
    // No line or column follows the message, since a tree does not record where its values stood.
    // The kUnitValue style changes only how the found value is named: null becomes "unit value",
    // and the 1 further down becomes plain "number".
    EXPECT_EQ(from_value<Pair>(tree).error().text(), "invalid type: null, expected i64");
    EXPECT_EQ(from_value<Pair>(tree, TreeOptions{.found = FoundStyle::kUnitValue}).error().text(),
              "invalid type: unit value, expected i64");
    // Surplus elements are reported by the array's whole length, 4 here, where the text reader
    // stops at the first extra one with "trailing characters".
    EXPECT_EQ(from_value<Pair>(*parse(R"(["l",1,"x","y"])")).error().text(),
              "invalid length 4, expected fewer elements in array");
    EXPECT_EQ(from_value<Pair>(*parse(R"(["l"])")).error().text(),
              "invalid length 1, expected struct Pair with 3 elements");
    EXPECT_EQ(from_value<Pair>(*parse(R"({"right":2})")).error().text(), "missing field `left`");
    EXPECT_EQ(from_value<Pair>(*parse(R"({"left":"a","right":2.0})")).error().text(),
              "invalid number");
    EXPECT_EQ(from_value<Pair>(*parse("[1]"), TreeOptions{.found = FoundStyle::kUnitValue})
                  .error()
                  .text(),
              "invalid type: number, expected a string");
    auto pair = from_value<Pair>(*parse(R"({"right":-3,"left":"q"})"));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->right, -3);
}

TEST(Messages, VariantsAndUntaggedEnums) {
    // The wording depends on how many names are known: one stands alone, two are joined by "or",
    // and three are listed after "one of".
    EXPECT_EQ(unknown_variant_message("x", {"split", "panel"}),
              "unknown variant `x`, expected `split` or `panel`");
    EXPECT_EQ(unknown_variant_message("x", {"a", "b", "c"}),
              "unknown variant `x`, expected one of `a`, `b`, `c`");
    EXPECT_EQ(unknown_variant_message("x", {"latest"}), "unknown variant `x`, expected `latest`");
    EXPECT_EQ(untagged_enum_message("WireCellTypeIn"),
              "data did not match any variant of untagged enum WireCellTypeIn");
}

}  // namespace
}  // namespace velmar::json
