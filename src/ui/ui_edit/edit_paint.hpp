#pragma once
// Painting of the text editing core and its fields through a PaintSink: selection, the visible
// rows of text, spelling squiggles and the caret; fields add their frame, hint and sideways
// scroll; the input box its panel, title, note and buttons. An `EditPaint` keeps the shaped row
// texts between frames so a still field reshapes nothing.
//   EditPaint look;
//   field.prepare(fonts);
//   look.paint_field(sink, theme, field, focused, fonts);
#include <deque>
#include <string>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_edit/text_field.hpp"

namespace velmar::ui_edit {

class EditPaint {
public:
    // The edit's text area at (origin x + padding, origin y + padding), cut to `clip`;
    // `shift_x` scrolls the text sideways (a field's h_scroll).
    void paint_edit(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const TextEdit& edit, float origin_x,
                    float origin_y, const ui_paint::Rect& clip, bool focused, FontSystem& fonts, float shift_x = 0.0f);
    // `caret` off: a focused field without its caret (the host's blink in its off phase).
    void paint_field(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const TextField& field, bool focused,
                     FontSystem& fonts, bool caret = true);
    void paint_input(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const TextInput& input,
                     const ui_paint::Rect& rect, FontSystem& fonts);
    void paint_input_box(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const InputBox& box,
                         const ui_paint::Rect& anchor, const ui_paint::Rect& area, FontSystem& fonts);

private:
    const ui_paint::TextBuffer& row_buffer(std::size_t slot, std::string_view text, const TextEdit& edit,
                                           FontSystem& fonts);
    const ui_paint::TextBuffer& label_buffer(std::size_t slot, std::string_view text, float size, float line,
                                             std::uint16_t weight, FontSystem& fonts);

    std::deque<ui_paint::TextBuffer> rows_;    // one per visible row, reused; stable references
    std::deque<ui_paint::TextBuffer> labels_;   // hint, title, note, button labels
};

}  // namespace velmar::ui_edit
