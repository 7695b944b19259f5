/*
 * Draws a day divider as one line of text in a centred pill. layout shapes the text once and
 * records the item's width, and paint works from both, so nothing is drawn until a layout has run.
 */
#include "hub/hub_pane/transcript_body.hpp"

#include "hub/hub_pane/glyphs.hpp"

namespace velmar::hub_pane {

float DayDividerBody::layout(float width, const markdown::FontSystem& fonts) {
    width_ = width;
    const float s = scale();
    // A new width alone shapes nothing again, since the text never wraps; only a dropped shape
    // does.
    if (!shaped_) {
        shaped_.emplace(11.5f * s, 16.0f * s);
        shaped_->set_text(text_, {}, markdown::FontFace{"sans-serif", 600, false}, 0);
        shaped_->shape(fonts);
        text_width_ = shaped_->lines().empty() ? 0.0f : shaped_->lines().front().width;
    }
    return 36.0f * s;
}

void DayDividerBody::set_theme(markdown::StyleHandle style) {
    style_ = std::move(style);
    // The shaped text has the old style's size baked in.
    shaped_.reset();
}

std::optional<ui_paint::Rect> DayDividerBody::pill(const ui_paint::Rect& item) const {
    if (!shaped_) return std::nullopt;
    const float s = scale();
    const float width = text_width_ + 24.0f * s, height = 22.0f * s;
    return ui_paint::Rect{item.x + (item.width - width) * 0.5f, item.y + (item.height - height) * 0.5f, width, height};
}

void DayDividerBody::paint(float x, float y, const ui_paint::Rect& clip, ui_paint::PaintSink& sink) const {
    const std::optional<ui_paint::Rect> box = pill({x, y, width_, 36.0f * scale()});
    if (!box) return;
    const float s = scale();
    sink.glyph(kPill, *box, style_->muted);  // the neutral pill of the hub's glyphs
    // The offsets are half the pill's spare room: 24 across, and 22 less the 16 line height down.
    markdown::paint_text(sink, *shaped_, box->x + 12.0f * s, box->y + 3.0f * s, clip, style_->muted);
}

}  // namespace velmar::hub_pane
