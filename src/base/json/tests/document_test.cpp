#include <optional>
#include <random>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/tests/damaged_text.hpp"

namespace velmar::json {
namespace {

struct DocInner {
    std::string name;
    std::int32_t size = 0;
    bool operator==(const DocInner&) const = default;
};
constexpr auto json_fields(Tag<DocInner>) {
    return record("DocInner", field("name", &DocInner::name).required(), field("size", &DocInner::size));
}

struct DocOuter {
    std::string id;
    std::uint64_t stamp = 0;
    std::optional<double> ratio;
    bool on = false;
    std::vector<DocInner> items;
    std::optional<DocInner> single;
    Value extra;
    StringValueObject props;
    RawJson raw;
    bool operator==(const DocOuter&) const = default;
};
constexpr auto json_fields(Tag<DocOuter>) {
    return record("DocOuter", field("id", &DocOuter::id).required(), field("stamp", &DocOuter::stamp),
                  field("ratio", &DocOuter::ratio), field("on", &DocOuter::on), field("items", &DocOuter::items),
                  field("single", &DocOuter::single), field("extra", &DocOuter::extra),
                  field("props", &DocOuter::props), field("raw", &DocOuter::raw));
}

// The tree as the exact reader builds it token by token (parse() itself copies the document).
Result<Value> exact_tree(std::string_view text) {
    Reader in(text);
    auto out = in.value();
    if (!out) return out;
    if (auto end = in.finish(); !end) return std::unexpected(end.error());
    return out;
}

// The document and the tree must agree on every text: the same value, or the same error at the
// same place.
void expect_document_matches_tree(std::string_view text) {
    SCOPED_TRACE(testing::Message() << "text: " << text);
    const auto tree = exact_tree(text);
    const auto doc = Document::parse(text);
    ASSERT_EQ(doc.has_value(), tree.has_value()) << (tree ? doc.error().text() : tree.error().text());
    if (!tree) {
        EXPECT_EQ(doc.error(), tree.error());
        return;
    }
    EXPECT_EQ(doc->to_value(), *tree);
    EXPECT_EQ(write(doc->root()), write(*tree));
}

TEST(Document, AgreesWithTheTreeOnValidAndBrokenText) {
    constexpr std::string_view kTexts[] = {
        "null", " true ", "false", "0", "-0", "12", "-9223372036854775808", "18446744073709551615",
        "18446744073709551616", "-9223372036854775809", "1.50", "1e400", "-1e-400", "0.1",
        "-0.5", "1.5e3", "2.25E-2", "123456789012345678.25", "1234567890123456789.5", "3.14159265358979323846",
        "[0.5,-7.125]", R"({"r":1.50})",
        R"("")", R"("fourteen bytes")", R"("fifteen bytes!!")", R"("a\"b\\c\/\b\f\n\r\t\u00e9\ud83d\ude00")",
        R"("é€😀")", "[]", "{}", "[[],{},[[]]]",
        R"({"a":1,"b":[1,2,{"c":"d"}],"a":2})",               // repeated key: first place, last value
        R"({"x":1,"y":2,"x":{"deep":[1]},"y":null,"z":"a"})",
        R"({"long key with more than fourteen bytes":1,"long key with more than fourteen bytes":2})",
        // Errors, each at its place.
        "", "   ", "[", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{1:2}", "[1 2]", "{\"a\":1 \"b\":2}",
        "nul", "tru", "falsy", "01", "-", "1.", "1e", "1e+", ".5", "00.5", "-01.5", "1.x", "1.5e", "[1.5.2]", "\"abc", "\"\\x\"", "\"\\u12\"",
        "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"a\x01\"", "\"\xff\"", "[1]x",
        "{\"a\":[1,{\"b\":}]}", "\n\n  [1,\n  oops]",
    };
    for (std::string_view text : kTexts) expect_document_matches_tree(text);
}

// An object past a couple of dozen members has its repeated keys found when it closes: each
// keeps its first place and its last value, wherever the repeats fall.
TEST(Document, WideObjectsKeepARepeatedKeysFirstPlaceAndLastValue) {
    const auto object = [](std::size_t members, const std::vector<std::pair<std::size_t, std::string>>& repeats) {
        std::string text = "{";
        for (std::size_t member = 0; member < members; ++member) {
            if (member > 0) text += ',';
            std::string key = "k" + std::to_string(member);
            for (const auto& [at, repeated] : repeats)
                if (at == member) key = repeated;
            text += "\"" + key + "\":[" + std::to_string(member) + "]";
        }
        return text + "}";
    };
    const std::string long_key = "a key of more than fourteen bytes";
    const std::vector<std::pair<std::size_t, std::vector<std::pair<std::size_t, std::string>>>> kCases = {
        {30, {}},                                              // no repeat
        {30, {{28, "k3"}}},                                    // a key from before the object counted as wide
        {30, {{10, "k2"}, {29, "k2"}}},                        // a repeat on each side of that point
        {200, {{150, "k120"}, {160, "k120"}, {199, "k120"}}},  // three repeats of one key
        {200, {{40, long_key}, {90, long_key}, {100, "k0"}}},  // long keys, and the very first key
        {200, {{60, "k\\u0041"}, {61, "kA"}}},                 // an escaped key and its plain spelling
        {3000, {{2999, "k1"}, {1500, "k2999"}}},               // the last member's name taken earlier
    };
    for (const auto& [members, repeats] : kCases) {
        const std::string text = object(members, repeats);
        SCOPED_TRACE(testing::Message() << members << " members, " << repeats.size() << " repeat(s)");
        expect_document_matches_tree(text);
        expect_document_matches_tree("[" + text + "," + text + "]");
        expect_document_matches_tree("{\"outer\":" + text + ",\"outer\":" + object(40, {{39, "k0"}}) + "}");
    }
}

TEST(Document, AgreesWithTheTreeOnDamagedText) {
    const std::string seed =
        R"({"a":[1,-2.5e3,"x\n\u00e9\ud83d\ude00",true,false,null,{}],"b":{"c":[[]],"d":"é"},"e":0,)"
        R"("a long member name":"and a long string value","b":18446744073709551615})";
    std::mt19937 random(777);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = testing_text::damaged(seed, random);
        expect_document_matches_tree(text);
        if (HasFatalFailure()) return;
    }
}

// The quick pass reads numbers eight digits a step, short texts from one load and copies
// containers four nodes a step, each only with room after them: every length around those
// steps, with text after it and at the very end, reads as the tree reads it.
TEST(Document, AgreesWithTheTreeAcrossTheQuickPassSteps) {
    const std::string tail = R"(,"and some text after it to read past"])";
    for (int digits = 1; digits <= 21; ++digits) {
        std::string number;
        for (int digit = 0; digit < digits; ++digit) number += static_cast<char>('1' + digit % 9);
        for (const std::string& written : {number, "-" + number, "0" + number, number + ".25", number + "e2",
                                           number + "x", "-0" + number}) {
            expect_document_matches_tree("[" + written + tail);
            expect_document_matches_tree("[" + written + "]");
        }
    }
    for (int length = 0; length <= 34; ++length) {
        const std::string plain(static_cast<std::size_t>(length), 'k');
        for (const std::string& text : {plain, plain + "\\n", plain + "\x01", plain + "\xc3\xa9"}) {
            expect_document_matches_tree("[\"" + text + "\"" + tail);
            expect_document_matches_tree("{\"" + text + "\":\"" + text + "\",\"" + text + "\":1" + "}");
        }
    }
    // Escapes and letters beyond ASCII, good and bad, at every kind of place in a sixteen-byte
    // step and around the length a string is resolved in a buffer of its own.
    const std::string kinds[] = {"\\u00e9", "\\u20AC", "\\\"", "\\/", "\\t", "\xc3\xa9", "\xe2\x82\xac",
                                 "\xf0\x9f\x98\x80", "\\ud83d\\ude00", "\\u12G4", "\\q", "\xc3(", "\x7f"};
    for (const std::string& kind : kinds) {
        for (const std::size_t before : {0, 1, 7, 15, 16, 17, 31, 240, 250, 254, 256}) {
            const std::string text = std::string(before, 'k') + kind + "k" + kind + kind;
            SCOPED_TRACE(testing::Message() << "escape " << kind << " after " << before);
            expect_document_matches_tree("[\"" + text + "\"" + tail);
            expect_document_matches_tree("{\"" + text + "\":\"" + text + "\"}");
        }
    }
    for (int count = 0; count <= 9; ++count) {
        std::string array = "[", object = "{";
        for (int item = 0; item < count; ++item) {
            array += (item ? "," : "") + std::to_string(item);
            object += (item ? ",\"" : "\"") + std::to_string(item) + "\":[" + std::to_string(item) + "]";
        }
        expect_document_matches_tree("[" + array + "]," + object + "}" + tail);
    }
}

// Records read from a document as from the tree of the same text: the same record or the same
// error text.
TEST(Document, RecordsReadAsFromTheTree) {
    constexpr std::string_view kTexts[] = {
        R"({"id":"a","stamp":18446744073709551615,"ratio":1.50,"on":true,"items":[{"name":"x","size":-3},["y",4]],)"
        R"("single":{"name":"a long name beyond the node","size":7},"extra":{"k":[1,"2",null]},)"
        R"("props":{"p":"q","n":1.50,"o":{"z":[]}},"raw":[1, 2],"unknown":{"deep":[[1]]}})",
        R"(["positional",5,null,false,[],null,null,null,"raw"])",
        R"({"id":"a","ratio":null,"single":null,"props":null})",
        R"({"stamp":1})",                               // missing required field
        R"({"id":"a","stamp":-1})",                     // negative for u64
        R"({"id":"a","stamp":1.0})",                    // fraction for u64
        R"({"id":"a","stamp":"1"})",
        R"({"id":"a","items":[{"name":"x","size":2147483648}]})",  // beyond i32
        R"({"id":"a","items":[{"name":"x","size":1e3}]})",
        R"({"id":"a","items":{"name":"x"}})",
        R"({"id":"a","items":[{"size":1}]})",
        R"({"id":"a","on":"yes"})",
        R"({"id":"a","ratio":"1.5"})",
        R"({"id":"a","props":[1]})",
        R"({"id":5})",
        R"(["a",1,null,true,[],null,null,null,null,"surplus"])",
        R"([])",
        R"("not a record")",
        R"(null)",
    };
    for (std::string_view text : kTexts) {
        SCOPED_TRACE(text);
        const auto tree = parse(text);
        const auto doc = Document::parse(text);
        ASSERT_TRUE(tree && doc);
        const auto from_tree = from_value<DocOuter>(*tree);
        const auto from_doc = from_node<DocOuter>(doc->root());
        ASSERT_EQ(from_doc.has_value(), from_tree.has_value())
            << (from_tree ? from_doc.error().text() : from_tree.error().text());
        if (from_tree) {
            EXPECT_EQ(*from_doc, *from_tree);
        } else {
            EXPECT_EQ(from_doc.error(), from_tree.error());
        }
        const auto styled = from_node<std::vector<DocInner>>(doc->root(), TreeOptions{.found = FoundStyle::kUnitValue});
        const auto styled_tree = from_value<std::vector<DocInner>>(*tree, TreeOptions{.found = FoundStyle::kUnitValue});
        ASSERT_EQ(styled.has_value(), styled_tree.has_value());
        if (!styled_tree) {
            EXPECT_EQ(styled.error(), styled_tree.error());
        }
    }
}

TEST(Document, NestingStopsAt127Levels) {
    const std::string ok = std::string(127, '[') + std::string(127, ']');
    const std::string deep = std::string(128, '[') + std::string(128, ']');
    expect_document_matches_tree(ok);
    expect_document_matches_tree(deep);
    EXPECT_FALSE(Document::parse(deep));
}

TEST(Document, NodesReadAsTheTreeDoes) {
    auto doc = Document::parse(
        R"({"id":"sched-1","n":-5,"big":18446744073709551615,"ratio":1.50,"on":true,"none":null,)"
        R"("tags":["a","a string longer than the node"],"nested":{"k":[]}})");
    ASSERT_TRUE(doc) << doc.error().text();
    const DocNode& root = doc->root();
    ASSERT_TRUE(root.is_object());
    EXPECT_EQ(root.members().size(), 8u);
    EXPECT_EQ(root.members()[0].key(), "id");
    EXPECT_EQ(root.find("id")->as_string(), "sched-1");
    EXPECT_EQ(root.find("n")->as_i64(), -5);
    EXPECT_EQ(root.find("n")->as_u64(), std::nullopt);
    EXPECT_EQ(root.find("big")->as_u64(), UINT64_MAX);
    EXPECT_EQ(root.find("big")->as_i64(), std::nullopt);
    EXPECT_EQ(root.find("ratio")->number_text(), "1.50");
    EXPECT_DOUBLE_EQ(*root.find("ratio")->as_f64(), 1.5);
    EXPECT_EQ(root.find("on")->as_bool(), true);
    EXPECT_TRUE(root.find("none")->is_null());
    EXPECT_EQ(root.find("missing"), nullptr);
    const DocNode& tags = *root.find("tags");
    ASSERT_EQ(tags.elements().size(), 2u);
    EXPECT_EQ(tags.at(1)->as_string(), "a string longer than the node");
    EXPECT_EQ(tags.at(2), nullptr);
    EXPECT_TRUE(root.find("nested")->find("k")->elements().empty());
    EXPECT_EQ(describe(*root.find("big")), describe(Value(UINT64_MAX)));
    EXPECT_EQ(describe(*root.find("ratio")), "floating point `1.5`");
    // A document moved elsewhere keeps its nodes where they were.
    Document moved = std::move(*doc);
    EXPECT_EQ(moved.root().find("tags")->at(1)->as_string(), "a string longer than the node");
}

}  // namespace
}  // namespace velmar::json
