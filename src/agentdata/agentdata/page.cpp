/*
 * Rewrites a query so that it returns one page, and turns a fetched page into CSV text. wrap()
 * leans on the other helpers: a statement that is not pageable or has its own outer LIMIT passes
 * through untouched, and any other becomes a subquery. The CSV part is independent of this and
 * reads only the rows already held.
 */
#include "agentdata/agentdata/page.hpp"

#include <fmt/format.h>

#include "agentdata/agentdata/records.hpp"
#include "agentdata/agentdata/statement.hpp"
#include "base/csv.hpp"
#include "base/unicode.hpp"

namespace velmar::agentdata {
namespace page {

// Counts bracket depth, so the LIMIT in SELECT * FROM (SELECT 1 LIMIT 5) q sits at depth 1 and is
// ignored.
bool has_top_level_limit(std::string_view statement) {
    int depth = 0;
    for (const StatementToken& token : statement::tokens(statement)) {
        if (token.is('(')) ++depth;
        else if (token.is(')')) --depth;
        else if (depth == 0 && token.kind == sql_lexer::TokenKind::kKeyword &&
                 statement::equals_ignore_case(token.text, "LIMIT"))
            return true;
    }
    return false;
}

bool is_pageable(std::string_view statement) {
    const std::vector<StatementToken> list = statement::tokens(statement);
    if (list.empty()) return false;
    const std::string_view first = list[0].text;
    return list[0].is('(') || statement::equals_ignore_case(first, "WITH") ||
           statement::equals_ignore_case(first, "VALUES") ||
           statement::equals_ignore_case(first, "SELECT");
}

std::string strip_semicolon(std::string_view statement) {
    const std::vector<StatementToken> list = statement::tokens(statement);
    std::string_view kept = statement;
    if (!list.empty() && list.back().is(';')) kept = statement.substr(0, list.back().offset);
    return std::string(unicode::trim_end(kept));
}

std::string wrap(std::string_view statement, std::uint64_t offset, std::uint64_t limit) {
    if (has_top_level_limit(statement) || !is_pageable(statement)) return std::string(statement);
    // The line break before the closing bracket keeps a trailing -- comment from swallowing it. A
    // limit of 50 at offset 100 gives LIMIT 51 OFFSET 100.
    return fmt::format("SELECT * FROM (\n{}\n) q LIMIT {} OFFSET {}", strip_semicolon(statement),
                       limit + 1, offset);
}

}  // namespace page

std::string ResultPage::to_csv() const {
    std::string out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) out.push_back(',');
        // A query can alias a column to any text, so names are treated like text cells.
        out += csv::text_cell(columns[i].name);
    }
    out.push_back('\n');
    for (const ValueRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) out.push_back(',');
            // Numbers stay numbers; only texts can smuggle a formula into the sheet.
            const std::string shown = row[i].to_display_text();
            out += row[i].as_text() ? csv::text_cell(shown) : csv::field(shown);
        }
        out.push_back('\n');
    }
    return out;
}

}  // namespace velmar::agentdata
