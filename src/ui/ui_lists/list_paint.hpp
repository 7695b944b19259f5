#pragma once
// Painting of the row list's scrollbar, the combo box's open list and the check list through a
// PaintSink, from the widgets' state and the theme. Row labels are the owner's: each painter
// takes a function from a row id to its shaped text.
//   paint_combo_list(sink, theme, *box.list(), box.current, [&](std::uint64_t id) -> auto& {
//       return option_labels[id]; }, edit_look, fonts);
#include <cstdint>
#include <functional>
#include <optional>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_edit/edit_paint.hpp"
#include "ui/ui_lists/check_list.hpp"
#include "ui/ui_lists/combo_box.hpp"
#include "ui/ui_lists/row_list.hpp"

namespace velmar::ui_lists {

using RowLabel = std::function<const ui_paint::TextBuffer&(std::uint64_t id)>;

// The thumb, faded by the list's scrollbar fade; nothing when everything fits.
void paint_scrollbar(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const RowList& rows);
// A row's label at x + 8, centred vertically.
void paint_row_label(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::TextBuffer& label,
                     const ui_paint::Rect& row, const ui_paint::Rect& clip);

// The colours of a combo box's open list: the theme's, or those of a host with its own surface.
struct ComboListColours {
    ui_paint::Rgba border, fill;
    ui_paint::Rgba highlight;  // the highlighted row
    ui_paint::Rgba current;    // the row holding the current value, when it is another row
    ui_paint::Rgba text;
    float radius = 0.0f;  // the frame's is one more; a row's at most half its height
};
ComboListColours combo_list_colours(const ui_paint::Theme& theme);

// A row's label, or none for a row the owner has no text for.
using RowText = std::function<const ui_paint::TextBuffer*(std::uint64_t id)>;
// The open list's frame, 1 px outside it, and the rows in view: the row at position `highlighted`
// in one colour, else the row holding `current` in the other; each label at x + `label_inset`
// (8 unless the owner pads its rows otherwise), centred by `label_height` or, without one, by its
// own line height.
void paint_combo_list(ui_paint::PaintSink& sink, const ComboList& list, const ComboListColours& colours,
                      std::optional<std::size_t> highlighted, std::optional<std::uint64_t> current,
                      const RowText& label, std::optional<float> label_height, float label_inset = 8.0f);
// The kit's own look: the theme's colours with the lit row highlighted, the filter field and
// the scrollbar.
void paint_combo_list(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ComboList& list,
                      std::optional<std::size_t> current, const RowLabel& label, ui_edit::EditPaint& field_look,
                      platform::FontSystem& fonts, float label_inset = 8.0f);

// Header toggle, rows with check boxes and the scrollbar; the filter field through `field_look`.
struct CheckListView {
    ui_paint::Rect header{}, area{};
    const RowList* rows = nullptr;
    const std::vector<std::uint8_t>* flags = nullptr;
    std::optional<std::size_t> hovered;
    float box_size = 14.0f;
    bool all_checked = false;
};
void paint_check_rows(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const CheckListView& view,
                      const ui_paint::TextBuffer& header_label, const RowLabel& label);

template <typename Item>
void paint_check_list(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const CheckList<Item>& list,
                      const ui_paint::TextBuffer& header_label, const RowLabel& label, ui_edit::EditPaint& field_look,
                      bool field_focused, platform::FontSystem& fonts) {
    field_look.paint_field(sink, theme, list.filter_field, field_focused, fonts);
    CheckListView view;
    view.header = list.header_rect();
    view.area = list.list_area();
    view.rows = &list.rows();
    view.flags = &list.flags();
    view.hovered = list.hovered();
    view.box_size = list.settings()[5];
    view.all_checked = CheckList<Item>::all_checked(list.flags(), list.rows().rows());
    paint_check_rows(sink, theme, view, header_label, label);
}

}  // namespace velmar::ui_lists
