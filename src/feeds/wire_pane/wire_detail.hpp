#pragma once
// The feeds pane's detail panel for the selected feed: a header with the owner's avatar, the
// topic and "Signal" or "Subscription" with the channel; a column of facts; the signal's
// description or the last error; and the actions "Publish now" and "Cancel schedule".
//
//   detail.set_item(entry, next_run, &directory, labels, busy, fonts);
//   detail.set_bounds(rect, fonts);
//   detail.paint_request(fonts, scale);   // in the same layout pass
//   detail.paint(sink, theme, fonts);
//   if (detail.press(at)) action = detail.release(at);
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "access/principals/principal.hpp"
#include "dataview/field_lists/fields_panel.hpp"
#include "feeds/wire/look.hpp"
#include "feeds/wire/wire_model.hpp"
#include "feeds/wire_pane/owner_avatar.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::principals {
class Directory;
}

namespace velmar::wire_pane {

using ui_paint::Point;
using ui_paint::Rect;

struct DetailAction {
    enum class Kind : std::uint8_t { kPublishNow = 0, kCancelSchedule = 1, kNone = 2 };
    Kind kind = Kind::kNone;
    std::string id;
};

// The detail's sizes for a text size setting of 0, 1 or 2.
// The detail panel's density metric set: the density and its 31 values, by position from 1.
struct DetailMetricSet {
    std::uint64_t density = 1;
    std::array<float, 31> values{};
    float at(std::size_t position) const { return values[position - 1]; }
};

struct DetailMetrics {
    float caption_size = 13, caption_line = 18, hint_size = 11, hint_line = 14;
    float status_gap = 4, row_gap = 8, button_pad = 12, button_gap = 16;
    float header_height = 36, control_height = 28, caption_width = 110;
    float heading_row_height = 28;                   // the "REQUEST" row
    float heading_size = 12, heading_line = 16;      // its heading
    static DetailMetrics for_density(std::uint64_t density);
    // The sizes the set gives (caption and hint type, the gaps, the button padding, the header
    // and the heading type); the control height, caption column and heading row stay the panel's.
    static DetailMetrics from_set(const DetailMetricSet& set);
    // Exact float comparison: a NaN never equals, so a look holding one is always adopted again.
    friend bool operator==(const DetailMetrics&, const DetailMetrics&) = default;
};

// How a fact's value reads: plain, faint (a missing value), or in the error ink.
enum class FactTone : std::uint32_t { kNormal = 0, kMuted = 1, kError = 2 };
// One line of the detail's fact column: a caption and its value.
struct FactRow {
    std::string key, value;
    FactTone tone = FactTone::kNormal;
    friend bool operator==(const FactRow&, const FactRow&) = default;
};

// One of the detail's two actions: where it is, its icon beside the label, and its state. It is
// disabled while an action of the panel is in flight.
struct DetailButton {
    Rect rect{};
    std::string icon;
    float icon_size = 16, gap = 6;
    bool hovered = false, armed = false, enabled = true;
};

// What the text block holds: the feed's description, or the last error in the error ink.
enum class TextMode : std::uint8_t { kDescription = 0, kError = 2 };

class WireDetail {
public:

    // The set of the look's density; a density above 2 takes the density-2 set.
    static DetailMetricSet metrics_for_density(const wire::Look& look);
    // A new look from the set of the text size; the same one again does nothing. The request's
    // field lists take the set's sizes and load again.
    void set_look(const DetailMetricSet& set, ui_paint::FontSystem& fonts);
    // The fixed labels ("REQUEST", the two actions, the empty text, "working…") shaped afresh in
    // the current look.
    void build(ui_paint::FontSystem& fonts);
    // Fonts or text settings changed: every text is shaped and fitted again, the request's lists too.
    void reshape(ui_paint::FontSystem& fonts);
    void set_item(const feed_service::FeedEntry* entry, const std::string* next_run,
                  const principals::Directory* directory, const wire::ChannelLabels& labels, bool busy,
                  ui_paint::FontSystem& fonts);
    // Lays the panel out in `bounds`; returns the top of the request's field panel, 0 when none.
    float set_bounds(const Rect& bounds, ui_paint::FontSystem& fonts);
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts);
    // How many texts the panel shaped since it was made (a paint shapes none).
    std::uint64_t shaped_count() const noexcept { return shaped_count_; }
    // The request section's overlay (its tooltips and a dragged field), over everything else.
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const;
    // Called in the pane's layout pass after set_bounds: keeps the device scale (a new one lays
    // the panel out again, so the request's top lands on the device grid) and fits the request
    // lists' colours to the theme's background. The lists are laid out where they paint, after
    // the last set_bounds of the pass.
    void paint_request(ui_paint::FontSystem& fonts, const ui_paint::Theme& theme, float scale);
    bool hover(Point at);
    bool press(Point at);
    DetailAction release(Point at);
    // The wheel over the request's field lists scrolls them.
    bool wheel(Point at, float delta);
    // One step of the request section's hover animation, when it is shown; true while it moves.
    bool animate(float dt) { return request_shown_ && request_fields_ && request_fields_->animate(dt); }
    // The request's field lists, read-only: whatever they are dragged into is dropped.
    const configure::FieldsPanel* request_fields() const noexcept {
        return request_shown_ && request_fields_ ? &*request_fields_ : nullptr;
    }
    Rect request_rect() const noexcept { return request_rect_; }
    const Rect& bounds() const noexcept { return bounds_; }
    // How often the field lists were loaded from a feed's request.
    std::uint64_t request_loads() const noexcept { return request_loads_; }

