#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace velmar::json {
namespace {

// The document and the tree must agree on every text: the same value, or the same error at the
// same place.
void expect_document_matches_tree(std::string_view text) {
    SCOPED_TRACE(testing::Message() << "text: " << text);
    const auto tree = parse(text);
    const auto doc = Document::parse(text);
    ASSERT_EQ(doc.has_value(), tree.has_value()) << (tree ? doc.error().text() : tree.error().text());
    if (!tree) {
        EXPECT_EQ(doc.error(), tree.error());
        return;
    }
    EXPECT_EQ(doc->to_value(), *tree);
}

TEST(Document, AgreesWithTheTreeOnValidAndBrokenText) {
    constexpr std::string_view kTexts[] = {
        "null", " true ", "false", "0", "-0", "12", "-9223372036854775808", "18446744073709551615",
        "18446744073709551616", "-9223372036854775809", "1.50", "1e400", "-1e-400", "0.1",
        R"("")", R"("fourteen bytes")", R"("fifteen bytes!!")", R"("a\"b\\c\/\b\f\n\r\t\u00e9\ud83d\ude00")",
        R"("é€😀")", "[]", "{}", "[[],{},[[]]]",
        R"({"a":1,"b":[1,2,{"c":"d"}],"a":2})",               // repeated key: first place, last value
        R"({"x":1,"y":2,"x":{"deep":[1]},"y":null,"z":"a"})",
        R"({"long key with more than fourteen bytes":1,"long key with more than fourteen bytes":2})",
        // Errors, each at its place.
        "", "   ", "[", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{1:2}", "[1 2]", "{\"a\":1 \"b\":2}",
        "nul", "tru", "falsy", "01", "-", "1.", "1e", "1e+", ".5", "\"abc", "\"\\x\"", "\"\\u12\"",
        "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"a\x01\"", "\"\xff\"", "[1]x",
        "{\"a\":[1,{\"b\":}]}", "\n\n  [1,\n  oops]",
    };
    for (std::string_view text : kTexts) expect_document_matches_tree(text);
}

TEST(Document, AgreesWithTheTreeOnDamagedText) {
    const std::string seed =
        R"({"a":[1,-2.5e3,"x\n\u00e9\ud83d\ude00",true,false,null,{}],"b":{"c":[[]],"d":"é"},"e":0,)"
        R"("a long member name":"and a long string value","b":18446744073709551615})";
    constexpr std::string_view kAlphabet = "{}[]:,\"\\ -0123456789.eEtrufalsn\xc3\xa9\x01 \n";
    std::mt19937 random(777);
    for (int round = 0; round < 20000; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int edit = 0; edit < edits && !text.empty(); ++edit) {
            const std::size_t at = random() % text.size();
            switch (random() % 4) {
                case 0: text.erase(at, 1); break;
                case 1: text.insert(at, 1, kAlphabet[random() % kAlphabet.size()]); break;
                case 2: text[at] = kAlphabet[random() % kAlphabet.size()]; break;
                default: text.resize(at); break;
            }
        }
        expect_document_matches_tree(text);
        if (HasFatalFailure()) return;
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
