/*
 * Paints a text editor's visible part: selection first, then the rows in view, then the caret, so
 * that text lies over the selection. Rows are cut into runs of one colour, and the shaped runs are
 * cached by their text for later paints.
 */
#include "ui/editor_panes/editor_paint.hpp"

#include <algorithm>

namespace velmar::editor_panes {

EditorColours EditorColours::from(const ui_paint::Theme& theme) {
    const ui_paint::Rgba text = ui_paint::from_word(theme.text_word);
    // The values are positional, so their order has to follow the declaration of EditorColours.
    return EditorColours{text, ui_paint::from_linear(theme.accent_soft), text};
}

const ui_paint::TextBuffer& EditorPaint::run(std::string_view text, const text::TextEditor& editor,
                                             platform::FontSystem& fonts) {
    auto found = runs_.find(text);
    // The key is the text alone, so size, line height and family are checked here; on a mismatch
    // the entry is shaped anew and overwritten.
    if (found != runs_.end() && found->second.font_size() == editor.font_size() &&
        found->second.line_height() == editor.line_height() && found->second.attrs().family == editor.buffer().family())
        return found->second;
    // A full cache is dropped whole. That ends the life of references returned earlier, so a run
    // should be used before the next call; found is not touched after this either.
    if (runs_.size() >= kMaxRuns) runs_.clear();
    ui_paint::TextBuffer buffer(editor.font_size(), editor.line_height());
    ui_paint::TextAttrs attrs;
    attrs.family = editor.buffer().family();
    buffer.set_text(text, attrs);
    buffer.shape(fonts);
    return runs_.insert_or_assign(std::string(text), std::move(buffer)).first->second;
}

void EditorPaint::paint(ui_paint::PaintSink& sink, const text::TextEditor& editor, const ui_paint::Rect& rect,
                        const EditorColours& colours, bool show_caret, platform::FontSystem& fonts) {
    const float left = rect.x + editor.inset(), top = rect.y + editor.inset();
    for (const ui_paint::Rect& part : editor.selection_rects())
        sink.fill_rect({left + part.x, top + part.y, part.width, part.height}, colours.selection);

    const ui_edit::Editor& buffer = editor.buffer();
    const auto& rows = buffer.visual_lines();
    const float scroll_y = editor.vscroll().offset, scroll_x = editor.hscroll().offset;
    const float view = editor.vscroll().view;
    // Binary search for the first row whose bottom lies below the scroll offset, which needs rows
    // ordered from top to bottom. With rows 20 high and an offset of 50, it lands on the row from
    // 40 to 60, drawn 10 above the top.
    auto row = std::partition_point(rows.begin(), rows.end(),
                                    [&](const ui_edit::VisualLine& visual) { return visual.top + visual.height <= scroll_y; });
    for (; row != rows.end() && row->top - scroll_y < view; ++row) {
        const float y = top + row->top - scroll_y;
        const std::string_view line = buffer.lines()[row->line];
        const auto draw = [&](std::size_t from, std::size_t to, ui_paint::Rgba ink) {
            if (to <= from) return;
            sink.text(run(line.substr(from, to - from), editor, fonts), left + buffer.x_of(*row, from) - scroll_x, y,
                      rect, ink);
        };
        // Marks how far the row has been drawn. For a row 10..30 with ranges 5..15 and 20..40, the
        // runs are 10..15 coloured, 15..20 plain and 20..30 coloured.
        std::size_t at = row->start;
        // Lines beyond the end of the style list are drawn plain.
        if (row->line < editor.line_styles().size()) {
            for (const text::StyledRange& range : editor.line_styles()[row->line]) {
                if (range.end <= at || range.start >= row->end) continue;
                const std::size_t from = std::max(range.start, at), to = std::min(range.end, row->end);
                draw(at, from, colours.text);
                draw(from, to, ui_paint::from_word(range.colour));
                at = to;
            }
        }
        draw(at, row->end, colours.text);
    }
    if (show_caret && editor.caret_visible()) {
        const auto [x, y] = editor.caret();
        // A caret partly scrolled out is still drawn; one entirely above or below the view is not.
        if (y + editor.line_height() > 0.0f && y < view)
            sink.fill_rect({left + x, top + y, 1.5f, editor.line_height()}, colours.caret);
    }
}

}  // namespace velmar::editor_panes
