// The Data tab page painted from what its layout placed.
#include <algorithm>
#include <cmath>

#include "dataview/field_lists/clip_sink.hpp"
#include "dataview/configure/data_tab.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "ui/ui_lists/list_paint.hpp"

namespace velmar::configure {

// A text field's box, its text and, while focused, its caret.
void DataTab::paint_field(ui_paint::PaintSink& sink, const ui_edit::TextField& field, const Label* mirror, bool focused,
                bool invalid, const ConfigColours& colours, float opacity) {
    // Painted back to front: box, outline, selection, text, caret. Only the text has h_scroll
    // taken off below; selection_x and caret_x are used as they stand, so they must already allow
    // for the scroll or they would drift from the glyphs.
    const Rect r = field.rect;
    paint_field_box(sink, r, focused, colours, opacity);
    // The ring's radius grows by the same 2 as its offset, which keeps its corners concentric with
    // the box, and its fill is fully transparent so the box already painted shows through.
    if (invalid)  // a 2 px outline just outside the box
        sink.fill_framed_rect({r.x - 2.0f, r.y - 2.0f, r.width + 4.0f, r.height + 4.0f}, 2.0f, all_corners(colours.radius + 2.0f),
                              faded(colours.attention(), opacity), ui_paint::Rgba{0, 0, 0, 0.0f});
    const float inset = field.style.padding;
    // Comes before the text so that the glyphs lie over the wash instead of under it.
    if (focused && field.has_selection)
        sink.fill_rect({r.x + inset + field.selection_x, r.y + 5.0f, field.selection_width, r.height - 10.0f},
                       faded(colours.accent_wash, opacity));
    // Centres the line on the box: a 28 high field with an 18 line height starts its text 5 below
    // the top. The clip stops 2 short of each side, so scrolled text never covers the border, and
    // the max keeps a very narrow field from giving a negative width.
    if (mirror)
        draw_label(sink, *mirror, r.x + inset - field.h_scroll, r.y + (r.height - field.style.line_height) / 2.0f,
                   {r.x + 2.0f, r.y, std::max(r.width - 4.0f, 0.0f), r.height},
                   faded(invalid ? colours.attention() : colours.text, opacity));
    if (focused)
        sink.fill_rect({r.x + inset + field.caret_x, r.y + 6.0f, 1.5f, r.height - 12.0f}, faded(colours.accent, opacity));
}

// A switch's box: rounded by at most 30 % of its side; filled with the accent and ticked when on.
void DataTab::paint_toggle(ui_paint::PaintSink& sink, const Rect& box, bool checked, bool hovered, const ConfigColours& colours,
                  float opacity) {
    // A 13 high box caps the radius at 3.9: a theme radius of 6 becomes 3.9, while 2 stays 2.
    // Without the cap a large theme radius would turn the box into a disc.
    const float radius = std::min(colours.radius, 0.3f * box.height);
    if (hovered)
        sink.fill_framed_rect({box.x - 2.0f, box.y - 2.0f, box.width + 4.0f, box.height + 4.0f}, 1.0f, all_corners(radius + 2.0f),
                              faded(colours.accent, opacity * 0.5f), ui_paint::Rgba{0, 0, 0, 0.0f});
    if (checked) {
        sink.fill_rounded_rect_uniform(box, radius, faded(colours.accent, opacity));
        // Rounded to whole units after the inset, so the tick does not land between pixels: a 13
        // wide box at x 10.4 gives an icon 9 wide at x 12.
        const Rect icon{std::round(box.x + 2.0f), std::round(box.y + 2.0f), std::round(box.width - 4.0f),
                        std::round(box.height - 4.0f)};
        sink.icon("check", icon, box, faded(colours.text_on_accent, opacity));
    } else {
        sink.fill_framed_rect(box, 1.0f, all_corners(radius), faded(colours.border, opacity), faded(colours.field_bg, opacity));
    }
}

// Reads the rectangles and labels the layout left behind and moves nothing. Optional labels are
// tested before use, so boxes and rules still paint while a text is absent. Open drop-downs and
// the calendar are left to paint_overlays, which has to run after this or the rows would cover
// them.
void DataTab::paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme,
                    float opacity) const {
    const ConfigMetrics& l = look;
    const ui_paint::Rgba caption = faded(colours.text_secondary, opacity);
    const ui_paint::Rgba body = faded(colours.text, opacity);
    const ui_paint::Rgba attention = faded(colours.attention(), opacity);
    const ui_paint::Rgba rule = faded(divider_colour(false, colours), opacity);
    if (view_title_) draw_label(sink, *view_title_, rect.x + 2.0f, rect.y + 34.0f, rect, caption);
    sink.fill_rect({rect.x, rect.y + 51.0f, rect.width, 1.0f}, rule);
    if (name_caption_) draw_label(sink, *name_caption_, name_.rect.x, name_.rect.y - 18.0f, rect, caption);
    paint_field(sink, name_, name_mirror_ ? &*name_mirror_ : nullptr, focus_ == TextFocus::kName, false, colours, opacity);
    if (type_caption_) draw_label(sink, *type_caption_, type_list_.anchor.x, type_list_.anchor.y - 18.0f, rect, caption);
    // Until the types arrive the value is drawn in the caption colour and the drop-down mark below
    // is left out, so the field does not look ready to open.
    paint_select_field(sink, type_list_.anchor, type_list_.is_open(), type_value_ ? &*type_value_ : nullptr,
                       types_arrived_ ? body : caption, nullptr, l.body_line, 0.0f, colours, opacity);
    if (types_arrived_) paint_ellipsis(sink, type_list_.anchor, caption);

    // Load Defaults, the two view switches beside it and the status after them.
    const Rect button = load_defaults_.rect;
    // Down needs the pointer to be over the button as well: a press dragged off it falls back to
    // Rest and shows Down again when the pointer returns.
    const ui_paint::LookState state = load_defaults_.pressed && load_defaults_.hovered ? ui_paint::LookState::Down
                                      : load_defaults_.hovered                        ? ui_paint::LookState::Hover
                                                                                      : ui_paint::LookState::Rest;
    ui_paint::paint_button(sink, button, ui_paint::ButtonStyle::Plain, state, opacity, load_defaults_.enabled ? 1.0f : 0.5f,
                           defaults_caption_ ? &defaults_caption_->buffer() : nullptr, l.body_line, theme);
    // The button's rectangle is the whole band, and the 13 square is centred in its height: in a
    // 28 high band it sits 7.5 below the top. The caption starts 21 from the band's left edge.
    const auto view_switch = [&](const ui_core::Toggle& box, const std::optional<Label>& label) {
        const Rect band = box.button.rect;
        const Rect square{band.x, band.y + (band.height - 13.0f) / 2.0f, 13.0f, 13.0f};
        paint_toggle(sink, square, box.value, box.button.hovered, colours, opacity);
        if (label) draw_label(sink, *label, square.x + square.width + 8.0f, square.y + (square.height - 18.0f) / 2.0f, rect, body);
    };
    view_switch(leaf_rows_, leaf_caption_);
    view_switch(total_row_, total_caption_);
    // The status starts 16 past the end of the total row's band, so that band has to span its
    // caption too, or the two texts would overlap.
    if (status_label_) {
        const Rect after = total_row_.button.rect;
        draw_label(sink, *status_label_, after.x + after.width + 16.0f, button.y + (button.height - l.small_line) / 2.0f, rect,
                   attention);
    }

    // The column titles over their rule and dividers, the catalogue's state, then the rows in view.
    const float top = columns_top_;
    // The titles are indexed by column number, hence the size check. The middle title is drawn
    // without an exists test, unlike its neighbours.
    if (section_titles_.size() == 3) {
        if (columns_[0].exists) draw_label(sink, section_titles_[0], columns_[0].x + 2.0f, top - 20.0f, rect, caption);
        draw_label(sink, section_titles_[1], columns_[1].x + 2.0f, top - 20.0f, rect, caption);
        if (columns_[2].exists) draw_label(sink, section_titles_[2], columns_[2].x + 2.0f, top - 20.0f, rect, caption);
    }
    sink.fill_rect({rect.x, top - 3.0f, rect.width, 1.0f}, rule);
    const float tab_bottom = rect.y + rect.height;
    // Both dividers stand 10 left of a column, but the middle column's depends on column 0 and the
    // last one's on column 2 itself. With the properties column alone, no divider is drawn.
    for (std::size_t c : {std::size_t{1}, std::size_t{2}}) {
        const bool divided = c == 1 ? columns_[0].exists : columns_[2].exists;
        if (divided)
            sink.fill_rect({columns_[c].x - 10.0f, top - 3.0f, 1.0f, std::max(tab_bottom - top + 3.0f, 0.0f)},
                           faded(divider_strong_colour(false, colours), opacity));
    }
    // Takes the place where the first property row would start.
    if (catalogue_status_)
        draw_label(sink, *catalogue_status_, columns_[1].x, top, rect, catalogue_failed_ ? attention : caption);
    for (std::size_t index = 0; index < editors_.size(); ++index) {
        const Editor& editor = editors_[index];
        // Skips rows scrolled out of view before a clip is set up for them; the index still counts
        // them, since focus and calendar_button go by position in editors_.
        if (!editor.shown) continue;
        const ColumnScroll& column = columns_[editor.section];
        const Rect view{column.x, top, column.width, std::max(columns_bottom_ - top, 0.0f)};
        // Widened by 2 on each side so that the hover ring and the invalid outline, which reach 2
        // outside their box, are not cut off. The height is not widened, so scrolled rows
        // disappear at the column's top edge and do not run into the titles.
        ClipSink rows(sink, {view.x - 2.0f, view.y, view.width + 4.0f, view.height});
        const Rect r = editor.rect;
        const bool focused = focus_ == TextFocus::kEditor && focused_editor_ == index;
        // A check box carries its caption on its own line, to the right of the square; the other
        // kinds have theirs at row_top, above the control.
        if (std::holds_alternative<dataview::PropertyEditor::Toggle>(editor.row.editor.form)) {
            const Rect square{r.x, r.y + (r.height - 13.0f) / 2.0f, 13.0f, 13.0f};
            paint_toggle(rows, square, editor.check.value, editor.check.button.hovered, colours, opacity);
            if (editor.caption)
                draw_label(rows, *editor.caption, square.x + 21.0f, square.y + (13.0f - l.small_line) / 2.0f, view, caption);
        } else {
            if (editor.caption) draw_label(rows, *editor.caption, column.x, editor.row_top, view, caption);
            // The four shared texts are dereferenced below without another test, so all of them
            // must exist first.
            if (editor.list && select_all_label_ && select_matches_label_ && no_matches_label_ && no_items_label_) {
                const bool searching = !editor.list->filter().empty();
                // A row's id is used as an index into item_labels, so the labels must keep the
                // order and number of the list's items.
                ui_lists::paint_check_list(rows, theme, *editor.list,
                                           (searching ? select_matches_label_ : select_all_label_)->buffer(),
                                           [&](std::uint64_t id) -> const ui_paint::TextBuffer& {
                                               return editor.item_labels[id].buffer();
                                           },
                                           list_look_, focused, fonts_);
                // Two reasons for an empty list get different texts: no items at all, or items of
                // which none passes the search.
                if (editor.list->rows().rows().empty()) {
                    const Rect area = editor.list->list_area();
                    draw_label(rows, editor.list->items().empty() ? *no_items_label_ : *no_matches_label_, area.x + l.gap_s,
                               area.y + l.gap_s, area, faded(colours.muted_text(), opacity));
                }
                // Right-aligned on the caption line: a 60 wide value over a 260 wide control at x
                // 20 starts at 220.
                if (editor.value)
                    draw_label(rows, *editor.value, r.x + r.width - editor.value->shown_width(), editor.row_top, view, caption);
            } else if (editor.field) {
                paint_field(rows, *editor.field, editor.value ? &*editor.value : nullptr, focused, editor.invalid, colours,
                           opacity);
                if (editor.date || editor.range) {
                    const Rect square = calendar_button(index);
                    const float icon = 0.55f * r.height;
                    rows.icon("calendar-blank",
                              {square.x + (square.width - icon) / 2.0f, square.y + (square.height - icon) / 2.0f, icon, icon}, r,
                              caption);
                }
            } else if (editor.combo) {
                // With no current option the value text is muted, which sets a prompt apart from a
                // real choice.
                paint_select_field(rows, r, editor.combo->is_open(), editor.value ? &*editor.value : nullptr,
                                   editor.combo->current ? body : faded(colours.muted_text(), opacity), nullptr,
                                   l.body_line, 0.0f, colours, opacity);
                paint_ellipsis(rows, r, caption);
            } else if (std::holds_alternative<dataview::PropertyEditor::Unsupported>(editor.row.editor.form)) {
                if (editor.value) draw_label(rows, *editor.value, r.x, r.y, view, faded(colours.muted_text(), opacity));
            }
        }
        // The description line: the row's description, or a date row's matching preset.
        const std::optional<Label>& line = editor.preset ? editor.preset : editor.description;
        // A matching preset replaces the description while it lasts. Lists are left out, so a
        // list's description is not painted.
        if (line && !editor.list) draw_label(rows, *line, r.x, r.y + r.height + 2.0f, view, caption);
    }

    // Each column's scroll bar while its rows overflow, shown while the pointer is over it.
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const Rect track = column_scrollbar(c);
        const ColumnScroll& column = columns_[c];
        // Has to precede the divisions below: a column whose rows fit has a scroll limit of 0.
        if (track.width <= 0.0f) continue;
        // The thumb's share of the track is the view's share of the content: view 300, content
        // 1200 and track 300 give 75. Content of 9000 would give 10, so the minimum of 18 applies
        // and the thumb stays easy to grab.
        const float thumb = std::max(column.view / column.content * track.height, 18.0f);
        // Maps the offset onto the travel left beside the thumb, so the end of the scroll meets
        // the end of the track: with a 75 thumb in a 300 track, offset 450 of 900 puts it 112.5
        // down.
        const float thumb_top = track.y + (track.height - thumb) * column.offset / column_scroll_limit(column);
        // Eases the linear fade at both ends: 0.25 shows as about 0.16, 0.5 as 0.5. A dragged bar
        // stays fully shown even when the pointer leaves its column.
        const float shown = column_drag_ && column_drag_->first == c ? 1.0f
                                                                      : column.fade.value * column.fade.value * (3.0f - 2.0f * column.fade.value);
        sink.fill_rounded_rect_uniform({track.x + 3.0f, thumb_top, 3.0f, thumb}, 1.5f, faded(colours.text_muted, opacity * shown));
    }
}

