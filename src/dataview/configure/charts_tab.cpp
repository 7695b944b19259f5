// The Charts tab's state from the draft, its layout and its input.
#include "dataview/configure/charts_tab.hpp"

#include <algorithm>

#include "dataview/field_lists/paint_helpers.hpp"
#include "dataview/dataview/build/chart_adapt.hpp"
#include "dataview/dataview/model/labels.hpp"

namespace velmar::configure {

namespace {

using configure_model::AxisPair;
using configure_model::ExecutedMapping;
using configure_model::kChartListCaptions;
using configure_model::kChartListCount;
using Known = dataview::ChartSource::Known;

// These sizes are shared by label fitting and place(); paint() repeats the 280 px step and the 18
// px caption offset as plain numbers, so a change here has to be matched there.
constexpr float kChartsColumnWidth = 260.0f;
constexpr float kColumnStep = 280.0f;  // the column and its 20 px gutter
constexpr float kFirstRow = 72.0f;
constexpr float kRowGap = 28.0f;       // caption line and the gaps around it
constexpr float kPreviewTop = 120.0f;

// Translates the chart library's axis source into the view model's, so an executed mapping can be
// compared and edited in the same terms as the draft. The final return covers values outside the
// enumerators.
dataview::ChartSource source_of(chart::ChartSource source) {
    switch (source) {
        case chart::ChartSource::kRowGrouping: return Known::kRowGrouping;
        case chart::ChartSource::kColumnGrouping: return Known::kColumnGrouping;
        case chart::ChartSource::kColumns: return Known::kColumn;
    }
    return Known::kColumn;
}

}  // namespace

// The font system is kept by reference and must outlive the tab. The preview starts from an empty
// configuration until the first sync().
ChartsTab::ChartsTab(FontSystem& fonts) : fonts_(fonts), preview_(chart::ChartConfig{}, fonts) {}

// Resolves the draft once and derives the lists, title, switch and preview from that one result,
// so they cannot disagree. Labels are only marked stale here; layout() rebuilds them.
void ChartsTab::sync(const dataview::ConfigDraft& draft) {
    // Cleared first, so leaving pivot mode does not keep the old group names in the mapping line.
    column_group_labels_.clear();
    if (draft.pivot) column_group_labels_ = dataview::field_display_texts(draft.list(dataview::FieldList::kColumnGroupings));
    ChartResolution resolution = ChartResolution::resolve(draft);
    for (std::size_t list = 0; list < kChartListCount; ++list) {
        configure_model::ChartListState state = configure_model::chart_list(resolution, static_cast<ChartList>(list));
        lists_[list].set(std::move(state.options), state.selected);
    }
    const std::string title = resolution.spec.title.value_or("");
    // A keystroke returns a spec that the dialog writes to the draft before syncing again.
    // Rebuilding the field then would lose the caret and selection, so a focused field is left
    // alone, and an unfocused one is replaced only when its text differs.
    if (!title_ || (!title_focused_ && title_->text() != title))
        title_.emplace("Title", title, single_line_char, DensityMetrics::for_density(look.density), fonts_);
    points_.checked = resolution.spec.points_visible.value_or(false);
    const dataview::DataViewSpec spec = draft.to_spec();
    preview_.set_config(dataview::chart_config_from_spec(resolution.spec, spec, !spec.column_groupings.empty()));
    // Moved last, because the steps above still read the local resolution.
    resolution_ = std::move(resolution);
    dirty_ = true;
}

void ChartsTab::set_execute_state(ExecuteState state, std::string failure) {
    // An unchanged state keeps the labels. Failure is the exception: going from one failure
    // message to another must pass, since the notes show the text.
    if (state == execute_state_ && (state != ExecuteState::kFailed || failure == failure_)) return;
    execute_state_ = state;
    failure_ = std::move(failure);
    dirty_ = true;
}

chart::ChartInput ChartsTab::adopt_execution(chart::ChartInput input) {
    chart::ChartInput replaced = preview_.set_input(std::move(input));
    // Dropped before the binding is read, so an input that yields no binding leaves no mapping
    // from the previous run.
    executed_.reset();
    if (const auto& binding = preview_.binding())
        executed_ = ExecutedMapping{binding->row_grouping_field, binding->value_field, binding->adjusted,
                                    AxisPair{source_of(binding->categories), source_of(binding->series)}};
    execute_state_ = ExecuteState::kIdle;
    dirty_ = true;
    return replaced;
}

void ChartsTab::restyle() {
    if (title_) title_->restyle(fonts_);
    preview_.refresh_fonts(fonts_);
    // layout() reshapes the mirror only when it is missing or the text changed, and a theme change
    // does neither, so it is dropped by hand.
    title_mirror_.reset();
    dirty_ = true;
}

std::array<std::string, kChartListCount> ChartsTab::list_texts() const {
    std::array<std::string, kChartListCount> texts;
    for (std::size_t list = 0; list < kChartListCount; ++list)
        texts[list] = resolution_ ? configure_model::chart_list_text(*resolution_, static_cast<ChartList>(list))
                                  : configure_model::raw_word(resolution_, list);
    return texts;
}

// Has two parts: labels are shaped again only when dirty, while place() runs on every call because
// the page rect may have moved. Labels come first so the placed controls have their text when
// painted.
void ChartsTab::layout(FontSystem& fonts) {
    const ConfigMetrics& l = look;
    // The lists' rows follow the density's text size.
    if (const float scale = DensityMetrics::for_density(l.density).font_size / 13.0f; lists_.front().scale() != scale) {
        // A 13 px font gives scale 1, and 14.3 px about 1.1. The lists are always scaled together,
        // so the first one stands for the rest in the test above.
        for (OptionList& list : lists_) list.set_scale(scale);
        dirty_ = true;
    }
    if (dirty_) {
        dirty_ = false;
        constexpr std::array<std::string_view, 3> kHeaders{"CHART", "MAPPING", "PREVIEW"};
        for (std::size_t column = 0; column < kHeaders.size(); ++column)
            headers_[column] = fitted_label(kHeaders[column], l.small_font, l.small_line, 600, 520.0f, fonts);
        for (std::size_t list = 0; list < kChartListCount; ++list)
            captions_[list] = fitted_label(kChartListCaptions[list], l.small_font, l.small_line, 600, kChartsColumnWidth, fonts);
        const auto texts = list_texts();
        // The 30 px held back leaves 230 px for text, clear of the caret at the field's right end.
        for (std::size_t list = 0; list < kChartListCount; ++list)
            lists_[list].relabel(texts[list], kChartsColumnWidth - 30.0f, fonts);
        title_caption_ = fitted_label("Title", l.small_font, l.small_line, 600, kChartsColumnWidth, fonts);
        points_caption_ = fitted_label("Show point markers", l.body_font, l.body_line, 400, kChartsColumnWidth, fonts);
        // What remains beside the first two columns: a 1000 px page leaves 440 px, and the floor
        // of 100 keeps a narrow page from giving a negative width.
        const float preview_width = std::max(rect.width - 2.0f * kColumnStep, 100.0f);
        mapping_text_ = configure_model::mapping_line(resolution_, executed_, column_group_labels_);
        mapping_label_ = fitted_label(mapping_text_, l.small_font, l.small_line, 400, preview_width, fonts);
        notes_ = configure_model::chart_notes(resolution_, execute_state_, failure_);
        note_labels_.clear();
        for (const auto& note : notes_)
            note_labels_.emplace_back(fitted_label(note.text, l.small_font, l.small_line, 400, preview_width, fonts),
                                      note.warning);
    }
    // Tested outside the dirty block, since typing changes the field without setting the flag. The
    // 2000 px width far exceeds the field, leaving room for text that paint() scrolls and clips.
    if (title_ && (!title_mirror_ || title_->text() != mirrored_title_)) {
        mirrored_title_ = title_->text();
        title_mirror_ = field_text_label(*title_, 2000.0f, fonts);
    }
    place(fonts);
}

void ChartsTab::place(FontSystem& fonts) {
    const float h = DensityMetrics::for_density(look.density).control_height;
    // Rows step by control height plus gap: with 32 px controls they start at 72, 132 and 192 px
    // below the page top.
    const auto row = [&](std::size_t column, std::size_t index) {
        return Rect{rect.x + kColumnStep * static_cast<float>(column),
                    rect.y + kFirstRow + static_cast<float>(index) * (h + kRowGap), kChartsColumnWidth, h};
    };
    // Everything is emptied first, so whatever the current kind does not place keeps zero width,
    // which painting and hit tests treat as absent.
    for (OptionList& list : lists_) list.combo->anchor = Rect{};
    points_.button.rect = Rect{};
    slot(ChartList::kKind).combo->anchor = row(0, 0);
    if (title_) {
        title_->set_metrics(DensityMetrics::for_density(look.density), fonts);
        title_->rect = row(0, 1);
        title_->prepare(fonts);
    }
    // Without a resolution the kind falls back to area, which adds no rows under the title.
    const dataview::ChartType kind = resolution_ ? resolution_->spec.chart_type : dataview::ChartType::kArea;
    if (kind == dataview::ChartType::kBar) {
        // Relies on the enum order: lists 1 to 5 are the bar options. Rows 0 and 1 hold the kind
        // and the title, so list 1 goes to row 2 and list 5 to row 6.
        for (std::size_t list = 1; list <= 5; ++list) lists_[list].combo->anchor = row(0, list + 1);
    } else if (kind == dataview::ChartType::kLine) {
        points_.button.rect = row(0, 2);
    }
    slot(ChartList::kCategories).combo->anchor = row(1, 0);
    slot(ChartList::kSeries).combo->anchor = row(1, 1);
    slot(ChartList::kRowLevel).combo->anchor = row(1, 2);
    if (resolution_ && resolution_->value_needed) slot(ChartList::kValueColumn).combo->anchor = row(1, 3);
    // A 1000 x 600 page puts the preview at 560, 120 with a size of 440 x 480; the floors keep it
    // at least 100 x 80.
    preview_.rect = {rect.x + 2.0f * kColumnStep, rect.y + kPreviewTop, std::max(rect.width - 2.0f * kColumnStep, 100.0f),
                     std::max(rect.height - kPreviewTop, 80.0f)};
}

bool ChartsTab::is_busy() const {
    return std::ranges::any_of(lists_, [](const OptionList& list) { return list.is_open(); });
}

// Empty only before the first sync(), which sets both the title and the resolution; neither is
// cleared later.
std::optional<ChartSpec> ChartsTab::spec_with_title() const {
    if (!resolution_ || !title_) return std::nullopt;
    return configure_model::chart_with_title(*resolution_, title_->text());
}

// An open list takes the press wherever it lands, so a press outside it never reaches the title,
// the switch or another field. Only a picked value returns a spec.
std::optional<ChartSpec> ChartsTab::press(Point at) {
    if (is_busy()) {
        for (std::size_t list = 0; list < kChartListCount; ++list) {
            if (!lists_[list].is_open()) continue;
            const ui_lists::ComboPick pick = lists_[list].combo->press(at.x, at.y, fonts_);
            if (pick.picked && pick.value && resolution_) {
                const std::optional<AxisPair> executed =
                    executed_ ? std::optional(executed_->axes) : std::nullopt;
                return configure_model::chart_edit(*resolution_, executed, static_cast<ChartList>(list), *pick.value);
            }
        }
        return std::nullopt;
    }
    // Focus is dropped first and given back only if the press is in the title, so pressing
    // anywhere else ends the editing.
    title_focused_ = false;
    if (title_ && within(title_->rect, at)) {
        title_focused_ = title_dragging_ = true;
        title_->click_at_x(at.x, fonts_);
        return std::nullopt;
    }
    if (points_.button.rect.width > 0.0f && within(points_.button.rect, at)) {
        // This only arms the switch; click() flips it if the release is still over the row.
        points_.button.pressed = true;
        return std::nullopt;
    }
    for (OptionList& list : lists_) {
        if (list.rect().width > 0.0f && within(list.rect(), at)) {
            list.combo->open_list(fonts_, dialog_rect);
            break;
        }
    }
    return std::nullopt;
}

// Handles the release. The lists and the title drag are let go whatever was hit, and the hit is
// worked out before the pressed flag is cleared, as it depends on it.
std::optional<ChartSpec> ChartsTab::click(Point at) {
    for (OptionList& list : lists_) list.combo->release();
    title_dragging_ = false;
    const bool hit = points_.button.pressed && points_.button.rect.width > 0.0f && within(points_.button.rect, at);
    points_.button.pressed = false;
    if (!hit || !resolution_) return std::nullopt;
    // Flipped at once for the next paint; the following sync() sets it again from the draft.
    points_.checked = !points_.checked;
    return configure_model::chart_with_points(*resolution_, points_.checked);
}

// Edits the field in place and returns the whole chart definition with the new title, so the draft
// follows each insertion.
std::optional<ChartSpec> ChartsTab::type_text(std::string_view text) {
    if (!title_focused_ || !title_) return std::nullopt;
    title_->insert_text(text, fonts_);
    return spec_with_title();
}

std::optional<ChartSpec> ChartsTab::backspace() {
    if (!title_focused_ || !title_) return std::nullopt;
    title_->edit.backspace(fonts_);
    return spec_with_title();
}

// Returns whether a repaint is needed. While a list is open the moves go to the lists alone, and
// the switch keeps its last hover state.
bool ChartsTab::hover(Point at) {
    if (is_busy()) {
        for (OptionList& list : lists_) list.combo->pointer_move(at.x, at.y, false, fonts_);
        return true;
    }
    bool changed = false;
    if (title_focused_ && title_ && title_dragging_) {
        title_->drag_to_x(at.x, fonts_);
        changed = true;
    }
    const bool over = points_.button.rect.width > 0.0f && within(points_.button.rect, at);
    // Compared before the flag is overwritten, so moving within the row reports no change.
    changed |= over != points_.button.hovered;
    points_.button.hovered = over;
    return changed;
}

// An open list consumes the wheel even if nothing scrolls; false leaves it to the caller.
bool ChartsTab::wheel(Point at, float delta) {
    if (!is_busy()) return false;
    for (OptionList& list : lists_) list.combo->wheel(at.x, at.y, delta);
    return true;
}

bool ChartsTab::tick(float dt) {
    // The open lists' scrollbar fades; the preview itself is never ticked.
    bool moving = false;
    // The bitwise form has no short circuit, so a moving list does not stop the later ones from
    // being advanced.
    for (OptionList& list : lists_) moving |= list.tick(dt);
    return moving;
}

// Works in steps: with a list open, Escape closes it and keeps the title's focus; the next one
// drops the focus. The exchange returns the old focus, so false means there was nothing to leave.
bool ChartsTab::escape() {
    if (is_busy()) {
        for (OptionList& list : lists_) list.combo->close_list();
        return true;
    }
    return std::exchange(title_focused_, false);
}

}  // namespace velmar::configure
