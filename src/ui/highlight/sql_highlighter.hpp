#pragma once
// The SQL line lexer: colours the query editors and is the agent data store's statement lexer.
// Its state carries an open nested block comment (mode 1, payload the depth) or an open
// dollar-quoted string (mode 2, payload the interned tag id, see `sql_dollar_tag_id`) from one
// line to the next; the mode sits in bits 24..31, the payload in bits 0..23.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ui/highlight/highlighter.hpp"

namespace velmar::highlight {

inline constexpr std::uint32_t kSqlModeShift = 24;
inline constexpr std::uint32_t kSqlPayloadMask = 0xFFFFFF;
enum class SqlMode : std::uint32_t { kText = 0, kBlockComment = 1, kDollarQuote = 2 };

constexpr std::uint32_t sql_state(SqlMode mode, std::uint32_t payload) {
    return (static_cast<std::uint32_t>(mode) << kSqlModeShift) | (payload & kSqlPayloadMask);
}

// The 88 reserved words, upper case, ascending by bytes.
extern const std::array<std::string_view, 88> kSqlKeywords;
bool is_sql_keyword(std::string_view upper_word);

// Dollar-quote tags are interned for the life of the process so that a line state names its
// tag exactly: the closing delimiter is matched by the tag's text, never by a hash. The empty
// tag is id 0. Thread-safe.
std::uint32_t sql_dollar_tag_id(std::string_view tag);
std::optional<std::string> sql_dollar_tag_text(std::uint32_t id);

class SqlHighlighter final : public Highlighter {
public:
    std::uint32_t highlight_line(std::string_view line, std::uint32_t state,
                                 std::vector<HighlightSpan>& spans) const override;
};

}  // namespace velmar::highlight
