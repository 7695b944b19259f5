#include "agents/agents_pane/text_layout.hpp"

#include <algorithm>

namespace velmar::agents_pane {

TextBlock plain_text_block(std::string_view text, FontMetrics font, float width, ui_paint::FontSystem& fonts) {
    TextBlock block;
    block.line_height = font.line;
    const float wrap = std::max(width, 0.0f);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        std::vector<std::string> rows = ui_paint::wrap_text(paragraph, font.size, font.line, wrap, fonts);
        if (rows.empty()) rows.emplace_back();
        for (const std::string& row : rows) {
            ui_paint::TextBuffer& line = block.lines.emplace_back(font.size, font.line);
            line.set_text(row, ui_paint::TextAttrs{});
            line.shape(fonts);
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return block;
}

ui_paint::Label fitted_label(std::string_view text, FontMetrics font, float width, ui_paint::FontSystem& fonts,
                             std::uint16_t weight) {
    ui_paint::Label label(text, font.size, font.line, fonts);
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
        float value_height = body.line;
        if (source.block) {
            section.block = plain_text_block(source.value, body, width, fonts);
            value_height = section.block->height();
        } else {
            section.value = fitted_label(source.value, body, width, fonts);
        }
        section.height = value_height + caption.line;
        sections.push_back(std::move(section));
    }
    return sections;
}

}  // namespace velmar::agents_pane
