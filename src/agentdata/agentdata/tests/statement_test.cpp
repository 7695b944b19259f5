/*
 * Covers the reading of SQL text without running it: splitting it into tokens, telling reads from
 * writes, finding the relation a statement names, and wrapping a query for paging. Many cases put
 * SQL keywords inside quoted names, strings or comments, where they must not count. When
 * classification cannot recognise a read it answers write, while the relation lookups return no
 * value for a form they do not handle.
 */
#include <gtest/gtest.h>

#include "agentdata/agentdata/page.hpp"
#include "agentdata/agentdata/statement.hpp"

namespace velmar::agentdata {
namespace {

TEST(StatementTokens, DropCommentsAndKeepAbsoluteOffsets) {
    // Offsets count from the start of the whole text: SELECT fills 0 to 5, a line feed and two
    // spaces follow, so 1 is at 9. The dollar-quoted string spans two lines and comes out as $a$,
    // b and c$a$, with b still marked as string.
    const auto tokens = statement::tokens("SELECT\n  1 -- x\n/* y */ \"My \"\"Odd\"\" id\" $a$\nb\nc$a$");
    std::vector<std::string> texts;
    for (const auto& token : tokens) texts.emplace_back(token.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"SELECT", "1", "\"My \"\"Odd\"\" id\"", "$a$", "b",
                                               "c$a$"}));
    EXPECT_EQ(tokens[1].offset, 9u);
    // A quoted identifier carries no token kind, which tells it apart from a string.
    EXPECT_EQ(tokens[2].kind, std::nullopt);
    EXPECT_EQ(tokens[4].kind, sql_lexer::TokenKind::kString);
}

TEST(StatementClassify, ReadsWritesAndHiddenWrites) {
    // The first word must match as a whole, so WITHOUT is not taken for WITH. A trailing semicolon
    // leaves a read a read, but a second statement after it makes a write, even when both are
    // SELECTs. A lone semicolon is not empty and counts as a write.
    const std::pair<const char*, StatementKind> kCases[] = {
        {"", StatementKind::kEmpty},
        {"-- only a comment", StatementKind::kEmpty},
        {"/* block */", StatementKind::kEmpty},
        {"(SELECT 1)", StatementKind::kRead},
        {"((SELECT 1))", StatementKind::kWrite},
        {";", StatementKind::kWrite},
        {"with x as (select 1) select * from x", StatementKind::kRead},
        {"WITHOUT x", StatementKind::kWrite},
        {"select 'delete me' -- drop it", StatementKind::kRead},
        {"SELECT 1;", StatementKind::kRead},
        {"SELECT \"update\" FROM t", StatementKind::kRead},
        // Writes hidden behind a reading first word.
        {"SELECT 1; DELETE FROM t", StatementKind::kWrite},
        {"SELECT 1; SELECT 2", StatementKind::kWrite},
        {"WITH gone AS (DELETE FROM t RETURNING *) SELECT * FROM gone", StatementKind::kWrite},
        {"explain analyze delete from t", StatementKind::kWrite},
        {"SELECT * INTO copy FROM t", StatementKind::kWrite},
        {"update t set a = 1", StatementKind::kWrite},
        {"EXPLAIN (ANALYZE) DELETE FROM t", StatementKind::kWrite},
        {"COPY t TO STDOUT", StatementKind::kWrite},
        // Write words used as names do not make a read a write.
        {"SELECT comment, copy FROM notes ORDER BY comment", StatementKind::kRead},
        {"SELECT n.call FROM calls n", StatementKind::kRead},
    };
    for (const auto& [text, expected] : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(statement::classify(text), expected);
    }
}

TEST(StatementRelations, FromAndTarget) {
    using R = RelationName;
    // The outer FROM holds a subquery, so the inner t must not be given as its relation.
    EXPECT_EQ(statement::from_relation("SELECT a FROM (SELECT b FROM t) s"), std::nullopt);
    EXPECT_EQ(statement::from_relation("select * from \"My Schema\".\"Odd\"\"Name\" where x"),
              (R{"My Schema", "Odd\"Name"}));
    EXPECT_EQ(statement::from_relation("SELECT * FROM 'x'"), std::nullopt);
    EXPECT_EQ(statement::target_relation("insert into a.b.c values (1)"), (R{"a", "c"}));
    // Without INTO no target is found, even though a name follows INSERT.
    EXPECT_EQ(statement::target_relation("INSERT t VALUES (1)"), std::nullopt);
    EXPECT_EQ(statement::target_relation("update t set x = 1"), (R{std::nullopt, "t"}));
    EXPECT_EQ(statement::target_relation("delete from s.t where id = 1"), (R{"s", "t"}));
    EXPECT_EQ(statement::unquote_ident("\"a\"\"b\""), "a\"b");
    // A lone quote is not a pair around a name, so it is returned unchanged.
    EXPECT_EQ(statement::unquote_ident("\""), "\"");
}

TEST(Paging, WrapsOnlyPageableStatementsWithoutTopLevelLimit) {
    // For a SELECT, a LIMIT at the top level prevents wrapping; one inside a subquery, a string or
    // a quoted name does not. The line breaks around the inner query matter: a line comment at its
    // end would otherwise swallow the closing parenthesis.
    const std::pair<const char*, const char*> kCases[] = {
        {"SELECT * FROM t", "SELECT * FROM (\nSELECT * FROM t\n) q LIMIT 51 OFFSET 100"},
        {"SELECT * FROM t; -- done\n", "SELECT * FROM (\nSELECT * FROM t\n) q LIMIT 51 OFFSET 100"},
        {"SELECT 1;;", "SELECT * FROM (\nSELECT 1;\n) q LIMIT 51 OFFSET 100"},
        {"SELECT * FROM t LIMIT 5", "SELECT * FROM t LIMIT 5"},
        {"SELECT * FROM (SELECT * FROM t LIMIT 5) s",
         "SELECT * FROM (\nSELECT * FROM (SELECT * FROM t LIMIT 5) s\n) q LIMIT 51 OFFSET 100"},
        {"-- note\nSELECT 1", "SELECT * FROM (\n-- note\nSELECT 1\n) q LIMIT 51 OFFSET 100"},
        {"((SELECT 1))", "SELECT * FROM (\n((SELECT 1))\n) q LIMIT 51 OFFSET 100"},
        {"SELECT 'LIMIT' AS \"limit\"", "SELECT * FROM (\nSELECT 'LIMIT' AS \"limit\"\n) q LIMIT 51 OFFSET 100"},
        {"TABLE t", "TABLE t"},
        {"SHOW x", "SHOW x"},
        {"DELETE FROM t", "DELETE FROM t"},
    };
    for (const auto& [statement, expected] : kCases) {
        SCOPED_TRACE(statement);
        // Offset 100 and page size 50 give LIMIT 51. The one extra row can show that another page
        // follows.
        EXPECT_EQ(page::wrap(statement, 100, 50), expected);
    }
    EXPECT_FALSE(page::is_pageable("  "));
}

}  // namespace
}  // namespace velmar::agentdata
