/*
 * Turns text into shaped rows that fit a given width, with the heights needed to stack them. Plain
 * text goes line by line through the wrapper straight into a TextBlock. Rich text takes two steps:
 * rich_text_paragraph splits the lines, measures the words and finds the JSON colours, then
 * wrap_paragraph breaks rows from those measurements, so the first step's result can be kept while
 * the width changes. No state is kept between calls, but shaping and measuring use the caller's
 * font system, which the caller must hold for the whole call.
 */
#include "agents/agents_pane/text_layout.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "paint/ui_paint/wrap_words.hpp"
#include "ui/highlight/json_highlighter.hpp"

namespace velmar::agents_pane {

namespace {

// Each line of the text without its line feed (and a carriage return before it), the last one
// counted even without a line feed.
template <class Visit>
void for_each_line(std::string_view text, const Visit& visit) {
    std::size_t start = 0;
    // The "<=" lets a text that ends in a line feed give a last, empty line: "a\n" visits "a",
    // then start is 2, equal to the size, and "" is visited. An empty text visits one empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line);
        // A line feed that was found sits before text.size(), so equality means this was the last
        // line.
        if (end == text.size()) break;
        start = end + 1;
    }
}

// Each line with the rows it wraps into, never none.
template <class Visit>
void for_each_wrapped_line(std::string_view text, FontMetrics font, float width, ui_paint::FontSystem& fonts,
                           const Visit& visit) {
    for_each_line(text, [&](std::string_view line) {
        std::vector<std::string> rows = ui_paint::wrap_text(line, font.size, font.line, std::max(width, 0.0f), fonts);
        // A blank line still needs a row, or it would take no height and the lines below it would
        // move up.
        if (rows.empty()) rows.emplace_back();
        visit(line, rows);
    });
}

// Builds the buffer in place at the end of the block; the reference holds because nothing else is
// appended before shaping is done.
void add_plain_row(TextBlock& block, std::string_view row, FontMetrics font, ui_paint::FontSystem& fonts) {
    ui_paint::TextBuffer& line = block.lines.emplace_back(font.size, font.line);
    line.set_text(row, ui_paint::TextAttrs{});
    line.shape(fonts);
}

}  // namespace

TextBlock plain_text_block(std::string_view text, FontMetrics font, float width, ui_paint::FontSystem& fonts) {
    TextBlock block;
    block.line_height = font.line;
    for_each_wrapped_line(text, font, width, fonts, [&](std::string_view, const std::vector<std::string>& rows) {
        for (const std::string& row : rows) add_plain_row(block, row, font, fonts);
    });
    return block;
}

// The order of the colours counts: a palette ending in 1, 2 after zeros gives 1 * 31 + 2 = 33, one
// ending in 2, 1 gives 63. Overflow simply wraps, as the type is unsigned.
std::uint64_t palette_hash(const MemoryPalette& palette) noexcept {
    std::uint64_t hash = 0;
    for (const std::uint32_t colour : palette) hash = hash * 31 + colour;
    return hash;
}

