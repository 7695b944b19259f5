/*
 * Builds one label per text, all with the same size, weight, line height and width limit.
 */
#include "ui/table/paint/fitted_labels.hpp"

namespace velmar::table {
namespace {

constexpr float kLineHeight = 18.0f;

}  // namespace

std::vector<ui_paint::Label> fit_labels(std::span<const std::string> texts, float font_size, std::uint16_t weight,
                                        float max_width, ui_paint::FontSystem& fonts) {
    std::vector<ui_paint::Label> labels;
    labels.reserve(texts.size());
    for (const std::string& text : texts) {
        // The reference is used only until the next append; weight and width are set before `fit`
        // runs.
        ui_paint::Label& label = labels.emplace_back(text, font_size, kLineHeight, fonts);
        label.set_weight(weight, fonts);
        label.max_width = max_width;
        label.fit(fonts);
    }
    return labels;
}

}  // namespace velmar::table
