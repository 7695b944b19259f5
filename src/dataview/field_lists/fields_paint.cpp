// The Fields tab painted from what its layout placed.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "dataview/field_lists/clip_sink.hpp"
#include "dataview/field_lists/fields_panel.hpp"
#include "dataview/field_lists/paint_helpers.hpp"

namespace velmar::configure {

// Draws back to front, so the order of the blocks matters: fills come before the texts on them,
// and the scrollbar thumbs come after both lists. The method is const, yet it writes the frame's
// palette into the row painters and the pointer into the selected table. These have to be set
// before the tables paint, since the renderers take their colours from there. Every colour is
// multiplied by alpha, so the panel fades as a whole.
void FieldsPanel::paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme,
                        float alpha) const {
    const ConfigMetrics& l = look_;
    const Rect b = bounds;
    const ui_paint::Rgba secondary = faded(colours.text_secondary, alpha);
    // A width of zero drops the search box, the left heading and the available list together.
    const float aw = available_width();
    const bool available_shown = aw > 0.0f;

    // Search box with its selection, caret and text or placeholder, while the available column shows.
    if (available_shown) {
        const Rect s = search_rect_;
        paint_field_box(sink, s, search_focused_, colours, alpha);
        const float inset = search_.style.padding;
        if (search_focused_ && search_.has_selection)
            sink.fill_rect({s.x + inset + search_.selection_x, s.y + 5.0f, search_.selection_width, s.height - 10.0f},
                           faded(colours.accent_wash, alpha));
        if (search_focused_)
            sink.fill_rect({s.x + inset + search_.caret_x, s.y + 6.0f, 1.5f, s.height - 12.0f}, faded(colours.accent, alpha));
        // The text is shifted left by h_scroll, so it may start before the box; this clip, 2
        // inside each side, hides the part that has scrolled out.
        const Rect text_clip{s.x + 2.0f, s.y, std::max(s.width - 4.0f, 0.0f), s.height};
        const float text_x = s.x + inset - search_.h_scroll;
        const float text_y = s.y + (s.height - search_.style.line_height) / 2.0f;
        // A focused but empty box takes this branch too, so the placeholder disappears on focus
        // and not with the first character.
        if (!shown_search_.empty() || search_focused_) {
            if (search_label_) draw_label(sink, *search_label_, text_x, text_y, text_clip, faded(colours.text, alpha));
        } else if (placeholder_label_) {
            draw_label(sink, *placeholder_label_, text_x, text_y, text_clip, secondary);
        }
    }

    // Headings and the rule under them.
    const float heading_y = b.y + l.header_height + l.gap_xs;
    const bool available_heading = available_heading_ && available_shown;
    if (available_heading) draw_label(sink, *available_heading_, b.x + 2.0f, heading_y, b, secondary);
    if (selected_heading_) draw_label(sink, *selected_heading_, selected_rect_.x + 2.0f, heading_y, b, secondary);
    if (available_heading || selected_heading_) {
        const float offset = available_shown ? aw + l.pad : 0.0f;
        // Without rule_end the rule spans the panel, but reaches at least 1 past the start of the
        // selected column. With a column of 250 and a pad of 12 it is never shorter than 263.
        const float end = rule_end ? *rule_end : b.x + std::max(b.width, offset + 1.0f);
        sink.fill_rect({b.x, heading_y + l.small_line + l.gap_s / 2.0f, std::max(end - b.x, 0.0f), 1.0f},
                       faded(divider_colour(false, colours), alpha));
    }

    // The Pivot/Tree switch.
    std::array<const ui_paint::TextBuffer*, 2> labels{};
    std::size_t shown = 0;
    for (const Label& label : switch_labels_)
        if (shown < labels.size()) labels[shown++] = &label.buffer();
    switch_.paint(sink, std::span(labels.data(), shown), l.body_line, theme, alpha * (switch_.enabled ? 1.0f : 0.4f));

    // Selected fields, section by section.
    const RowPalette palette = RowPalette::from(colours);
    {
        // The table paints its rows: the selected field on the accent wash, the hovered entry
        // (while no field is carried) on the overlay.
        row_painter_->palette = palette.faded(alpha);
        // An explicit table palette takes precedence over the theme's. It is copied, so the
        // changes below last for this frame only.
        table::TablePalette ink = table_palette_ ? *table_palette_ : table::table_palette_for_theme(theme);
        ink.tone_3 = faded(colours.accent_wash, alpha);
        ink.text_wash = faded(colours.overlay, alpha);
        ink.corner_radius = colours.radius;
        // Withholding the pointer is what turns off the hover effect during a drag or when no row
        // is hovered.
        selected_table_.pointer = hovered_row_ && !drag_ ? pointer_ : std::nullopt;
        // paint() is given no sink; the drawing into this one happens in paint_overlay(), through
        // the clip that holds the rows inside the list.
        selected_table_.paint(fonts_, ink, scale_);
        ClipSink clip(sink, selected_rect_);
        selected_table_.paint_overlay(clip);
        // The focused row's box fades out over the last 0.48 s of its 1.2 s, and with its row.
        if (const auto flashing = flash()) {
            const auto& [r, remaining] = *flashing;
            // The flash names its row by list and entry, while row_alpha() needs the key, hence
            // the search. If the row is no longer in rows_, the box is drawn without the row's own
            // fade.
            const auto row = std::ranges::find_if(
                rows_, [&](const SelectedRow& r) { return r.list == flash_->list && r.entry == flash_->entry; });
            const float row_alpha = row != rows_.end() ? selected_table_.row_alpha(row->key) : 1.0f;
            // Full strength until 0.48 s remain, then a linear fade: 0.24 s left gives 0.5.
            const ui_paint::Rgba ink = faded(colours.accent, row_alpha * std::min(remaining / 0.48f, 1.0f) * alpha);
            // Four bands of 2 that meet without overlapping, so the corners do not look darker
            // while the colour is translucent.
            clip.fill_rect({r.x, r.y, r.width, 2.0f}, ink);
            clip.fill_rect({r.x, r.y + r.height - 2.0f, r.width, 2.0f}, ink);
            clip.fill_rect({r.x, r.y + 2.0f, 2.0f, r.height - 4.0f}, ink);
            clip.fill_rect({r.x + r.width - 2.0f, r.y + 2.0f, 2.0f, r.height - 4.0f}, ink);
        }
        // hovered_row_ is used as an index into rows_ below, so it must be reset or updated
        // whenever the rows are rebuilt. The button fades with its row.
        if (remove_rect_.width > 0.0f && hovered_row_ && !drag_) {
            const Rect k = remove_rect_;
            const float button_alpha = alpha * selected_table_.row_alpha(rows_[*hovered_row_].key);
            if (remove_hovered_)
                clip.fill_rounded_rect(k, all_corners(std::min(colours.radius, k.height / 2.0f)),
                                       faded(remove_pressed_ ? colours.overlay : colours.accent_wash, button_alpha));
            if (remove_glyph_)
                draw_label(clip, *remove_glyph_, k.x + (k.width - remove_glyph_->shown_width()) / 2.0f,
                           k.y + (k.height - l.small_line) / 2.0f, k,
                           faded(remove_hovered_ ? colours.text : colours.muted_text(), button_alpha));
        }
    }

    // Available fields, or the wait for them.
    if (!available_shown) {
        // The feeds form before it has fields to offer: no available column at all.
    } else if (!model_.loaded()) {
        if (loading_label_) draw_label(sink, *loading_label_, b.x + 8.0f, b.y + list_top() + 16.0f, available_rect_, secondary);
    } else {
        // The table paints its rows: the hovered one (while no field is carried) on the overlay.
        plain_painter_->palette = palette.faded(alpha);
        // A fresh palette, since the washes differ from the selected list: tone_3 is cleared, so
        // no row here gets the accent wash, and the hover wash becomes fully transparent during a
        // drag.
        table::TablePalette ink = table_palette_ ? *table_palette_ : table::table_palette_for_theme(theme);
        ink.text_wash = drag_ ? ui_paint::Rgba{} : faded(colours.overlay, alpha);
        ink.tone_3 = {};
        ink.corner_radius = colours.radius;
        available_table_.paint(fonts_, ink, scale_);
        ClipSink clip(sink, available_rect_);
        available_table_.paint_overlay(clip);
    }
    // The lists' scrollbar thumbs, while the pointer is over a list whose rows overflow it.
    for (const bool selected : {false, true}) {
        // The fade runs from 0 to hide a thumb completely; 0.45 is its strength when fully shown,
        // so a fade of 0.5 gives an opacity of 0.225 before alpha.
        const float shown = scroll_thumb_fade(selected);
        if (shown <= 0.0f) continue;
        if (const std::optional<Rect> thumb = scroll_thumb(selected))
            sink.fill_rounded_rect(*thumb, all_corners(2.0f), faded(colours.text_secondary, 0.45f * shown * alpha));
    }
    // The notes go below the available list, one small line apart, and are clipped to the whole
    // panel and not to that column.
    float note_y = available_rect_.y + available_rect_.height + l.pad;
    for (const Label& line : note_lines_) {
        draw_label(sink, line, b.x + 8.0f, note_y, b, secondary);
        note_y += l.small_line;
    }
}

