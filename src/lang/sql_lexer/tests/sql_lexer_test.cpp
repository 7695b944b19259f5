#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "lang/sql_lexer/sql_lexer.hpp"

namespace velmar::sql_lexer {
namespace {

using Items = std::vector<std::string>;

// A line's tokens as "kind:text" items, which read better in failures than offsets.
Items describe(std::string_view line, std::uint32_t state = 0, std::uint32_t* next = nullptr) {
    static constexpr const char* kNames[] = {"Keyword", "String",      "Number",  "Literal",
                                             "Comment", "Punctuation", "Special", "Invalid"};
    std::vector<Token> tokens;
    const std::uint32_t out = lex_line(line, state, tokens);
    if (next) *next = out;
    Items items;
    for (const Token& token : tokens)
        items.push_back(std::string(kNames[static_cast<int>(token.kind)]) + ":" +
                        std::string(line.substr(token.start, token.end - token.start)));
    return items;
}

TEST(SqlLexer, KeywordListIsSortedForBinarySearch) {
    EXPECT_TRUE(std::is_sorted(kSqlKeywords.begin(), kSqlKeywords.end()));
    EXPECT_TRUE(is_keyword("NULLS"));
    EXPECT_FALSE(is_keyword("NULL"));
}

TEST(SqlLexer, LexesOneLine) {
    const std::pair<const char*, Items> kCases[] = {
        {"select x::int FROM t WHERE a = $1 -- done",
         {"Keyword:select", "Special:::int", "Keyword:FROM", "Keyword:WHERE", "Punctuation:=",
          "Special:$1", "Comment:-- done"}},
        {"null NULLS true", {"Literal:null", "Keyword:NULLS", "Literal:true"}},
        {"1.5e-3 1e .5 1. 7", {"Number:1.5e-3", "Number:1", "Number:.5", "Number:1.", "Number:7"}},
        {"'it''s -- no' -- yes", {"String:'it''s -- no'", "Comment:-- yes"}},
        {"\"Odd \"\" id\" , \"open", {"Punctuation:,", "Invalid:\"open"}},
        {"'open", {"Invalid:'open"}},
        {"$12 $ab x $", {"Special:$12", "Punctuation:$", "Punctuation:$"}},
        {"$x$ body $x$ after", {"String:$x$ body $x$"}},
        {"selectselectselec select_me_now_ok", {}},  // 17 bytes, then a plain identifier
        {"a & b {}\\ é", {}},
        {"a<=b/c.d", {"Punctuation:<", "Punctuation:=", "Punctuation:/", "Punctuation:."}},
    };
    for (const auto& [line, expected] : kCases) {
        SCOPED_TRACE(line);
        std::uint32_t next = 99;
        EXPECT_EQ(describe(line, 0, &next), expected);
        EXPECT_EQ(next, 0u);
    }
}

TEST(SqlLexer, NestedBlockCommentsCarryTheirDepth) {
    std::uint32_t state = 0;
    EXPECT_EQ(describe("a /* one /* two", state, &state), (Items{"Comment:/* one /* two"}));
    EXPECT_EQ(state, line_state(Mode::kBlockComment, 2));
    EXPECT_EQ(describe("", state, &state), Items{});
    EXPECT_EQ(state, line_state(Mode::kBlockComment, 2));
    EXPECT_EQ(describe("*/ still", state, &state), (Items{"Comment:*/ still"}));
    EXPECT_EQ(describe("*/ SELECT", state, &state), (Items{"Comment:*/", "Keyword:SELECT"}));
    EXPECT_EQ(state, 0u);
}

TEST(SqlLexer, DollarQuoteClosesOnlyOnItsOwnTag) {
    std::uint32_t state = 0;
    EXPECT_EQ(describe("DO $body$ x", state, &state), (Items{"String:$body$ x"}));
    EXPECT_EQ(state >> kModeShift, 2u);
    EXPECT_EQ(state & kPayloadMask, dollar_tag_hash("body"));
    EXPECT_EQ(describe("$other$ $$ $1", state, &state), (Items{"String:$other$ $$ $1"}));
    EXPECT_EQ(describe("", state, &state), Items{});
    EXPECT_EQ(describe("end $body$; 2", state, &state),
              (Items{"String:end $body$", "Punctuation:;", "Number:2"}));
    EXPECT_EQ(state, 0u);

    // The empty tag closes only an empty-tag opening.
    EXPECT_EQ(describe("$$ a", 0, &state), (Items{"String:$$ a"}));
    EXPECT_EQ(state, line_state(Mode::kDollarQuote, 0x1c9dc5));
    EXPECT_EQ(describe("$x$ b $$", state, &state), (Items{"String:$x$ b $$"}));
    EXPECT_EQ(state, 0u);
}

TEST(SqlLexer, ADollarTagIsItsLow24BitFnv1aHash) {
    constexpr std::pair<std::string_view, std::uint32_t> kCases[] = {
        {"", 0x1c9dc5}, {"a", 0x0c292c}, {"foobar", 0x9cf968}};
    for (auto [tag, hash] : kCases) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(dollar_tag_hash(tag), hash);
        std::uint32_t state = 0;
        describe("$" + std::string(tag) + "$ open", 0, &state);
        EXPECT_EQ(state, line_state(Mode::kDollarQuote, hash));
    }
}

}  // namespace
}  // namespace velmar::sql_lexer
