/*
 * Colours one line of YAML. A line may first be claimed as a whole, as block scalar text, a
 * comment or a directive; otherwise a loop reads tokens, with the first character picking the
 * branch. The returned state is 0 unless a block scalar is open, when it carries a flag and the
 * indent of the line with the | or >, so that later lines can tell where the scalar ends. Plain
 * text that is neither key, number nor literal gets no span.
 */
#include "ui/highlight/yaml_highlighter.hpp"

#include <charconv>

#include "ui/highlight/utf8_step.hpp"

namespace velmar::highlight {
namespace {

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// Counts spaces only; a tab ends the indent.
std::size_t indent_of(std::string_view line) {
    std::size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') ++indent;
    return indent;
}

bool is_flow(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

// A mapping colon: ":" followed by the end of the line, a space or a flow character.
bool colon_at(std::string_view line, std::size_t at) {
    if (at >= line.size() || line[at] != ':') return false;
    return at + 1 == line.size() || line[at + 1] == ' ' || is_flow(line[at + 1]);
}

bool comment_at(std::string_view line, std::size_t at) {
    // In a#b the # belongs to the text; it needs a blank before it to open a comment. The position
    // must lie inside the line.
    return line[at] == '#' && (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t');
}

bool is_number(std::string_view scalar) {
    std::string_view rest = scalar;
    // from_chars refuses a leading +, so the sign is dropped here. The check of the first
    // character below then rejects a second sign, as in +-1.
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.remove_prefix(1);
    if (rest.empty()) return false;
    // from_chars would also take inf and nan; the list of allowed characters keeps such words out.
    for (char c : rest)
        if (!detail::is_digit(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.' &&
            c != 'e' && c != 'E')
            return false;
    if (!detail::is_digit(static_cast<unsigned char>(rest[0])) && rest[0] != '.') return false;
    double value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // The whole text must be used up: 1.2.3 stops after 1.2 and fails, and 1e400 fails as out of
    // range.
    return error == std::errc{} && end == rest.data() + rest.size();
}

}  // namespace

std::uint32_t YamlHighlighter::highlight_line(std::string_view line, std::uint32_t state,
                                              std::vector<HighlightSpan>& spans) const {
    const std::size_t n = line.size();
    const std::size_t indent = indent_of(line);
    auto emit = [&](std::size_t start, std::size_t end, SpanKind kind) {
        spans.push_back({start, end, kind});
    };

    if (state & kYamlBlockScalar) {
        // Blank lines are tested before the indent, since an empty line has indent 0 and would
        // otherwise end the scalar.
        if (is_blank(line)) return state;
        // After a header at indent 0, a line with one leading space is still text. A line that is
        // no deeper falls through and is lexed normally, which also drops the old state.
        if (indent > (state & 0xFFFF)) {
            emit(indent, n, SpanKind::kString);
            return state;
        }
    }
    if (is_blank(line)) return 0;

    std::size_t p = 0;
    if (indent > 0) {
        if (line[indent] == '#') {
            emit(indent, n, SpanKind::kComment);
            return 0;
        }
        p = indent;
    } else {
        if (line[0] == '#') {
            emit(0, n, SpanKind::kComment);
            return 0;
        }
        // A marker must be followed by a space or the end of the line, so ---- is ordinary text.
        // What comes after it is still lexed, as in --- !tag.
        if (line == "---" || line == "..." || line.starts_with("--- ") || line.starts_with("... ")) {
            emit(0, 3, SpanKind::kSpecial);
            p = 3;
        } else if (line[0] == '%') {
            emit(0, n, SpanKind::kSpecial);
            return 0;
        }
    }

    std::uint32_t result = 0;
    while (p < n) {
        const char c = line[p];
        if (c == ' ' || c == '\t') {
            ++p;
        } else if (c == '!' || c == '&' || c == '*') {
            std::size_t q = p;
            while (q < n && line[q] != '\t' && line[q] != '\n' && line[q] != '\f' &&
                   line[q] != '\r' && line[q] != ' ' && !is_flow(line[q]))
                ++q;
            emit(p, q, SpanKind::kSpecial);
            p = q;
        } else if (c == '\'' || c == '"') {
            std::size_t q = p + 1;
            bool closed = false;
            while (q < n) {
                // A backslash escapes only in double quotes. Single quotes escape a quote by
                // doubling it, so 'it''s' is one string.
                if (c == '"' && line[q] == '\\') {
                    q += 2;
                } else if (line[q] == c) {
                    if (c == '\'' && q + 1 < n && line[q + 1] == '\'') {
                        q += 2;
                    } else {
                        closed = true;
                        ++q;
                        break;
                    }
                } else {
                    ++q;
                }
            }
            if (!closed) {
                emit(p, n, SpanKind::kInvalid);
                return result;
            }
            std::size_t after = q;
            while (after < n && (line[after] == ' ' || line[after] == '\t')) ++after;
            emit(p, q, colon_at(line, after) ? SpanKind::kKeyword : SpanKind::kString);
            p = q;
        } else if (c == '#') {
            if (comment_at(line, p)) {
                emit(p, n, SpanKind::kComment);
                return result;
            }
            ++p;
        } else if (c == ',' || c == ':' || c == '?' || is_flow(c)) {
            emit(p, p + 1, SpanKind::kPunctuation);
            ++p;
        } else if (c == '-' && (p + 1 == n || line[p + 1] == ' ')) {
            // Only a dash before a space or the line end marks a list item; -12 goes on to the
            // scalar branch and becomes a number.
            emit(p, p + 1, SpanKind::kPunctuation);
            ++p;
        } else if (c == '|' || c == '>') {
            std::size_t q = p + 1;
            while (q < n && (line[q] == '+' || line[q] == '-' ||
                             detail::is_digit(static_cast<unsigned char>(line[q]))))
                ++q;
            emit(p, q, SpanKind::kSpecial);
            // The mask keeps the indent in the low 16 bits, where the check for the next line
            // reads it back.
            result = kYamlBlockScalar + static_cast<std::uint32_t>(indent & 0xFFFF);
            p = q;
        } else {
            // The branches above took every character that could stop this scan at once, so q ends
            // beyond p and the outer loop moves on.
            std::size_t q = p;
            while (q < n && !colon_at(line, q) && !comment_at(line, q) && !is_flow(line[q])) ++q;
            while (q > p && (line[q - 1] == ' ' || line[q - 1] == '\t')) --q;
            const std::string_view scalar = line.substr(p, q - p);
            // The key test comes first, so the 12 in 12: a is a key and not a number.
            if (colon_at(line, q)) emit(p, q, SpanKind::kKeyword);
            else if (is_number(scalar)) emit(p, q, SpanKind::kNumber);
            else if (scalar == "~" || scalar == "true" || scalar == "null" || scalar == "false")
                emit(p, q, SpanKind::kLiteral);
            p = q;
        }
    }
    return result;
}

}  // namespace velmar::highlight