    const std::optional<std::string>& feed_id() const noexcept { return feed_id_; }
    const std::vector<FactRow>& facts() const noexcept { return facts_; }
    // The facts as the last layout fitted them to the panel.
    const std::vector<FactRow>& shown_facts() const noexcept { return shown_facts_; }
    const std::string& title() const noexcept { return title_; }
    const std::string& subtitle() const noexcept { return subtitle_; }
    const std::string& text_heading() const noexcept { return text_heading_; }

private:
    DetailMetrics metrics_;
    std::optional<std::string> feed_id_;
    std::optional<DetailOwner> owner_;
    std::string title_, subtitle_, text_heading_, text_;
    std::vector<FactRow> facts_;
    // A subscription's request in the data view's field lists, in the feed form's mode.
    std::optional<configure::FieldsPanel> request_fields_;
    configure::ConfigMetrics request_look_{};  // the request lists' sizes for the text size
    std::uint64_t text_size_ = 1;
    std::optional<std::pair<std::string, dataview::DataViewSpec>> cached_request_;
    bool request_shown_ = false;
    std::uint64_t request_loads_ = 0;
    double press_seconds_ = 0.0;  // spaced presses: the lists never see a double click
    void load_request(const feed_service::FeedEntry& entry, ui_paint::FontSystem& fonts);
    void push_fact(std::string key, std::string value, FactTone tone) { facts_.push_back({std::move(key), std::move(value), tone}); }
    std::vector<std::string> text_lines_;
    TextMode text_mode_ = TextMode::kDescription;
    bool busy_ = false;
    DetailButton publish_{.icon = "arrow-clockwise"}, cancel_{.icon = "trash"};
    std::optional<std::array<float, 2>> button_widths_;  // measured at the first layout in these metrics
    void paint_facts(ui_paint::PaintSink& sink, const Rect& rect, const ui_paint::Theme& theme) const;

    // The facts as they show: each key fitted to the caption column, each value to the value
    // width, with "…" where cut; fitted again when the facts or that width change.
    void fit_facts(float value_width, ui_paint::FontSystem& fonts);
    std::vector<FactRow> shown_facts_, fitted_from_;
    float fitted_width_ = -1.0f;
    Rect bounds_{}, header_{}, facts_rect_{}, text_rect_{}, request_heading_{}, request_rect_{};
    float divider_y_ = 0;
    float pixel_scale_ = 1.0f;

    // Every text the panel paints, shaped when its content or look is built, never in paint.
    bool built_ = false;
    std::uint64_t shaped_count_ = 0;
    ui_paint::TextBuffer shaped(std::string_view text, float size, float line, std::uint16_t weight,
                                ui_paint::FontSystem& fonts);
    ui_paint::TextBuffer heading_label_{12, 16}, publish_label_{13, 18}, cancel_label_{13, 18};
    ui_paint::TextBuffer working_label_{11, 14}, empty_label_{13, 18};
    std::optional<ui_paint::TextBuffer> title_label_, subtitle_label_, text_heading_label_, initials_label_;
    std::vector<ui_paint::TextBuffer> line_labels_;
    std::vector<std::pair<ui_paint::TextBuffer, ui_paint::TextBuffer>> fact_labels_;  // key, value
    void shape_content(ui_paint::FontSystem& fonts);
};

}  // namespace velmar::wire_pane
