/*
 * Shows two ways to use the streaming Reader directly: a custom field form plugged into an
 * otherwise ordinary record, and a bare walk through a text one token at a time. The form and the
 * record call each other, so nested children are read by recursion, and an error found at any
 * depth comes out with its place in the whole text.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace velmar::json {
namespace {

// A form written against the Reader: every member of an object in document order, repeated
// keys included, each value read as a nested node.
struct Node {
    std::vector<std::pair<std::string, Node>> children;
    std::string label;
};

// The body follows the record's json_fields because it reads each child through Form<Node>, which
// in turn comes back here for that child's own children.
struct ChildrenForm {
    static Result<std::vector<std::pair<std::string, Node>>> read(Reader& in);
};

constexpr auto json_fields(Tag<Node>) {
    return record("Node", field<ChildrenForm>("children", &Node::children),
                  field("label", &Node::label));
}

Result<std::vector<std::pair<std::string, Node>>> ChildrenForm::read(Reader& in) {
    // The phrase given here becomes the "expected ..." part of the type error, as the check on
    // {"children":[]} below shows.
    if (auto ok = in.enter_object("a map of grouping value to node"); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    std::vector<std::pair<std::string, Node>> out;
    for (;;) {
        auto key = in.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        // An empty key without an error means the object has closed, so an empty object returns an
        // empty vector.
        if (!*key) return out;
        std::string name(**key);
        auto node = Form<Node>::read(in);
        if (!node) return std::unexpected(std::move(node.error()));
        out.emplace_back(std::move(name), std::move(*node));
    }
}

TEST(HandWrittenForm, KeepsRepeatedKeysInOrder) {
    // The three children are b, a, b. The middle one is in positional form: {} fills children and
    // "2" fills label.
    auto root = read<Node>(
        R"({"label":"root","children":{"b":{"label":"1"},"a":[{},"2"],"b":{"children":{"x":{}}}}})");
    ASSERT_TRUE(root) << root.error().text();
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_EQ(root->children[0].first, "b");
    EXPECT_EQ(root->children[1].second.label, "2");
    EXPECT_EQ(root->children[2].second.children[0].first, "x");
    // A text-only form refuses a tree instead of reading it wrongly.
    EXPECT_EQ(from_value<Node>(*parse(R"({"children":{}})")).error().text(),
              "field `children` of struct Node cannot be read from a JSON value");
    EXPECT_EQ(from_value<Node>(*parse(R"({"label":"x"})"))->label, "x");
    EXPECT_EQ(read<Node>(R"({"children":[]})").error().text(),
              "invalid type: sequence, expected a map of grouping value to node at line 1 column 13");
    EXPECT_EQ(read<Node>(R"({"children":{"a":{"label":7}}})").error().text(),
              "invalid type: integer `7`, expected a string at line 1 column 28");
}

TEST(HandWrittenForm, ReaderStepsThroughValues) {
    Reader in(R"( {"a": [1, "x", null, {"k": 2.50}], "b": true} )");
    ASSERT_TRUE(in.enter_object("a map"));
    auto key = in.next_key();
    ASSERT_TRUE(key && *key);
    EXPECT_EQ(**key, "a");
    ASSERT_TRUE(in.enter_array("a sequence"));
    ASSERT_TRUE(*in.next_element());
    EXPECT_EQ(in.number("i64")->text, "1");
    ASSERT_TRUE(*in.next_element());
    EXPECT_EQ(*in.string(), "x");
    ASSERT_TRUE(*in.next_element());
    EXPECT_TRUE(*in.null());
    ASSERT_TRUE(*in.next_element());
    EXPECT_EQ(in.raw()->text, R"({"k": 2.50})");
    // The false answer also steps past the closing bracket, so the next call can ask the outer
    // object for its next key.
    EXPECT_FALSE(*in.next_element());
    key = in.next_key();
    ASSERT_TRUE(key && *key);
    EXPECT_EQ(**key, "b");
    EXPECT_EQ(in.string().error().text(), "invalid type: boolean `true`, expected a string at line 1 column 46");
}

}  // namespace
}  // namespace velmar::json
