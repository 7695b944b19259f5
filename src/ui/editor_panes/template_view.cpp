/*
 * Joins a template's text editor to a live chart of that text. Changes to the switch end in
 * fit_panes, which sizes whichever panes are shown. reparse carries text to the chart when the
 * editor's generation moves on, and release carries a clicked node's line back to the editor. The
 * pointer methods share preview_origin, which both tells whether the preview is shown and turns
 * view coordinates into the chart's own.
 */
#include "ui/editor_panes/template_view.hpp"

namespace velmar::editor_panes {

AgentDocView::AgentDocView(const text::EditorStyle& style, std::unique_ptr<highlight::Highlighter> highlighter,
                           std::vector<treechart::NodeStyle> node_styles, treechart::TreeChart::Clock clock)
    : editor(style), preview_chart(std::move(node_styles), std::move(clock)) {
    editor.set_highlighter(std::move(highlighter));
}

void AgentDocView::fit_panes() {
    // A hidden pane has no rectangle here and keeps its last size until it is shown again.
    const ui_frames::EditPreviewRects rects = mode_switch.pane_rects();
    if (rects.editor) editor.set_width(rects.editor->width);
    if (rects.preview) preview_chart.set_view_size(rects.preview->width, rects.preview->height);
}

void AgentDocView::set_focus(bool focused) {
    focused_ = focused;
    fit_panes();
}

void AgentDocView::set_mode(ui_frames::EditPreviewMode mode, bool fixed) {
    if (fixed) mode_switch.set_mode(mode);
    else mode_switch.choose_mode(mode);
    fit_panes();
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
    // There is no early exit, so moving from one button to the next clears the old hover and sets
    // the new one in a single call.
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
    // Only a mode press refits; a divider press moves nothing until drag_divider is called.
    if (std::holds_alternative<ui_frames::EditPreviewMode>(pressed)) fit_panes();
    return pressed;
}

bool AgentDocView::animate(float dt) {
    // Both results are taken before the ||, so the chart keeps animating while the switch is still
    // moving.
    const bool switching = mode_switch.tick(dt);
    const bool charting = preview_chart.animate(dt);
    return switching || charting;
}

void AgentDocView::place_header_buttons(const ui_paint::Rect& header) { mode_switch.place_buttons_in(header); }

std::optional<ui_paint::Point> AgentDocView::preview_origin() const {
    const ui_frames::EditPreviewRects rects = mode_switch.pane_rects();
    if (!rects.preview) return std::nullopt;
    return ui_paint::Point{rects.preview->x, rects.preview->y};
}

bool AgentDocView::press(double x, double y) {
    const auto origin = preview_origin();
    if (!origin) return false;
    const ui_frames::EditPreviewRects rects = mode_switch.pane_rects();
    // preview_origin returned a value, so the preview rectangle exists here as well.
    const ui_paint::Rect& r = *rects.preview;
    if (x < r.x || x > r.x + r.width || y < r.y || y > r.y + r.height) return false;
    // The chart works from its own top left corner: with the preview at x 400, a press at 450
    // reaches it as 50.
    preview_chart.pointer_down(x - origin->x, y - origin->y);
    return true;
}

bool AgentDocView::drag(double x, double y) {
    const auto origin = preview_origin();
    // Dragging needs a press that put the chart into its panning state. The pointer is not tested
    // against the rectangle, so a pan goes on outside the preview.
    const auto* panning = std::get_if<treechart::Panning>(&preview_chart.press());
    if (!origin || panning == nullptr) return false;
    const double local_x = x - origin->x, local_y = y - origin->y;
    const diagram::Point before = preview_chart.pan();
    // The pan is worked out from the values held in Panning, not added to the current pan, so
    // steps do not pile up. With pan_x 10 and pointer_x 50, a pointer at 65 gives 25.
    const diagram::Point after{panning->pan_x + static_cast<float>(local_x - panning->pointer_x),
                               panning->pan_y + static_cast<float>(local_y - panning->pointer_y)};
    preview_chart.set_pan(after);
    return after.x != before.x || after.y != before.y;
}

bool AgentDocView::wheel(double x, double y, double delta) {
    const auto origin = preview_origin();
    if (!origin) return false;
    // Only the preview being shown is tested, so the caller decides whether the pointer is over
    // it.
    return preview_chart.zoom_at(x - origin->x, y - origin->y, delta);
}

bool AgentDocView::release(double x, double y) {
    const auto origin = preview_origin();
    if (!origin) return false;
    preview_chart.pointer_up(x - origin->x, y - origin->y);
    // Asked after pointer_up, so that a click completed by this very release is picked up.
    const std::optional<std::string> clicked = preview_chart.take_activated_id();
    if (!clicked) return false;
    for (const treechart::ChartNode& node : preview_chart.nodes())
        if (node.id == *clicked) {
            editor.goto_line(node.line);
            break;
        }
    return true;
}

bool AgentDocView::reparse(treechart::TextMeasure& measure) {
    if (read_generation_ == editor.generation()) return false;
    // Recorded before parsing, so a refused text is not parsed again on each call but waits for
    // the next edit.
    read_generation_ = editor.generation();
    auto parsed = treechart::TreeChartTemplate::parse(editor.text());
    if (!parsed) {
        error_ = parsed.error();  // the last good chart stays
        // Until some text has parsed there is no good chart to keep, so the chart is given no
        // spec. ever_read_ is never reset, so later failures leave the chart as it is.
        if (!ever_read_) preview_chart.set_spec(std::nullopt, measure);
        // A refusal also counts as a change, because error_ is new and the host has to show it.
        return true;
    }
    error_.reset();
    ever_read_ = true;
    preview_chart.set_spec(std::move(*parsed), measure);
    return true;
}

}  // namespace velmar::editor_panes
