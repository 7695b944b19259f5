// The Source section painted from what its layout placed; painting changes no state.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "dataview/field_lists/paint_helpers.hpp"
#include "dataview/configure/source_section.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::configure {

namespace {

// Draws the section from top to bottom: the header strip, the notice and, in feed mode, the feed
// heading, channel box, topic list, publish button and detail box. Rectangles of buttons, rows and
// the channel box are read as stored, while the notice height, columns and list span are computed
// again through the helpers that pointer handling also uses, so drawing and hit testing agree.
// Both paint methods are const and clear no dirty flag, so labels and rectangles must be current
// before they run. The open channel list has its own method because it has to land on top of
// everything else.
ui_paint::LookState look_state(const ui_core::Button& button) {
    // A held button whose pointer has moved off falls through to Rest, which matches release(),
    // where letting go outside the rectangle does nothing.
    if (button.pressed && button.hovered) return ui_paint::LookState::Down;
    return button.hovered ? ui_paint::LookState::Hover : ui_paint::LookState::Rest;
}


}  // namespace

// Optional labels are tested before use, so one that has not been made leaves a blank instead of
// failing.
void SourceSection::paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme,
                          float opacity) const {
    const ConfigMetrics& l = look;
    const Rect b = bounds;
    const ui_paint::Rgba caption = faded(colours.text_secondary, opacity);
    const ui_paint::Rgba body = faded(colours.text, opacity);
    const ui_paint::Rgba muted = faded(colours.muted_text(), opacity);

    // Top strip: the title, the switch and its hint.
    if (header_shown()) {
        const Rect seg = segments_.rect;
        // Centres a small text line on the switch; the hint reuses this y, so both captions share
        // one line with it.
        const float title_y = seg.y + (seg.height - l.small_line) / 2.0f;
        if (title_label_) draw_label(sink, *title_label_, b.x, title_y, {b.x, b.y, b.width, l.header_height}, caption);
        // Painting allocates nothing: the two segments' labels go by pointer from the stack.
        std::array<const ui_paint::TextBuffer*, 2> labels{};
        std::size_t shown = 0;
        // The span covers just the slots filled here, so fewer than two labels pass no null
        // pointer on, and further labels are ignored.
        for (const Label& label : segment_labels_)
            if (shown < labels.size()) labels[shown++] = &label.buffer();
        segments_.paint(sink, std::span(labels.data(), shown), l.body_line, theme, opacity);
        if (hint_label_) {
            const float x = seg.x + seg.width + l.gap_m;
            // The clip runs from the hint to the right edge of the bounds and drops to zero width
            // when the switch leaves no room.
            draw_label(sink, *hint_label_, x, title_y, {x, b.y, std::max(b.x + b.width - x, 0.0f), l.header_height}, caption);
        }
    }

    // The notice below it.
    const float s = notice_ease();
    // Smoothstep of the fade's second value, which drives opacity while the first drives height:
    // 0.25 gives 2.5 * 0.0625, about 0.16. The clamps keep the result between 0 and the section's
    // opacity.
    const float note_alpha = (3.0f - 2.0f * std::clamp(notice_.second, 0.0f, 1.0f)) *
                             std::clamp(notice_.second, 0.0f, 1.0f) * std::clamp(notice_.second, 0.0f, 1.0f) * opacity;
    // Must stay the same rounded product as shown_notice_height(), because columns() places the
    // feed area by that one.
    const float shown = std::round(s * notice_extent());
    if (notice_kind_ == NoticeKind::kFollowing && shown > 0.0f) {
        // The reserved height includes the gap below the box, scaled by the same ease. With an
        // extent of 60, a gap of 12 and s at 0.5, 30 px are reserved and the box gets 24.
        const float box_h = std::max(shown - std::round(l.column_gap * s), 0.0f);
        const Rect box{b.x, b.y + l.header_height, b.width, box_h};
        sink.fill_framed_rect(box, 1.0f, all_corners(colours.radius), faded(colours.warn_border, note_alpha),
                              faded(colours.warn_bg, note_alpha));
        const float n = static_cast<float>(notice_lines_.size());
        // Centres the lines in the padded box. While the box is still too short for them the slack
        // is 0, so they start at the padding and the box clips them.
        float y = b.y + l.header_height + l.pad + std::max(box_h - 2.0f * l.pad - n * l.small_line, 0.0f) / 2.0f;
        for (const Label& line : notice_lines_) {
            draw_label(sink, line, b.x + l.pad, y, box, faded(colours.warn_text, note_alpha));
            y += l.small_line;
        }
        if (keep_label_ && keep_button_.rect.height > 0.0f)
            ui_paint::paint_button(sink, keep_button_.rect, ui_paint::ButtonStyle::Plain, look_state(keep_button_),
                                   note_alpha, keep_button_.enabled ? 1.0f : 0.4f, &keep_label_->buffer(), l.body_line,
                                   theme);
    } else if (notice_kind_ == NoticeKind::kPrivateCopy && !private_lines_.empty() && shown > 0.0f) {
        // Without private lines nothing is drawn, yet notice_extent() still counts one line, so
        // the space stays reserved.
        const Rect clip{b.x, b.y + l.header_height, b.width, std::max(shown - std::round(l.column_gap * s), 0.0f)};
        float y = b.y + l.header_height + l.gap_s;
        for (const Label& line : private_lines_) {
            draw_label(sink, line, b.x, y, clip, faded(colours.text_secondary, note_alpha));
            y += l.small_line;
        }
    }
    // The card's own data has no feed area, so nothing below is drawn for it.
    if (mode_ != SourceMode::kAFeed) return;

    // Feed heading with its rule.
    const float base = b.y + shown;
    if (feed_caption_) draw_label(sink, *feed_caption_, b.x + 2.0f, base + l.header_height + l.gap_xs, b, caption);
    // The rule lies half of gap_s above the top that columns() returns, midway between caption and
    // columns.
    sink.fill_rect({b.x, base + l.header_height + l.gap_xs + l.small_line + l.gap_s - l.gap_s / 2.0f, b.width, 1.0f},
                   faded(divider_colour(false, colours), opacity));

    // Channel box.
    const auto [list, detail] = columns();
    const Rect box = channel_box_.anchor;
    if (channel_caption_) draw_label(sink, *channel_caption_, box.x, box.y - l.small_line - l.gap_xs, list, caption);
    // No caret without channels, as pointer_down then refuses to open the list. A value can still
    // show, since the draft's channel is kept without a catalogue.
    const bool listed = !catalogue_.channels.empty();
    paint_select_field(sink, box, channel_box_.is_open(), channel_value_ ? &*channel_value_ : nullptr,
                       channel_ ? body : muted, listed && channel_caret_ ? &*channel_caret_ : nullptr, l.body_line,
                       l.small_line, colours, opacity);

    // Topic list.
    const auto [list_top, list_h] = topic_list_span();
    if (topic_caption_) draw_label(sink, *topic_caption_, list.x, list_top - l.small_line - l.gap_xs, list, caption);
    if (rows_.empty()) {
        if (empty_label_) draw_label(sink, *empty_label_, list.x, list_top, {list.x, list_top, list.width, list_h}, muted);
    } else {
        const float band = topic_row_height();
        // The frame takes 1 px at top and bottom, so at 2 px or less there is no inside to fill.
        if (list_h > 2.0f)
            sink.fill_framed_rect({list.x, list_top, list.width, list_h}, 1.0f, all_corners(colours.radius),
                                  faded(colours.border, opacity), faded(colours.surface(false), opacity));
        // Keeps row text off the frame: a list at 200 with height 100 clips to 201 through 299.
        const Rect label_clip{list.x, list_top + 1.0f, list.width, std::max(list_h - 2.0f, 0.0f)};
        // The inner curve is the frame's radius less its 1 px border, so end rows fill the corners
        // without covering the border.
        const float corner = std::max(colours.radius - 1.0f, 0.0f);
        for (std::size_t index = 0; index < rows_.size(); ++index) {
            const TopicRow& row = rows_[index];
            const Rect r = row.button.rect;
            if (r.height <= 0.0f) continue;
            // Selection comes from the adopted draft, not from the press, so a clicked row is
            // marked once the dialog has handed the new draft back.
            const bool selected = draft_feed_ && *draft_feed_ == row.address;
            // The highlight is cut to the frame by hand. With the list at 200, a row at 190 of
            // height 28 fills 201 to 218; a row wholly outside gets height 0.
            const float top = std::max(r.y, list_top + 1.0f);
            const float bottom = std::min(r.y + r.height, list_top + list_h - 1.0f);
            const bool first = index == 0, last = index + 1 == rows_.size();
            const ui_paint::Radii radii{first ? corner : 0.0f, first ? corner : 0.0f, last ? corner : 0.0f,
                                        last ? corner : 0.0f};
            if (selected || row.button.hovered)
                sink.fill_rounded_rect({r.x, top, r.width, std::max(bottom - top, 0.0f)}, radii,
                                       faded(selected ? colours.overlay : colours.accent_wash, opacity));
            // Drawn after the highlight so it stays visible, and skipped when its pixel row would
            // touch the frame or when no row follows.
            const float rule = r.y + r.height - 1.0f;
            if (!last && rule >= list_top + 1.0f && rule < list_top + list_h - 1.0f)
                sink.fill_rect({r.x, rule, r.width, 1.0f}, faded(divider_colour(false, colours), opacity));
            // A 12 px circle, since the radius is half the side; the 6 px dot is inset by (12 - 6)
            // / 2 = 3.
            const Rect mark{r.x + l.gap_xs, r.y + (r.height - 12.0f) / 2.0f, 12.0f, 12.0f};
            sink.fill_framed_rect(mark, 1.0f, all_corners(6.0f), faded(selected ? colours.accent : colours.border, opacity),
                                  faded(selected ? colours.accent : colours.field_bg, opacity));
            if (selected)
                sink.fill_rounded_rect({mark.x + 3.0f, mark.y + 3.0f, 6.0f, 6.0f}, all_corners(3.0f),
                                       faded(colours.text_on_accent, opacity));
            // An ended topic dims its name and owner, while its summary switches to the warning
            // colour at full strength.
            const float dim = row.ended ? 0.55f : 1.0f;
            // The name takes 45% of the list less 20 px for mark and gap, at least 40: a 300 px
            // list gives 135 - 20 = 115. The summary starts after it, so summaries line up across
            // rows.
            const float topic_w = std::max(0.45f * list.width - 12.0f - 8.0f, 40.0f);
            if (row.topic)
                draw_label(sink, *row.topic, r.x + l.gap_xs + 12.0f + 8.0f, r.y + (band - l.body_line) / 2.0f, label_clip,
                     faded(colours.text, opacity * dim));
            const float small_y = r.y + (band - l.small_line) / 2.0f;
            if (row.summary)
                draw_label(sink, *row.summary, r.x + l.gap_xs + 20.0f + topic_w + l.gap_m, small_y, label_clip,
                     row.ended ? faded(colours.warn_text, opacity) : faded(colours.text_secondary, opacity * dim));
            // Right aligned by measured width, so owners end at the same padding whatever their
            // length.
            if (row.owner)
                draw_label(sink, *row.owner, r.x + r.width - l.pad - row.owner->shown_width(), small_y, label_clip,
                     faded(colours.muted_text(), opacity * dim));
        }
    }

    // Publish, with its explanation under it.
    if (publish_label_ && publish_button_.rect.height > 0.0f) {
        ui_paint::paint_button(sink, publish_button_.rect, ui_paint::ButtonStyle::Plain, look_state(publish_button_),
                               opacity, publish_button_.enabled ? 1.0f : 0.4f, &publish_label_->buffer(), l.body_line,
                               theme);
        float y = publish_button_.rect.y + publish_button_.rect.height + l.gap_xs;
        for (const Label& line : publish_lines_) {
            draw_label(sink, line, list.x, y, list, muted);
            y += l.small_line;
        }
    }

    // Detail box of the chosen topic.
    const float rows = static_cast<float>(detail_rows_.size());
    // Padding, title, detail rows and a closing small line, plus one more small line when there
    // are no rows. With pad 10, gap_s 6, gap_xs 4 and lines of 20 and 16, three rows give 20 + 6 +
    // 26 + 72 + 16 = 140. The column height caps it.
    const float box_h = std::min(2.0f * l.pad + l.gap_s + (l.body_line + l.gap_s) + rows * (l.gap_xs + l.body_line) +
                                     (detail_rows_.empty() ? l.small_line : 0.0f) + l.small_line,
                                 std::max(detail.height, 1.0f));
    const Rect detail_box{detail.x, detail.y, detail.width, box_h};
    sink.fill_framed_rect(detail_box, 1.0f, all_corners(colours.radius), faded(colours.border, opacity),
                          faded(colours.inset_bg, opacity));
    if (!detail_title_) {
        if (detail_placeholder_) draw_label(sink, *detail_placeholder_, detail.x + l.pad, detail.y + l.pad, detail_box, muted);
    } else {
        draw_label(sink, *detail_title_, detail.x + l.pad, detail.y + l.pad, detail_box, body);
        for (std::size_t k = 0; k < detail_rows_.size(); ++k) {
            // With those numbers the first row starts 36 px below the box top and each further one
            // 24 px lower.
            const float row_y = detail.y + l.pad + l.body_line + l.gap_s + static_cast<float>(k) * (l.gap_xs + l.body_line);
            draw_label(sink, detail_rows_[k].key, detail.x + l.pad, row_y + (l.body_line - l.small_line) / 2.0f, detail_box,
                 caption);
            // The value starts after the fixed 84 px key width, not after the key's own text, so
            // values form a column.
            draw_label(sink, detail_rows_[k].value, detail.x + l.pad + 84.0f + l.gap_m, row_y, detail_box, body);
        }
        if (link_label_) ui_paint::paint_link_button(sink, open_link_.view(), link_label_->buffer(), theme, opacity, detail_box);
    }
    // Measured from the box's final height, so these lines move down as detail rows are added.
    float y = detail.y + box_h + l.gap_xs + l.gap_s;
    for (const Label& line : submit_lines_) {
        draw_label(sink, line, detail.x, y, detail, caption);
        y += l.small_line;
    }
}

void SourceSection::paint_overlay(ui_paint::PaintSink& sink, const ConfigColours& colours) const {
    if (const ui_lists::ComboList* list = channel_box_.list())
        paint_dropdown_list(sink, *list, channel_box_.current, channel_labels_, look.body_line, colours);
}

}  // namespace velmar::configure
