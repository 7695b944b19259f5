/*
 * Joins a sequence of runs into one string and gives each run a byte-range span, so that
 * ShapedText can lay them out as a single text.
 */
#include "ui/markdown/inline.hpp"

namespace velmar::markdown {

SpanText run_span_attrs(std::span<const IndexedRun> runs, const MarkdownStyle& style, Rgba default_colour,
                        float base_size, std::size_t& offset) {
    SpanText out;
    for (const IndexedRun& indexed : runs) {
        const TextRun& run = *indexed.run;
        out.text.append(run.text);
        TextSpan span;
        span.begin = offset;
        span.end = offset + run.text.size();
        offset = span.end;
        span.face = style.faces[static_cast<std::size_t>(run.face)];
        span.colour = ui_paint::to_word(run.link ? style.link : default_colour);
        // A run at base_size leaves metrics absent; one of another size still takes the line
        // height of base_size, not its own.
        if (run.size != base_size) span.metrics = SpanMetrics{run.size, style.line_height(base_size)};
        span.run = static_cast<std::uint32_t>(indexed.index);
        span.strike = run.strike;
        out.spans.push_back(std::move(span));
    }
    return out;
}

}  // namespace velmar::markdown
