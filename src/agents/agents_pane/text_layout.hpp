#pragma once
// The agents pane's longer texts: wrapped text blocks and the overview's captioned sections laid
// out at a width. Stateless; runs on whichever thread holds the font system.
//
//   auto sections = layout_sections(sources, {11, 14}, {13, 18}, width, fonts);
//   for (const LaidOutSection& section : sections) y += section.height + gap;
#include <array>
#include <cstdint>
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
