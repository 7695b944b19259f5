#pragma once
// The configure dialog's Charts tab: three columns ("CHART", "MAPPING", "PREVIEW") with the ten
// lists of the chart definition, the title field and the point-marker switch, the line that says
// how the chart maps the view onto its axes with notes below it, and a preview drawn from the
// last execution of the draft. The tab never edits the draft: an operation that changes the
// definition returns it, and the dialog writes it into the draft and syncs the tab again.
//
//   tab.sync(draft);  tab.set_execute_state(state, failure);  tab.adopt_execution(input);
//   each frame:  tab.rect = page;  tab.layout(fonts);  tab.paint(sink, colours, theme, e);
//   if (auto chart = tab.press(at)) draft = draft.with_chart(ChartCarry(*chart));
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "dataview/configure/option_list.hpp"
#include "dataview/configure_model/chart_resolution.hpp"
#include "ui/chart/chart.hpp"

namespace velmar::configure {

using configure_model::ChartList;
using configure_model::ChartResolution;
using configure_model::ExecuteState;
using dataview::ChartSpec;

class ChartsTab {
public:
    explicit ChartsTab(FontSystem& fonts);

    Rect rect{0.0f, 0.0f, 1000.0f, 600.0f};
    Rect dialog_rect{0.0f, 0.0f, 1280.0f, 800.0f};
    ConfigMetrics look{};
    // Device pixels per logical pixel: the preview's bars and rules are snapped to them.
    float pixel_scale = 1.0f;

    // Everything that derives from the draft; lists close, a focused title keeps its text.
    void sync(const dataview::ConfigDraft& draft);
    void set_execute_state(ExecuteState state, std::string failure = {});
    // The preview takes a new input; the mapping it applied becomes the executed mapping. Returns
    // the input it replaced, for the caller to free off the frame thread.
    [[nodiscard]] chart::ChartInput adopt_execution(chart::ChartInput input);
    // After a theme change: the title is shaped again, the preview refits its labels, and every
    // label is rebuilt at the next layout.
    void restyle();

    void layout(FontSystem& fonts);
    void paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme,
               float opacity) const;
    void paint_lists(ui_paint::PaintSink& sink, const ConfigColours& colours) const;

    // --- Input ------------------------------------------------------------------------------
    std::optional<ChartSpec> press(Point at);
    std::optional<ChartSpec> click(Point at);
    std::optional<ChartSpec> type_text(std::string_view text);
    std::optional<ChartSpec> backspace();
    bool hover(Point at);
    bool wheel(Point at, float delta);
    // Advances the open lists' animation; true while one still moves.
    bool tick(float dt);
    // Closes the open lists, else lets go of the title; whether it did either.
    bool escape();
    bool is_busy() const;
    bool title_focused() const { return title_focused_; }
    ui_edit::TextField* title_field() { return title_focused_ && title_ ? &*title_ : nullptr; }

    // --- What the tests read ------------------------------------------------------------------
    const std::optional<ChartResolution>& resolution() const { return resolution_; }
    std::array<std::string, configure_model::kChartListCount> list_texts() const;
    Rect list_rect(ChartList list) const { return lists_[static_cast<std::size_t>(list)].rect(); }
    const OptionList& list(ChartList list) const { return lists_[static_cast<std::size_t>(list)]; }
    Rect title_rect() const { return title_ ? title_->rect : Rect{}; }
    Rect points_rect() const { return points_.button.rect; }
    bool points_checked() const { return points_.checked; }
    const std::string& mapping_text() const { return mapping_text_; }
    const std::vector<configure_model::ChartNote>& notes() const { return notes_; }
    Rect preview_rect() const { return preview_.rect; }
    const std::optional<configure_model::ExecutedMapping>& executed() const { return executed_; }

private:
    OptionList& slot(ChartList list) { return lists_[static_cast<std::size_t>(list)]; }
    std::optional<ChartSpec> spec_with_title() const;
    void place(FontSystem& fonts);

    FontSystem& fonts_;
    std::array<OptionList, configure_model::kChartListCount> lists_;
    std::optional<ChartResolution> resolution_;
    std::optional<LabeledInput> title_;
    CheckBox points_;
    std::vector<std::string> column_group_labels_;
    std::optional<configure_model::ExecutedMapping> executed_;
    ExecuteState execute_state_ = ExecuteState::kIdle;
    std::string failure_;
    bool title_focused_ = false;
    bool title_dragging_ = false;  // from a press in the title until its release
    bool dirty_ = true;
    std::string mapping_text_;
    std::vector<configure_model::ChartNote> notes_;
    // Laid out in paint, where the theme's chart colours are known.
    mutable chart::Chart preview_;

    std::array<std::optional<Label>, 3> headers_;
    std::array<std::optional<Label>, configure_model::kChartListCount> captions_;
    std::optional<Label> title_caption_, points_caption_, mapping_label_, title_mirror_;
    std::vector<std::pair<Label, bool>> note_labels_;
    std::string mirrored_title_;
};

}  // namespace velmar::configure
