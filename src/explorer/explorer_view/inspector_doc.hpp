#pragma once
// The host's Markdown preview of the inspector: a Markdown body for the look, the source last
// set and its scroll. The explorer only reports the text and the rectangle; the host keeps this
// document, sets the source every frame and paints the body where set_source says.
//
//   if (auto preview = explorer.preview_markdown()) {
//       const Point at = doc.set_source(preview->first, preview->second, fonts);
//       doc.body().paint(at.x, at.y, preview->second, sink);
//   }
#include <string>
#include <string_view>

#include "paint/ui_paint/colour.hpp"
#include "ui/markdown/body.hpp"
#include "ui/markdown/shaping_fonts.hpp"

namespace velmar::explorer_view {

class InspectorDoc {
public:
    explicit InspectorDoc(markdown::StyleHandle style) : body_(std::move(style)) {}

    // A new text starts at the top; the scroll is kept within the laid-out height.
    ui_paint::Point set_source(std::string_view text, const ui_paint::Rect& rect, ui_paint::FontSystem& fonts);
    void set_theme(markdown::StyleHandle style) { body_.set_theme(std::move(style)); }
    // A wheel turn of `lines` over the preview; set_source applies the lower end at the next frame.
    void scroll_lines(float lines) { scroll_ = std::max(scroll_ - 40.0f * lines, 0.0f); }

    const markdown::MarkdownBody& body() const noexcept { return body_; }
    float scroll() const noexcept { return scroll_; }
    const std::string& source() const noexcept { return source_; }

private:
    markdown::MarkdownBody body_;
    std::string source_;
    float scroll_ = 0;
};

}  // namespace velmar::explorer_view
