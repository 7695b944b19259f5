/*
 * Keeps the state of one modal prompt from opening to answer. Opening turns the spec into button
 * records, measured label widths and, when asked for, a text editor. Layout derives the rectangles
 * from these and the host, and the pointer methods call it again per event, so hit tests follow
 * the current size and position. Clicks and keys end in `choose`, which only stores an answer. The
 * prompt stays open until the host polls `take_outcome`, which hands the answer over and dismisses
 * it.
 */
#include "ui/ui_frames/prompt.hpp"

#include <algorithm>
#include <cmath>

#include "base/unicode.hpp"
#include "paint/ui_paint/text.hpp"
#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_splits/geometry.hpp"

namespace velmar::ui_frames {

using ui_paint::Point;
using ui_paint::Rect;

namespace {
// Subtracted twice from the host's width in `layout`, once a side, and handed to both placement
// calls as the distance from the host's edges.
constexpr float kPromptHostMargin = 16.0f;
constexpr float kMinWidth = 120.0f;

}  // namespace

// Where rectangles overlap, the lowest index wins; a point in the gap between two buttons gives
// nullopt.
std::optional<std::size_t> button_at(std::span<const Rect> rects, Point at) {
    for (std::size_t index = 0; index < rects.size(); ++index)
        if (ui_splits::within(rects[index], at)) return index;
    return std::nullopt;
}

std::string trimmed(std::string_view text) { return std::string(unicode::trim_ascii(text)); }

// The body runs after the default member initialisers, so `metrics.max_width` can be read here.
Prompt::Prompt() {
    window = FloatWindow::new_centered({}, metrics.max_width, 0.0f);
    window.has_close = false;
    window.resize_edges = ResizeEdges::None;
}

void Prompt::open(PromptSpec spec, ui_paint::FontSystem& fonts) {
    // New records drop the hovered, pressed and disabled flags of an earlier prompt, so a host
    // disables buttons after this call, not before it.
    buttons_.assign(spec.buttons.size(), ui_core::Button{});
    label_widths_.clear();
    // Measured once per opening; `layout` reads the stored widths, so a later change of
    // `metrics.message_size` does not widen the buttons.
    for (const DialogButton& button : spec.buttons)
        label_widths_.push_back(ui_paint::measure_text(fonts, metrics.message_size, metrics.message_line,
                                                       ui_paint::kSansSerif, 400, button.label));
    input_.reset();
    if (spec.input) {
        input_.emplace(metrics.message_size, metrics.message_line, metrics.input_inset, std::string(ui_paint::kSansSerif),
                       fonts);
        input_->insert_str(*spec.input, fonts);
        input_->select_all(fonts);
    }
    selecting_ = false;
    pressed_.reset();
    // An answer nobody took must go, or the next `take_outcome` would return it and dismiss the
    // new prompt.
    outcome_.reset();
    // Moved last, because the steps above still read `spec`.
    spec_ = std::move(spec);

    // A fresh window: every prompt opens centred, while a running open / close animation carries on.
    const FloatWindow old = window;
    window = FloatWindow::new_centered({}, metrics.max_width, 0.0f);
    window.has_close = false;
    window.resize_edges = ResizeEdges::None;
    window.movable = true;
    window.animate = animate;
    // 16 + 20 = 36 with the default metrics: the strip that moves the prompt ends at the bottom of
    // the title line.
    window.title_height = metrics.inset + metrics.title_line;
    window.target = 1.0f;
    window.duration = FloatWindow::kOpenDuration;
    // Reopening while the former prompt fades out at 0.4 goes on from 0.4 instead of jumping to 0;
    // without animation the prompt stands at 1 at once.
    window.progress = animate ? std::clamp(old.progress, 0.0f, 1.0f) : 1.0f;
    open_ = true;
    focused_ = true;
    caret_phase_ = 0.0f;
}

void Prompt::set_focused(bool on) noexcept {
    const bool now = on && open_;
    // Restarts the caret on the change to focused only; a host that repeats `true` each frame
    // would otherwise hold the blink at its start.
    if (now && !focused_) caret_phase_ = 0.0f;
    focused_ = now;
}

std::size_t Prompt::message_lines() const noexcept {
    if (!spec_) return 0;
    const std::string& message = spec_->message;
    // "a\nb\n" has two breaks, so 3 lines, less the trailing one: 2. An empty message and a lone
    // "\n" both give 1.
    std::size_t lines = static_cast<std::size_t>(std::count(message.begin(), message.end(), '\n')) + 1;
    // A trailing line break opens no line of its own.
    const std::size_t last_break = message.rfind('\n');
    if (last_break != std::string::npos && last_break + 1 == message.size()) --lines;
    return std::max<std::size_t>(lines, 1);
}

PromptLayout Prompt::layout(const Rect& host) const {
    PromptLayout placed;
    const float inset = metrics.inset, gap = metrics.section_gap;
    const float lines = static_cast<float>(message_lines());
    placed.has_input = spec_ && spec_->input.has_value();
    // Two message lines give 16 + 20 + 12 + 36 + 12 + 28 + 16 = 140; an input adds 12 + 30 + 0,
    // making 182.
    float content = inset + metrics.title_line + gap + lines * metrics.message_line + gap + metrics.button_height + inset;
    if (placed.has_input) content += gap + metrics.input_height + metrics.input_note;
    // A host 520 wide gives 440, one 300 wide gives 268; at 130 the minimum of 120 wins over the
    // 98 left between the margins.
    const float width = std::max(std::min(metrics.max_width, host.width - 2 * kPromptHostMargin), kMinWidth);
    const float height = std::min(content, host.height);
    // A dragged prompt keeps its position only; the size is computed afresh and the box clamped
    // again, so it follows a host that shrinks.
    placed.window =
        window.custom_position
            ? ui_core::clamp_into(host, {window.custom_position->x, window.custom_position->y, width, height}, kPromptHostMargin)
            : ui_core::align_in_rect(host, width, height, window.align, kPromptHostMargin);
    const Rect& box = placed.window;
    placed.title = {box.x + inset, box.y + inset, box.width - 2 * inset, metrics.title_line};
    const float message_y = box.y + inset + metrics.title_line + gap;
    placed.message = {box.x + inset, message_y, box.width - 2 * inset, lines * metrics.message_line};
    // Filled in even when there is no input, so readers must check `has_input` or `input_` first.
    placed.input = {box.x + inset, message_y + lines * metrics.message_line + gap, box.width - 2 * inset,
                    metrics.input_height};
    // Measured from the bottom edge, unlike the title and message: when the host caps the height,
    // the buttons move up with the edge.
    const Rect row{box.x + inset, box.y + box.height - inset - metrics.button_height, box.width - 2 * inset,
                   metrics.button_height};
    ui_core::LinearStyle style;
    style.scale = scale;
    style.cross = ui_core::CrossAlign::kCentre;
    style.justify = ui_core::Justify::kEnd;
    std::vector<ui_core::LinearItem> items;
    // Items follow the spec's button order, since `press`, `release` and `button_states` match
    // rectangles to buttons by index.
    for (std::size_t index = 0; index < label_widths_.size(); ++index) {
        ui_core::LinearItem item = ui_core::LinearItem::fixed(label_widths_[index] + 2 * metrics.button_label_inset);
        item.limited = true;
        item.limit = metrics.button_height;
        // The last button gets no gap, so the row ends flush with the inset.
        if (index + 1 < label_widths_.size()) item.margin[1] = metrics.button_gap;
        items.push_back(item);
    }
    placed.buttons = ui_core::layout_items(row, style, items);
    return placed;
}

bool Prompt::tick(float dt) {
    // The remainder keeps the phase below one period: 1.0 + 0.1 becomes 0.04. The window ticks
    // even when the prompt is closed, so that its closing animation can finish.
    if (open_) caret_phase_ = std::fmod(caret_phase_ + dt, kCaretPeriod);
    return window.tick(dt);
}

// While open, any press returns true, even one on bare panel, so nothing behind the prompt
// receives it.
bool Prompt::press(const Rect& host, Point at, ui_paint::FontSystem& fonts) {
    if (!open_) return false;
    const PromptLayout placed = layout(host);
    switch (window.press(placed.window, at)) {
        case PressResult::DragStarted:
            return true;  // the title strip moves the prompt
        case PressResult::Outside:
            // A click beside a prompt takes the keyboard from it and answers it with its cancel button.
            focused_ = false;
            if (spec_) choose(spec_->cancel_index);
            return true;
        default:
            break;
    }
    if (input_ && ui_splits::within(placed.input, at)) {
        // The width comes first, so that the click is resolved against the field's current size.
        input_->set_width(placed.input.width, fonts);
        input_->click_at(at.x - placed.input.x, at.y - placed.input.y, fonts);
        selecting_ = true;
        // The click gives the input the keyboard and starts its caret lit.
        focused_ = true;
        caret_phase_ = 0.0f;
        return true;
    }
    const std::optional<std::size_t> index = button_at(placed.buttons, at);
    // A press on a disabled button is swallowed but leaves `pressed_` empty, so its release
    // answers nothing.
    if (index && *index < buttons_.size() && buttons_[*index].enabled) {
        buttons_[*index].pressed = true;
        buttons_[*index].hovered = true;
        pressed_ = index;
    }
    return true;
}

void Prompt::drag(const Rect& host, Point at, ui_paint::FontSystem& fonts) {
    if (!open_) return;
    // A window drag wins over text selection, and both win over hovering. With a button held, the
    // pointer ends in `hover`: leaving the button clears its hover but keeps it pressed.
    if (window.drag.kind != DragState::Kind::None) {
        window.drag_to(host.x, host.y, at.x, at.y);
        return;
    }
    if (selecting_ && input_) {
        const Rect field = layout(host).input;
        // The editor takes field coordinates: it removes its inset, adds its scroll and clamps at 0.
        input_->drag_to(at.x - field.x, at.y - field.y, fonts);
        input_->mark_changed();
        return;
    }
    hover(host, at);
}

bool Prompt::hover(const Rect& host, Point at) {
    if (window.drag.kind != DragState::Kind::None) return window.drag_to(host.x, host.y, at.x, at.y);
    const std::optional<std::size_t> over = button_at(layout(host).buttons, at);
    bool changed = false;
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        // An empty optional equals no index, so a point off the buttons clears every hover flag.
        const bool now = over == index;
        changed |= buttons_[index].hovered != now;
        buttons_[index].hovered = now;
    }
    return changed;
}

