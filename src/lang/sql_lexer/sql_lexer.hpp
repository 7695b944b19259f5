#pragma once
// The SQL line lexer: the query editors colour SQL with it and the agent data store reads
// statements with it, so what the user sees as a string, comment or keyword is what the store
// treats as one. It lexes one line at a time; the state it returns carries an open nested block
// comment (mode 1, payload the depth) or an open dollar-quoted string (mode 2, payload the
// tag's hash, see `dollar_tag_hash`) to the next line. The mode sits in bits 24..31, the
// payload in bits 0..23; 0 is the state at the start of a text.
//
//   std::vector<sql_lexer::Token> tokens;
//   std::uint32_t state = 0;
//   for (std::string_view line : lines) state = sql_lexer::lex_line(line, state, tokens);
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::sql_lexer {

inline constexpr std::uint32_t kModeShift = 24;
inline constexpr std::uint32_t kPayloadMask = 0xFFFFFF;
enum class Mode : std::uint32_t { kText = 0, kBlockComment = 1, kDollarQuote = 2 };

constexpr std::uint32_t line_state(Mode mode, std::uint32_t payload) {
    return (static_cast<std::uint32_t>(mode) << kModeShift) | (payload & kPayloadMask);
}

// White space, identifiers and plain words make no token; a comment runs to its end (or the
// line's), an unclosed quote makes one kInvalid token to the end of the line.
enum class TokenKind : std::uint8_t {
    kKeyword,
    kString,
    kNumber,
    kLiteral,      // NULL, TRUE, FALSE
    kComment,
    kPunctuation,
    kSpecial,      // positional parameters ($1) and casts (::int)
    kInvalid,
};

// Byte range [start, end) of one line. A line's tokens are increasing and never overlap.
struct Token {
    std::size_t start = 0;
    std::size_t end = 0;
    TokenKind kind = TokenKind::kKeyword;
    friend bool operator==(const Token&, const Token&) = default;
};

// Receives a line's tokens in order; lets a caller keep its own span type without a copy.
class TokenSink {
public:
    virtual ~TokenSink() = default;
    virtual void token(const Token& token) = 0;
};

// Lexes `line` (no line break) from `state` and returns the state for the next line. Accepts
// any text.
std::uint32_t lex_line(std::string_view line, std::uint32_t state, TokenSink& sink);
// The same, appending to `tokens`.
std::uint32_t lex_line(std::string_view line, std::uint32_t state, std::vector<Token>& tokens);

// The 88 reserved words, upper case, ascending by bytes.
extern const std::array<std::string_view, 88> kSqlKeywords;
bool is_keyword(std::string_view upper_word);

// A dollar-quote tag as a line state carries it: FNV-1a (32 bits) over the tag's bytes, kept to
// the low 24 bits; the empty tag gives 0x1c9dc5. The state stays a pure function of the text, so
// any number of lexers share nothing; the price is that two tags with equal hashes close each other.
std::uint32_t dollar_tag_hash(std::string_view tag);

}  // namespace velmar::sql_lexer
