/*
 * Uses the ordinary tree as the reference for the packed form of a subtree. Two records that
 * differ only in the type of their body are read from the same text, and their contents or errors
 * must match, over chosen texts and over randomly damaged ones. The remaining tests pack values
 * from trees and document nodes, then check that copies and moves keep their content when the
 * source changes.
 */
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/tests/damaged_text.hpp"

namespace velmar::json {
namespace {

// The same record twice: a subtree kept as a tree and kept packed.
struct TreeHolder {
    std::string id;
    std::optional<Value> body;
    std::string tail;
};
// Both records carry the name "Holder", so an error that mentions the struct reads the same from
// either. The required tail comes after the body, so a body reader that stopped at the wrong place
// would upset what follows.
constexpr auto json_fields(Tag<TreeHolder>) {
    return record("Holder", field("id", &TreeHolder::id), field("body", &TreeHolder::body),
                  field("tail", &TreeHolder::tail).required());
}
struct PackedHolder {
    std::string id;
    std::optional<PackedValue> body;
    std::string tail;
};
constexpr auto json_fields(Tag<PackedHolder>) {
    return record("Holder", field("id", &PackedHolder::id), field("body", &PackedHolder::body),
                  field("tail", &PackedHolder::tail).required());
}

// Both records read from one text: the same content, or the same error at the same place.
void expect_packed_matches_tree(std::string_view text) {
    SCOPED_TRACE(testing::Message() << "text: " << text);
    const auto tree = read<TreeHolder>(text);
    const auto packed = read<PackedHolder>(text);
    // A failed ASSERT leaves only this helper, not the test that called it; a loop that should
    // stop early has to ask HasFatalFailure itself.
    ASSERT_EQ(packed.has_value(), tree.has_value()) << (tree ? packed.error().text() : tree.error().text());
    if (!tree) {
        EXPECT_EQ(packed.error(), tree.error());
        return;
    }
    EXPECT_EQ(packed->id, tree->id);
    EXPECT_EQ(packed->tail, tree->tail);
    ASSERT_EQ(packed->body.has_value(), tree->body.has_value());
    if (tree->body) {
        EXPECT_EQ(packed->body->to_value(), *tree->body);
    }
}

// Covers in one text what a packed node may treat specially: strings and keys short and long,
// escapes, -0, the largest u64 and the number after it, empty containers, and "precision" given
// twice, so that 2.5e-3 must land in the first one's place.
constexpr std::string_view kSeed =
    R"({"id":"a","body":{"symbols":["ACME","a string longer than a node"],"window":{"from":1718000000000,)"
    R"("to":-0},"precision":1.50,"big":18446744073709551615,"huge":18446744073709551616,)"
    R"("label":"Z\u00fcrich \"close\" \ud83d\ude00","a key longer than fourteen bytes":[[],{},null,true,false],)"
    R"("precision":2.5e-3},"tail":"t"})";

TEST(PackedValue, ReadsAsTheTreeOnValidAndBrokenText) {
    // The record's own object is one level, so 126 brackets make 127 levels and 127 brackets make
    // 128, one on each side of the nesting limit.
    const std::string deep_ok = R"({"tail":"t","body":)" + std::string(126, '[') + std::string(126, ']') + "}";
    const std::string deep = R"({"tail":"t","body":)" + std::string(127, '[') + std::string(127, ']') + "}";
    const std::string texts[] = {
        std::string(kSeed),
        R"({"body":null,"tail":"t"})",                     // null is absent
        R"({"body":"short","tail":"t"})",
        R"({"body":12,"tail":"t"})",
        R"({"body":{"x":1,"y":2,"x":{"z":[1]}},"tail":"t"})",  // repeated key: first place, last value
        R"(["a",[1,"two",3.0],"t"])",                          // positional form
        R"(["a",[1,"two",3.0]])",                              // short: the required tail is missing
        deep_ok, deep,
        R"({"body":[1,],"tail":"t"})", R"({"body":{"a" 1},"tail":"t"})", R"({"body":"\x","tail":"t"})",
        R"({"body":01,"tail":"t"})", R"({"body":tru,"tail":"t"})", R"({"body":{"a":[1,{"b":}]}})",
        R"({"body":"é)", R"({"body":)",
    };
    for (const std::string& text : texts) expect_packed_matches_tree(text);
}

TEST(PackedValue, ReadsAsTheTreeOnDamagedText) {
    // A fixed seed gives the same sequence on each run, so a failing text comes up again.
    std::mt19937 random(4242);
    for (int round = 0; round < 5000; ++round) {
        const std::string text = testing_text::damaged(kSeed, random);
        expect_packed_matches_tree(text);
        if (HasFatalFailure()) return;
    }
}

TEST(PackedValue, PacksTreesAndNodesAsTheyAre) {
    const auto body = parse(kSeed);
    ASSERT_TRUE(body) << body.error().text();
    const Value values[] = {
        Value(), Value(true), Value(-7), Value(UINT64_MAX), *Value::number("1.50"),
        *Value::number("123456789012345678901234567890.5"), Value("a string longer than a node"),
        Value(Array{}), Value(Object{}), *body,
    };
    for (const Value& value : values) {
        SCOPED_TRACE(write(value));
        // Two routes must lead back to the same value: packing the tree directly, and writing it
        // out, parsing that as a document and packing the root node.
        EXPECT_EQ(PackedValue(value).to_value(), value);
        const auto doc = Document::parse(write(value));
        ASSERT_TRUE(doc);
        EXPECT_EQ(PackedValue(doc->root()).to_value(), value);
    }
    // Records read from trees and documents keep the same subtree.
    const auto doc = Document::parse(kSeed);
    ASSERT_TRUE(doc);
    const auto from_tree = from_value<PackedHolder>(*body);
    const auto from_doc = from_node<PackedHolder>(doc->root());
    ASSERT_TRUE(from_tree && from_doc);
    EXPECT_EQ(from_tree->body->to_value(), *body->find("body"));
    EXPECT_EQ(from_doc->body, from_tree->body);
}

TEST(PackedValue, CopiesOwnTheirBlock) {
    auto original = read<PackedHolder>(kSeed);
    ASSERT_TRUE(original) << original.error().text();
    // The expected content is kept as a tree, so it does not depend on any packed block that the
    // steps below replace or move.
    const Value expected = original->body->to_value();
    PackedValue copy = *original->body;
    // Starts with content of its own, so the assignment has to replace an existing block and not
    // just fill an empty one.
    PackedValue assigned(Value("to be replaced by a copy"));
    assigned = copy;
    // The original's block is gone: the copies must point into blocks of their own.
    original->body = PackedValue(Value(Array{Value("another block entirely, long enough")}));
    EXPECT_EQ(copy.to_value(), expected);
    EXPECT_EQ(assigned.to_value(), expected);
    EXPECT_EQ(copy.root().find("symbols")->at(1)->as_string(), "a string longer than a node");
    PackedValue moved = std::move(copy);
    EXPECT_EQ(moved.to_value(), expected);
    EXPECT_TRUE(copy.root().is_null());  // NOLINT(bugprone-use-after-move): moved-from is null
    // Moving a value onto itself must change nothing; a move assignment that dropped its own block
    // before taking the other's would lose the content here.
    moved = std::move(moved);
    EXPECT_EQ(moved.to_value(), expected);
}

}  // namespace
}  // namespace velmar::json
