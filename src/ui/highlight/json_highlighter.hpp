#pragma once
#include "ui/highlight/highlighter.hpp"

namespace velmar::highlight {

// Colours JSON one line at a time; keeps no state across lines (always returns 0).
class JsonHighlighter final : public Highlighter {
public:
    std::uint32_t highlight_line(std::string_view line, std::uint32_t state,
                                 std::vector<HighlightSpan>& spans) const override;
};

}  // namespace velmar::highlight
