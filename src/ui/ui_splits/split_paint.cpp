/*
 * Draws a split's divider and a pane's header through the sink, reading the geometry from the pane
 * without changing it. The strip goes down first, then its bottom line, the title and the buttons,
 * so later items lie over earlier ones. The title needs a label built beforehand by update_title;
 * without one, only the text is left out.
 */
#include "ui/ui_splits/split_paint.hpp"

#include <algorithm>

#include "paint/ui_paint/widgets.hpp"

namespace velmar::ui_splits {

using ui_paint::Rect;

namespace {
ui_paint::Rgba solid(const ui_paint::Linear& colour) {
    ui_paint::Rgba out = ui_paint::from_linear(colour);
    out.a = colour[3];
    return out;
}

void paint_header_button(ui_paint::PaintSink& sink, const ui_core::Button& button, std::string_view icon,
                         const ui_paint::Theme& theme) {
    // place_buttons gives buttons zero width when the header is at most 1 high.
    if (button.rect.width <= 0.0f) return;
    ui_paint::paint_icon_button(sink, button.view(), icon, button.rect, button.inset[0], ui_paint::Rgba{0, 0, 0, 0},
                                ui_paint::from_word(theme.secondary_text_word), theme, 1.0f);
}
}  // namespace

void paint_split_divider(ui_paint::PaintSink& sink, const Split& split, const ui_paint::Theme& theme) {
    const Rect bar = split.divider_rect();
    if (bar.width <= 0.0f || bar.height <= 0.0f) return;
    sink.fill_rect(bar, solid(theme.divider));
}

void paint_split_pane(ui_paint::PaintSink& sink, const SplitPane& pane, const ui_paint::Theme& theme) {
    paint_split_divider(sink, pane.split, theme);
    const Rect header = pane.header_rect();
    // Without header height the title and the buttons are skipped along with the strip.
    if (header.height <= 0.0f) return;
    sink.fill_rect(header, solid(theme.panel));
    sink.hairline({header.x, header.y + header.height - 1.0f, header.width, 1.0f}, solid(theme.divider));
    // headerless suppresses only the title; the strip and buttons still follow the header height.
    if (const auto& label = pane.title_label(); label && !pane.headerless) {
        const Rect title = pane.title_rect();
        sink.text(label->buffer(), title.x, title.y, title, ui_paint::from_word(theme.text_word));
    }
    for (const HeaderButton& entry : pane.left_buttons) paint_header_button(sink, entry.button, entry.id, theme);
    for (const HeaderButton& entry : pane.right_buttons) paint_header_button(sink, entry.button, entry.id, theme);
    if (pane.collapse_button) paint_header_button(sink, *pane.collapse_button, pane.collapse_icon(), theme);
}

}  // namespace velmar::ui_splits
