#include "ui/editor_panes/template_view.hpp"

namespace velmar::editor_panes {

AgentDocView::AgentDocView(const text::EditorStyle& style, std::unique_ptr<highlight::Highlighter> highlighter,
                           std::vector<treechart::NodeStyle> node_styles, treechart::TreeChart::Clock clock)
    : editor(style), preview_chart(std::move(node_styles), std::move(clock)) {
    editor.set_highlighter(std::move(highlighter));
}

void AgentDocView::fit_panes() {
    const ui_frames::EditPreviewRects rects = mode_switch.pane_rects();
    if (rects.editor) editor.set_width(rects.editor->width);
    if (rects.preview) preview_chart.set_view_size(rects.preview->width, rects.preview->height);
}

void AgentDocView::layout(const ui_paint::Rect& rect) {
    mode_switch.layout(rect);
    fit_panes();
}

void AgentDocView::drag_divider(double x, double y) {
    mode_switch.drag_divider({static_cast<float>(x), static_cast<float>(y)});
    fit_panes();
}

bool AgentDocView::hover(double x, double y) {
    const float px = static_cast<float>(x), py = static_cast<float>(y);
    bool changed = false;
    for (ui_core::Button* button : {&mode_switch.edit_button, &mode_switch.split_button, &mode_switch.preview_button}) {
        const ui_paint::Rect& r = button->rect;
        const bool over = px >= r.x && px <= r.x + r.width && py >= r.y && py <= r.y + r.height;
        changed = changed || over != button->hovered;
        button->hovered = over;
    }
    return changed;
}

ui_frames::EditPreviewPress AgentDocView::press_switch(double x, double y) {
    const ui_frames::EditPreviewPress pressed = mode_switch.press({static_cast<float>(x), static_cast<float>(y)});
    if (pressed.kind == ui_frames::EditPreviewPress::Kind::Mode) fit_panes();
    return pressed;
}

bool AgentDocView::animate(float dt) {
    const bool switching = mode_switch.tick(dt);
    const bool charting = preview_chart.animate(dt);
    return switching || charting;
}

bool AgentDocView::reread(treechart::TextMeasure& measure) {
    if (read_generation_ == editor.generation()) return false;
    read_generation_ = editor.generation();
    auto parsed = treechart::TreeChartTemplate::parse(editor.text());
    if (!parsed) {
        error_ = parsed.error();  // the last good chart stays
        return true;
    }
    error_.reset();
    preview_chart.set_spec(std::move(*parsed), measure);
    return true;
}

}  // namespace velmar::editor_panes