// Draws what floats above the panel: the highlight, then a ghost that is settling after a drop,
// then the one being carried. A new drag can start while an old ghost still settles, as the two
// are drawn independently.
void FieldsPanel::paint_overlay(ui_paint::PaintSink& sink, const ConfigColours& colours, float alpha) const {
    if (const std::optional<Rect> lit = source_highlight()) sink.fill_rect(*lit, faded(colours.accent_wash, 0.6f * alpha));
    if (settle_) {
        const Settle& s = *settle_;
        const float t = std::clamp(s.progress, 0.0f, 1.0f);
        if (s.snap_back) {
            // Eases out: fast at first, slowing to a stop at 1. At t = 0.5, e is 0.75, so a ghost
            // moving from x = 100 to x = 200 is already at 175. The clamp on t matters, because
            // past 1 the curve would turn back.
            const float e = (2.0f - t) * t;
            const auto mix = [e](float a, float b) { return a + (b - a) * e; };
            const Ghost g{{mix(s.from.x, s.to.x), mix(s.from.y, s.to.y), mix(s.from.width, s.to.width),
                           mix(s.from.height, s.to.height)},
                          mix(s.inset_from, s.inset_to),
                          (1.0f - t) * s.box_alpha * alpha};
            // On the way back the box fades but the text keeps its opacity, so the label is still
            // readable when it arrives. In the other case the ghost stays where it was dropped,
            // and box and text fade together.
            paint_ghost(sink, g, s.label ? &*s.label : nullptr, alpha, colours);
        } else {
            paint_ghost(sink, {s.from, s.inset_from, s.box_alpha * (1.0f - t) * alpha}, s.label ? &*s.label : nullptr,
                        (1.0f - t) * alpha, colours);
        }
    }
    // A press that has not yet lifted the field shows no ghost.
    if (!drag_ || !drag_->lifted) return;
    Ghost g = ghost();
    g.box_alpha *= alpha;
    paint_ghost(sink, g, ghost_label_ ? &*ghost_label_ : nullptr, alpha, colours);
}

