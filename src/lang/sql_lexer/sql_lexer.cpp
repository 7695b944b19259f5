/*
 * Splits SQL into highlighting tokens one line at a time, carrying whatever is still open at the
 * end of a line in a single 32-bit state. The high bits of that state hold the mode, and the low
 * bits hold either the nesting depth of a block comment or the hash of a dollar-quote tag. Lines
 * must therefore be lexed in order, each with the state returned for the one before; 0 means
 * nothing is open. Tokens go to a sink as byte ranges within the line, and blanks, plain
 * identifiers and closed double-quoted names produce none.
 */
#include "lang/sql_lexer/sql_lexer.hpp"

#include <algorithm>

namespace velmar::sql_lexer {

// Must stay in ascending byte order and upper case, because is_keyword does a binary search. Keep
// the array size in step too: spare slots would be empty strings at the end and break the order.
// NULL, TRUE and FALSE are left out since lex_line reports them as literals.
const std::array<std::string_view, 88> kSqlKeywords = {
    "ADD",       "ALL",        "ALTER",     "ANALYZE",  "AND",       "ANY",       "AS",
    "ASC",       "BEGIN",      "BETWEEN",   "BY",       "CASCADE",   "CASE",      "CAST",
    "CHECK",     "COLUMN",     "COMMENT",   "COMMIT",   "CONSTRAINT", "CREATE",   "CROSS",
    "DEFAULT",   "DELETE",     "DESC",      "DISTINCT", "DROP",      "ELSE",      "END",
    "EXCEPT",    "EXISTS",     "EXPLAIN",   "FIRST",    "FOREIGN",   "FROM",      "FULL",
    "GRANT",     "GROUP",      "HAVING",    "IF",       "ILIKE",     "IN",        "INDEX",
    "INNER",     "INSERT",     "INTERSECT", "INTO",     "IS",        "JOIN",      "KEY",
    "LAST",      "LEFT",       "LIKE",      "LIMIT",    "NOT",       "NULLS",     "OFFSET",
    "ON",        "OR",         "ORDER",     "OUTER",    "OVER",      "PARTITION", "PRIMARY",
    "RECURSIVE", "REFERENCES", "RETURNING", "REVOKE",   "RIGHT",     "ROLLBACK",  "SCHEMA",
    "SELECT",    "SET",        "SHOW",      "SOME",     "TABLE",     "THEN",      "TO",
    "TRUNCATE",  "UNION",      "UNIQUE",    "UPDATE",   "USING",     "VALUES",    "VIEW",
    "WHEN",      "WHERE",      "WINDOW",    "WITH",
};

// Expects a word already in upper case; "select" would not be found.
bool is_keyword(std::string_view upper_word) {
    return std::binary_search(kSqlKeywords.begin(), kSqlKeywords.end(), upper_word);
}

namespace {

// Setting bit 0x20 folds upper case onto lower, so 'A' (0x41) becomes 'a' (0x61). Bytes from 0x80
// up keep their high bit and fail the range test.
bool is_ascii_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool is_tag_char(unsigned char c) { return is_ascii_letter(c) || is_digit(c) || c == '_'; }
// Accepts bytes from 0x80 up so that a UTF-8 name stays in one piece. Dollar-quote tags use the
// narrower ASCII set.
bool is_ident_char(unsigned char c) { return is_tag_char(c) || c >= 0x80; }

// Scans a block comment from `p` at `depth`; returns the end of the comment (or of the line)
// and leaves the remaining depth (0 when the comment closed).
std::size_t scan_block_comment(std::string_view line, std::size_t p, std::uint32_t& depth) {
    while (p < line.size()) {
        if (line[p] == '/' && p + 1 < line.size() && line[p + 1] == '*') {
            ++depth;
            p += 2;
        } else if (line[p] == '*' && p + 1 < line.size() && line[p + 1] == '/') {
            --depth;
            p += 2;
            if (depth == 0) return p;
        } else {
            ++p;
        }
    }
    return p;
}

// Finds the closing delimiter of a dollar quote whose tag hashes to `hash`, searching from `p`;
// returns the position just past it.
std::optional<std::size_t> find_dollar_close(std::string_view line, std::size_t p, std::uint32_t hash) {
    for (std::size_t at = line.find('$', p); at != std::string_view::npos;
         at = line.find('$', at + 1)) {
        // A '$' followed by a digit, or the last one on the line, cannot start a delimiter.
        if (at + 1 >= line.size() || is_digit(static_cast<unsigned char>(line[at + 1]))) continue;
        std::size_t q = at + 1;
        while (q < line.size() && is_tag_char(static_cast<unsigned char>(line[q]))) ++q;
        // Only the hash survives from an earlier line, so tags are compared by hash. The search
        // resumes at the next '$' after a mismatch, because that one may open the real delimiter:
        // looking for tag b in "$a$b$", the match starts at 2 and 5 is returned.
        if (q < line.size() && line[q] == '$' && dollar_tag_hash(line.substr(at + 1, q - at - 1)) == hash)
            return q + 1;
    }
    return std::nullopt;
}

}  // namespace

std::uint32_t dollar_tag_hash(std::string_view tag) {
    std::uint32_t hash = 0x811c9dc5u;  // FNV-1a, 32 bits
    for (const char byte : tag) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    // The mask keeps the hash inside the payload bits, clear of the mode. Opening and closing tags
    // both pass through here, so they are cut alike; the empty tag of $$ works the same way.
    return hash & kPayloadMask;
}

std::uint32_t lex_line(std::string_view line, std::uint32_t state, TokenSink& sink) {
    // An empty line closes nothing, so an open comment or quote carries on past it.
    if (line.empty()) return state;
    const std::size_t n = line.size();
    auto emit = [&](std::size_t start, std::size_t end, TokenKind kind) { sink.token({start, end, kind}); };
    const auto mode = static_cast<Mode>(state >> kModeShift);
    std::uint32_t payload = state & kPayloadMask;
    std::size_t p = 0;

    if (mode == Mode::kBlockComment) {
        // A payload of 0 is raised to 1 so that the first close cannot wrap the depth.
        std::uint32_t depth = std::max<std::uint32_t>(payload, 1);
        const std::size_t end = scan_block_comment(line, 0, depth);
        emit(0, end, TokenKind::kComment);
        if (depth != 0) return line_state(Mode::kBlockComment, depth);
        p = end;
    } else if (mode == Mode::kDollarQuote) {
        const std::optional<std::size_t> end = find_dollar_close(line, 0, payload);
        if (!end) {
            emit(0, n, TokenKind::kString);
            // The tag is still the same, so the incoming state is passed on unchanged.
            return state;
        }
        emit(0, *end, TokenKind::kString);
        p = *end;
    }

    while (p < n) {
        const auto c = static_cast<unsigned char>(line[p]);
        // Zero at the end of the line makes the two-character tests below fail without reading
        // past it.
        const auto next = p + 1 < n ? static_cast<unsigned char>(line[p + 1]) : 0u;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++p;
        } else if (c == '\'' || c == '"') {
            std::size_t q = p + 1;
            bool closed = false;
            while (q < n) {
                if (line[q] == static_cast<char>(c)) {
                    // A doubled quote is part of the content, so 'it''s' is one token of seven
                    // bytes.
                    if (q + 1 < n && line[q + 1] == static_cast<char>(c)) {
                        q += 2;
                        continue;
                    }
                    closed = true;
                    ++q;
                    break;
                }
                ++q;
            }
            // Quotes do not continue on the next line: the rest is marked invalid and the state
            // returns to 0.
            if (!closed) {
                emit(p, n, TokenKind::kInvalid);
                return 0;
            }
            if (c == '\'') emit(p, q, TokenKind::kString);
            p = q;
        } else if (c == '$') {
            if (p + 1 == n) {
                emit(p, n, TokenKind::kPunctuation);
                ++p;
            } else if (is_digit(next)) {
                std::size_t q = p + 1;
                while (q < n && is_digit(static_cast<unsigned char>(line[q]))) ++q;
                // A '$' with digits, such as $12, is one special token.
                emit(p, q, TokenKind::kSpecial);
                p = q;
            } else {
                std::size_t q = p + 1;
                while (q < n && is_tag_char(static_cast<unsigned char>(line[q]))) ++q;
                // A second '$' right after the tag characters opens a quote. Without it, as in
                // "$abc", only the '$' is emitted and abc is then lexed as a word.
                if (q < n && line[q] == '$') {
                    const std::uint32_t tag = dollar_tag_hash(line.substr(p + 1, q - p - 1));
                    if (const auto end = find_dollar_close(line, q + 1, tag)) {
                        emit(p, *end, TokenKind::kString);
                        p = *end;
                    } else {
                        emit(p, n, TokenKind::kString);
                        return line_state(Mode::kDollarQuote, tag);
                    }
                } else {
                    emit(p, p + 1, TokenKind::kPunctuation);
                    ++p;
                }
            }
        } else if (c == '-' && next == '-') {
            emit(p, n, TokenKind::kComment);
            return 0;
        } else if (c == '/' && next == '*') {
            std::uint32_t depth = 1;
            const std::size_t end = scan_block_comment(line, p + 2, depth);
            emit(p, end, TokenKind::kComment);
            if (depth != 0) return line_state(Mode::kBlockComment, depth);
            p = end;
        } else if (c == ':' && next == ':') {
            // The type name joins the cast token: "::numeric(10,2)" yields "::numeric" and then
            // punctuation.
            std::size_t q = p + 2;
            while (q < n && is_ident_char(static_cast<unsigned char>(line[q]))) ++q;
            emit(p, q, TokenKind::kSpecial);
            p = q;
        } else if (is_digit(c) || (c == '.' && is_digit(next))) {
            std::size_t q = p;
            while (q < n && is_digit(static_cast<unsigned char>(line[q]))) ++q;
            if (q < n && line[q] == '.') {
                ++q;
                while (q < n && is_digit(static_cast<unsigned char>(line[q]))) ++q;
            }
            if (q < n && (line[q] == 'e' || line[q] == 'E')) {
                // The exponent counts only if a digit follows. "1.5e-3" is a single number, while
                // "1e" gives the number 1 and leaves e to be read as a word.
                std::size_t e = q + 1;
                if (e < n && (line[e] == '+' || line[e] == '-')) ++e;
                if (e < n && is_digit(static_cast<unsigned char>(line[e]))) {
                    while (e < n && is_digit(static_cast<unsigned char>(line[e]))) ++e;
                    q = e;
                }
            }
            emit(p, q, TokenKind::kNumber);
            p = q;
        } else if (std::string_view("!#%()*+,;<=>?@[]^|~-/.:").find(static_cast<char>(c)) !=
                   std::string_view::npos) {
            emit(p, p + 1, TokenKind::kPunctuation);
            ++p;
        } else if (is_ascii_letter(c) || c == '_' || c >= 0x80) {
            std::size_t q = p;
            bool ascii = true;
            while (q < n && is_ident_char(static_cast<unsigned char>(line[q]))) {
                ascii = ascii && static_cast<unsigned char>(line[q]) < 0x80;
                ++q;
            }
            // The limit matches the buffer below. A longer word, or one with non-ASCII bytes, is
            // skipped as an identifier, so a keyword of more than 16 letters would never be
            // recognised.
            if (ascii && q - p <= 16) {
                char upper[16];
                for (std::size_t i = p; i < q; ++i) {
                    const char ch = line[i];
                    upper[i - p] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
                }
                const std::string_view word(upper, q - p);
                if (is_keyword(word)) emit(p, q, TokenKind::kKeyword);
                else if (word == "NULL" || word == "TRUE" || word == "FALSE")
                    emit(p, q, TokenKind::kLiteral);
            }
            p = q;
        } else {
            ++p;
        }
    }
    return 0;
}

std::uint32_t lex_line(std::string_view line, std::uint32_t state, std::vector<Token>& tokens) {
    // Adapts the sink interface to a vector. Tokens are appended without clearing it, and their
    // offsets remain relative to this line.
    struct Append final : TokenSink {
        std::vector<Token>& out;
        explicit Append(std::vector<Token>& tokens) : out(tokens) {}
        void token(const Token& token) override { out.push_back(token); }
    } append(tokens);
    return lex_line(line, state, append);
}

}  // namespace velmar::sql_lexer
