#pragma once
#include "ui/highlight/highlighter.hpp"

namespace velmar::highlight {

// Colours YAML one line at a time. The state is 0 outside block scalars; inside a literal or
// folded block scalar it is kYamlBlockScalar plus the indent of the line that opened it.
inline constexpr std::uint32_t kYamlBlockScalar = 0x10000;

class YamlHighlighter final : public Highlighter {
public:
    std::uint32_t highlight_line(std::string_view line, std::uint32_t state,
                                 std::vector<HighlightSpan>& spans) const override;
};

}  // namespace velmar::highlight
