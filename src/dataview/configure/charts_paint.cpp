// The Charts tab painted from what its layout placed.
#include <algorithm>

#include "dataview/configure/charts_tab.hpp"

namespace velmar::configure {

// Works only from what layout() stored: rects with zero width mark controls that are not shown for
// this chart kind, and labels not built yet are skipped. Colours go through faded() with the same
// opacity, so the tab's own text, rules and fields fade together.
void ChartsTab::paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme,
                      float opacity) const {
    const ConfigMetrics& l = look;
    const ui_paint::Rgba caption = faded(colours.text_secondary, opacity);
    const ui_paint::Rgba body = faded(colours.text, opacity);
    for (std::size_t column = 0; column < headers_.size(); ++column)
        if (headers_[column]) draw_label(sink, *headers_[column], rect.x + 280.0f * column + 2.0f, rect.y + 34.0f, rect, caption);
    // The upright rules stand in the middle of the gutters: columns are 260 px wide on a 280 px
    // step, so the gutters run from 260 to 280 and from 540 to 560, with centres at 270 and 550.
    sink.fill_rect({rect.x, rect.y + 51.0f, rect.width, 1.0f}, faded(divider_colour(false, colours), opacity));
    for (const float x : {270.0f, 550.0f})
        sink.fill_rect({rect.x + x, rect.y, 1.0f, rect.height}, faded(divider_strong_colour(false, colours), opacity));

    // Only the closed fields are drawn here. The caption goes 18 px above its field, inside the 28
    // px gap that place() leaves between rows.
    for (std::size_t index = 0; index < lists_.size(); ++index) {
        const OptionList& list = lists_[index];
        const Rect r = list.rect();
        if (r.width <= 0.0f) continue;
        if (captions_[index]) draw_label(sink, *captions_[index], r.x, r.y - 18.0f, rect, caption);
        paint_select_field(sink, r, list.is_open(), list.face ? &*list.face : nullptr, body,
                           list.caret ? &*list.caret : nullptr, l.body_line, 14.0f, colours, opacity);
    }

    if (title_) {
        const Rect r = title_->rect;
        if (title_caption_) draw_label(sink, *title_caption_, r.x, r.y - 18.0f, rect, caption);
        paint_field_box(sink, r, title_focused_, colours, opacity);
        // The clip is 2 px narrower than the field on both sides, so a scrolled title cannot run
        // over the border; the width is held at zero for a very narrow field.
        const Rect inside{r.x + 2.0f, r.y, std::max(r.width - 4.0f, 0.0f), r.height};
        const float inset = title_->style.padding;
        // Subtracting the scroll moves a long title left under the clip, which keeps its end
        // visible while typing.
        const float text_x = r.x + inset - title_->h_scroll;
        if (title_focused_ && title_->has_selection)
            sink.fill_rect({r.x + inset + title_->selection_x, r.y + 6.0f, title_->selection_width, r.height - 12.0f},
                           faded(colours.accent_wash, opacity));
        if (title_mirror_)
            draw_label(sink, *title_mirror_, text_x, r.y + (r.height - title_->style.line_height) / 2.0f, inside, body);
        if (title_focused_)
            sink.fill_rect({r.x + inset + title_->caret_x, r.y + 6.0f, 1.5f, r.height - 12.0f}, faded(colours.accent, opacity));
    }

    // place() gives this row a width for line charts only, so other kinds skip the whole block.
    if (const Rect row = points_.button.rect; row.width > 0.0f) {
        // The whole row takes the click; the box is a 13 px square at its left, centred.
        constexpr float kBox = 13.0f;
        const Rect box{row.x, row.y + (row.height - kBox) / 2.0f, kBox, kBox};
        // The cap is 0.3 x 13 = 3.9 px, so a theme with large radii still gets a square-looking
        // box and not a disc.
        const float radius = std::min(colours.radius, 0.3f * kBox);
        if (points_.checked) {
            sink.fill_rounded_rect_uniform(box, radius, faded(colours.accent, opacity));
            sink.icon("check", {box.x + 2.0f, box.y + 2.0f, kBox - 4.0f, kBox - 4.0f}, rect,
                      faded(colours.text_on_accent, opacity));
        } else {
            sink.fill_framed_rect(box, 1.0f, all_corners(radius), faded(colours.border, opacity),
                                  faded(colours.field_bg, opacity));
        }
        // Painted after either box state, so the hover tint covers the checked and the unchecked
        // look alike.
        if (points_.button.hovered) sink.fill_rounded_rect_uniform(box, radius, faded(colours.overlay, opacity));
        if (points_caption_) draw_label(sink, *points_caption_, box.x + kBox + l.gap_s, box.y - 2.5f, rect, body);
    }

    // 560 is two column steps of 280, the left edge of the preview column.
    const float notes_x = rect.x + 560.0f;
    float line_y = rect.y + 54.0f;
    if (mapping_label_) draw_label(sink, *mapping_label_, notes_x, line_y, rect, faded(colours.muted_text(), opacity));
    // The line advances before drawing, so the first note lands one line below the mapping text,
    // even when that label is missing.
    for (const auto& [label, warning] : note_labels_) {
        line_y += l.small_line;
        draw_label(sink, label, notes_x, line_y, rect, faded(warning ? colours.warn_text : colours.muted_text(), opacity));
    }

    // The preview is prepared with the same style it is then painted with; prepare() changes the
    // chart inside this const method, which is why the member is mutable.
    const chart::ChartStyle style = chart::ChartStyle::from_theme(theme);
    preview_.prepare(fonts_, style, pixel_scale);
    preview_.paint(sink, style);
}

// Kept apart from paint() because an open list hangs over the fields and the preview: call it
// after paint(), or they cover the list.
void ChartsTab::paint_lists(ui_paint::PaintSink& sink, const ConfigColours& colours) const {
    for (const OptionList& list : lists_) list.paint_open(sink, look, colours);
}

}  // namespace velmar::configure
