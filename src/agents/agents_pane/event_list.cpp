// The Events section: the filter row with its "System Events" switch and the virtual list of the
// selected agent's events, newest at the bottom.
#include <algorithm>
#include <cmath>

#include "agents/agents_pane/pane.hpp"

namespace velmar::agents_pane {
namespace {

constexpr float kMinKindWidth = 56.0f;  // times line up under short kinds

ui_paint::Rgba word_colour(std::uint32_t value) { return ui_paint::from_word(value); }
ui_paint::Rgba solid_colour(const ui_paint::Linear& colour) { return ui_paint::from_linear(colour); }

// Rounds down to whole seconds, also before zero, then wraps into one day. Plain division would
// round negative times up: -1500 ms becomes -2 s here, then 86398 s, the second-last second of the
// day.
std::string event_time_of_day(std::int64_t millis) {
    std::int64_t seconds = (millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000)) % 86'400;
    if (seconds < 0) seconds += 86'400;
    return time_of_day(static_cast<std::uint64_t>(seconds) * 1000);
}

}  // namespace

// Recomputes which events show, then drops what was built from the old choice. The rows need the
// explicit flag because the window and width may stay equal while the indices behind them change.
// The empty-list label goes too, as its wording depends on whether there are events at all. The
// scroll limit reads the new count, so it comes after the indices.
void AgentsPane::apply_event_filter() {
    visible_events_ = agent::visible_event_indices(events_, filter_);
    event_rows_valid_ = false;
    labels_.empty.reset();
    dirty_ = true;
    const float max = events_max_scroll();
    events_scroll_ = follow_tail_ ? max : std::min(events_scroll_, max);
    input_seen_ = true;
}

// Creates the field on first use, seeded with the current filter text, because it needs fonts.
// Style and rectangle are set again on each call, so changes of metrics or layout reach an
// existing field.
ui_edit::TextField& AgentsPane::filter_field(ui_paint::FontSystem& fonts) {
    const DensityMetrics& m = metrics_;
    ui_edit::FieldStyle style;
    style.font_size = m[10];
    style.line_height = m[11];
    style.height = m[18];
    style.padding = m[14];
    if (!filter_field_) filter_field_.emplace("Filter…", filter_.text, ui_edit::printable_char, style, fonts);
    filter_field_->set_style(style, fonts);
    filter_field_->rect = filter_rect_;
    return *filter_field_;
}

// The field must already exist. Its text is copied to the filter first, since both the label and
// the visible events are derived from that copy.
void AgentsPane::filter_edited() {
    filter_.text = filter_field_->text();
    labels_.filter_text.reset();
    apply_event_filter();
}

// Height of all rows less the height of the list, or 0 when they fit: 10 rows of 40 in a list 300
// high can scroll by 100.
float AgentsPane::events_max_scroll() const noexcept {
    return std::max(metrics_[22] * static_cast<float>(visible_events_.size()) - event_list_.height, 0.0f);
}

void AgentsPane::layout_events() {
    const DensityMetrics& m = metrics_;
    const Rect& c = content_;
    // Before the label exists its width is taken as 90.
    const float label = labels_.system_events ? labels_.system_events->shown_width() : 90.0f;
    const float box = 0.72f * m[18];
    // The switch is placed from the right edge and the filter gets the rest, at least 40 wide.
    // With m[18] = 25, m[14] = 6, m[15] = 10 and a label of 90, the box is 18 and the block 114,
    // leaving a filter of 276 in a content width of 400.
    const float block = box + m[14] + label;
    system_box_ = {c.x + c.width - block, c.y + (m[18] - box) / 2.0f, box, box};
    system_block_ = {system_box_.x, c.y, block, m[18]};
    filter_rect_ = {c.x, c.y, std::max(c.width - block - m[15], 40.0f), m[18]};
    event_list_ = {c.x, c.y + m[18] + m[13], c.width, std::max(c.height - m[18] - m[13], 0.0f)};
    // The limit depends on the list height set just above. Following the tail moves to the new
    // bottom; otherwise the position is only pulled back into range.
    const float max = events_max_scroll();
    events_scroll_ = follow_tail_ ? max : std::min(events_scroll_, max);
}

// Prepares the labels and rows that `paint_events` draws; that method is const and builds none
// itself. The switch's label comes first because its width decides the filter rectangle used by
// the hint and the field.
void AgentsPane::view_events(ui_paint::FontSystem& fonts) {
    const DensityMetrics& m = metrics_;
    const FontMetrics small{m[10], m[11]};
    const float unlimited = std::numeric_limits<float>::infinity();
    if (!labels_.system_events) {
        labels_.system_events = fitted_label("System Events", small, unlimited, fonts);
        layout_events();  // the switch's block now knows its label's width
    }
    // The hint is cut to the field; typed text stays whole and scrolls sideways with the caret.
    if (!labels_.filter_text)
        labels_.filter_text = filter_.text.empty()
                                  ? fitted_label("Filter…", small, std::max(filter_rect_.width - 2 * m[14], 0.0f), fonts)
                                  : fitted_label(filter_.text, small, unlimited, fonts);
    filter_field(fonts).prepare(fonts);

    const float pitch = m[22];
    const auto count = static_cast<float>(visible_events_.size());
    // Partly visible rows count at both ends. With pitch 40, scroll 100 and height 300, the window
    // runs from 2 up to but not including 10. Clamping comes before the cast because a negative
    // float has no defined unsigned value.
    const std::size_t first = static_cast<std::size_t>(std::clamp(std::floor(events_scroll_ / pitch), 0.0f, count));
    const std::size_t end =
        static_cast<std::size_t>(std::clamp(std::ceil((events_scroll_ + event_list_.height) / pitch), 0.0f, count));
    const float width = std::max(event_list_.width - m[14] - m[31], 20.0f);
    // Fitted text is reused until the window, the width or the filter result changes. Scrolling
    // within the same window needs no rebuild, since painting works out each row's position.
    if (!event_rows_valid_ || event_window_ != std::pair{first, end} || width != event_row_width_) {
        event_rows_.clear();
        for (std::size_t row = first; row < end; ++row) {
            const std::size_t index = visible_events_[row];
            // Skips an index beyond the current events. Each built row stores its own list
            // position, so a skipped one leaves a gap instead of shifting those after it.
            if (index >= events_.size()) continue;
            const agent::AgentEvent& event = events_[index];
            event_rows_.push_back({fitted_label(event.kind, small, unlimited, fonts, 600),
                                   fitted_label(event_time_of_day(event.time), small, unlimited, fonts),
                                   fitted_label(event.text, small, width, fonts), row});
        }
        event_window_ = {first, end};
        event_row_width_ = width;
        event_rows_valid_ = true;
    }
    if (visible_events_.empty() && !labels_.empty)
        labels_.empty = fitted_label(events_.empty() ? "No events from this agent yet." : "No events match the filter.",
                                     small, unlimited, fonts);
}

