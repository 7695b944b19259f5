#pragma once
// Inline runs (ui/markdown_model/inline_runs.hpp) turned into attribute spans for shaping.
//
//   SpanText text = run_span_attrs(indexed_runs, style, colour, 14.0f, offset);
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "ui/markdown/shaped_text.hpp"
#include "ui/markdown/style.hpp"
#include "ui/markdown_model/inline_runs.hpp"

namespace velmar::markdown {

struct IndexedRun {
    std::size_t index = 0;
    const TextRun* run = nullptr;
};

struct SpanText {
    std::string text;
    std::vector<TextSpan> spans;
};

// Joined text and one span per run; `offset` runs on across calls.
SpanText run_span_attrs(std::span<const IndexedRun> runs, const MarkdownStyle& style, Rgba default_colour,
                        float base_size, std::size_t& offset);

}  // namespace velmar::markdown
