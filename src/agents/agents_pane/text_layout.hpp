#pragma once
// The agents pane's longer texts: wrapped text blocks and the overview's captioned sections laid
// out at a width. Stateless; runs on whichever thread holds the font system.
//
//   auto sections = layout_sections(sources, {11, 14}, {13, 18}, width, fonts);
//   for (const LaidOutSection& section : sections) y += section.height + gap;
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent/sections.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::agents_pane {

struct FontMetrics {
    float size = 13.0f;
    float line = 18.0f;
};

// A piece of a coloured line, shaped in its own colour, at its offset from the line's start.
struct ColouredRun {
    ui_paint::TextBuffer text;
    float x = 0.0f;
};

// A text wrapped at a width, one shaped line a row; line breaks in the text are kept.
struct TextBlock {
    std::vector<ui_paint::TextBuffer> lines;
    // Empty, or one entry a line: a line with runs is drawn as its runs.
    std::vector<std::vector<ColouredRun>> runs;
    float line_height = 0.0f;
    // At least one line: an empty text still takes a line.
    std::size_t line_count() const noexcept { return lines.empty() ? 1 : lines.size(); }
    float height() const noexcept { return line_height * static_cast<float>(line_count()); }
};

TextBlock plain_text_block(std::string_view text, FontMetrics font, float width, ui_paint::FontSystem& fonts);

// The colours of JSON text, one a highlight kind (keyword, string, number, literal, comment,
// punctuation, special, invalid); a theme's eight colour words.
using MemoryPalette = std::array<std::uint32_t, 8>;
std::uint64_t palette_hash(const MemoryPalette& palette) noexcept;
// Text that starts, after white space, with "{" or "[" is coloured as JSON, each line highlighted
// by itself; any other text is plain.
TextBlock rich_text_block(std::string_view text, FontMetrics font, float width, const MemoryPalette& palette,
                          ui_paint::FontSystem& fonts);

// What wrapping a rich text reads that no width changes: its lines, their JSON colour spans and
// the shaped width of every word. A new width re-breaks the rows from it without measuring again.
struct TextParagraph {
    struct Word {
        std::uint32_t begin = 0, end = 0;  // bytes of the line
        float width = 0.0f;
    };
    struct Span {
        std::uint32_t begin = 0, end = 0;
        std::uint8_t colour = 0;  // a MemoryPalette index
    };
    struct Line {
        std::string text;  // without its line feed and a carriage return before it
        std::vector<Word> words;
        std::vector<Span> spans;
    };
    FontMetrics font;
    bool coloured = false;  // JSON: rows are drawn as coloured runs
    float space = 0.0f;     // the width a space adds between two words
    std::vector<Line> lines;
};
TextParagraph rich_text_paragraph(std::string_view text, FontMetrics font, ui_paint::FontSystem& fonts);
// The rows at a width: words joined by one space while they fit, a wider word alone. Only the rows
// in [first, end) are shaped; the others keep their place in the block and stay empty.
struct RowWindow {
    std::size_t first = 0, end = static_cast<std::size_t>(-1);
};
TextBlock wrap_paragraph(const TextParagraph& paragraph, float width, const MemoryPalette& palette,
                         ui_paint::FontSystem& fonts, RowWindow shaped = {});

// A one-line label cut with "…" at the width.
ui_paint::Label fitted_label(std::string_view text, FontMetrics font, float width, ui_paint::FontSystem& fonts,
                             std::uint16_t weight = 400);

struct LaidOutSection {
    ui_paint::Label caption;
    std::optional<ui_paint::Label> value;  // a one-line value
    std::optional<TextBlock> block;        // or a wrapped one
    float height = 0.0f;
};

std::vector<LaidOutSection> layout_sections(const std::vector<agent::SectionSource>& sources, FontMetrics caption,
                                            FontMetrics body, float width, ui_paint::FontSystem& fonts);

}  // namespace velmar::agents_pane
