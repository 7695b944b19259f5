#pragma once
// The Source section at the top of the configure dialog's Data tab: "This card" (the card asks
// for its own data) or "A feed" (it shows what a subscription publishes), with the channel box,
// the topics published to the chosen channel, the chosen topic's details, "Publish this view as
// a new feed…", and the notices of a card that follows a feed or is leaving one. It never edits
// the dialog's source: a release returns a `SourceAction`, the dialog applies it and hands the
// result back through adopt_source.
//
//   section.bounds = page;  section.dialog_bounds = sheet;
//   section.adopt_source(input, fonts);          // after every change of the dialog's draft
//   each frame:  section.layout(fonts);  below = section.height();
//                section.paint(sink, colours, opacity);  ...  section.paint_overlay(sink, colours);
//   input:       section.pointer_down(at, fonts);  if (auto action = section.release(at)) apply(*action);
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/field_lists/config_look.hpp"
#include "dataview/configure_model/configure_model.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "ui/ui_core/button.hpp"
#include "ui/ui_lists/combo_box.hpp"
#include "ui/ui_lists/scroll.hpp"
#include "ui/ui_splits/segmented.hpp"

namespace velmar::configure {

using configure_model::FeedAddress;
using configure_model::FeedCatalogue;
using configure_model::SourceAction;
using configure_model::SourceMode;
using ui_paint::FontSystem;
using ui_paint::Label;
using ui_paint::Point;
using ui_paint::Rect;

enum class NoticeKind : std::uint8_t { kFollowing = 0, kPrivateCopy = 1, kNoNotice = 2 };

// What the dialog tells the section of its source.
struct SourceInput {
    std::optional<FeedAddress> draft;     // the feed the draft names
    std::optional<FeedAddress> followed;  // the card's feed, only while the draft is back on its own data
    std::optional<std::string> notice;    // about the card's feed, only while the draft still names it
    bool feed_mode = false;               // anything but the card's own data
};

struct TopicRow {
    std::optional<Label> topic, summary, owner;
    FeedAddress address;
    ui_core::Button button;
    bool ended = false;
};

struct DetailRow {
    Label key;
    Label value;
};

// The channel box's options: the channels' display names.
struct ChannelOptions {
    std::vector<std::string> names;
    float row_height() const { return 28.0f; }
    std::string_view label(std::size_t option) const { return names[option]; }
};

// Lines of at most `width` (at least 1), one fitted label a line.
std::vector<Label> wrap_lines(std::string_view text, float font_size, float line_height, float width,
                              FontSystem& fonts);

// The source switch's segments: one label a text, fitted to its own width rounded up plus 1,
// and segment widths 21 wider than that, in the texts' order.
struct SourceSegments {
    std::vector<Label> labels;
    std::vector<float> widths;
};
SourceSegments source_segments(std::span<const std::string_view> texts, float size, float line, FontSystem& fonts);

class SourceSection {
public:
    explicit SourceSection(FontSystem& fonts);

    // --- Set by the dialog before each frame -------------------------------------------------
    Rect bounds{};
    Rect dialog_bounds{};
    ConfigMetrics look{};

    // --- The dialog's operations ------------------------------------------------------------
    void adopt_source(const SourceInput& input);
    // True when the catalogue differs from the one held.
    bool set_catalogue(FeedCatalogue catalogue);
    void set_link_caption(std::optional<std::string> caption);
    void layout(FontSystem& fonts);
    float height() const;
    // The list column and the detail column of the feed area.
    std::pair<Rect, Rect> columns() const;

    // --- Input -------------------------------------------------------------------------------
    // Whether the press belongs to the section (it then goes no further).
    bool pointer_down(Point at, FontSystem& fonts);
    std::optional<SourceAction> release(Point at);
    bool pointer_move(Point at, FontSystem& fonts);  // true when anything changed
    bool pointer_left();
    bool wheel(Point at, float delta);
    bool close_channel_list();
    bool channel_list_open() const { return channel_box_.is_open(); }
    bool animate(float dt);