void Prompt::release(const Rect& host, Point at) {
    if (!open_) return;
    window.end_drag();
    selecting_ = false;
    if (!pressed_) return;
    const std::size_t index = *pressed_;
    // Cleared before the hit test, so a release elsewhere also ends the press.
    pressed_.reset();
    if (index < buttons_.size()) buttons_[index].pressed = false;
    const PromptLayout placed = layout(host);
    if (index < placed.buttons.size() && ui_splits::within(placed.buttons[index], at)) choose(index);
}

bool Prompt::forget_pointer() {
    bool changed = pressed_.has_value();
    pressed_.reset();
    for (ui_core::Button& button : buttons_) {
        changed |= button.hovered || button.pressed;
        button.hovered = false;
        button.pressed = false;
    }
    return changed;
}

std::optional<CursorKind> Prompt::cursor_at(const Rect& host, Point at) const {
    return window.cursor_at(layout(host).window, at);
}

// True means the key was consumed, not that an answer was stored: a blank input and a disabled
// default button return true as well.
bool Prompt::confirm() {
    if (!open_ || !spec_) return false;
    // An input left blank answers nothing; the prompt stays open.
    if (input_ && trimmed(input_->text()).empty()) return true;
    const std::size_t index = spec_->default_index;
    // An index past the last button is still chosen, so a prompt without buttons can be confirmed
    // with index 0.
    if (index >= buttons_.size() || buttons_[index].enabled) choose(index);
    return true;
}

