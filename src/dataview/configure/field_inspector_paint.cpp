// The field inspector painted: header, rows with their "feed" badges, the read-only note and
// the custom code; the pop-over and open lists in the overlay pass.
#include <algorithm>

#include "dataview/field_lists/clip_sink.hpp"
#include "dataview/configure/field_inspector.hpp"

namespace velmar::configure {

// Draws from labels and rects prepared beforehand and changes no state. The divider, title,
// display name and caption line go straight to the sink; the rows, note and code go through a clip
// below them, so they cannot draw over the header. With no subject, the hint takes the place of
// all that and painting stops there.
void FieldInspector::paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme,
                           float opacity) const {
    (void)theme;
    const ConfigMetrics& l = look;
    const Rect c = column;
    const ui_paint::Rgba caption = faded(colours.text_secondary, opacity);
    const ui_paint::Rgba body_text = faded(colours.text, opacity);
    sink.fill_rect({c.x - 10.0f, c.y, 1.0f, c.height}, faded(divider_strong_colour(false, colours), opacity));
    if (title_) draw_label(sink, *title_, c.x + 2.0f, c.y + 34.0f, c, caption);
    sink.fill_rect({c.x - 10.0f, c.y + 51.0f, c.width + 10.0f, 1.0f}, faded(divider_colour(false, colours), opacity));
    if (!subject_) {
        if (hint_) draw_label(sink, *hint_, c.x, c.y + 54.0f, c, faded(colours.muted_text(), opacity));
        return;
    }
    if (display_name_) draw_label(sink, *display_name_, c.x, c.y + 54.0f, c, body_text);
    if (caption_line_) draw_label(sink, *caption_line_, c.x, c.y + 74.0f, c, caption);

    // The clip starts 98 below the column's top and is 4 wider on both sides, which leaves room
    // for outlines drawn just outside a field. A column shorter than 98 gives a height of zero,
    // not a negative one.
    const Rect clip{c.x - 4.0f, c.y + 98.0f, c.width + 8.0f, std::max(c.height - 98.0f, 0.0f)};
    ClipSink cut(sink, clip);
    // Tests read_only_ itself, so the limit and filter rows can ask for a badge unconditionally.
    // The chip sits 6 to the right of the caption it follows, and without that caption there is
    // nothing to place it by.
    const auto badge = [&](const std::optional<Label>& after, float y) {
        if (!read_only_ || !badge_ || !after) return;
        const float width = 12.0f + badge_->shown_width();
        const Rect chip{c.x + after->shown_width() + 6.0f, y, width, 14.0f};
        // The radius is capped at 7, half the chip's height, and at half its width, so opposite
        // corners cannot overlap.
        cut.fill_framed_rect(chip, 1.0f, all_corners(std::min({colours.radius, 7.0f, width / 2.0f})),
                             faded(colours.border, opacity), faded(colours.inset_bg, opacity));
        draw_label(cut, *badge_, chip.x + 6.0f, chip.y, clip, body_text);
    };
    // The order matters: box, error outline, selection wash, text, then caret, so the wash lies
    // under the letters and the caret over them.
    const auto text_row = [&](const ui_edit::TextField& field, const std::optional<Label>& mirror, bool focused,
                              bool invalid) {
        const Rect r = field.rect;
        paint_field_box(cut, r, focused, colours, opacity);
        // The fill has zero alpha, so this adds a border around the box without covering it.
        if (invalid)
            cut.fill_framed_rect({r.x - 1.0f, r.y - 1.0f, r.width + 2.0f, r.height + 2.0f}, 2.0f,
                                 all_corners(colours.radius), faded(colours.error, opacity), ui_paint::Rgba{0, 0, 0, 0.0f});
        const float inset = field.style.padding;
        if (focused && field.has_selection)
            cut.fill_rect({r.x + inset + field.selection_x, r.y + 5.0f, field.selection_width, r.height - 10.0f},
                          faded(colours.accent_wash, opacity));
        // The text moves left by the field's scroll and is cut to the box less 2 at either side,
        // so a long value cannot spill out.
        if (mirror)
            draw_label(cut, *mirror, r.x + inset - field.h_scroll, r.y + (r.height - field.style.line_height) / 2.0f,
                       {r.x + 2.0f, r.y, std::max(r.width - 4.0f, 0.0f), r.height}, body_text);
        if (focused) cut.fill_rect({r.x + inset + field.caret_x, r.y + 6.0f, 1.5f, r.height - 12.0f}, faded(colours.accent, opacity));
    };

    if (name_caption_) draw_label(cut, *name_caption_, c.x, row_top(0), clip, caption);
    if (name_) text_row(*name_, name_mirror_, name_focused_, false);
    // Row 0 is the name, so combo 0 sits on row 1 and combo 3 on row 4; limit and filter follow on
    // rows 5 and 6.
    for (std::size_t combo = 0; combo < combos_.size(); ++combo) {
        const OptionList& list = combos_[combo];
        const float top = row_top(combo + 1);
        if (combo_captions_[combo]) draw_label(cut, *combo_captions_[combo], c.x, top, clip, caption);
        // Over a read-only feed this holds for placement and aggregation; format and sort keep
        // their full colour and caret.
        const bool lock = locked(static_cast<Combo>(combo));
        if (lock) badge(combo_captions_[combo], top);
        paint_select_field(cut, list.rect(), list.is_open(), list.face ? &*list.face : nullptr,
                           faded(colours.text, lock ? 0.4f : 1.0f), !lock && list.caret ? &*list.caret : nullptr,
                           l.body_line, 14.0f, colours, opacity);
    }
    if (limit_caption_) draw_label(cut, *limit_caption_, c.x, row_top(5), clip, caption);
    badge(limit_caption_, row_top(5));
    if (limit_) text_row(*limit_, limit_mirror_, limit_focused_, limit_invalid_);

    const Rect filter = filter_row_rect();
    if (filter_caption_) draw_label(cut, *filter_caption_, c.x, row_top(6), clip, caption);
    badge(filter_caption_, row_top(6));
    // The colour hangs on the exact word "None", so whatever builds summary_text_ must keep that
    // spelling.
    const ui_paint::Rgba summary = summary_text_ == "None" ? colours.muted_text() : colours.text;
    paint_select_field(cut, filter, popover_.is_open(), summary_label_ ? &*summary_label_ : nullptr,
                       faded(summary, read_only_ ? 0.4f : 1.0f),
                       !read_only_ && filter_caret_ ? &*filter_caret_ : nullptr, l.body_line, l.small_line, colours,
                       opacity);

    // A copy is narrowed to an 18-wide square for painting, while hidden_ keeps its own rect.
    CheckBox square = hidden_;
    square.button.rect.width = 18.0f;
    const Rect box = paint_check_box(cut, square, colours, opacity);
    if (hidden_caption_)
        draw_label(cut, *hidden_caption_, box.x + box.width + 8.0f,
                   hidden_.button.rect.y + (18.0f - l.small_line) / 2.0f, clip, body_text);

    const float note_top = filter.y + filter.height + 28.0f;
    float y = note_top + 10.0f;
    if (read_only_) {
        for (const Label& line : note_lines_) {
            draw_label(cut, line, c.x, y, clip, caption);
            y += 14.0f;
        }
        if (link_label_) {
            if (link_.hovered || link_.pressed)
                cut.fill_rounded_rect_uniform(link_.rect, 3.0f, faded(colours.overlay, opacity));
            draw_label(cut, *link_label_, link_.rect.x, link_.rect.y, clip, faded(colours.accent, opacity));
        }
    }
    if (code_caption_) {
        // Placed from note_height(), not from the y reached above, so the code's position does not
        // depend on the loop that drew the note.
        const float code_top = note_top + note_height() + 24.0f;
        draw_label(cut, *code_caption_, c.x, code_top, clip, caption);
        for (std::size_t line = 0; line < code_lines_.size(); ++line)
            draw_label(cut, code_lines_[line], c.x + 6.0f, code_top + 16.0f + 14.0f * static_cast<float>(line), clip,
                       body_text);
    }
}

// Takes the plain sink without the column's clip, so pop-ups can reach beyond the column. Open
// lists are painted after the pop-over and so lie above it.
void FieldInspector::paint_overlays(ui_paint::PaintSink& sink, const ConfigColours& colours,
                                    const ui_paint::Theme& theme) const {
    popover_.paint(sink, colours, theme);
    for (const OptionList& list : combos_) list.paint_open(sink, look, colours);
}

}  // namespace velmar::configure
