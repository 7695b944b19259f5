#pragma once
// Painting of the floating frames: a window's panel, title strip and close button, and a whole
// prompt (frame, title, message, input with selection and caret, buttons by style and state).
// Opacity follows the open / close animation. Texts arrive shaped by the host:
//   PromptTexts texts = PromptTexts::shape(*prompt.spec(), fonts);
//   const PromptLayout placed = prompt.layout(host);  prompt.prepare_input(placed, fonts);
//   paint_prompt(sink, prompt, placed, texts, theme, fonts);
#include <string_view>
#include <optional>
#include <vector>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_frames/float_window.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::ui_frames {

// The panel, a hairline under the title strip, the title and the close button, whose hover and
// pressed fill stands `close_inset` inside its square (the host's second spacing step).
void paint_float_window(ui_paint::PaintSink& sink, const FloatWindow& window, const FrameRects& rects,
                        const ui_paint::TextBuffer* title, const ui_paint::Theme& theme, float close_inset);

struct PromptTexts {
    ui_paint::TextBuffer title{15.0f, 20.0f};
    ui_paint::TextBuffer message{13.0f, 18.0f};
    std::vector<ui_paint::TextBuffer> buttons;
    ui_paint::TextBuffer input{13.0f, 18.0f};  // reshaped from the input at each paint
    static PromptTexts shape(const PromptSpec& spec, ui_paint::FontSystem& fonts);
};

// What a host may set of a prompt's painting; unset, the kit's own look.
struct PromptLook {
    std::optional<float> opacity;     // the window's fade; the open progress when unset
    bool primary_message = false;     // the message in the primary text colour, not the secondary
    std::optional<float> label_line;  // the buttons' label line height; 18 when unset
};

// Text runs refer to `texts` until the frame's glyphs are emitted: keep them alive that long.
void paint_prompt(ui_paint::PaintSink& sink, Prompt& prompt, const PromptLayout& placed, PromptTexts& texts,
                  const ui_paint::Theme& theme, ui_paint::FontSystem& fonts, const PromptLook& look = {});

}  // namespace velmar::ui_frames
