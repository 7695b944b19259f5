/*
 * Draws one modal question from back to front, after cutting its message into lines and shaping
 * its strings. DialogTexts::shape fills the buffers from the prompt's spec once, and paint_dialog
 * combines them with a layout computed anew on each call. A single eased alpha goes into every
 * fill and text colour, so the whole question fades as one. The name field differs: paint_field
 * refills its buffer from the prompt's edit at each paint, which is why the texts are passed as
 * mutable.
 */
#include "app/velmar_client/persist/dialog_paint.hpp"

#include <algorithm>
#include <array>

#include "base/ease.hpp"
#include "dashboard/dashboard_view/chrome/chrome_colours.hpp"
#include "paint/ui_paint/colour.hpp"

namespace velmar::velmar_client {

using ui_paint::Rect;
using ui_paint::Rgba;
using ui_paint::faded;
using ui_paint::faded_word;

namespace {

// The caret shows over the first part of each blink period.
constexpr float kCaretShownBelow = 0.53f;
// The field's text sits this far inside the field's corner.
constexpr float kFieldTextInset = 6.0f;

// The centre stays put while each side moves out: {10, 10, 100, 20} grown by 1 becomes {9, 9, 102,
// 22}.
Rect grown(const Rect& rect, float by) { return {rect.x - by, rect.y - by, rect.width + 2 * by, rect.height + 2 * by}; }

ui_paint::TextBuffer shaped(std::string_view text, float size, float line, std::uint16_t weight,
                            ui_paint::FontSystem& fonts) {
    ui_paint::TextBuffer buffer(size, line);
    ui_paint::TextAttrs attrs;
    attrs.weight = weight;
    buffer.set_text(text, attrs);
    buffer.shape(fonts);
    return buffer;
}

// Needs a prompt that has an input, since the pointer is dereferenced unchecked; paint_dialog
// tests it before calling.
void paint_field(ui_paint::PaintSink& sink, ui_frames::Prompt& prompt, const Rect& field, DialogTexts& texts,
                 const ui_paint::Theme& palette, const dashboard_view::ChromeColours& colours, float alpha,
                 ui_paint::FontSystem& fonts) {
    ui_edit::TextEdit& edit = *prompt.input();
    const bool caret_shows = prompt.caret_phase() < kCaretShownBelow && prompt.focused();
    sink.fill_rounded_rect_uniform(field, colours.radius, faded(colours.panel, alpha));
    const float origin_x = field.x + kFieldTextInset, origin_y = field.y + kFieldTextInset;
    // Selection bands are relative to the text origin and go down before the text, so the glyphs
    // stay readable on top of them.
    for (const Rect& band : edit.selection_rects())
        sink.fill_rounded_rect_uniform({origin_x + band.x, origin_y + band.y, band.width, band.height}, 0.0f,
                                       faded(palette.selection_fill, alpha));
    // Size and line height come from the edit itself, so the drawn glyphs use the same metrics as
    // the caret, whose height is the edit's line height.
    texts.input.set_metrics(edit.font_size(), edit.line_height());
    texts.input.set_text(edit.text(), {});
    texts.input.shape(fonts);
    sink.text(texts.input, origin_x, origin_y - edit.scroll(), field, faded_word(colours.text, alpha));
    if (caret_shows && edit.cursor_visible())
        sink.fill_rect({origin_x + edit.cursor_x(), origin_y + edit.cursor_y(), 1.0f, edit.line_height()},
                       faded(palette.caret, alpha));
}

}  // namespace

// The returned views point into the message, so its storage must outlive them. "a\r\n\nb\n" gives
// "a", "" and "b": blank lines in the middle are kept, and an empty message gives no lines.
std::vector<std::string_view> dialog_message_lines(std::string_view message) {
    std::vector<std::string_view> lines;
    while (!message.empty()) {
        const std::size_t feed = message.find('\n');
        std::string_view line = message.substr(0, feed);
        // Without a line feed, substr takes all that is left, and a carriage return at its end
        // stays.
        if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (feed == std::string_view::npos) break;
        message.remove_prefix(feed + 1);
    }
    return lines;
}

DialogTexts DialogTexts::shape(const ui_frames::PromptSpec& spec, const ui_frames::PromptMetrics& metrics,
                               ui_paint::FontSystem& fonts) {
    DialogTexts texts;
    texts.title = shaped(spec.title, metrics.title_size, metrics.title_line, 600, fonts);
    for (std::string_view line : dialog_message_lines(spec.message))
        texts.lines.push_back(shaped(line, metrics.message_size, metrics.message_line, 400, fonts));
    // Labels keep the order of the spec's buttons, because paint_dialog pairs them with
    // rectangles, styles and states by index.
    for (const ui_frames::DialogButton& button : spec.buttons)
        texts.buttons.push_back(shaped(button.label, metrics.message_size, metrics.message_line,
                                       button.style == ui_paint::ButtonStyle::Plain ? 400 : 500, fonts));
    texts.input.set_metrics(metrics.message_size, metrics.message_line);
    return texts;
}

void paint_dialog(ui_paint::PaintSink& sink, ui_frames::Prompt& prompt, DialogTexts& texts, const Rect& stage,
                  const ui_paint::Theme& palette, ui_paint::FontSystem& fonts) {
    const float shown = prompt.window.progress;
    // A closed prompt is still painted while its progress is above zero. The spec is tested here
    // because the button loop dereferences it.
    if (!(prompt.is_open() || shown > 0.0f) || !prompt.spec()) return;
    const float alpha = smoothstep(shown);
    const dashboard_view::ChromeColours colours = dashboard_view::chrome_colours(palette);
    const float r = colours.radius;
    const ui_frames::PromptLayout placed = prompt.layout(stage);
    prompt.prepare_input(placed, fonts);
    const Rect& window = placed.window;

    sink.fill_rect(stage, Rgba{0, 0, 0, kDialogBackdropAlpha * alpha});
    dashboard_view::paint_soft_shadow(sink, window, r, alpha);
    // The border is a filled shape one unit larger on each side; the window painted over it leaves
    // only the rim. The radius grows by the same unit to keep the corners concentric.
    sink.fill_rounded_rect_uniform(grown(window, 1.0f), r + 1.0f, faded(colours.border, alpha));
    // A stage of luminance 0.5 or more gets a pure white window, a darker one the palette's
    // alternate panel colour.
    const bool light_stage = dashboard_view::relative_luminance(colours.stage) >= 0.5f;
    sink.fill_rounded_rect_uniform(window, r, light_stage ? Rgba{255, 255, 255, alpha} : faded(colours.panel_alt, alpha));

    sink.text(texts.title, placed.title.x, placed.title.y, window, faded_word(colours.text_highlight, alpha));
    const float body_line = prompt.metrics.message_line;
    for (std::size_t line = 0; line < texts.lines.size(); ++line)
        sink.text(texts.lines[line], placed.message.x, placed.message.y + static_cast<float>(line) * body_line, window,
                  faded_word(colours.text_clock, alpha));

    if (placed.has_input && prompt.input()) paint_field(sink, prompt, placed.input, texts, palette, colours, alpha, fonts);

    const std::size_t labels = prompt.spec()->buttons.size();
    const std::vector<std::uint8_t> states = prompt.button_states(placed.buttons);
    const std::vector<float>& widths = prompt.label_widths();
    // The lists come from separate sources, so the shortest of the three ends the loop and no
    // index runs past any of them.
    for (std::size_t index = 0; index < placed.buttons.size() && index < labels && index < states.size(); ++index) {
        const Rect& button = placed.buttons[index];
        const ui_paint::ButtonLook look = ui_paint::ButtonLook::for_style(
            palette, prompt.spec()->buttons[index].style, static_cast<ui_paint::LookState>(states[index]));
        if (look.has_border) sink.fill_rounded_rect_uniform(grown(button, 1.0f), r + 1.0f, faded(look.border, alpha));
        sink.fill_rounded_rect_uniform(button, r, faded(look.fill, alpha));
        if (look.has_overlay) sink.fill_rounded_rect_uniform(button, r, faded(look.overlay, alpha));
        // A button without a shaped label still shows its border and fill.
        if (index >= texts.buttons.size()) continue;
        // Half the spare width goes to the left of the label: a label 30 wide in a button 80 wide
        // starts 25 in. An unknown width counts as 0, which starts the label at the middle.
        const float width = index < widths.size() ? widths[index] : 0.0f;
        sink.text(texts.buttons[index], button.x + (button.width - width) * 0.5f,
                  button.y + (button.height - body_line) * 0.5f, button, faded_word(look.text, alpha));
    }
}

}  // namespace velmar::velmar_client
