/*
 * Adapts the SQL lexer to the Highlighter interface: tokens the lexer reports go through a sink
 * that appends them as spans of the matching kind. The lexer's state is passed in and out
 * untouched, so block comments that span lines work without anything being kept here.
 */
#include "ui/highlight/sql_highlighter.hpp"

#include "lang/sql_lexer/sql_lexer.hpp"

namespace velmar::highlight {
namespace {

// Maps by name, so the two enums need not share their numbering.
constexpr SpanKind span_kind(sql_lexer::TokenKind kind) {
    switch (kind) {
        case sql_lexer::TokenKind::kKeyword: return SpanKind::kKeyword;
        case sql_lexer::TokenKind::kString: return SpanKind::kString;
        case sql_lexer::TokenKind::kNumber: return SpanKind::kNumber;
        case sql_lexer::TokenKind::kLiteral: return SpanKind::kLiteral;
        case sql_lexer::TokenKind::kComment: return SpanKind::kComment;
        case sql_lexer::TokenKind::kPunctuation: return SpanKind::kPunctuation;
        case sql_lexer::TokenKind::kSpecial: return SpanKind::kSpecial;
        case sql_lexer::TokenKind::kInvalid: return SpanKind::kInvalid;
    }
    // Reached only when kind holds none of the values listed above.
    return SpanKind::kInvalid;
}

struct SpanSink final : sql_lexer::TokenSink {
    // This refers to the caller's vector, so a sink must not outlive it.
    std::vector<HighlightSpan>& spans;
    explicit SpanSink(std::vector<HighlightSpan>& out) : spans(out) {}
    void token(const sql_lexer::Token& token) override {
        spans.push_back({token.start, token.end, span_kind(token.kind)});
    }
};

}  // namespace

std::uint32_t SqlHighlighter::highlight_line(std::string_view line, std::uint32_t state,
                                             std::vector<HighlightSpan>& spans) const {
    SpanSink sink(spans);
    return sql_lexer::lex_line(line, state, sink);
}

}  // namespace velmar::highlight
