/*
 * Keeps a drop-down's option texts, its combo box and its shaped labels together, beside small
 * helpers for single-line fields. Replacing the options through set leaves the labels as they
 * were, so relabel has to follow before the open list is painted. Both painting and ticking go
 * through the combo box's list and do nothing while it is closed.
 */
#include "dataview/configure/option_list.hpp"

namespace velmar::configure {

ui_edit::FieldStyle dialog_field_style(std::uint64_t density) {
    return LabeledInput::style_of(DensityMetrics::for_density(density));
}

Label field_text_label(const ui_edit::TextField& field, float width, FontSystem& fonts) {
    return fitted_label(field.text(), field.style.font_size, field.style.line_height, 400, width, fonts);
}

bool single_line_char(char32_t c) { return c != U'\r' && c != U'\n' && ui_edit::printable_char(c); }

// The combo box is built over *options, so options has to stay declared before combo in the
// struct.
OptionList::OptionList()
    : options(std::make_unique<TextOptions>()),
      // Longer lists scroll past 220.
      combo(std::make_unique<ui_lists::ComboBox<TextOptions>>(*options, LabeledInput::style_of(DensityMetrics::normal()),
                                                              ui_lists::ComboListSettings{220.0f, false}, 0)) {}

void OptionList::set(std::vector<std::string> texts, std::optional<std::size_t> selected) {
    combo->close_list();
    options->texts = std::move(texts);
    combo->option_count = options->texts.size();
    // An index past the end selects nothing: with three texts, 3 becomes nullopt.
    combo->current = selected && *selected < options->texts.size() ? selected : std::nullopt;
}

void OptionList::relabel(std::string_view face_text, float width, FontSystem& fonts) {
    labels.clear();
    const float scale = combo->scale;
    for (const std::string& text : options->texts)
        labels.push_back(fitted_label(text, 13.0f * scale, 18.0f * scale, 400, width, fonts));
    face = fitted_label(face_text, 13.0f, 18.0f, 400, width, fonts);
    caret = caret_label(11.0f, 14.0f, fonts);
}

void OptionList::set_scale(float scale) { combo->scale = scale; }

// A closed list is a null pointer here and reports no movement.
bool OptionList::tick(float dt) {
    ui_lists::ComboList* list = combo->list();
    return list && list->rows.tick(dt);
}

void OptionList::paint_open(ui_paint::PaintSink& sink, const ConfigMetrics& look, const ConfigColours& colours) const {
    if (const ui_lists::ComboList* list = combo->list())
        paint_dropdown_list(sink, *list, combo->current, labels, look.body_line * combo->scale, colours);
}

}  // namespace velmar::configure
