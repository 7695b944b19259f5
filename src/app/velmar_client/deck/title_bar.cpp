/*
 * Turns a width, the header's metrics and a panel width into a fitted title, then draws the panel,
 * header, bottom line and title from that stored state. Layout has to run before paint, which
 * draws nothing while the height is still zero. Both take the title's space from one helper, so
 * the cut and the choice to skip the title agree.
 */
#include "app/velmar_client/deck/title_bar.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::velmar_client {

namespace {

// The header colour is drawn opaque whatever alpha the theme gives it.
ui_paint::Rgba header_colour(const ui_paint::Theme& theme) {
    ui_paint::Rgba colour = ui_paint::from_linear(theme.background);
    colour.a = 1.0f;
    return colour;
}

}  // namespace

// The order of the arguments does not matter and the result is at least 1: luminances 1 and 0 give
// 1.05 / 0.05 = 21.
float contrast_ratio(const ui_paint::Linear& first, const ui_paint::Linear& second) {
    const float a = ui_paint::luminance(ui_paint::from_linear(first));
    const float b = ui_paint::luminance(ui_paint::from_linear(second));
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

TitleBar::TitleBar(std::string_view title, FontSystem& fonts) : label_(title, kTitleSize, kTitleLine, fonts) {
    label_.set_weight(kTitleWeight, fonts);
    title_width_ = std::ceil(label_.natural_width(fonts)) + 1.0f;
}

void TitleBar::refit(FontSystem& fonts) {
    label_.remeasure_ellipsis(fonts);
    title_width_ = std::ceil(label_.natural_width(fonts)) + 1.0f;
}

// A panel replaces both the width and the reserve: a panel of 74 gives 74 however wide the bar is.
float TitleBar::title_space() const { return left_panel_ > 0.0f ? left_panel_ : std::max(width_ - metrics_.values[4], 0.0f); }

void TitleBar::layout(float width, const HeaderMetrics& metrics, float left_panel_width, FontSystem& fonts) {
    width_ = width;
    height_ = metrics.bar_height();
    metrics_ = metrics;
    // The inner max keeps the upper bound from dropping below 0, since std::clamp needs ordered
    // bounds. A panel cut to the full width leaves no header and no line.
    left_panel_ = std::clamp(left_panel_width, 0.0f, std::max(width, 0.0f));
    const float size = metrics.values[2], line = metrics.values[3];
    // The cache starts at the constructor's size and line, so a first layout with those values
    // skips set_metrics.
    if (size != cached_size_ || line != cached_line_) {
        label_.set_metrics(size, line, fonts);
        cached_size_ = size;
        cached_line_ = line;
    }
    title_width_ = std::ceil(label_.natural_width(fonts)) + 1.0f;
    label_.x = metrics.values[1];
    label_.y = (height_ - line) * 0.5f;
    label_.max_width = std::max(title_space() - metrics.values[1] - 16.0f, 1.0f);
    label_.fit(fonts);
}

ui_paint::Linear TitleBar::line_colour(const ui_paint::Theme& theme) {
    return contrast_ratio(theme.divider, ui_paint::to_linear(header_colour(theme))) >= kMinLineContrast
               ? theme.divider
               : theme.line_strong;
}

void TitleBar::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    if (height_ <= 0.0f) return;
    const float panel = left_panel_;
    if (panel > 0.0f) sink.fill_rect({0.0f, 0.0f, panel, height_}, ui_paint::from_linear(theme.panel));
    const float rest = std::max(width_ - panel, 0.0f);
    if (rest > 0.0f) {
        sink.fill_rect({panel, 0.0f, rest, height_}, header_colour(theme));
        sink.hairline({panel, height_ - 1.0f, rest, 1.0f}, ui_paint::from_linear(line_colour(theme)));
    }
    const float space = title_space();
    // Tests the room without layout's floor of 1, which would hide that none is left.
    if (space - metrics_.values[1] - 16.0f <= 0.0f) return;
    sink.text(label_.buffer(), label_.x, label_.y, {0.0f, 0.0f, std::min(space, width_), height_},
              ui_paint::from_word(theme.text_word));
}

}  // namespace velmar::velmar_client
