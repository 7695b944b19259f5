/*
 * Splits SQL text into tokens and answers three questions from them: whether the text reads or
 * writes, which relation its outer FROM names, and which relation it targets. Each query tokenises
 * its text afresh, so the functions share no state and can be called in any order. The line lexer
 * marks strings, comments and keywords, and whatever it leaves uncovered is cut into words with no
 * kind. Tokens are slices of the input, while a RelationName owns copies of its parts and may
 * outlive the text.
 */
#include "agentdata/agentdata/statement.hpp"

#include <array>

namespace velmar::agentdata::statement {
namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Cuts uncovered text into words; a double-quoted identifier stays one word.
void add_words(std::string_view line, std::size_t from, std::size_t to, std::size_t base,
               std::vector<StatementToken>& out) {
    // `p` and `q` index into the line and stay below or at `to`, so a word cannot run into the
    // lexer token that follows the gap. Only the stored offset adds `base`, which makes it
    // relative to the whole text.
    std::size_t p = from;
    while (p < to) {
        if (is_separator(line[p])) {
            ++p;
            continue;
        }
        std::size_t q = p;
        if (line[p] == '"') {
            q = p + 1;
            while (q < to) {
                if (line[q] == '"') {
                    // A doubled quote is an escaped quote inside the identifier: `"a""b c"` stays
                    // one word. An unterminated quote takes everything up to `to`.
                    if (q + 1 < to && line[q + 1] == '"') {
                        q += 2;
                        continue;
                    }
                    ++q;
                    break;
                }
                ++q;
            }
        } else {
            while (q < to && !is_separator(line[q])) ++q;
        }
        out.push_back({line.substr(p, q - p), base + p, std::nullopt});
        p = q;
    }
}

// Words that change data or schema wherever they stand in a statement.
constexpr std::array<std::string_view, 17> kWriteWords = {
    "INSERT", "UPDATE", "DELETE", "MERGE",  "UPSERT", "CREATE", "DROP",   "ALTER",  "TRUNCATE",
    "GRANT",  "REVOKE", "COMMENT", "COPY",  "CALL",   "INTO",   "REINDEX", "VACUUM",
};

constexpr std::array<std::string_view, 6> kReadWords = {"EXPLAIN", "SELECT", "SHOW",
                                                        "TABLE",   "VALUES", "WITH"};

template <std::size_t N>
bool one_of(std::string_view word, const std::array<std::string_view, N>& list) {
    for (std::string_view item : list)
        if (equals_ignore_case(word, item)) return true;
    return false;
}

// Collects name parts until two stand side by side without a dot, so `entry e` yields `entry` and
// leaves the alias alone. With three parts, as in `a.b.c`, the first becomes the schema and the
// last the relation; the middle one is dropped.
std::optional<RelationName> read_name(const std::vector<StatementToken>& list, std::size_t at) {
    std::vector<std::string> parts;
    while (at < list.size()) {
        const StatementToken& token = list[at];
        // Tested before the kind check, so a dot that carries a kind still joins two parts instead
        // of ending the name.
        if (token.is('.')) {
            ++at;
            continue;
        }
        if (token.kind) break;
        parts.push_back(unquote_ident(token.text));
        ++at;
        if (at >= list.size() || !list[at].is('.')) break;
    }
    if (parts.empty()) return std::nullopt;
    if (parts.size() == 1) return RelationName{std::nullopt, parts[0]};
    return RelationName{parts.front(), parts.back()};
}

}  // namespace

// Folds ASCII letters only, by the distance of 32 between cases ('a' 97, 'A' 65). Other bytes must
// match exactly, so accented UTF-8 letters are not folded.
bool equals_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

void tokens(std::string_view text, std::vector<StatementToken>& out) {
    out.clear();
    std::vector<sql_lexer::Token> lexed;
    // Carried from line to line, because a comment or string may open on one line and close on a
    // later one.
    std::uint32_t state = 0;
    std::size_t base = 0;
    while (true) {
        const std::size_t end = text.find('\n', base);
        const std::string_view line =
            text.substr(base, end == std::string_view::npos ? std::string_view::npos : end - base);
        lexed.clear();
        state = sql_lexer::lex_line(line, state, lexed);
        std::size_t p = 0;
        for (const sql_lexer::Token& token : lexed) {
            // The gap before each lexer token becomes words first, which keeps the output in text
            // order. For a comment nothing is pushed, but `p` still moves past it, so its text
            // never turns into words.
            add_words(line, p, token.start, base, out);
            if (token.kind != sql_lexer::TokenKind::kComment)
                out.push_back({line.substr(token.start, token.end - token.start), base + token.start,
                               token.kind});
            p = token.end;
        }
        add_words(line, p, line.size(), base, out);
        if (end == std::string_view::npos) break;
        // After a trailing newline `base` equals the text size. `substr` accepts that position and
        // gives an empty last line, on which the loop ends.
        base = end + 1;
    }
}

