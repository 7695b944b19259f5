/*
 * Splits one line of JSON into coloured spans in a single pass from left to right, with the first
 * byte of each token picking the branch. Nothing is carried to the next line, since a JSON string
 * cannot contain a raw line break. The rules are looser than a parser's, so half-typed input still
 * gets colours.
 */
#include "ui/highlight/json_highlighter.hpp"

#include "ui/highlight/utf8_step.hpp"

namespace velmar::highlight {

using detail::is_ascii_letter;
using detail::is_digit;

std::uint32_t JsonHighlighter::highlight_line(std::string_view line, std::uint32_t,
                                              std::vector<HighlightSpan>& spans) const {
    const std::size_t n = line.size();
    std::size_t p = 0;
    auto emit = [&](std::size_t start, std::size_t end, SpanKind kind) {
        spans.push_back({start, end, kind});
    };
    while (p < n) {
        const auto c = static_cast<unsigned char>(line[p]);
        if (c == ' ' || c == '\t') {
            ++p;
        } else if (c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}') {
            emit(p, p + 1, SpanKind::kPunctuation);
            ++p;
        } else if (c == '"') {
            std::size_t q = p + 1;
            bool closed = false;
            while (q < n) {
                if (line[q] == '\\') {
                    // Skips the escaped character too, so \" does not close the string. After a
                    // backslash at the end of the line q is n + 1, which is why the unclosed case
                    // below emits up to n and not q.
                    q += 2;
                } else if (line[q] == '"') {
                    closed = true;
                    ++q;
                    break;
                } else {
                    ++q;
                }
            }
            if (!closed) {
                emit(p, n, SpanKind::kInvalid);
                return 0;
            }
            // A string followed by a colon is a key, even with blanks between, as in "a" : 1. A
            // colon on the next line is not seen.
            std::size_t after = q;
            while (after < n && (line[after] == ' ' || line[after] == '\t')) ++after;
            emit(p, q, after < n && line[after] == ':' ? SpanKind::kKeyword : SpanKind::kString);
            p = q;
        } else if (c == '-' || is_digit(c)) {
            // Digits and dots are taken loosely: 1e, a lone - and 1.2.3 each become one number
            // span.
            std::size_t q = p + (c == '-' ? 1 : 0);
            while (q < n && (is_digit(static_cast<unsigned char>(line[q])) || line[q] == '.')) ++q;
            if (q < n && (line[q] == 'e' || line[q] == 'E')) {
                ++q;
                if (q < n && (line[q] == '+' || line[q] == '-')) ++q;
                while (q < n && is_digit(static_cast<unsigned char>(line[q]))) ++q;
            }
            emit(p, q, SpanKind::kNumber);
            p = q;
        } else if (is_ascii_letter(c)) {
            std::size_t q = p;
            while (q < n && is_ascii_letter(static_cast<unsigned char>(line[q]))) ++q;
            const std::string_view word = line.substr(p, q - p);
            emit(p, q, word == "true" || word == "false" || word == "null" ? SpanKind::kLiteral
                                                                          : SpanKind::kInvalid);
            p = q;
        } else {
            // The length is at least 1, so a malformed byte still moves p forward and the loop
            // ends.
            const std::size_t length = detail::utf8_length(line, p);
            emit(p, p + length, SpanKind::kInvalid);
            p += length;
        }
    }
    return 0;
}

}  // namespace velmar::highlight