void AgentsPane::paint_events(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    const DensityMetrics& m = metrics_;
    const ui_paint::Rgba text = word_colour(theme.text_word), muted = word_colour(theme.muted_text_word);
    const float radius = theme.corner_radius;
    sink.fill_framed_rect(filter_rect_, 1.0f, {radius, radius, radius, radius}, solid_colour(theme.border),
                          solid_colour(theme.background));
    const Rect inner{filter_rect_.x + m[14], filter_rect_.y, std::max(filter_rect_.width - 2 * m[14], 0.0f),
                     filter_rect_.height};
    const float line_top = filter_rect_.y + (filter_rect_.height - m[11]) / 2.0f;
    const float shift = filter_field_ ? filter_field_->h_scroll : 0.0f;
    if (filter_field_ && filter_field_->has_selection)
        sink.fill_rect({inner.x + filter_field_->selection_x, line_top, filter_field_->selection_width, m[11]},
                       solid_colour(theme.accent_soft));
    // Typed text moves left by the field's scroll and is clipped to the padded inside; the hint
    // ignores the scroll and is clipped to the whole field. The selection is painted earlier so
    // that it lies beneath the text.
    if (labels_.filter_text)
        sink.text(labels_.filter_text->buffer(), inner.x - (filter_.text.empty() ? 0.0f : shift), line_top,
                  filter_.text.empty() ? filter_rect_ : inner, filter_.text.empty() ? muted : text);
    // Typed keys land in the filter whenever this section shows, so its caret does too.
    if (filter_field_) sink.fill_rect({inner.x + filter_field_->caret_x, line_top, 1.5f, m[11]}, text);

    if (system_hovered_ || system_pressed_) {
        const float lit = std::min(radius, system_block_.height / 2.0f);
        sink.fill_rounded_rect(system_block_, {lit, lit, lit, lit}, solid_colour(theme.hover));
    }
    const float box_radius = std::min(radius, 0.3f * system_box_.width);
    sink.fill_rounded_rect(system_box_, {box_radius, box_radius, box_radius, box_radius},
                           filter_.system_events ? solid_colour(theme.accent) : solid_colour(theme.border));
    if (filter_.system_events) {
        // The check mark fills the middle half of the box: in a box of 18 it is 9 wide, inset by
        // 4.5.
        const float quarter = system_box_.width / 4.0f;
        sink.icon("check", {system_box_.x + quarter, system_box_.y + quarter, 2 * quarter, 2 * quarter}, system_box_,
                  ui_paint::Rgba{255, 255, 255, 1.0f});
    }
    if (labels_.system_events)
        sink.text(labels_.system_events->buffer(), system_box_.x + system_box_.width + m[14],
                  system_block_.y + (m[18] - m[11]) / 2.0f, system_block_, text);

    for (const EventRow& row : event_rows_) {
        // Uses the position among visible events, not the index in `event_rows_`, which starts at
        // the window's first row. Row 2 at pitch 40 and scroll 100 starts 20 above the list's top.
        const float y = static_cast<float>(row.row) * m[22] + event_list_.y - events_scroll_;
        if (event_hover_ == row.row) {
            const float corner = std::min(radius, m[22] / 2.0f);
            // Cut to the list where the row runs past its top or bottom.
            const float top = std::max(y, event_list_.y);
            const float bottom = std::min(y + m[22], event_list_.y + event_list_.height);
            if (bottom > top)
                sink.fill_rounded_rect({event_list_.x, top, event_list_.width, bottom - top},
                                       {corner, corner, corner, corner}, solid_colour(theme.hover));
        }
        // A kind 30 wide still reserves 56, while one 80 wide pushes its time further right.
        const float kind_width = std::max(row.kind.shown_width(), kMinKindWidth);
        sink.text(row.kind.buffer(), event_list_.x + m[14], y + 1, event_list_, text);
        sink.text(row.time.buffer(), event_list_.x + m[14] + kind_width + m[15], y + 1, event_list_, muted);
        sink.text(row.detail.buffer(), event_list_.x + m[14], y + 1 + m[11], event_list_, muted);
    }
    if (visible_events_.empty() && labels_.empty)
        sink.text(labels_.empty->buffer(), event_list_.x + m[14], event_list_.y + m[14], event_list_, muted);
    // The scrollbar gets the height of all visible events, not just of the rows built for the
    // window.
    paint_scrollbar(sink, theme, event_list_, events_scroll_, m[22] * static_cast<float>(visible_events_.size()),
                    kEventArea);
}

}  // namespace velmar::agents_pane
