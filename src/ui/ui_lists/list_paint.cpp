/*
 * Turns list state into draw calls on a paint sink, with colours taken from the theme. The row
 * painters walk the visible range of a `RowList`, take each row's rectangle from it and map the
 * row position to an item id, which selects the label and the check flag. Lists and themes are
 * read through const references, so hover, selection and scroll must be settled before painting.
 * Backgrounds go to the sink first, then marks and text, and the scrollbar last.
 */
#include "ui/ui_lists/list_paint.hpp"

#include <algorithm>

namespace velmar::ui_lists {
namespace {

using ui_paint::Rect;
using ui_paint::Rgba;

Rgba fill(const ui_paint::Linear& colour) { return ui_paint::from_linear(colour); }
Rgba ink(std::uint32_t word) { return ui_paint::from_word(word); }
Rgba faded(Rgba colour, float factor) {
    colour.a *= factor;
    return colour;
}

void check_box(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& box, bool checked) {
    // The cap keeps small boxes from turning into circles: a box 12 wide with a theme radius of 6
    // gets 3.
    const float radius = std::min(theme.corner_radius, box.width / 4.0f);
    const ui_paint::Radii radii{radius, radius, radius, radius};
    if (!checked) {
        sink.fill_framed_rect(box, 1.0f, radii, fill(theme.border), fill(theme.surface));
        return;
    }
    sink.fill_rounded_rect(box, radii, fill(theme.accent));
    // A tick as two strokes.
    const ui_paint::Point tick[] = {{box.x + box.width * 0.22f, box.y + box.height * 0.52f},
                                    {box.x + box.width * 0.42f, box.y + box.height * 0.72f},
                                    {box.x + box.width * 0.78f, box.y + box.height * 0.30f}};
    // The stroke grows with the box but stays at least 1.5 thick: a box 14 wide gets 1.75, one 10
    // wide gets 1.5 instead of 1.25.
    sink.polyline(tick, std::max(box.width / 8.0f, 1.5f), box, Rgba{255, 255, 255, 1.0f});
}

}  // namespace

void paint_scrollbar(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const RowList& rows) {
    const float fade = rows.scrollbar().fade;
    // Content that just fits the view needs no bar. The negated comparisons also return when a
    // value is NaN.
    if (!(rows.content() > rows.view()) || !(fade > 0.0f)) return;
    const Rect& track = rows.track();
    const ThumbGeometry thumb = rows.thumb();
    // A track 12 wide gives a bar of 6 with 3 free on each side; tracks under 9 keep a bar of 3.
    const float width = std::max(track.width - 6.0f, 3.0f);
    const Rect bar{track.x + (track.width - width) / 2.0f, thumb.start, width, thumb.length};
    sink.fill_rounded_rect_uniform(bar, width / 2.0f, faded(ink(theme.muted_text_word), 0.6f * fade));
}

void paint_row_label(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::TextBuffer& label,
                     const Rect& row, const Rect& clip) {
    sink.text(label, row.x + 8.0f, row.y + (row.height - label.line_height()) / 2.0f, clip, ink(theme.text_word));
}

ComboListColours combo_list_colours(const ui_paint::Theme& theme) {
    return {.border = fill(theme.border),
            .fill = fill(theme.panel),
            .highlight = fill(theme.hover),
            .current = fill(theme.wash_1),
            .text = ink(theme.text_word),
            .radius = theme.corner_radius};
}

// `highlighted` is a row position while `current` is an item id, and the two differ once a filter
// is applied. If the filter keeps options 2 and 5, option 5 sits in row 1, so highlighted 1 and
// current 5 mean the same row, and the highlight wins.
void paint_combo_list(ui_paint::PaintSink& sink, const ComboList& list, const ComboListColours& colours,
                      std::optional<std::size_t> highlighted, std::optional<std::uint64_t> current,
                      const RowText& label, std::optional<float> label_height, float label_inset) {
    const Rect& frame = list.frame;
    const float radius = colours.radius + 1.0f;
    // The border is drawn one unit outside the list's frame, so it takes no room from the rows;
    // the radius grows by the same unit.
    sink.fill_framed_rect({frame.x - 1.0f, frame.y - 1.0f, frame.width + 2.0f, frame.height + 2.0f}, 1.0f,
                          {radius, radius, radius, radius}, colours.border, colours.fill);
    const RowList& rows = list.rows;
    const float row_radius = std::min(colours.radius, rows.row_height() / 2.0f);
    for (std::size_t row : rows.visible_range()) {
        const Rect rect = rows.row_rect(row);
        const std::uint64_t id = rows.rows()[row];
        if (row == highlighted) sink.fill_rounded_rect_uniform(rect, row_radius, colours.highlight);
        else if (id == current) sink.fill_rounded_rect_uniform(rect, row_radius, colours.current);
        const ui_paint::TextBuffer* text = label(id);
        // A null label leaves the row with its background but no text.
        if (text == nullptr) continue;
        // A given height centres all labels alike, whatever their own line heights.
        const float height = label_height.value_or(text->line_height());
        sink.text(*text, rect.x + label_inset, rect.y + (rect.height - height) / 2.0f, rows.rect(), colours.text);
    }
}

void paint_combo_list(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ComboList& list,
                      std::optional<std::size_t> current, const RowLabel& label, ui_edit::EditPaint& field_look,
                      platform::FontSystem& fonts, float label_inset) {
    const auto current_id = current ? std::optional<std::uint64_t>(*current) : std::nullopt;
    // The selection rests on a row even while nothing is lit, so it counts as a highlight only
    // when `lit` is set.
    const auto highlighted = list.lit ? std::optional<std::size_t>(list.rows.selected()) : std::nullopt;
    paint_combo_list(sink, list, combo_list_colours(theme), highlighted, current_id,
                     [&](std::uint64_t id) { return &label(id); }, std::nullopt, label_inset);
    // Must follow the frame, whose fill would otherwise cover the field.
    if (list.has_filter) field_look.paint_field(sink, theme, list.filter, true, fonts);
    paint_scrollbar(sink, theme, list.rows);
}

void paint_check_rows(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const CheckListView& view,
                      const ui_paint::TextBuffer& header_label, const RowLabel& label) {
    const Rect& header = view.header;
    const float box = view.box_size;
    check_box(sink, theme, {header.x + 6.0f, header.y + (header.height - box) / 2.0f, box, box}, view.all_checked);
    sink.text(header_label, header.x + 12.0f + box, header.y + (header.height - header_label.line_height()) / 2.0f,
              header, ink(theme.secondary_text_word));
    sink.hairline({view.area.x, view.area.y - 1.0f, view.area.width, 1.0f}, fill(theme.divider));
    // The header and divider are already painted by now, so a view without rows or flags still
    // shows them.
    if (view.rows == nullptr || view.flags == nullptr) return;
    const RowList& rows = *view.rows;
    for (std::size_t row : rows.visible_range()) {
        const Rect rect = rows.row_rect(row);
        const std::uint64_t id = rows.rows()[row];
        if (view.hovered == row) sink.fill_rounded_rect_uniform(rect, theme.corner_radius, fill(theme.hover));
        // Flags are indexed by item id, not by row, so they must cover every id the filtered rows
        // can hold.
        check_box(sink, theme, {rect.x + 6.0f, rect.y + (rect.height - box) / 2.0f, box, box}, (*view.flags)[id] != 0);
        const ui_paint::TextBuffer& text = label(id);
        sink.text(text, rect.x + 12.0f + box, rect.y + (rect.height - text.line_height()) / 2.0f, view.area,
                  ink(theme.text_word));
    }
    paint_scrollbar(sink, theme, rows);
}

}  // namespace velmar::ui_lists
