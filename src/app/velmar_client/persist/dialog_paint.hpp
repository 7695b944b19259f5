#pragma once
// How the viewer paints its one question over the stage: the dimmed stage, a soft shadow, the
// window and its border, the title, the message line by line, the name field with selection and
// caret, and the buttons by style and state, all from the viewer's palette.
//   DialogTexts texts = DialogTexts::shape(*prompt.spec(), prompt.metrics, fonts);  // at open
//   paint_dialog(sink, prompt, texts, stage_rect, palette, fonts);                  // each frame
#include <string_view>
#include <vector>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::velmar_client {

// The stage under the question is dimmed by black at this alpha.
inline constexpr float kDialogBackdropAlpha = 0.45f;

// The message's lines: split at line feeds, a carriage return before a line feed dropped, no
// empty line after a final line feed.
std::vector<std::string_view> dialog_message_lines(std::string_view message);

// The prompt's texts shaped once when it opens; the closing fade still paints them.
struct DialogTexts {
    ui_paint::TextBuffer title{15.0f, 20.0f};
    std::vector<ui_paint::TextBuffer> lines;
    std::vector<ui_paint::TextBuffer> buttons;
    ui_paint::TextBuffer input{13.0f, 18.0f};  // reshaped from the field at each paint
    static DialogTexts shape(const ui_frames::PromptSpec& spec, const ui_frames::PromptMetrics& metrics,
                             ui_paint::FontSystem& fonts);
};

// Nothing unless the prompt is open or still fading and holds a question. Stores each drawn
// button rectangle in the prompt's button record, so its hit test uses what was drawn.
// Text runs refer to `texts` until the frame's glyphs are emitted: keep them alive that long.
void paint_dialog(ui_paint::PaintSink& sink, ui_frames::Prompt& prompt, DialogTexts& texts,
                  const ui_paint::Rect& stage, const ui_paint::Theme& palette, ui_paint::FontSystem& fonts);

}  // namespace velmar::velmar_client
