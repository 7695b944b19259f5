#pragma once
// The kit's modal question box: a title, a message of one or more lines, an optional one-line
// input and a row of buttons in a centred, movable FloatWindow. Hosts open it from a PromptSpec,
// forward pointer and keys while it is open, and poll the outcome each frame:
//   prompt.open(spec, fonts);
//   Enter -> prompt.confirm(); Escape -> prompt.cancel(); text and Space -> prompt.paste(text, fonts);
//   cursor keys, Backspace, Delete, Ctrl+A -> prompt.input()->... (the text editor's own operations)
//   if (auto outcome = prompt.take_outcome()) act(outcome->index, outcome->text);
// A button answers only on a release over the button that was pressed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_core/button.hpp"
#include "ui/ui_edit/text_edit.hpp"
#include "ui/ui_frames/float_window.hpp"

namespace velmar::ui_frames {

struct DialogButton {
    std::string label;
    ui_paint::ButtonStyle style = ui_paint::ButtonStyle::Plain;

    static DialogButton plain(std::string label) { return {std::move(label), ui_paint::ButtonStyle::Plain}; }
    static DialogButton primary(std::string label) { return {std::move(label), ui_paint::ButtonStyle::Primary}; }
    static DialogButton danger(std::string label) { return {std::move(label), ui_paint::ButtonStyle::Danger}; }
};

struct PromptSpec {
    std::string title;
    std::string message;  // line breaks split it into lines
    std::vector<DialogButton> buttons;
    std::optional<std::string> input;  // present: the prompt has a text input with this initial text
    std::size_t default_index = 0;     // Enter
    std::size_t cancel_index = 0;      // Escape and a press outside the window
};

struct PromptOutcome {
    std::size_t index = 0;
    std::optional<std::string> text;  // the input, trimmed, when the prompt has one
    bool operator==(const PromptOutcome&) const = default;
};

struct PromptLayout {
    std::vector<ui_paint::Rect> buttons;
    ui_paint::Rect window{}, title{}, message{}, input{};
    bool has_input = false;
};

struct PromptMetrics {
    float max_width = 440.0f, inset = 16.0f;
    float title_size = 15.0f, title_line = 20.0f;
    float message_size = 13.0f, message_line = 18.0f;
    float button_height = 28.0f, button_label_inset = 14.0f, button_gap = 8.0f;
    float section_gap = 12.0f, input_height = 30.0f;
    float input_inset = 6.0f;
    // Room kept under the input for a note about its text (an error line); none by default.
    float input_note = 0.0f;
};

class Prompt {
public:
    static constexpr float kCaretPeriod = 1.06f;

    Prompt();

    void open(PromptSpec spec, ui_paint::FontSystem& fonts);
    PromptLayout layout(const ui_paint::Rect& host) const;
    bool tick(float dt);  // true while the window animates
    bool press(const ui_paint::Rect& host, ui_paint::Point at, ui_paint::FontSystem& fonts);
    void drag(const ui_paint::Rect& host, ui_paint::Point at, ui_paint::FontSystem& fonts);
    bool hover(const ui_paint::Rect& host, ui_paint::Point at);
    void release(const ui_paint::Rect& host, ui_paint::Point at);
    // The pointer left the window: no button is hovered or held down (a drag of the window goes on).
    bool forget_pointer();
    std::optional<CursorKind> cursor_at(const ui_paint::Rect& host, ui_paint::Point at) const;
    bool confirm();
    bool cancel();
    void paste(std::string_view text, ui_paint::FontSystem& fonts);
    void choose(std::size_t index);
    // A disabled button is drawn faded and answers neither a click nor Enter.
    void set_button_enabled(std::size_t index, bool enabled) {
        if (index < buttons_.size()) buttons_[index].enabled = enabled;
    }
    // For a host that follows the pointer itself: how a button is drawn.
    void set_button_look(std::size_t index, bool hovered, bool pressed) {
        if (index >= buttons_.size()) return;
        buttons_[index].hovered = hovered;
        buttons_[index].pressed = pressed;
    }
    void dismiss();
    std::optional<PromptOutcome> take_outcome();
    // One paint state a button (0 idle, 1 hovered, 2 down); stores each rectangle in its record.
    std::vector<std::uint8_t> button_states(std::span<const ui_paint::Rect> rects);
    // Keeps the input's wrap width and shaping in step with its rectangle; hosts call it before painting.
    void prepare_input(const PromptLayout& placed, ui_paint::FontSystem& fonts);

    bool is_open() const noexcept { return open_; }
    bool selecting() const noexcept { return selecting_; }
    const std::optional<PromptSpec>& spec() const noexcept { return spec_; }
    std::optional<ui_edit::TextEdit>& input() noexcept { return input_; }
    const std::optional<ui_edit::TextEdit>& input() const noexcept { return input_; }
    const std::vector<ui_core::Button>& buttons() const noexcept { return buttons_; }
    const std::vector<float>& label_widths() const noexcept { return label_widths_; }
    std::optional<std::size_t> pressed() const noexcept { return pressed_; }
    float caret_phase() const noexcept { return caret_phase_; }
    // The frame loop's blink: the phase's lit or dark half, so a prompt at rest blinks too.
    void show_caret(bool visible) noexcept { caret_phase_ = visible ? 0.0f : kCaretPeriod * 0.5f; }
    // Whether the prompt, and so its input, holds the keyboard: taken when it opens and by a
    // press into the input, lost to a press outside the window and when it closes. Its host
    // follows its window's focus with `set_focused`; only an open prompt holds it, and one
    // that takes it again starts its caret lit.
    bool focused() const noexcept { return focused_; }
    void set_focused(bool on) noexcept;
    std::size_t message_lines() const noexcept;

    FloatWindow window;
    PromptMetrics metrics{};
    float scale = 1.0f;
    bool animate = true;
    // The input's border in place of the accent, for a host that flags what was typed.
    std::optional<ui_paint::Rgba> input_border;

private:
    std::optional<std::size_t> pressed_;
    std::optional<ui_edit::TextEdit> input_;
    std::vector<ui_core::Button> buttons_;
    std::vector<float> label_widths_;
    std::optional<PromptSpec> spec_;
    std::optional<PromptOutcome> outcome_;
    float caret_phase_ = 0.0f;
    bool open_ = false;
    bool selecting_ = false;
    bool focused_ = false;
};

// Index of the first rectangle that contains the point.
std::optional<std::size_t> button_at(std::span<const ui_paint::Rect> rects, ui_paint::Point at);
// The text without leading and trailing white space.
std::string trimmed(std::string_view text);

}  // namespace velmar::ui_frames
