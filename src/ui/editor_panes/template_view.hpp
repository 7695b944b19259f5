#pragma once
// The editing surface of a tree-chart template: the template text in a TextEditor beside the live
// chart of that text, arranged by the edit / preview switch. Every edit is read again; a template
// that reads replaces the chart (re-laid out with animation), one that is refused keeps the last
// good chart and leaves its error for the host to show.
//
//   AgentDocView view(text_style, std::make_unique<highlight::YamlHighlighter>(), node_styles);
//   on open: view.set_mode(EditPreviewMode::Split);
//   each layout pass: view.set_rect(rect);  view.set_focus(typing);  view.place_header_buttons(header);
//                     view.drag(pointer_x, pointer_y);
//   each paint of the buttons: view.reparse(measure);  if (view.animate(dt)) repaint();
//   press: view.press_switch(x, y) is a mode, DividerPressed, or Ignored: the editor, or view.press(x, y)
#include <memory>
#include <optional>
#include <vector>

#include "ui/highlight/highlighter.hpp"
#include "ui/text/editor.hpp"
#include "ui/tree_template/template_error.hpp"
#include "ui/treechart/text_measure.hpp"
#include "ui/treechart/tree_chart.hpp"
#include "ui/ui_frames/edit_preview.hpp"

namespace velmar::editor_panes {

class AgentDocView {
public:
    AgentDocView(const text::EditorStyle& style, std::unique_ptr<highlight::Highlighter> highlighter,
                 std::vector<treechart::NodeStyle> node_styles, treechart::TreeChart::Clock clock = {});

    // What the host sets; each ends by fitting the panes. A fixed mode has no buttons and keeps
    // presses from changing it.
    void set_rect(const ui_paint::Rect& rect) { layout(rect); }
    void set_focus(bool focused);
    void set_mode(ui_frames::EditPreviewMode mode, bool fixed = false);
    bool focused() const noexcept { return focused_; }

    // Switch geometry; each change ends by fitting the panes.
    void layout(const ui_paint::Rect& rect);
    void drag_divider(double x, double y);
    void release_divider() { mode_switch.split.drag.reset(); }
    bool hover(double x, double y);  // true when a button's hover changed
    ui_frames::EditPreviewRects pane_rects() const { return mode_switch.pane_rects(); }
    ui_frames::EditPreviewPress press_switch(double x, double y);
    bool animate(float dt);  // true while the switch or the chart still moves
    void fit_panes();

    // The three mode buttons laid into a host's header bar, right-aligned: edit, split, preview.
    void place_header_buttons(const ui_paint::Rect& header);
    // The preview's pointer, in the view's coordinates; each does nothing while the preview is hidden.
    bool press(double x, double y);    // true when the press landed in the preview
    bool drag(double x, double y);     // true when it moved the pan
    bool wheel(double x, double y, double delta);  // true when it zoomed in
    // A click on a node moves the editor to the line that defines it; true when one was clicked.
    bool release(double x, double y);

    // Reads the text into the chart when it changed since the last read; true when it did.
    bool reparse(treechart::TextMeasure& measure);
    const std::optional<treechart::TemplateError>& error() const noexcept { return error_; }

    text::TextEditor editor;
    treechart::TreeChart preview_chart;
    ui_frames::EditPreview mode_switch;

private:
    std::optional<ui_paint::Point> preview_origin() const;

    std::optional<std::uint64_t> read_generation_;
    bool ever_read_ = false;
    bool focused_ = false;
    std::optional<treechart::TemplateError> error_;
};

}  // namespace velmar::editor_panes