void DataTab::paint_ellipsis(ui_paint::PaintSink& sink, const Rect& box, ui_paint::Rgba colour) const {
    if (ellipsis_label_)
        draw_label(sink, *ellipsis_label_, box.x + box.width - 18.0f, box.y + (box.height - look.small_line) / 2.0f, box, colour);
}

// Belongs after paint, on the unclipped sink, because pop-ups may reach beyond their column. While
// popup_ is set, popup_editor_ must be a valid index into editors_, so the calendar has to close
// before the rows are rebuilt.
void DataTab::paint_overlays(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme) const {
    if (popup_) {
        const Editor& editor = editors_[popup_editor_];
        // A single date shows one month, a range two neighbouring sets of cells.
        std::vector<ui_dates::CalendarCells> months{calendar_cells(0)};
        if (editor.range) months.push_back(calendar_cells(1));
        const std::optional<std::size_t> selected = matching_preset(editor);
        // The hovered preset is dropped when it is also the selected one, so one entry never gets
        // both marks: selected 2 and hovered 2 passes none, hovered 3 passes 3.
        popup_->paint(sink, colours, months, editor.range != nullptr, selected,
                      hovered_preset_ != selected ? hovered_preset_ : std::nullopt, today_);
    }
    // The list pointer is null while the box is closed, which makes this test the open check too.
    if (const ui_lists::ComboList* list = type_list_.list())
        paint_dropdown_list(sink, *list, type_list_.current, type_labels_, look.body_line, colours);
    for (const Editor& editor : editors_)
        if (editor.combo && editor.combo->list())
            paint_dropdown_list(sink, *editor.combo->list(), editor.combo->current, editor.option_labels, look.body_line,
                                colours);
}

}  // namespace velmar::configure
