/*
 * Exercises parse_yaml on documents it must refuse, with exact message and line, and on documents
 * it must accept, with the resulting text, nesting and lines. The last three tests aim at limits:
 * nesting depth, and mappings wide enough to leave the reader's narrow duplicate check for the
 * sorted one. The helpers at and text_of let a check on a missing or non-scalar value fail with a
 * readable result instead of dereferencing null.
 */
#include "ui/tree_template/yaml.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velmar::treechart {
namespace {

const YamlValue& at(const YamlValue& value, std::string_view key) {
    const YamlValue* found = value.find(key);
    EXPECT_NE(found, nullptr) << key;
    // Static because the function returns a reference, which must outlive the call; the caller
    // goes on with an empty value after the failure is recorded.
    static const YamlValue kMissing{};
    return found ? *found : kMissing;
}

std::string text_of(const YamlValue& value) { return value.scalar() ? *value.scalar() : "<not a scalar>"; }

TEST(YamlReader, RefusesWhatIsOutsideTheSubset) {
    struct Case {
        const char* document;
        const char* message;
        std::uint32_t line;
    };
    // Several rows depend on the order of checks. A tab in the indentation is refused even before
    // a comment, since tabs are looked for first. Keys are compared after unquoting, so 'a' and a
    // collide. In "abc\" the closing quote is taken as the end of the scalar, which leaves the
    // backslash with nothing to escape. With "- k: |" the key sits at indent 2, past the dash, so
    // a body at 2 is not deeper than it, and a sibling at 2 is taken as a body line that is too
    // shallow.
    const Case cases[] = {
        {"# only\n\n   \n# comments\n", "an empty document has no value", 1},
        {"a: 1\n\tb: 2\n", "tabs are outside the subset — indent with spaces", 2},
        {"a: 1\n  \t# tab before a comment\n", "tabs are outside the subset — indent with spaces", 2},
        {"---\na: 1\n", "multi-document markers ('---') are outside the subset", 1},
        {"%YAML 1.2\na: 1\n", "directives ('%') are outside the subset", 1},
        {"a: 1\n  b: 2\n", "unexpected indent 2 (this mapping sits at 0)", 2},
        {"  a: 1\nb: 2\n", "unexpected content at indent 0 after the document's root block", 2},
        {"- a\n  - b\n", "unexpected indent 2 (this sequence sits at 0)", 2},
        {"a: 1\n- b\n", "a sequence item inside a mapping block — outside the subset", 2},
        {"a: 1\njust text\n", "expected 'key: value' — a bare scalar cannot sit in a mapping block", 2},
        {": 1\n", "an empty key", 1},
        {"a: 1\nb: 2\na: 3\n", "duplicate key 'a' — the subset refuses silent last-wins", 3},
        {"'a': 1\na: 2\n", "duplicate key 'a' — the subset refuses silent last-wins", 2},
        {"a: |-\n  x\n", "block-scalar indicators ('|-', '|+', '>2', …) are outside the subset — bare '|' and '>' only", 1},
        {"a: >2\n  x\n", "block-scalar indicators ('|-', '|+', '>2', …) are outside the subset — bare '|' and '>' only", 1},
        {"a: !tag x\n", "tags ('!') are outside the subset", 1},
        {"a: &anchor x\n", "anchors and aliases ('&' / '*') are outside the subset", 1},
        {"a: b\nc: *alias\n", "anchors and aliases ('&' / '*') are outside the subset", 2},
        {"a: [1, 2]\n", "flow collections ('{…}' / '[…]') are outside the subset — use block form", 1},
        {"- [a, b]\n", "flow collections ('{…}' / '[…]') are outside the subset — use block form", 1},
        {"a: \"\n", "unterminated quoted scalar", 1},
        {"a: \"abc\n", "unterminated double-quoted scalar", 1},
        {"a: 'abc\n", "unterminated single-quoted scalar", 1},
        {"a: \"abc\\\"\n", "a dangling escape at the end of a scalar", 1},
        {"list:\n  -\nb: 1\n", "a bare '-' with no nested value", 2},
        {"- k: |\n  body\n", "a block scalar's body must sit deeper than its key", 1},
        {"a: |\n\tbody\n", "a block scalar's body must sit deeper than its key", 1},
        {"a: |\n  one\n\ttwo\n", "a block-scalar body line shallower than the block's indent (2)", 3},
        {"- k: |\n    body\n  sibling: x\n", "a block-scalar body line shallower than the block's indent (4)", 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.document);
        const auto result = parse_yaml(test.document);
        // A plain ASSERT leaves the test at the first document wrongly accepted, because error()
        // must not be read from a result that holds a value.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message, test.message);
        EXPECT_EQ(result.error().line, test.line);
    }
}

TEST(YamlReader, ErrorDisplayNamesTheLine) {
    EXPECT_EQ((TemplateError{"an empty key", 7}).display(), "line 7: an empty key");
}

// No scalar is converted to a number or boolean. A '#' starts a comment when a space precedes it
// outside quotes, and a ':' splits key from value when a space or the end of the line follows.
TEST(YamlReader, ScalarsStayTextAndLoseOnlyRealComments) {
    const auto doc = parse_yaml(
        "flag: true\n"
        "number: 1.0\n"
        "negative: -1\n"
        "commented: value # gone\n"
        "hash: value#kept\n"
        "quoted: 'a # b' # gone\n"
        "doubled: 'it''s'\n"
        "escapes: \"a\\qb\\n\\t\\\"\\\\\"\n"
        "bracket: a[1]\n"
        "colon: a:b\n"
        "'quoted key': x\n"
        "empty:\n");
    ASSERT_TRUE(doc.has_value()) << doc.error().display();
    EXPECT_EQ(text_of(at(*doc, "flag")), "true");
    EXPECT_EQ(text_of(at(*doc, "number")), "1.0");
    EXPECT_EQ(text_of(at(*doc, "negative")), "-1");
    EXPECT_EQ(text_of(at(*doc, "commented")), "value");
    EXPECT_EQ(text_of(at(*doc, "hash")), "value#kept");
    EXPECT_EQ(text_of(at(*doc, "quoted")), "a # b");
    EXPECT_EQ(text_of(at(*doc, "doubled")), "it's");
    EXPECT_EQ(text_of(at(*doc, "escapes")), "a\\qb\n\t\"\\");
    EXPECT_EQ(text_of(at(*doc, "bracket")), "a[1]");
    EXPECT_EQ(text_of(at(*doc, "colon")), "a:b");
    EXPECT_EQ(text_of(at(*doc, "quoted key")), "x");
    EXPECT_EQ(text_of(at(*doc, "empty")), "");
    // A key without a value yields an empty scalar that carries the key's own line.
    EXPECT_EQ(at(*doc, "empty").line, 12u);
}

TEST(YamlReader, BlocksNestAndReportTheirLines) {
    const auto doc = parse_yaml(
        "  # the whole document is indented\n"
        "  root:\n"
        "    items:\n"
        "    - plain\n"
        "    - |\n"
        "    - name: a\n"
        "      value: 1\n"
        "    -\n"
        "      deep: x\n"
        "    after: y\n"
        "    empty:\n"
        "    next: z\n"
        "  same:\n"
        "  - in\n"
        "  - dup: 1\n"
        "  - dup: 2\n");
    ASSERT_TRUE(doc.has_value()) << doc.error().display();
    EXPECT_EQ(doc->line, 2u);
    const YamlValue& root = at(*doc, "root");
    // A mapping used as a value reports its first entry's line, not the line of the key that holds
    // it.
    EXPECT_EQ(root.line, 3u);
    const auto* items = at(root, "items").sequence();
    ASSERT_NE(items, nullptr);
    // The dashes sit at the same indent as 'items:', which is accepted as its value; 'after:' at
    // that indent is no item and so ends the sequence.
    ASSERT_EQ(items->size(), 4u);
    EXPECT_EQ(text_of((*items)[0]), "plain");
    EXPECT_EQ(text_of((*items)[1]), "|");  // a lone '|' item is a scalar, not a block
    EXPECT_EQ((*items)[1].line, 5u);
    EXPECT_EQ(text_of(at((*items)[2], "value")), "1");
    EXPECT_EQ((*items)[2].line, 6u);
    EXPECT_EQ(text_of(at((*items)[3], "deep")), "x");
    EXPECT_EQ(text_of(at(root, "after")), "y");
    // The next line is a sibling key at the same indent, so nothing is nested and the value is
    // empty.
    EXPECT_EQ(text_of(at(root, "empty")), "");
    EXPECT_EQ(text_of(at(root, "next")), "z");
    ASSERT_NE(at(*doc, "same").sequence(), nullptr);
    // Each item is a mapping with its own set of keys, so 'dup' in two items is no duplicate.
    EXPECT_EQ(at(*doc, "same").sequence()->size(), 3u);
}

TEST(YamlReader, BlockScalarsKeepTheirBodies) {
    struct Case {
        const char* document;
        const char* value;
    };
    // Literal '|' keeps inner blank lines, folded '>' turns a blank run into one newline and other
    // line breaks into a space; both drop trailing blank lines and end with one newline. In the
    // third row "two" sits one space deeper than the body, and that space is kept next to the
    // joining one. Comment signs and colons inside a body are plain text, and an absent body gives
    // an empty string with no newline.
    const Case cases[] = {
        {"a: |\n  one\n\n  two\n\n\nb: x\n", "one\n\ntwo\n"},
        {"a: >\n  one\n\n  two\n\n\nb: x\n", "one\ntwo\n"},
        {"a: >\n  one\n   two\n", "one  two\n"},
        {"a: >\n\n  one\n  two\n", "one two\n"},
        {"a: |\n  # not a comment\n  x: y\n", "# not a comment\nx: y\n"},
        {"a: |\nb: x\n", ""},
        {"a: |\r\n  crlf\r\nb: x\r\n", "crlf\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.document);
        const auto doc = parse_yaml(test.document);
        ASSERT_TRUE(doc.has_value()) << doc.error().display();
        EXPECT_EQ(text_of(at(*doc, "a")), test.value);
        EXPECT_EQ(at(*doc, "a").line, 1u);
    }
}

// Deep input from a user or server is refused with a message instead of exhausting the stack.
TEST(YamlReader, RefusesNestingPastTheDepthLimit) {
    // Writes one "k:" per level, each a space deeper than the last, then a leaf below them, so
    // nested(2) opens three mappings.
    const auto nested = [](int levels) {
        std::string text;
        for (int level = 0; level < levels; ++level) text += std::string(level, ' ') + "k:\n";
        return text + std::string(levels, ' ') + "leaf: x\n";
    };
    // With the root at depth 0, 99 keys put the leaf's mapping at depth 99, the deepest one
    // accepted.
    EXPECT_TRUE(parse_yaml(nested(kMaxYamlDepth - 1)).has_value());
    const auto deep = parse_yaml(nested(1000));
    ASSERT_FALSE(deep.has_value());
    EXPECT_EQ(deep.error().message, "nesting deeper than 100 levels is outside the subset");
    EXPECT_EQ(deep.error().line, static_cast<std::uint32_t>(kMaxYamlDepth + 1));
}

// A wide mapping checks each key against the ones before it; at this width a scan per key would
// not finish, and the duplicate at the very end must still be found.
TEST(YamlReader, WideMappingsFindDuplicatesInLinearTime) {
    constexpr int kKeys = 100000;
    // A mapping at the root and one that begins after a dash are read by separate loops, and each
    // has to run the check for wide keys at its end.
    for (const std::string_view first_prefix : {"", "- "}) {
        SCOPED_TRACE(first_prefix);
        // Later keys must line up with the first key after the dash, two columns in, or they would
        // not belong to the same mapping.
        const std::string indent(first_prefix.size(), ' ');
        std::string text;
        for (int key = 0; key < kKeys; ++key)
            text += (key == 0 ? std::string(first_prefix) : indent) + "k" + std::to_string(key) + ": v\n";
        const auto wide = parse_yaml(text);
        ASSERT_TRUE(wide.has_value()) << wide.error().display();
        // The repeated k0 is among the earliest keys and the repeat is far past the narrow part,
        // so the check must compare across both.
        text += indent + "k0: again\n";
        const auto duplicated = parse_yaml(text);
        ASSERT_FALSE(duplicated.has_value());
        EXPECT_EQ(duplicated.error().message, "duplicate key 'k0' — the subset refuses silent last-wins");
        EXPECT_EQ(duplicated.error().line, static_cast<std::uint32_t>(kKeys + 1));
    }
}

// In a wide mapping the reader still reports the first fault in reading order, whether that is a
// repeated key or anything else, at any depth: a repeat read before a fault wins over it.
TEST(YamlReader, WideMappingsReportTheFirstFaultInReadingOrder) {
    // Past the 4096 keys that are checked as they are read, so a repeat late in the mapping is
    // found when the mapping ends or a fault stops it.
    constexpr int kKeys = 10000;
    const std::string kRepeat = "duplicate key '{}' — the subset refuses silent last-wins";
    const auto repeat_of = [&](std::string_view key) {
        std::string message = kRepeat;
        return message.replace(message.find("{}"), 2, key);
    };
    const std::string kIndent = "unexpected indent 4 (this mapping sits at 0)";
    const std::string kInnerIndent = "unexpected indent 4 (this mapping sits at 2)";
    struct Case {
        std::map<int, std::string> lines;  // written in place of the member of that number
        std::string message;
        std::uint32_t line;
    };
    // In the first row the bad indent at 8000 stops the reading, yet the repeat at 6000 must be
    // reported; in the second the bad indent comes first and the repeat is not reached. The row
    // with k8000 and k4500 has two separate repeats, and the earlier line must win whatever order
    // their hashes sort in.
    const Case cases[] = {
        {{{6000, "k5000: again"}, {8000, "    bad: indent"}}, repeat_of("k5000"), 6001},
        {{{6000, "    bad: indent"}, {8000, "k5000: again"}}, kIndent, 6001},
        {{{8000, "k7000: again"}, {9000, "k7000: and again"}}, repeat_of("k7000"), 8001},
        {{{8500, "k8000: again"}, {9500, "k4500: again"}}, repeat_of("k8000"), 8501},
        {{{9999, "k0: last"}}, repeat_of("k0"), 10000},
        {{{10, "k3: again"}}, repeat_of("k3"), 11},  // among the first keys, compared before any table
        // A nested mapping's own faults, before and after a repeat of the wide one.
        {{{6000, "k100: again"}, {7000, "k7000:\n  a: 1\n  a: 2"}}, repeat_of("k100"), 6001},
        {{{6000, "k6000:\n  a: 1\n    b: 2"}, {7000, "k100: again"}}, kInnerIndent, 6003},
        {{{6000, "k6000:\n  a: 1\n  a: 2"}, {7000, "k100: again"}}, repeat_of("a"), 6003},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message + " at " + std::to_string(test.line));
        std::string text;
        for (int key = 0; key < kKeys; ++key) {
            const auto replaced = test.lines.find(key);
            // Untouched members are unique keys with a plain value, so each fault in the text
            // comes from the replacements.
            text += replaced != test.lines.end() ? replaced->second : "k" + std::to_string(key) + ": v";
            text += '\n';
        }
        const auto read = parse_yaml(text);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().message, test.message);
        EXPECT_EQ(read.error().line, test.line);
    }
}

}  // namespace
}  // namespace velmar::treechart
