#pragma once
// The bar along the top of a deck page: the page's title at the host's title inset, cut with "…"
// when the bar is narrow, over the header colour with a line along its bottom, and an optional
// left panel that continues a side column below it.
//   TitleBar bar("Studio", fonts);
//   bar.layout(width, header, side_column_width, fonts);
//   bar.paint(sink, theme);
#include <string>
#include <string_view>

#include "app/velmar_client/deck/deck_page.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::velmar_client {

class TitleBar {
public:
    static constexpr float kTitleSize = 16.0f, kTitleLine = 22.0f;
    static constexpr std::uint16_t kTitleWeight = 500;
    // Two colours this close in luminance read as one: the bar's line takes the stronger line colour.
    static constexpr float kMinLineContrast = 1.15f;

    TitleBar(std::string_view title, FontSystem& fonts);

    void layout(float width, const HeaderMetrics& metrics, float left_panel_width, FontSystem& fonts);
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    // New fonts keep the title's text and metrics, which alone would not shape it again.
    void refit(FontSystem& fonts);

    // The title's natural width at the bar's weight, rounded up, plus 1.
    float title_width() const noexcept { return title_width_; }
    // The line along the bar's bottom: the theme's line colour unless it all but vanishes into
    // the header colour.
    static ui_paint::Linear line_colour(const ui_paint::Theme& theme);

private:
    float title_space() const;

    ui_paint::Label label_;
    float width_ = 0.0f, height_ = 0.0f;
    float cached_size_ = kTitleSize, cached_line_ = kTitleLine;
    float title_width_ = 0.0f;
    float left_panel_ = 0.0f;
    HeaderMetrics metrics_{{48.0f, 28.0f, kTitleSize, kTitleLine, 0.0f}};
};

// (lighter + 0.05) / (darker + 0.05) of the two colours' relative luminances, each colour taken
// as the 8-bit sRGB colour it is drawn as.
float contrast_ratio(const ui_paint::Linear& first, const ui_paint::Linear& second);

}  // namespace velmar::velmar_client
