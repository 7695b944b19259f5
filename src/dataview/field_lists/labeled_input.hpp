#pragma once
// The configure dialog's one-line input: the kit's text field with a caption and the sizes of a
// density. The caption is the text the field shows while it is empty; owners that draw a caption
// line of their own read it from here. Editing, the caret and scrolling are the text field's.
//   LabeledInput name("Name", draft.name, single_line_char, DensityMetrics::normal(), fonts);
//   name.rect = {x, y, 300.0f, name.metrics().control_height};
//   name.set_metrics(DensityMetrics::for_density(look.density), fonts);  // after a density change
#include <string>
#include <string_view>

#include "dataview/field_lists/config_look.hpp"
#include "ui/ui_edit/text_field.hpp"

namespace velmar::configure {

class LabeledInput : public ui_edit::TextField {
public:
    // `initial` goes in as given; the filter only screens what is typed or pasted later.
    LabeledInput(std::string caption, std::string_view initial, ui_edit::CharFilter filter, const DensityMetrics& metrics,
                 ui_edit::FontSystem& fonts);

    const std::string& caption() const { return hint; }
    const DensityMetrics& metrics() const { return metrics_; }
    // Takes another density's sizes; the text and the caret stay.
    void set_metrics(const DensityMetrics& metrics, ui_edit::FontSystem& fonts);

    // A field's style from a density: its text size, line height and padding for the text, its
    // control height for the box.
    static ui_edit::FieldStyle style_of(const DensityMetrics& metrics);

private:
    DensityMetrics metrics_;
};

}  // namespace velmar::configure
