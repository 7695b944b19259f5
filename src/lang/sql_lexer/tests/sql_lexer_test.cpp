#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_map>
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
    EXPECT_EQ(dollar_tag_text(state & kPayloadMask), "body");
    EXPECT_EQ(describe("$other$ $$ $1", state, &state), (Items{"String:$other$ $$ $1"}));
    EXPECT_EQ(describe("", state, &state), Items{});
    EXPECT_EQ(describe("end $body$; 2", state, &state),
              (Items{"String:end $body$", "Punctuation:;", "Number:2"}));
    EXPECT_EQ(state, 0u);

    // The empty tag closes only an empty-tag opening.
    EXPECT_EQ(describe("$$ a", 0, &state), (Items{"String:$$ a"}));
    EXPECT_EQ(state, line_state(Mode::kDollarQuote, 0));
    EXPECT_EQ(describe("$x$ b $$", state, &state), (Items{"String:$x$ b $$"}));
    EXPECT_EQ(state, 0u);
}

TEST(SqlLexer, TagsWhoseHashesCollideStillStayApart) {
    // Two tags with the same 24-bit FNV-1a hash: found by search, they must not close each other.
    auto fnv24 = [](std::string_view text) {
        std::uint32_t hash = 0x811c9dc5u;
        for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
        return hash & 0xFFFFFFu;
    };
    std::unordered_map<std::uint32_t, std::string> seen;
    std::string first, second;
    for (int i = 0; i < 1 << 22 && second.empty(); ++i) {
        std::string tag = "t" + std::to_string(i);
        auto [it, fresh] = seen.emplace(fnv24(tag), tag);
        if (!fresh) { first = it->second; second = tag; }
    }
    ASSERT_FALSE(second.empty());
    std::uint32_t state = 0;
    describe("$" + first + "$ open", 0, &state);
    EXPECT_EQ(describe("$" + second + "$ x", state, &state),
              (Items{"String:$" + second + "$ x"}));
    EXPECT_EQ(state >> kModeShift, 2u);
    describe("$" + first + "$", state, &state);
    EXPECT_EQ(state, 0u);
}

// Each distinct tag left open at a line end is remembered; a flood of them must not grow the
// table without end, and a tag dropped from it must not be mistaken for a newer one.
TEST(SqlLexer, TagTableStaysBoundedUnderManyDistinctTags) {
    std::uint32_t state = 0;
    describe("$first_open$ x", 0, &state);
    const std::uint32_t first_id = state & kPayloadMask;
    ASSERT_EQ(dollar_tag_text(first_id), "first_open");
    std::uint32_t newest = 0;
    for (int tag = 0; tag < 100000; ++tag) newest = dollar_tag_id("flood" + std::to_string(tag));
    EXPECT_EQ(dollar_tag_text(first_id), std::nullopt);  // dropped, so its line stays open
    EXPECT_EQ(describe("$first_open$ y", state, &state), (Items{"String:$first_open$ y"}));
    EXPECT_EQ(dollar_tag_text(newest), "flood99999");
    EXPECT_EQ(dollar_tag_id("flood99999"), newest);
    EXPECT_EQ(dollar_tag_id(""), 0u);

    // Long tags are bounded by their bytes as well: a few megabytes of them keep the newest.
    const std::string long_tag(300000, 'x');
    std::uint32_t long_id = 0;
    for (char last = 'a'; last <= 'j'; ++last) long_id = dollar_tag_id(long_tag + last);
    EXPECT_EQ(dollar_tag_text(long_id), long_tag + 'j');

    // A tag opened after the flood still closes on the next line.
    describe("$fresh$ open", 0, &state);
    describe("still $fresh$", state, &state);
    EXPECT_EQ(state, 0u);
}

}  // namespace
}  // namespace velmar::sql_lexer