bool Prompt::cancel() {
    if (!open_ || !spec_) return false;
    choose(spec_->cancel_index);
    return true;
}

void Prompt::paste(std::string_view text, ui_paint::FontSystem& fonts) {
    if (!open_ || !input_) return;
    input_->insert_str(ui_edit::without_line_breaks(text), fonts);
    caret_phase_ = 0.0f;
}

void Prompt::choose(std::size_t index) {
    PromptOutcome outcome{index, std::nullopt};
    // The text goes with any answer, cancel included, so a host must decide by the index and not
    // by whether text is present.
    if (input_) outcome.text = trimmed(input_->text());
    outcome_ = std::move(outcome);
}

// The spec, input and label widths stay, because the prompt is still laid out and painted while it
// fades out.
void Prompt::dismiss() {
    open_ = false;
    focused_ = false;
    window.end_drag();
    window.close();
    if (pressed_ && *pressed_ < buttons_.size()) buttons_[*pressed_].pressed = false;
    pressed_.reset();
    outcome_.reset();
}

std::optional<PromptOutcome> Prompt::take_outcome() {
    std::optional<PromptOutcome> taken = std::move(outcome_);
    // A moved-from optional still holds a value; `dismiss` resets `outcome_`, which keeps the same
    // answer from being returned twice.
    if (taken) dismiss();
    return taken;
}

std::vector<std::uint8_t> Prompt::button_states(std::span<const Rect> rects) {
    std::vector<std::uint8_t> states;
    states.reserve(buttons_.size());
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        // With fewer rectangles than buttons, the remaining records keep their old rectangle but
        // still report a state.
        if (index < rects.size()) buttons_[index].rect = rects[index];
        states.push_back(buttons_[index].paint_state());
    }
    return states;
}

void Prompt::prepare_input(const PromptLayout& placed, ui_paint::FontSystem& fonts) {
    if (!input_ || !placed.has_input) return;
    // Width before reshaping, as the wrapping depends on it.
    input_->set_width(placed.input.width, fonts);
    input_->reshape(fonts);
    input_->prepare({}, placed.input.height);
}

}  // namespace velmar::ui_frames
