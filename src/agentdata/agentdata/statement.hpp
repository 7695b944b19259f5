#pragma once
// Looking inside a SQL statement without evaluating it. Tokens come from the shared SQL line
// lexer that also colours the editors, so what the user sees as a string, comment or keyword is exactly what this code treats
// as one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/sql_lexer/sql_lexer.hpp"

namespace velmar::agentdata {

struct StatementToken {
    std::string_view text;                  // a slice of the statement text
    std::size_t offset = 0;                 // byte offset in the whole statement
    std::optional<sql_lexer::TokenKind> kind;  // none for a plain word or identifier

    bool is(char c) const { return text.size() == 1 && text[0] == c; }
};

enum class StatementKind : std::uint8_t { kEmpty = 0, kRead = 1, kWrite = 2 };

struct RelationName {
    std::optional<std::string> schema;
    std::string relation;
    friend bool operator==(const RelationName&, const RelationName&) = default;
};

namespace statement {

// Comments and white space are dropped; the tokens view `text`, which must outlive them.
std::vector<StatementToken> tokens(std::string_view text);
void tokens(std::string_view text, std::vector<StatementToken>& out);

// Empty, read or write. A text is a write when its first word is not a reading one, when a
// writing keyword appears anywhere outside strings and comments (a data-modifying WITH,
// EXPLAIN ANALYZE DELETE, SELECT INTO), or when it holds more than one statement.
StatementKind classify(std::string_view text);

// The relation after the first FROM at parenthesis depth zero.
std::optional<RelationName> from_relation(std::string_view text);
// The relation an INSERT, UPDATE or DELETE writes, or that a query reads.
std::optional<RelationName> target_relation(std::string_view text);

std::string unquote_ident(std::string_view token_text);
bool equals_ignore_case(std::string_view a, std::string_view b);

}  // namespace statement
}  // namespace velmar::agentdata
