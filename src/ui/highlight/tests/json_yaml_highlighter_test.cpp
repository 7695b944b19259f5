/*
 * Checks the JSON and YAML highlighters line by line against the expected list of coloured pieces.
 * Text without a span is missing from that list, so plain scalars show only by their absence. The
 * block scalar test feeds each returned state into the next call, as happens from line to line in
 * a document.
 */
#include <gtest/gtest.h>

#include "ui/highlight/json_highlighter.hpp"
#include "ui/highlight/yaml_highlighter.hpp"
#include "ui/highlight/tests/highlight_test_support.hpp"

namespace velmar::highlight {
namespace {

using testing_support::describe;
using Items = std::vector<std::string>;

TEST(JsonHighlighter, ColoursLines) {
    const JsonHighlighter json;
    // The escaped quote keeps x\"y in one string, while the unclosed quote claims the rest of the
    // line, comma and digits included.
    const std::pair<const char*, Items> kCases[] = {
        {R"({"a" : "b", "c": [1.5e-3, true, null]})",
         {"Punctuation:{", "Keyword:\"a\"", "Punctuation::", "String:\"b\"", "Punctuation:,",
          "Keyword:\"c\"", "Punctuation::", "Punctuation:[", "Number:1.5e-3", "Punctuation:,",
          "Literal:true", "Punctuation:,", "Literal:null", "Punctuation:]", "Punctuation:}"}},
        {R"("x\"y", "open 1, 2)", {"String:\"x\\\"y\"", "Punctuation:,", "Invalid:\"open 1, 2"}},
        {"1e True -", {"Number:1e", "Invalid:True", "Number:-"}},
        {"é @", {"Invalid:é", "Invalid:@"}},
    };
    for (const auto& [line, expected] : kCases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(describe(json, line), expected);
    }
}

TEST(YamlHighlighter, ColoursLines) {
    const YamlHighlighter yaml;
    // 1.2.3 and 0x1F do not pass as numbers, so they get no span; a#b has no blank before the #,
    // so it holds no comment; ---- is not a document marker.
    const std::pair<const char*, Items> kCases[] = {
        {"name: abc #c", {"Keyword:name", "Punctuation::", "Comment:#c"}},
        {"url: a#b", {"Keyword:url", "Punctuation::"}},
        {"- 12", {"Punctuation:-", "Number:12"}},
        {"-12", {"Number:-12"}},
        {"v: [1.2.3, 0x1F, ~, .5]",
         {"Keyword:v", "Punctuation::", "Punctuation:[", "Punctuation:,", "Punctuation:,",
          "Literal:~", "Punctuation:,", "Number:.5", "Punctuation:]"}},
        {"---", {"Special:---"}},
        {"--- !tag x", {"Special:---", "Special:!tag"}},
        {"----", {}},
        {"%YAML 1.2", {"Special:%YAML 1.2"}},
        {"  # note", {"Comment:# note"}},
        {"'it''s': \"a\\\"b\" &anc *ali", {"Keyword:'it''s'", "Punctuation::", "String:\"a\\\"b\"",
                                           "Special:&anc", "Special:*ali"}},
        {"k: 'open", {"Keyword:k", "Punctuation::", "Invalid:'open"}},
        {"? key", {"Punctuation:?"}},
    };
    for (const auto& [line, expected] : kCases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(describe(yaml, line), expected);
    }
}

TEST(YamlHighlighter, BlockScalarRunsWhileIndentedDeeper) {
    const YamlHighlighter yaml;
    std::uint32_t state = 0;
    EXPECT_EQ(describe(yaml, "  key: |+2 # c", state, &state),
              (Items{"Keyword:key", "Punctuation::", "Special:|+2", "Comment:# c"}));
    // The added 2 is the indent of the key's line, its two leading spaces, and not the digit in
    // |+2.
    EXPECT_EQ(state, kYamlBlockScalar + 2);
    EXPECT_EQ(describe(yaml, "    text: not a key", state, &state), (Items{"String:text: not a key"}));
    EXPECT_EQ(describe(yaml, "", state, &state), Items{});
    EXPECT_EQ(state, kYamlBlockScalar + 2);
    // An indent of 2 is not deeper than 2, so the scalar ends and the line is lexed as usual.
    EXPECT_EQ(describe(yaml, "  next: 1", state, &state),
              (Items{"Keyword:next", "Punctuation::", "Number:1"}));
    EXPECT_EQ(state, 0u);
}

}  // namespace
}  // namespace velmar::highlight
