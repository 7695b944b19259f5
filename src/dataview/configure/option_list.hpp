#pragma once
// A captioned drop-down of fixed texts, as the charts and table tabs hold theirs: the options,
// the combo box over them, the option labels its open list paints and the closed face's label.
//   list.set({"(default)", "Stacked", "Grouped"}, 0);  list.combo->anchor = rect;
//   list.relabel(fonts, face_text);  if (auto pick = list.combo->press(x, y, fonts); pick.picked) ...
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataview/field_lists/config_look.hpp"
#include "dataview/configure/data_tab.hpp"
#include "dataview/field_lists/paint_helpers.hpp"
#include "ui/ui_lists/combo_box.hpp"

namespace velmar::configure {

struct OptionList {
    OptionList();

    // Replaces the options and the selection; an open list closes.
    void set(std::vector<std::string> texts, std::optional<std::size_t> selected);
    // Shapes the face (size 13, line 18) and the option labels (at the row scale) fitted to `width`.
    void relabel(std::string_view face_text, float width, FontSystem& fonts);
    // The open list's rows and their texts grow with the scale (a density's text size over 13);
    // takes effect at the next relabel and opening.
    void set_scale(float scale);
    float scale() const { return combo->scale; }
    bool is_open() const { return combo->is_open(); }
    // Advances the open list's scrollbar fade; true while it still moves.
    bool tick(float dt);
    const Rect& rect() const { return combo->anchor; }
    // The open list over the dialog.
    void paint_open(ui_paint::PaintSink& sink, const ConfigMetrics& look, const ConfigColours& colours) const;

    std::unique_ptr<TextOptions> options;  // the combo box reads them where they stay
    std::unique_ptr<ui_lists::ComboBox<TextOptions>> combo;
    std::vector<Label> labels;
    std::optional<Label> face;
    std::optional<Label> caret;  // the closed face's "▾", at 11 / 14
};

// The one-line inputs' style at a density: its text size, line height and padding for the text,
// its control height for the box. Fields that always take the normal sizes pass 1.
ui_edit::FieldStyle dialog_field_style(std::uint64_t density);
// A field's text as its editor shapes it: its own size and line height.
Label field_text_label(const ui_edit::TextField& field, float width, FontSystem& fonts);
// Drops line breaks and control characters: the single-line inputs' filter.
bool single_line_char(char32_t c);

}  // namespace velmar::configure
