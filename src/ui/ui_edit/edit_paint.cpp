/*
 * Paints text editors, single-line fields and a small input box into a paint sink, laying frame,
 * selection, text and caret over each other in that order. Shaped text is kept in two growing
 * lists of buffers, one for edited text and one for labels; the caller picks the slot, and its
 * text is set again only when something changed. The input box paints its field through
 * paint_input, which relies on paint_edit, while the two field painters draw their one line
 * themselves, shifted by the horizontal scroll.
 */
#include "ui/ui_edit/edit_paint.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "paint/ui_paint/widgets.hpp"
#include "base/unicode.hpp"
#include "ui/ui_edit/unicode.hpp"

namespace velmar::ui_edit {
namespace {

using ui_paint::Rect;
using ui_paint::Rgba;

constexpr Rgba kSquiggle{214, 48, 49, 1.0f};

// Text colours arrive as packed words and the other theme colours as linear values; this and fill
// turn them into the one colour type the sink takes.
Rgba ink(std::uint32_t word) { return ui_paint::from_word(word); }
Rgba fill(const ui_paint::Linear& colour) { return ui_paint::from_linear(colour); }

// Leaves an unchanged buffer alone, so repainting does not set its text again. Only family and
// weight are compared, the two attributes the callers here fill in; a caller that sets another one
// must add it to this test.
void set_if_changed(ui_paint::TextBuffer& buffer, std::string_view text, const ui_paint::TextAttrs& attrs) {
    if (buffer.text() != text || buffer.attrs().family != attrs.family || buffer.attrs().weight != attrs.weight)
        buffer.set_text(text, attrs);
}

// A paragraph's direction from its first strong character: true for right to left, none
// without a strong character.
std::optional<bool> first_strong_rtl(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = decode(text, at);
        // A step of at least one byte keeps the loop moving if a decode reports length 0.
        at += std::max<std::size_t>(decoded.length, 1);
        // Below "A" there are only controls, blanks, digits and punctuation, none of them strong,
        // so the property lookup is skipped.
        if (decoded.code_point < 0x41) continue;
        const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(decoded.code_point));
        if (property->bidi_class == UTF8PROC_BIDI_CLASS_L) return false;
        if (property->bidi_class == UTF8PROC_BIDI_CLASS_R || property->bidi_class == UTF8PROC_BIDI_CLASS_AL) return true;
    }
    return std::nullopt;
}

