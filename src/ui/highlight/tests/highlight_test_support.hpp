/*
 * Helpers that make highlighter results easy to compare: one turns the spans of a line into
 * readable strings, the other serves lines from a vector in place of an editor buffer.
 */
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ui/highlight/highlighter.hpp"

namespace velmar::highlight::testing_support {

// Spans of one line as "kind:text" items, which read better in failures than offsets.
inline std::vector<std::string> describe(const Highlighter& h, std::string_view line,
                                         std::uint32_t state = 0, std::uint32_t* next = nullptr) {
    // Indexed by the numeric value of SpanKind, so the order must follow that enum.
    static constexpr const char* kNames[] = {"Keyword", "String",      "Number",  "Literal",
                                             "Comment", "Punctuation", "Special", "Invalid"};
    std::vector<HighlightSpan> spans;
    const std::uint32_t out = h.highlight_line(line, state, spans);
    // Written after the lexing, and state is a copy, so a caller may pass the same variable for
    // both.
    if (next) *next = out;
    std::vector<std::string> items;
    for (const HighlightSpan& span : spans)
        items.push_back(std::string(kNames[static_cast<int>(span.kind)]) + ":" +
                        std::string(line.substr(span.start, span.end - span.start)));
    return items;
}

struct VectorSource final : LineSource {
    // line returns views into these strings, so a view must not be used after its string changes.
    std::vector<std::string> lines;
    std::size_t line_count() const override { return lines.size(); }
    std::string_view line(std::size_t index) const override { return lines[index]; }
};

}  // namespace velmar::highlight::testing_support
