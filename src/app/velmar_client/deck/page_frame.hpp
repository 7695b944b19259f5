#pragma once
// A deck page's background, its title bar in the viewer's header band, and the body below.
#include <optional>
#include <string>
#include <string_view>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/deck/title_bar.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::velmar_client {

class PageFrame {
public:
    explicit PageFrame(std::string_view title);
    void layout(float width, float height, const HeaderMetrics& header, FontSystem& fonts);
    // Where the bar divides (its left panel over a page's side column); 0 for an undivided bar,
    // never beyond the width.
    void set_split(float x, FontSystem& fonts);
    // Background and title bar; answers the rectangle left for the body.
    ui_paint::Rect paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    ui_paint::Rect body() const noexcept { return body_; }
    // The bar, once laid out.
    const TitleBar* bar() const noexcept { return bar_ ? &*bar_ : nullptr; }

private:
    std::string title_;
    std::optional<TitleBar> bar_;
    HeaderMetrics header_;
    ui_paint::Rect page_{}, body_{};
    float split_ = 0.0f;
};

}  // namespace velmar::velmar_client