// A wrapped row is shaped as a paragraph of its own, which would take its direction from its own
// first strong character; the caret orders the row by its whole line's levels. When the two
// directions differ the row is headed by the line's directional mark (zero width), so that the
// row is painted in the order the caret walks.
std::string_view row_text(std::string_view line, const VisualLine& row, std::string& scratch) {
    const std::string_view text = line.substr(row.start, row.end - row.start);
    const bool wrapped = row.start > 0 || row.end < line.size();
    // A row that covers its whole line takes the right direction by itself, and a line of plain
    // ASCII has no right-to-left characters. Both cases return a view of the line without a copy.
    if (!wrapped || std::all_of(line.begin(), line.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
        return text;
    // No strong character counts as left to right on both sides of the comparison. For example, a
    // Hebrew line wrapped so that a row begins with a Latin word gives true here and false for the
    // row, so the row needs a mark.
    const bool line_rtl = first_strong_rtl(line).value_or(false);
    if (first_strong_rtl(text).value_or(false) == line_rtl) return text;
    // The returned view now points into scratch, so it lasts only until the caller reuses scratch
    // for the next row.
    scratch.assign(line_rtl ? "\xE2\x80\x8F" : "\xE2\x80\x8E");  // RLM or LRM
    scratch.append(text);
    return scratch;
}

}  // namespace

// Metrics and text are brought up to date before shaping, which depends on both. Slots are added
// on demand and kept for later frames.
const ui_paint::TextBuffer& EditPaint::row_buffer(std::size_t slot, std::string_view text, const TextEdit& edit,
                                                  FontSystem& fonts) {
    while (rows_.size() <= slot) rows_.emplace_back(edit.font_size(), edit.line_height());
    ui_paint::TextBuffer& buffer = rows_[slot];
    // paint_edit and the field painters all start at slot 0, so a slot may still hold the sizes of
    // another editor.
    if (buffer.font_size() != edit.font_size() || buffer.line_height() != edit.line_height())
        buffer.set_metrics(edit.font_size(), edit.line_height());
    ui_paint::TextAttrs attrs;
    attrs.family = edit.family();
    set_if_changed(buffer, text, attrs);
    buffer.shape(fonts);
    return buffer;
}

// Slot 0 serves hints and placeholders, 1 to 4 the texts of the input box. A new label painted
// together with these needs a slot of its own, or the two would overwrite each other's text.
const ui_paint::TextBuffer& EditPaint::label_buffer(std::size_t slot, std::string_view text, float size, float line,
                                                    std::uint16_t weight, FontSystem& fonts) {
    while (labels_.size() <= slot) labels_.emplace_back(size, line);
    ui_paint::TextBuffer& buffer = labels_[slot];
    if (buffer.font_size() != size || buffer.line_height() != line) buffer.set_metrics(size, line);
    ui_paint::TextAttrs attrs;
    attrs.weight = weight;
    set_if_changed(buffer, text, attrs);
    buffer.shape(fonts);
    return buffer;
}

// Row tops are measured from the start of the content, so the scroll is taken off here; selection,
// squiggle and cursor positions are used just as the edit reports them. The origin is the outer
// corner, with the padding added inside.
void EditPaint::paint_edit(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const TextEdit& edit,
                           float origin_x, float origin_y, const Rect& clip, bool focused, FontSystem& fonts,
                           float shift_x) {
    const float left = origin_x + edit.padding() - shift_x, top = origin_y + edit.padding();
    for (const Rect& rect : edit.selection_rects())
        sink.fill_rect({left + rect.x, top + rect.y, rect.width, rect.height}, fill(theme.accent_soft));
    // Only the rows in view are shaped for painting.
    std::size_t slot = 0;
    std::string scratch;
    for (const VisualLine& row : edit.editor().visual_lines()) {
        const float y = row.top - edit.scroll();
        // Stopping at the first row below the view relies on rows being in order from top to
        // bottom. With a scroll of 30 and rows 20 high, the first row ends at -10 and is skipped,
        // while the second starts at -10 and is painted.
        if (y + row.height <= 0.0f) continue;
        if (y >= edit.view_height()) break;
        const std::string& line = edit.editor().lines()[row.line];
        // Slots count visible rows, not lines, so the number used depends on the view and not on
        // the length of the text. Scrolling by a row moves each text to another slot, where it is
        // set again.
        const auto& buffer = row_buffer(slot++, row_text(line, row, scratch), edit, fonts);
        sink.text(buffer, left, top + y, clip, ink(theme.text_word));
    }
    for (const Rect& squiggle : edit.squiggles())
        sink.fill_rect({left + squiggle.x, top + squiggle.y, squiggle.width, squiggle.height}, kSquiggle);
    if (focused && edit.cursor_visible())
        sink.fill_rect({left + edit.cursor_x(), top + edit.cursor_y(), 1.5f, edit.line_height()},
                       ink(theme.text_word));
}

void EditPaint::paint_field(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const TextField& field,
                            bool focused, FontSystem& fonts, bool caret) {
    const Rect& rect = field.rect;
    // A positive first paint value in the field's style overrides the theme's corner radius.
    const float radius = field.style.paint[0] > 0.0f ? field.style.paint[0] : theme.corner_radius;
    const Rgba border = fill(focused ? theme.accent : theme.border);
    sink.fill_framed_rect(rect, 1.0f, {radius, radius, radius, radius}, border, fill(theme.surface));
    const float pad = field.style.padding;
    // A field narrower than its two paddings gets an inner width of zero, not a negative one.
    const Rect inner{rect.x + pad, rect.y, std::max(rect.width - 2.0f * pad, 0.0f), rect.height};
    // One line, centred vertically in the field.
    const float line_top = rect.y + (rect.height - field.style.line_height) / 2.0f;
    // Blanks count as text here and hide the hint, unlike in paint_text_field, which trims each
    // line first.
    if (field.edit.editor().lines().front().empty() && field.edit.editor().lines().size() == 1 && !field.hint.empty()) {
        const auto& hint = label_buffer(0, field.hint, field.style.font_size, field.style.line_height, 400, fonts);
        sink.text(hint, inner.x, line_top, inner, ink(theme.muted_text_word));
    }
    if (field.has_selection) {
        // Text in both directions can split a selection into pieces on screen.
        for (const render_core::RectF& piece : field.edit.selection_rects()) {
            // Pieces are placed in the unscrolled line, so each is shifted and cut to the inner
            // width. With a scroll of 50, a piece from 30 to 80 is filled from 0 to 30; one
            // scrolled out of view ends with right not above x and is dropped.
            const float x = std::max(piece.x - field.h_scroll, 0.0f);
            const float right = std::min(piece.x + piece.width - field.h_scroll, inner.width);
            if (right > x) sink.fill_rect({inner.x + x, line_top, right - x, field.style.line_height}, fill(theme.accent_soft));
        }
    }
    const std::string& line = field.edit.editor().lines().front();
    if (!line.empty()) {
        const auto& buffer = row_buffer(0, line, field.edit, fonts);
        sink.text(buffer, inner.x - field.h_scroll, line_top, inner, ink(theme.text_word));
    }
    // caret_x is added without taking off h_scroll, unlike the text above, so it has to be the
    // offset as seen on screen.
    if (focused && caret)
        sink.fill_rect({inner.x + field.caret_x, line_top, 1.5f, field.style.line_height}, ink(theme.text_word));
}

// Both fill entries get the same surface colour, so focus does not change the background until a
// caller sets the second entry, the one paint_text_field uses with focus.
FieldLook FieldLook::from_theme(const ui_paint::Theme& theme) {
    FieldLook look;
    look.radius = theme.corner_radius;
    look.fill = {theme.surface, theme.surface};
    look.border = theme.border;
    look.selection = theme.accent_soft;
    look.caret = ui_paint::to_linear(ui_paint::from_word(theme.text_word));
    look.text_ink = theme.text_word;
    return look;
}

// Takes its colours from look instead of the theme. Any state other than zero counts as focused,
// and both the selection and the caret need focus to appear.
void EditPaint::paint_text_field(ui_paint::PaintSink& sink, const TextField& field,
                                 std::optional<std::string_view> placeholder, std::uint8_t state, bool caret_visible,
                                 const FieldLook& look, Rgba placeholder_colour, float opacity, FontSystem& fonts) {
    const Rect& rect = field.rect;
    if (rect.width <= 0.0f) return;
    // Each colour drawn below passes through this, so the field fades as a whole; a new drawing
    // step must use it too.
    const auto faded = [opacity](Rgba colour) {
        colour.a *= opacity;
        return colour;
    };
    const bool focused = state != 0;
    // Capped at half the height, where the ends become half circles: a field 20 high with a radius
    // of 16 gets 10.
    const float radius = std::min(look.radius, rect.height * 0.5f);
    sink.fill_framed_rect(rect, 1.0f, {radius, radius, radius, radius}, faded(fill(look.border)),
                          faded(fill(look.fill[focused ? 1 : 0])));
    const float pad = field.style.padding;
    const Rect inner{rect.x + pad, rect.y, std::max(rect.width - 2.0f * pad, 0.0f), rect.height};
    const float line_top = rect.y + (rect.height - field.style.line_height) * 0.5f;
    const auto& lines = field.edit.editor().lines();
    // Text made only of whitespace gives way to the placeholder, and its selection is not drawn
    // either, though the caret still is. An empty list of lines also counts as blank, so
    // lines.front() below is reached only when there is a line.
    const bool blank = std::ranges::all_of(lines, [](const std::string& line) { return unicode::trim(line).empty(); });
    if (blank) {
        if (placeholder && !placeholder->empty()) {
            const auto& hint = label_buffer(0, *placeholder, field.style.font_size, field.style.line_height, 400, fonts);
            sink.text(hint, inner.x, line_top, inner, faded(placeholder_colour));
        }
    } else {
        if (field.has_selection && focused) {
            for (const render_core::RectF& piece : field.edit.selection_rects()) {
                const float x = std::max(piece.x - field.h_scroll, 0.0f);
                const float right = std::min(piece.x + piece.width - field.h_scroll, inner.width);
                if (right > x)
                    sink.fill_rect({inner.x + x, line_top, right - x, field.style.line_height}, faded(fill(look.selection)));
            }
        }
        const auto& buffer = row_buffer(0, lines.front(), field.edit, fonts);
        sink.text(buffer, inner.x - field.h_scroll, line_top, inner, faded(ink(look.text_ink)));
    }
    // Rounding starts the thin caret on a whole coordinate, so it does not blur over two columns
    // as it moves.
    if (caret_visible && focused)
        sink.fill_rect({std::round(inner.x + field.caret_x), line_top, 1.0f, field.style.line_height}, faded(fill(look.caret)));
}

// The whole rect serves as both origin and clip, because paint_edit adds the padding itself. The
// caret needs focus here as well as the caller's flag.
void EditPaint::paint_input(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const TextInput& input,
                            const Rect& rect, FontSystem& fonts, bool caret) {
    const float radius = theme.corner_radius;
    sink.fill_framed_rect(rect, 1.0f, {radius, radius, radius, radius}, fill(input.focused ? theme.accent : theme.border),
                          fill(theme.surface));
    paint_edit(sink, theme, input.edit, rect.x, rect.y, rect, input.focused && caret, fonts);
}

void EditPaint::paint_input_box(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const InputBox& box,
                                const Rect& anchor, const Rect& area, FontSystem& fonts, bool caret) {
    if (!box.open) return;
    // One geometry result places the panel, the field and both buttons, so they stay in step when
    // the box moves with its anchor.
    const InputBoxGeometry at = box.geometry(anchor, area);
    const float radius = theme.corner_radius + 2.0f;
    sink.fill_framed_rect(at.box, 1.0f, {radius, radius, radius, radius}, fill(theme.border), fill(theme.panel));
    const auto& title = label_buffer(1, box.title, 13.0f, 20.0f, 600, fonts);
    sink.text(title, at.box.x + 12.0f, at.box.y + 12.0f, at.box, ink(theme.text_word));
    // The title's line runs from 12 to 32 below the top of the box, so the note at 40 leaves a gap
    // of 8.
    if (box.note) {
        const auto& note = label_buffer(2, *box.note, 12.0f, 18.0f, 400, fonts);
        sink.text(note, at.box.x + 12.0f, at.box.y + 40.0f, at.box, ink(theme.secondary_text_word));
    }
    paint_input(sink, theme, box.input, at.field, fonts, caret);
    const auto& confirm = label_buffer(3, box.button_label, 13.0f, 18.0f, 500, fonts);
    const auto& cancel = label_buffer(4, "Cancel", 13.0f, 18.0f, 400, fonts);
    // Both buttons are painted in their resting look, whatever the pointer is doing.
    ui_paint::paint_button(sink, at.cancel, ui_paint::ButtonStyle::Plain, ui_paint::LookState::Rest, 1.0f, 1.0f,
                           &cancel, 18.0f, theme);
    ui_paint::paint_button(sink, at.confirm, ui_paint::ButtonStyle::Primary, ui_paint::LookState::Rest, 1.0f, 1.0f,
                           &confirm, 18.0f, theme);
}

}  // namespace velmar::ui_edit