    // --- Painting ------------------------------------------------------------------------------
    void paint(ui_paint::PaintSink& sink, const ConfigColours& colours, const ui_paint::Theme& theme,
               float opacity) const;
    void paint_overlay(ui_paint::PaintSink& sink, const ConfigColours& colours) const;

    // --- State the painter and the tests read -------------------------------------------------
    SourceMode mode() const { return mode_; }
    NoticeKind notice_kind() const { return notice_kind_; }
    const std::optional<std::string>& channel() const { return channel_; }
    const std::vector<TopicRow>& rows() const { return rows_; }
    const ui_splits::Segmented& segments() const { return segments_; }
    const ui_core::Button& publish_button() const { return publish_button_; }
    const ui_core::Button& keep_button() const { return keep_button_; }
    const ui_core::Button& open_link() const { return open_link_; }
    const std::optional<Label>& hint_label() const { return hint_label_; }
    const std::optional<Label>& channel_value() const { return channel_value_; }
    const std::optional<Label>& empty_label() const { return empty_label_; }
    const std::optional<Label>& detail_title() const { return detail_title_; }
    const std::optional<Label>& detail_placeholder() const { return detail_placeholder_; }
    const std::vector<DetailRow>& detail_rows() const { return detail_rows_; }
    const std::vector<Label>& publish_lines() const { return publish_lines_; }
    const std::vector<Label>& submit_lines() const { return submit_lines_; }
    const std::vector<Label>& private_lines() const { return private_lines_; }
    const std::vector<Label>& notice_lines() const { return notice_lines_; }
    float topic_scroll() const { return topic_scroll_; }

private:
    void ensure_channel();
    void labels_step(FontSystem& fonts);
    void details_step(FontSystem& fonts);
    // One key and value row of the detail box: the key at 84 px, the value at the given width.
    void push_detail_row(std::string_view key, std::string_view value, float value_width, FontSystem& fonts);
    void catalogue_step(FontSystem& fonts);
    // The chosen channel's entries in catalogue order; none without a channel.
    std::vector<TopicRow> topic_rows(float topic_width, float summary_width, float owner_width, FontSystem& fonts) const;
    void placement_step(FontSystem& fonts);
    // The notice area's height when open, and its eased reveal.
    float notice_extent() const;
    float notice_ease() const;
    float shown_notice_height() const;
    bool header_shown() const;
    float topic_row_height() const;
    // The topic list's top and height in the list column.
    std::pair<float, float> topic_list_span() const;
    Label make_label(std::string_view text, float size, float line, std::uint16_t weight, float max_width,
                     FontSystem& fonts) const;

    ui_splits::Segmented segments_{2};
    std::unique_ptr<ChannelOptions> channel_options_;  // the combo box keeps its address
    ui_lists::ComboBox<ChannelOptions> channel_box_;

    std::optional<Label> title_label_, hint_label_, feed_caption_, channel_caption_, channel_value_, channel_caret_, topic_caption_, empty_label_, publish_label_, detail_title_, detail_placeholder_, link_label_, keep_label_;
    FeedCatalogue catalogue_;
    std::vector<TopicRow> rows_;
    std::vector<Label> segment_labels_, channel_labels_;
    std::vector<Label> publish_lines_, notice_lines_, private_lines_, submit_lines_;
    std::vector<DetailRow> detail_rows_;

    std::optional<FeedAddress> draft_feed_;
    std::optional<FeedAddress> followed_feed_;
    std::optional<std::string> notice_text_;
    std::optional<std::string> channel_;
    std::optional<std::string> link_caption_;

    ui_core::Button publish_button_;
    ui_core::Button keep_button_;
    ui_core::Button open_link_;
    float publish_width_ = 0.0f;  // caption widths, kept between labels steps
    float keep_width_ = 0.0f;

    ui_lists::Fade notice_{0.0f, 0.18f, 0.0f, 0.18f, false};
    float topic_scroll_ = 0.0f;
    SourceMode mode_ = SourceMode::kThisCard;
    NoticeKind notice_kind_ = NoticeKind::kNoNotice;
    bool labels_dirty_ = true;
    bool rows_dirty_ = true;
};

}  // namespace velmar::configure
