#pragma once
// Colours SQL with the shared SQL line lexer (lang/sql_lexer), whose line state it carries.
#include "ui/highlight/highlighter.hpp"

namespace velmar::highlight {

class SqlHighlighter final : public Highlighter {
public:
    std::uint32_t highlight_line(std::string_view line, std::uint32_t state,
                                 std::vector<HighlightSpan>& spans) const override;
};

}  // namespace velmar::highlight