std::vector<StatementToken> tokens(std::string_view text) {
    std::vector<StatementToken> out;
    tokens(text, out);
    return out;
}

// A first word that is not in the list of reading words makes the text a write, so an unknown
// command counts as one. A ";" as the last token does not make a second statement.
StatementKind classify(std::string_view text) {
    const std::vector<StatementToken> list = tokens(text);
    if (list.empty()) return StatementKind::kEmpty;
    // More than one statement: whatever follows the first ";" runs too.
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        if (list[i].is(';')) return StatementKind::kWrite;
    // A write word hidden behind a reading first word: one that opens a bracketed statement
    // (a data-modifying WITH), one that EXPLAIN ANALYZE runs, and INTO anywhere (SELECT INTO).
    // Elsewhere the word is a name: a column called "comment" leaves a SELECT a read.
    const bool explained = equals_ignore_case(list[0].text, "EXPLAIN");
    for (std::size_t i = 1; i < list.size(); ++i) {
        const StatementToken& token = list[i];
        // A string literal is skipped even if its content spells a write word.
        if (token.kind == sql_lexer::TokenKind::kString || !one_of(token.text, kWriteWords)) continue;
        const StatementToken& before = list[i - 1];
        const bool opens = before.is('(') || (explained && before.is(')')) ||
                           equals_ignore_case(before.text, "EXPLAIN") || equals_ignore_case(before.text, "ANALYZE") ||
                           equals_ignore_case(before.text, "VERBOSE");
        if (opens || equals_ignore_case(token.text, "INTO")) return StatementKind::kWrite;
    }
    std::size_t decider = 0;
    // A bracketed query such as `(SELECT 1)` is decided by its second token. A lone bracket, or
    // any other one-character start, is a write.
    if (list[0].text.size() == 1) {
        if (!list[0].is('(') || list.size() < 2) return StatementKind::kWrite;
        decider = 1;
    }
    return one_of(list[decider].text, kReadWords) ? StatementKind::kRead : StatementKind::kWrite;
}

std::optional<RelationName> from_relation(std::string_view text) {
    const std::vector<StatementToken> list = tokens(text);
    // Tracks brackets so that in `SELECT (SELECT a FROM b) FROM c` the inner FROM, at depth 1, is
    // passed over and `c` is returned. Requiring a keyword token keeps an identifier quoted as
    // "from" out.
    int depth = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const StatementToken& token = list[i];
        if (token.is('(')) ++depth;
        else if (token.is(')')) --depth;
        else if (depth == 0 && token.kind == sql_lexer::TokenKind::kKeyword &&
                 equals_ignore_case(token.text, "FROM"))
            return read_name(list, i + 1);
    }
    return std::nullopt;
}

std::optional<RelationName> target_relation(std::string_view text) {
    const std::vector<StatementToken> list = tokens(text);
    if (list.empty()) return std::nullopt;
    if (equals_ignore_case(list[0].text, "INSERT")) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (equals_ignore_case(list[i].text, "INTO")) return read_name(list, i + 1);
        return std::nullopt;
    }
    if (equals_ignore_case(list[0].text, "UPDATE")) return read_name(list, 1);
    // DELETE needs no branch of its own, since its target follows FROM just as a query's source
    // does.
    return from_relation(text);
}

std::string unquote_ident(std::string_view token_text) {
    if (token_text.size() < 2 || token_text.front() != '"' || token_text.back() != '"')
        return std::string(token_text);
    std::string out;
    const std::string_view inner = token_text.substr(1, token_text.size() - 2);
    // Copies the first quote of a doubled pair and steps over the second: `"a""b"` gives `a"b`.
    // Text without enclosing quotes was returned unchanged above, with no case folding.
    for (std::size_t i = 0; i < inner.size(); ++i) {
        out.push_back(inner[i]);
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    }
    return out;
}

}  // namespace velmar::agentdata::statement