namespace {

// Only the first character that is not white space decides; nothing is parsed. Blank text is
// plain, and the npos test must come before the indexing.
bool looks_like_json(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

ui_paint::TextBuffer shaped_run(std::string_view text, FontMetrics font, std::optional<std::uint32_t> colour,
                                ui_paint::FontSystem& fonts) {
    ui_paint::TextBuffer run(font.size, font.line);
    ui_paint::TextAttrs attrs;
    attrs.colour = colour;
    run.set_text(text, attrs);
    run.shape(fonts);
    return run;
}

// One wrapped row of a highlighted line, cut into plain gaps and coloured spans.
std::vector<ColouredRun> coloured_row(std::string_view line, std::size_t begin, std::size_t end,
                                      const std::vector<highlight::HighlightSpan>& spans, FontMetrics font,
                                      const MemoryPalette& palette, ui_paint::FontSystem& fonts) {
    // The runs cover begin to end without gap or overlap, with "at" marking how far they have
    // come. For a row of bytes 4 to 10 and a span of 2 to 6, the span is clipped to 4 to 6 and
    // coloured, and the closing add draws 6 to 10 plain. This relies on spans in ascending order.
    std::vector<ColouredRun> runs;
    float x = 0.0f;
    const auto add = [&](std::size_t from, std::size_t to, std::optional<std::uint32_t> colour) {
        // Gaps are empty when a span starts right at "at"; they must not leave empty runs behind.
        if (to <= from) return;
        ui_paint::TextBuffer run = shaped_run(line.substr(from, to - from), font, colour, fonts);
        // Read before the run is moved away. The run is placed at the old x, and its width then
        // moves x on for the next one.
        const float width = run.first_line() ? run.first_line()->width : 0.0f;
        runs.push_back({std::move(run), x});
        x += width;
    };
    std::size_t at = begin;
    for (const highlight::HighlightSpan& span : spans) {
        if (span.end <= at || span.start >= end) continue;
        const std::size_t from = std::max(span.start, at), to = std::min(span.end, end);
        add(at, from, std::nullopt);
        add(from, to, palette[static_cast<std::size_t>(span.kind)]);
        at = to;
    }
    add(at, end, std::nullopt);
    return runs;
}

}  // namespace

// Measures and wraps in one go, with every row shaped. A caller that expects new widths should
// keep the paragraph and call wrap_paragraph itself.
TextBlock rich_text_block(std::string_view text, FontMetrics font, float width, const MemoryPalette& palette,
                          ui_paint::FontSystem& fonts) {
    return wrap_paragraph(rich_text_paragraph(text, font, fonts), width, palette, fonts);
}

TextParagraph rich_text_paragraph(std::string_view text, FontMetrics font, ui_paint::FontSystem& fonts) {
    TextParagraph paragraph;
    paragraph.font = font;
    paragraph.coloured = looks_like_json(text);
    // The space is measured between two letters, as the difference it makes: if "x x" is 20 wide
    // and "xx" is 16, a space adds 4.
    paragraph.space = ui_paint::text_width("x x", font.size, font.line, fonts) -
                      ui_paint::text_width("xx", font.size, font.line, fonts);
    const highlight::JsonHighlighter highlighter;
    std::vector<highlight::HighlightSpan> spans;
    for_each_line(text, [&](std::string_view line) {
        TextParagraph::Line& out = paragraph.lines.emplace_back();
        out.text.assign(line);
        // Split from the stored copy, not from the visited view, since the subtraction below needs
        // both pointers in the same string. Offsets are kept instead of views because a growing
        // lines vector moves its strings, and a short string's bytes move with it.
        for (std::string_view word : ui_paint::wrap_words(out.text)) {
            const auto begin = static_cast<std::uint32_t>(word.data() - out.text.data());
            out.words.push_back({begin, begin + static_cast<std::uint32_t>(word.size()),
                                 ui_paint::text_width(word, font.size, font.line, fonts)});
        }
        if (paragraph.coloured) {
            spans.clear();
            // Each line by itself: a string left open ends with its line.
            highlighter.highlight_line(line, highlighter.initial_state(), spans);
            for (const highlight::HighlightSpan& span : spans)
                out.spans.push_back({static_cast<std::uint32_t>(span.start), static_cast<std::uint32_t>(span.end),
                                     static_cast<std::uint8_t>(span.kind)});
        }
    });
    return paragraph;
}

TextBlock wrap_paragraph(const TextParagraph& paragraph, float width, const MemoryPalette& palette,
                         ui_paint::FontSystem& fonts, RowWindow shaped) {
    // The window is half open and counts rows over the whole block, not within one line;
    // block.lines.size() is the number of the row about to be added.
    const auto outside = [&](std::size_t row) { return row < shaped.first || row >= shaped.end; };
    const FontMetrics font = paragraph.font;
    const float max_width = std::max(width, 0.0f);
    TextBlock block;
    block.line_height = font.line;
    std::vector<highlight::HighlightSpan> spans;
    for (const TextParagraph::Line& line : paragraph.lines) {
        std::vector<std::string> rows;
        std::string current;
        float current_width = 0.0f;
        for (const TextParagraph::Word& word : line.words) {
            const std::string_view text = std::string_view(line.text).substr(word.begin, word.end - word.begin);
            // A row that fits exactly is kept: with 60 used, a space of 4 and a word of 40, the
            // row breaks at a width of 100 but not at 104. The test for an empty row lets a word
            // wider than the limit stand alone without a blank row before it.
            if (!current.empty() && max_width < current_width + paragraph.space + word.width) {
                rows.push_back(std::exchange(current, {}));
                current_width = 0.0f;
            }
            // Must run before the text is appended, as it asks whether the row is still empty to
            // decide if a space counts.
            current_width += current.empty() ? word.width : paragraph.space + word.width;
            if (!current.empty()) current += ' ';
            current += text;
        }
        // Done even when empty, so a line without words still gives one row.
        rows.push_back(std::move(current));
        if (!paragraph.coloured) {
            for (const std::string& row : rows) {
                // An unshaped buffer holds the row's place, so row numbers and the block's height
                // are the same whatever the window.
                if (outside(block.lines.size())) block.lines.emplace_back(font.size, font.line);
                else add_plain_row(block, row, font, fonts);
            }
            continue;
        }
        spans.clear();
        for (const TextParagraph::Span& span : line.spans)
            spans.push_back({span.begin, span.end, static_cast<highlight::SpanKind>(span.colour)});
        std::size_t cursor = 0;
        for (const std::string& row : rows) {
            // Searching from the cursor gives repeated text its own place: "a a" broken into two
            // rows finds 0, then 2. Words are joined by one space, so a row whose words are parted
            // by anything else in the line is not found.
            const std::size_t found = row.empty() ? cursor : line.text.find(row, cursor);
            if (outside(block.lines.size())) {
                block.lines.emplace_back(font.size, font.line);
                block.runs.emplace_back();
                // The cursor moves past unshaped rows too, or a later row inside the window could
                // match an earlier piece of the line and take its colours.
                if (found != std::string::npos) cursor = found + row.size();
                continue;
            }
            // The row is shaped plain even when runs follow. Each branch here adds one entry to
            // lines and one to runs, which keeps the two in step.
            add_plain_row(block, row, font, fonts);
            if (found == std::string::npos) {
                block.runs.emplace_back();  // the row is not a piece of the line: drawn plain
                continue;
            }
            block.runs.push_back(coloured_row(line.text, found, found + row.size(), spans, font, palette, fonts));
            cursor = found + row.size();
        }
    }
    return block;
}

ui_paint::Label fitted_label(std::string_view text, FontMetrics font, float width, ui_paint::FontSystem& fonts,
                             std::uint16_t weight) {
    ui_paint::Label label(text, font.size, font.line, fonts);
    // Weight comes before fitting because it changes the glyph widths that decide where the label
    // is cut.
    if (weight != 400) label.set_weight(weight, fonts);
    label.max_width = std::max(width, 0.0f);
    label.fit(fonts);
    return label;
}

std::vector<LaidOutSection> layout_sections(const std::vector<agent::SectionSource>& sources, FontMetrics caption,
                                            FontMetrics body, float width, ui_paint::FontSystem& fonts) {
    std::vector<LaidOutSection> sections;
    sections.reserve(sources.size());
    for (const agent::SectionSource& source : sources) {
        LaidOutSection section{fitted_label(source.caption, caption, width, fonts), std::nullopt, std::nullopt, 0.0f};
        // The height of a one-line value, replaced below when the value is a block.
        float value_height = body.line;
        // A one-line value that holds line breaks (flow control among the summary sections) would
        // draw its further lines over the next section: it takes its lines' room as a block does.
        if (source.block || source.value.find('\n') != std::string::npos) {
            section.block = plain_text_block(source.value, body, width, fonts);
            value_height = section.block->height();
        } else {
            section.value = fitted_label(source.value, body, width, fonts);
        }
        // With a caption line of 14 and a body line of 18, a one-line value gives 32 and a block
        // of three rows 14 + 54 = 68. The gap between sections is left to the caller.
        section.height = value_height + caption.line;
        sections.push_back(std::move(section));
    }
    return sections;
}

}  // namespace velmar::agents_pane
