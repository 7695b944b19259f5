/*
 * Turns a density into the text field's style, once at construction and again on each density
 * change, and keeps the metrics beside it so both stay in step.
 */
#include "dataview/field_lists/labeled_input.hpp"

#include <utility>

namespace velmar::configure {

LabeledInput::LabeledInput(std::string caption, std::string_view initial, ui_edit::CharFilter filter,
                           const DensityMetrics& metrics, ui_edit::FontSystem& fonts)
    : ui_edit::TextField(std::move(caption), initial, std::move(filter), style_of(metrics), fonts), metrics_(metrics) {
    // Only the height comes from the density; position and width stay zero until the owner sets
    // them.
    rect = {0.0f, 0.0f, 0.0f, metrics.control_height};
}

void LabeledInput::set_metrics(const DensityMetrics& metrics, ui_edit::FontSystem& fonts) {
    metrics_ = metrics;
    set_style(style_of(metrics), fonts);
}

ui_edit::FieldStyle LabeledInput::style_of(const DensityMetrics& metrics) {
    ui_edit::FieldStyle field;
    field.font_size = metrics.font_size;
    field.line_height = metrics.line_height;
    field.height = metrics.control_height;
    field.padding = metrics.padding;
    return field;
}

}  // namespace velmar::configure