void FieldsPanel::paint_ghost(ui_paint::PaintSink& sink, const Ghost& g, const Label* label, float text_alpha,
                              const ConfigColours& colours) const {
    const Rect r = g.rect;
    // Box and text have separate opacities and are skipped separately, which lets a label outlive
    // its box. The frame is drawn 1 outside the rectangle on each side with a radius larger by 1,
    // so the inner edge of the border keeps the radius of the other surfaces.
    if (g.box_alpha > 0.001f)
        sink.fill_framed_rect({r.x - 1.0f, r.y - 1.0f, r.width + 2.0f, r.height + 2.0f}, 1.0f,
                              all_corners(colours.radius + 1.0f), faded(colours.border, g.box_alpha),
                              faded(colours.raised_bg, g.box_alpha));
    if (label && text_alpha > 0.001f) {
        float x = r.x + g.inset, y = r.y + (r.height - look_.body_line) / 2.0f;
        // At a scale of 1.5, x = 10.5 is device pixel 15.75, which rounds to 16 and gives 10.67.
        // The test also prevents a division by a scale of zero.
        if (scale_ > 0.0f) {  // on whole device pixels, so the text does not shimmer as it moves
            x = std::round(x * scale_) / scale_;
            y = std::round(y * scale_) / scale_;
        }
        sink.text(label->buffer(), x, y, r, faded(colours.text, text_alpha));
    }
}

}  // namespace velmar::configure
