/*
 * Adapts the shared text core to a one-line field, a wrapping input and a small dialog, mainly by
 * translating host coordinates and cleaning inserted text. The one-line field gets a width so
 * large that it does not wrap, and does its own sideways scrolling. The dialog forwards presses to
 * its input and derives its layout afresh from the anchor and area, so painting and hit testing
 * must use the same two rectangles. The host has to set the field's rectangle before calling
 * prepare, which measures the visible width from it.
 */
#include "ui/ui_edit/text_field.hpp"

#include <algorithm>

#include "ui/ui_edit/unicode.hpp"

namespace velmar::ui_edit {
namespace {

// All four edges count as inside, so a point on the far right or bottom edge is a hit.
bool inside(const render_core::RectF& rect, float x, float y) noexcept {
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

}  // namespace

bool printable_char(char32_t c) noexcept { return !(c < 0x20 || (c >= 0x7F && c <= 0x9F)); }

// Works byte by byte, since these two values never occur inside a multi-byte UTF-8 character.
// Nothing replaces a break, so the words on either side are joined.
std::string without_line_breaks(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') kept += c;
    return kept;
}

// ---- TextField

TextField::TextField(std::string hint_text, std::string_view initial, CharFilter accept, FieldStyle field_style,
                     FontSystem& fonts)
    : edit(field_style.font_size, field_style.line_height, field_style.padding, field_style.family, fonts),
      style(std::move(field_style)), hint(std::move(hint_text)), filter(std::move(accept)) {
    // `edit` is declared before `style`, so it has read field_style before that is moved from.
    edit.set_width(kOneLine, fonts);
    // The initial text does not pass through `filter`; only insert_text applies it.
    edit.insert_str(without_line_breaks(initial), fonts);
    rect.height = style.height;
}

// An empty filter accepts everything, though insert_str still drops control characters. The kept
// text goes in with one call, so the field is shaped once.
void TextField::insert_text(std::string_view text, FontSystem& fonts) {
    const std::string flat = without_line_breaks(text);
    std::string kept;
    kept.reserve(flat.size());
    for (std::size_t at = 0; at < flat.size();) {
        const Decoded decoded = decode(flat, at);
        if (!filter || filter(decoded.code_point)) kept.append(flat, at, decoded.length);
        at += decoded.length;
    }
    edit.insert_str(kept, fonts);
}

// The comparison covers every style member, so a change to the paint sizes alone also reshapes.
// The rectangle keeps its position and width and takes only the new height.
void TextField::set_style(const FieldStyle& next, FontSystem& fonts) {
    if (next == style) return;
    style = next;
    rect.height = style.height;
    edit.set_layout_metrics(style.font_size, style.line_height, style.padding, fonts);
    // set_layout_metrics does not touch the family, so a new one has to be stored and then applied
    // by restyle.
    if (style.family != edit.family()) {
        edit.set_family(style.family);
        edit.restyle(fonts);
    }
}

bool TextField::prepare(FontSystem& fonts) {
    // True after set_style, which leaves a marker in place of the width.
    if (edit.field_width() != kOneLine) edit.set_width(kOneLine, fonts);
    edit.reshape(fonts);
    edit.prepare(SpellCheck{}, style.line_height);
    const float cursor = edit.cursor_visible() ? edit.cursor_x() : 0.0f;
    const float visible = std::max(rect.width - 2.0f * style.padding, 0.0f);
    // The view moves only when the cursor would leave it. With 84 px visible and a scroll of 36, a
    // cursor at 90 changes nothing and the caret is at 54; a cursor at 10 pulls the scroll back to
    // 10 and the caret to 0.
    if (cursor - h_scroll > visible) h_scroll = cursor - visible;
    h_scroll = std::min(h_scroll, cursor);
    caret_x = std::min(std::max(cursor - h_scroll, 0.0f), visible);
    const auto& rects = edit.selection_rects();
    if (!rects.empty()) {
        const render_core::RectF& first = rects.front();  // one line: one rectangle
        // Both ends are cut to the visible part: a selection from 30 to 60 with a scroll of 36
        // starts at 0 and is 24 wide.
        selection_x = std::max(first.x - h_scroll, 0.0f);
        selection_width = std::max(std::min(first.x + first.width - h_scroll, visible) - selection_x, 0.0f);
        has_selection = true;
    } else {
        has_selection = false;
        // Without a selection the span collapses onto the caret.
        selection_x = caret_x;
        selection_width = 0.0f;
    }
    return has_selection;
}

// With the field at x 0, scroll 36 and padding 8, a pointer at 50 is at 78 in the text. A pointer
// left of the text gives 0.
float TextField::text_x(float x) const noexcept {
    return std::max(std::max(x - rect.x + h_scroll, 0.0f) - style.padding, 0.0f);
}

// Calls the editor directly because text_x has already removed the padding, which
// TextEdit::click_at would subtract again. The height is always the middle of the line, so the
// pointer's y plays no part. mark_changed is needed because this path skips TextEdit's own flags.
void TextField::click_at_x(float x, FontSystem& fonts) {
    edit.editor().set_anchor(std::nullopt);
    edit.editor().click(to_text_pixel(text_x(x)), to_text_pixel(text_y()), fonts);
    edit.mark_changed();
}

void TextField::drag_to_x(float x, FontSystem& fonts) {
    edit.editor().drag(to_text_pixel(text_x(x)), to_text_pixel(text_y()), fonts);
    edit.mark_changed();
}

// ---- TextInput

void TextInput::insert_str(std::string_view text, FontSystem& fonts) {
    edit.insert_str(without_line_breaks(text), fonts);
}

// take_text_trimmed serves only to empty the input here. Everything ends up selected, ready to be
// typed over.
void TextInput::replace_text(std::string_view text, FontSystem& fonts) {
    edit.take_text_trimmed(fonts);
    edit.insert_str(without_line_breaks(text), fonts);
    edit.select_all(fonts);
}

// The view is one line high, so when the text wraps, prepare scrolls to the row that holds the
// cursor.
void TextInput::layout(const render_core::RectF& rect, FontSystem& fonts) {
    if (rect.width != edit.field_width()) edit.set_width(rect.width, fonts);
    edit.reshape(fonts);
    edit.prepare(SpellCheck{}, edit.line_height());
}

// A press outside changes nothing, not even the focus; dropping that is up to the owner.
bool TextInput::press(const render_core::RectF& rect, float x, float y, FontSystem& fonts) {
    if (!inside(rect, x, y)) return false;
    edit.click_at(x - rect.x, y - rect.y, fonts);
    focused = true;
    return true;
}

// There is no bounds test, so a drag that began in the input keeps selecting after the pointer
// leaves it.
void TextInput::drag_to(const render_core::RectF& rect, float x, float y, FontSystem& fonts) {
    if (focused) edit.drag_to(x - rect.x, y - rect.y, fonts);
}

// The ends are already trimmed, so only breaks between words are left to replace.
std::optional<std::string> TextInput::take_line(FontSystem& fonts) {
    auto taken = edit.take_text_trimmed(fonts);
    if (taken) std::replace_if(taken->begin(), taken->end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return taken;
}

void TextInput::clear(FontSystem& fonts) {
    edit.take_text_trimmed(fonts);
    focused = false;
}

// ---- InputBox

void InputBox::open_with(std::string_view title_text, std::string_view initial, FontSystem& fonts) {
    title = std::string(title_text);
    input.replace_text(initial, fonts);
    open = true;
    input.focused = false;
}

// With 18 px lines and no note the height is 40 + 28 + 10 + 26 + 12 = 116.
InputBoxGeometry InputBox::geometry(const render_core::RectF& anchor, const render_core::RectF& area) const noexcept {
    const float line = input.edit.line_height();
    const float note_height = note ? 22.0f : 0.0f;
    const float height = 40.0f + note_height + (line + 10.0f) + 10.0f + 26.0f + 12.0f;
    const float box_width = std::min(width, area.width);
    // Aligns the right edges of box and anchor, then shifts the box into the area. The outer max
    // comes last, so the left and top edges win when the area is too small.
    const float x = std::max(std::min(anchor.x + anchor.width - box_width, area.x + area.width - box_width), area.x);
    // The box sits 4 px below the anchor, but slides up when it does not fit, even over the
    // anchor: with the anchor's bottom at 380 in a 400 px area, a 116 px box starts at 284.
    const float y = std::max(std::min(anchor.y + anchor.height + 4.0f, area.y + area.height - height), area.y);
    InputBoxGeometry geometry;
    geometry.box = {x, y, box_width, height};
    geometry.field = {x + 12.0f, y + 40.0f + note_height, box_width - 24.0f, line + 10.0f};
    const float buttons_y = geometry.field.y + geometry.field.height + 10.0f;
    geometry.confirm = {x + box_width - 12.0f - 68.0f, buttons_y, 68.0f, 26.0f};
    geometry.cancel = {geometry.confirm.x - 8.0f - 68.0f, buttons_y, 68.0f, 26.0f};
    return geometry;
}

// A closed box answers Ignored, so the host can pass the press on. The buttons and the field lie
// within the box, so they are tested before it; a press outside closes it as a cancel.
InputOutcome InputBox::press(const render_core::RectF& anchor, const render_core::RectF& area, float x, float y,
                             FontSystem& fonts) {
    if (!open) return {};
    const InputBoxGeometry at = geometry(anchor, area);
    if (inside(at.confirm, x, y)) return take_answer(fonts);
    if (inside(at.cancel, x, y)) {
        close();
        return {InputOutcome::Kind::Cancelled, {}};
    }
    if (input.press(at.field, x, y, fonts)) return {InputOutcome::Kind::Consumed, {}};
    if (inside(at.box, x, y)) return {InputOutcome::Kind::Consumed, {}};
    close();
    return {InputOutcome::Kind::Cancelled, {}};
}

void InputBox::drag_to(const render_core::RectF& anchor, const render_core::RectF& area, float x, float y,
                       FontSystem& fonts) {
    if (!open || !input.focused) return;
    input.drag_to(geometry(anchor, area).field, x, y, fonts);
}

InputOutcome InputBox::take_answer(FontSystem& fonts) {
    if (!open) return {};
    auto line = input.take_line(fonts);
    // A blank answer is Consumed and the box stays open, with its input now empty.
    if (!line) return {InputOutcome::Kind::Consumed, {}};
    close();
    return {InputOutcome::Kind::Submitted, std::move(*line)};
}

}  // namespace velmar::ui_edit
