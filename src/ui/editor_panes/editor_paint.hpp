#pragma once
// Paints a TextEditor inside its rectangle: the selection, the rows in view with their spans in
// the palette's colours (the rest in the text colour), and the caret. Shaped runs are kept
// between frames, so a still editor shapes nothing.
//   EditorPaint look;
//   editor.measure(fonts);  editor.set_size(rect.height, rect.width, fonts);
//   look.paint(sink, editor, rect, EditorColours::from(theme), focused, fonts);
#include <cstddef>
#include <map>
#include <string>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/text/editor.hpp"

namespace velmar::editor_panes {

struct EditorColours {
    ui_paint::Rgba text;
    ui_paint::Rgba selection;
    ui_paint::Rgba caret;
    static EditorColours from(const ui_paint::Theme& theme);
};

class EditorPaint {
public:
    void paint(ui_paint::PaintSink& sink, const text::TextEditor& editor, const ui_paint::Rect& rect,
               const EditorColours& colours, bool show_caret, platform::FontSystem& fonts);

private:
    const ui_paint::TextBuffer& run(std::string_view text, const text::TextEditor& editor, platform::FontSystem& fonts);

    static constexpr std::size_t kMaxRuns = 4096;  // a long scroll should not keep every run it passed
    std::map<std::string, ui_paint::TextBuffer, std::less<>> runs_;
};

}  // namespace velmar::editor_panes
