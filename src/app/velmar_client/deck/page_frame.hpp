#pragma once
// The title band every deck page paints over its body.
#include <string>
#include <string_view>

#include "app/velmar_client/deck/deck.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::velmar_client {

// A page's title in the viewer's header band, and the page's background under it.
class PageFrame {
public:
    explicit PageFrame(std::string_view title);
    void layout(float width, float height, const HeaderMetrics& header, FontSystem& fonts);
    // Where the bar divides (the left part over a page's side column); 0 for an undivided bar,
    // never beyond the width.
    void set_split(float x);
    // Background and title; answers the rectangle left for the body.
    ui_paint::Rect paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    ui_paint::Rect body() const noexcept { return body_; }

private:
    std::string title_;
    ui_paint::TextBuffer label_{16.0f, 22.0f};
    HeaderMetrics header_;
    ui_paint::Rect page_{}, body_{};
    float split_ = 0.0f;
};

}  // namespace velmar::velmar_client
