#pragma once
// Painting of the text editing core and its fields through a PaintSink: selection, the visible
// rows of text, spelling squiggles and the caret; fields add their frame, hint and sideways
// scroll; the input box its panel, title, note and buttons. An `EditPaint` keeps the shaped row
// texts between frames so a still field reshapes nothing.
//   EditPaint look;
//   field.prepare(fonts);
//   look.paint_field(sink, theme, field, focused, fonts);
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <string>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_edit/text_field.hpp"

namespace velmar::ui_edit {

// What a single-line field paints with when its pane gives the colours: linear-light colours,
// one fill per state (0 unfocused, 1 focused), and the packed ink of its text.
struct FieldLook {
    float radius = 0.0f;
    std::array<ui_paint::Linear, 2> fill{};
    ui_paint::Linear border{}, selection{}, caret{};
    std::uint32_t text_ink = 0;
    // The theme's field: its surface in both states, its border, its soft accent as selection.
    static FieldLook from_theme(const ui_paint::Theme& theme);
};

class EditPaint {
public:
    // The edit's text area at (origin x + padding, origin y + padding), cut to `clip`;
    // `shift_x` scrolls the text sideways (a field's h_scroll).
    void paint_edit(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const TextEdit& edit, float origin_x,
                    float origin_y, const ui_paint::Rect& clip, bool focused, FontSystem& fonts, float shift_x = 0.0f);
    // `caret` off: a focused field without its caret (the host's blink in its off phase).
    void paint_field(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const TextField& field, bool focused,
                     FontSystem& fonts, bool caret = true);
    // A field in a pane's own look: the box (radius at most half the height, the border never
    // changing with focus), the placeholder while the text is blank, the selection only when
    // focused (`state` other than 0), the text, and a 1 px caret on a whole pixel. Every colour's
    // alpha is multiplied by `opacity`; nothing is drawn for a field without width.
    void paint_text_field(ui_paint::PaintSink& sink, const TextField& field, std::optional<std::string_view> placeholder,
                          std::uint8_t state, bool caret_visible, const FieldLook& look,
                          ui_paint::Rgba placeholder_colour, float opacity, FontSystem& fonts);
    // `caret` off: the focused input without its caret (the host's blink in its off phase).
    void paint_input(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const TextInput& input,
                     const ui_paint::Rect& rect, FontSystem& fonts, bool caret = true);
    void paint_input_box(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const InputBox& box,
                         const ui_paint::Rect& anchor, const ui_paint::Rect& area, FontSystem& fonts,
                         bool caret = true);

private:
    const ui_paint::TextBuffer& row_buffer(std::size_t slot, std::string_view text, const TextEdit& edit,
                                           FontSystem& fonts);
    const ui_paint::TextBuffer& label_buffer(std::size_t slot, std::string_view text, float size, float line,
                                             std::uint16_t weight, FontSystem& fonts);

    std::deque<ui_paint::TextBuffer> rows_;    // one per visible row, reused; stable references
    std::deque<ui_paint::TextBuffer> labels_;   // hint, title, note, button labels
};

}  // namespace velmar::ui_edit
