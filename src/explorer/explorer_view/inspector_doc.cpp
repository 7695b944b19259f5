/*
 * Lays out the host's Markdown text for the given rectangle and turns the scroll into the paint
 * origin, setting the body's text again only when it differs.
 */
#include "explorer/explorer_view/inspector_doc.hpp"

#include <algorithm>

namespace velmar::explorer_view {

ui_paint::Point InspectorDoc::set_source(std::string_view text, const ui_paint::Rect& rect, ui_paint::FontSystem& fonts) {
    if (text != source_) {
        body_.set_text(text);
        source_ = text;
        scroll_ = 0;
    }
    const markdown::ShapingFonts shaping(fonts);
    const float height = body_.layout(rect.width, shaping);
    // The upper end is applied last, so a body shorter than the rectangle gets 0; a height of 500
    // in 300 allows at most 200.
    scroll_ = std::min(std::max(height - rect.height, 0.0f), std::max(scroll_, 0.0f));
    return ui_paint::Point{rect.x, rect.y - scroll_};
}

}  // namespace velmar::explorer_view
