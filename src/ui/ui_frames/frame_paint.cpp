/*
 * Paints floating windows and prompts from rectangles worked out beforehand, fading every colour
 * by one opacity. Both start with the same shadowed panel and draw their contents over it, so the
 * order of the calls is the stacking order. PromptTexts::shape() prepares a prompt's fixed texts
 * once from its spec, while paint_prompt() reshapes the input text itself on each paint. The
 * rectangles, the shaped texts and the spec must describe the same prompt, because buttons are
 * matched by index.
 */
#include "ui/ui_frames/frame_paint.hpp"

#include <algorithm>

#include "paint/ui_paint/widgets.hpp"

namespace velmar::ui_frames {

using ui_paint::Rect;
using ui_paint::Rgba;
using ui_paint::faded;
using ui_paint::faded_word;

namespace {
// The caret shows for the first half of each blink period.
constexpr float kCaretOn = Prompt::kCaretPeriod / 2.0f;

// The shadow is painted first so that the panel covers all but its rim: it shows 1 pixel at each
// side and 6 below the frame, and starts 2 below the top.
void paint_panel(ui_paint::PaintSink& sink, const Rect& frame, float radius, const ui_paint::Theme& theme, float alpha) {
    // A soft drop shadow a few pixels below lifts the frame off the pane under it.
    sink.fill_rounded_rect_uniform({frame.x - 1, frame.y + 2, frame.width + 2, frame.height + 4}, radius + 2,
                                   Rgba{0, 0, 0, 0.12f * alpha});
    sink.fill_framed_rect(frame, 1.0f, {radius, radius, radius, radius}, faded(theme.border, alpha),
                          faded(theme.surface, alpha));
}
}  // namespace

void paint_float_window(ui_paint::PaintSink& sink, const FloatWindow& window, const FrameRects& rects,
                        const ui_paint::TextBuffer* title, const ui_paint::Theme& theme, float close_inset) {
    const float alpha = window.progress;
    if (alpha <= 0.0f) return;
    const Rect& frame = rects.frame;
    // Only a centred box gets round corners; a sheet or a fill lies against the host's edges,
    // where they would leave gaps.
    const float radius = window.placement.kind == Placement::Kind::Centered ? theme.corner_radius : 0.0f;
    paint_panel(sink, frame, radius, theme, alpha);
    // The line takes the last pixel row of the title strip and stops 1 short of each side, so it
    // does not cross the border.
    sink.hairline({frame.x + 1, frame.y + window.title_height - 1, frame.width - 2, 1}, faded(theme.divider, alpha));
    if (title) {
        // The title's strip ends where the close button begins. The width stops at 0 for a frame
        // too narrow to hold both.
        const Rect strip{frame.x + window.content_inset, frame.y, std::max(rects.close.x - frame.x - window.content_inset, 0.0f),
                         window.title_height};
        // Centres the line in the strip: a line height of 18 in a title of 34 starts 8 down.
        sink.text(*title, strip.x, strip.y + (strip.height - title->line_height()) / 2.0f, strip,
                  faded_word(theme.text_word, alpha));
    }
    if (window.has_close) {
        ui_paint::ButtonView close = window.close_button.view();
        // FloatWindow tracks only the button's hover and press, so its place has to come from the
        // rectangles given here.
        close.rect = rects.close;
        // The panel's fill is the theme's surface, so the close reads its marks against that.
        ui_paint::paint_chip_close(sink, /*selected=*/true, frame, close, close_inset, theme, alpha);
    }
}

PromptTexts PromptTexts::shape(const PromptSpec& spec, ui_paint::FontSystem& fonts) {
    PromptTexts texts;
    ui_paint::TextAttrs bold;
    bold.weight = 600;
    texts.title.set_text(spec.title, bold);
    texts.title.shape(fonts);
    texts.message.set_text(spec.message, {});
    texts.message.shape(fonts);
    // One label is added per button in the order of the spec, which paint_prompt() relies on. The
    // texts have to be shaped anew when the spec changes.
    for (const DialogButton& button : spec.buttons) {
        ui_paint::TextBuffer label(13.0f, 18.0f);
        ui_paint::TextAttrs attrs;
        attrs.weight = button.style == ui_paint::ButtonStyle::Plain ? 400 : 500;
        label.set_text(button.label, attrs);
        label.shape(fonts);
        texts.buttons.push_back(std::move(label));
    }
    return texts;
}

void paint_prompt(ui_paint::PaintSink& sink, Prompt& prompt, const PromptLayout& placed, PromptTexts& texts,
                  const ui_paint::Theme& theme, ui_paint::FontSystem& fonts, const PromptLook& look) {
    // An opacity in the look replaces the window's own progress, so a prompt can be shown in full
    // whatever its animation says.
    const float alpha = look.opacity.value_or(prompt.window.progress);
    if (alpha <= 0.0f || !prompt.spec()) return;
    paint_panel(sink, placed.window, theme.corner_radius, theme, alpha);
    sink.text(texts.title, placed.title.x, placed.title.y, placed.title, faded_word(theme.text_word, alpha));
    sink.text(texts.message, placed.message.x, placed.message.y, placed.message,
              faded_word(look.primary_message ? theme.text_word : theme.secondary_text_word, alpha));

    if (placed.has_input && prompt.input()) {
        ui_edit::TextEdit& edit = *prompt.input();
        const float pad = edit.padding();
        ui_paint::TextBuffer& shown = texts.input;
        // The edit's text can change between paints, so the buffer takes its metrics and contents
        // afresh each time. This is why the texts are passed as mutable.
        shown.set_metrics(edit.font_size(), edit.line_height());
        shown.set_text(edit.text(), {});
        shown.shape(fonts);
        const float text_x = placed.input.x + pad, text_y = placed.input.y + pad - edit.scroll();
        // A border colour set on the prompt replaces the accent. Its own alpha is multiplied by
        // the opacity, so 0.5 at an opacity of 0.4 is drawn at 0.2.
        sink.fill_framed_rect(placed.input, 1.0f, {theme.corner_radius, theme.corner_radius, theme.corner_radius,
                                                    theme.corner_radius},
                              prompt.input_border ? ui_paint::Rgba{prompt.input_border->r, prompt.input_border->g,
                                                                   prompt.input_border->b, prompt.input_border->a * alpha}
                                                  : faded(theme.accent, alpha),
                              faded(theme.surface, alpha));
        // The selection goes beneath the text, so it has to be painted after the field's fill and
        // before the glyphs.
        for (const Rect& band : edit.selection_rects())
            sink.fill_rect({text_x + band.x, placed.input.y + pad + band.y, band.width, band.height},
                           faded(theme.accent_soft, alpha));
        sink.text(shown, text_x, text_y, placed.input, faded_word(theme.text_word, alpha));
        // The phase gives the blinking and the edit has its own say; both must agree before the
        // caret, 1 pixel wide, is drawn.
        if (prompt.caret_phase() < kCaretOn && edit.cursor_visible())
            sink.fill_rect({text_x + edit.cursor_x(), placed.input.y + pad + edit.cursor_y(), 1.0f, edit.line_height()},
                           faded_word(theme.text_word, alpha));
    }

    const std::vector<std::uint8_t> states = prompt.button_states(placed.buttons);
    // Stops at the shorter of the placed and the specified buttons. The states and the prompt's
    // own buttons are indexed without a further test, so both need an entry for every index
    // reached here.
    for (std::size_t index = 0; index < placed.buttons.size() && index < prompt.spec()->buttons.size(); ++index) {
        const ui_paint::LookState state = static_cast<ui_paint::LookState>(states[index]);
        // A button without a shaped label is still painted, with a null label.
        const ui_paint::TextBuffer* label = index < texts.buttons.size() ? &texts.buttons[index] : nullptr;
        // A disabled button is passed a strength of 0.5 beside the prompt's opacity, so it stays
        // dimmed throughout the fade.
        ui_paint::paint_button(sink, placed.buttons[index], prompt.spec()->buttons[index].style, state, alpha,
                               prompt.buttons()[index].enabled ? 1.0f : 0.5f, label, look.label_line.value_or(18.0f), theme);
    }
}

}  // namespace velmar::ui_frames
