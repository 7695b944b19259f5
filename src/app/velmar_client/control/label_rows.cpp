/*
 * Builds one label per line at construction and afterwards only places them, row under row, in the
 * current rectangle. draw appends pointers to the stored labels, so this object must outlive the
 * list it filled.
 */
#include "app/velmar_client/control/label_rows.hpp"

#include <algorithm>

namespace velmar::velmar_client {

LabelRows::LabelRows(std::span<const std::string> texts, float font_size, float line_height, std::uint32_t colour,
                     float row_height, tabpane::FontSystem& fonts)
    : row_height_(row_height) {
    labels_.reserve(texts.size());
    for (const std::string& text : texts) {
        ui_paint::Label& label = labels_.emplace_back(text, font_size, line_height, fonts);
        label.colour = colour;
    }
}

LabelRows::LabelRows(std::span<const DockedLine> lines, float row_height, tabpane::FontSystem& fonts)
    : row_height_(row_height) {
    labels_.reserve(lines.size());
    for (const DockedLine& line : lines) {
        ui_paint::Label& label = labels_.emplace_back(line.text, line.size, line.line_height, fonts);
        label.colour = line.colour;
    }
}

void LabelRows::refit_labels(tabpane::FontSystem& fonts) {
    for (ui_paint::Label& label : labels_) label.fit(fonts);
}

void LabelRows::draw(tabpane::LabelList& labels) {
    const float bottom = rect_.y + rect_.height;
    for (std::size_t row = 0; row < labels_.size(); ++row) {
        const float top = rect_.y + 16.0f + static_cast<float>(row) * row_height_;
        // With y 100, height 50 and rows of 22, the tops are 116, 138 and 160: two rows are drawn,
        // the second reaching past the edge at 150, and the third ends the loop.
        if (top > bottom) return;
        ui_paint::Label& label = labels_[row];
        label.x = rect_.x + 16.0f;
        label.y = top;
        // Leaves 16 px on both sides; a tab narrower than 32 px gets width 0, not a negative one.
        label.max_width = std::max(rect_.width - 32.0f, 0.0f);
        label.height = row_height_;
        labels.push_back(ui_paint::LabelRef{&label, {label.x, label.y, label.max_width, label.height}});
    }
}

}  // namespace velmar::velmar_client
