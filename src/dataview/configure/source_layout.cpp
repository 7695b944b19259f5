// The Source section's per-frame layout: labels and line lists behind their dirty flags, the
// channel options and topic rows, and every rectangle the painter and the hit tests read.
#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "dataview/field_lists/paint_helpers.hpp"
#include "dataview/configure/source_section.hpp"

namespace velmar::configure {

namespace {

// Turns the section's state into fitted labels, wrapped lines, topic rows and rectangles. Text is
// measured again only when a dirty flag asks for it, while rectangles are placed on each call,
// since scrolling and the notice's easing move them. Labels and rows come first because placement
// reads their widths, line counts and row counts. Controls that are out of use get empty or
// far-off rectangles instead of a separate visibility flag.
constexpr float kKeyWidth = 84.0f;

// The caption width of a plain button: the text and its paddings.
float caption_width(const Label& label, const ConfigMetrics& look, FontSystem& fonts) {
    // The text width is rounded up before the paddings are added: pad 4, button_pad 8 and a text
    // of 51.3 give 24 + 52 = 76.
    return 2.0f * (look.pad + look.button_pad) + std::ceil(ui_paint::text_width(label.text(), label.font_size(),
                                                                               label.line_height(), fonts));
}

}  // namespace

// Breaks the text once, then fits each line as its own label at the same width, so the number of
// labels is the number of lines that placement can count on. A width below 1, as from a collapsed
// column, is raised to 1.
std::vector<Label> wrap_lines(std::string_view text, float font_size, float line_height, float width,
                              FontSystem& fonts) {
    const float max_width = std::max(width, 1.0f);
    std::vector<Label> lines;
    for (const std::string& line : ui_paint::wrap_text(text, font_size, line_height, max_width, fonts)) {
        Label label(line, font_size, line_height, fonts);
        label.max_width = max_width;
        label.fit(fonts);
        lines.push_back(std::move(label));
    }
    return lines;
}

// Fills widths and labels in the order of the texts, so one index serves both. A text measuring
// 56.4 rounds up to 57: its label may take 58, which leaves at least one unit of slack, and its
// segment is 78 wide.
SourceSegments source_segments(std::span<const std::string_view> texts, float size, float line, FontSystem& fonts) {
    SourceSegments segments;
    for (std::string_view text : texts) {
        const float width = std::ceil(ui_paint::text_width(text, size, line, fonts));
        segments.widths.push_back(width + 1.0f + 20.0f);
        segments.labels.push_back(fitted_label(text, size, line, 400, width + 1.0f, fonts));
    }
    return segments;
}

Label SourceSection::make_label(std::string_view text, float size, float line, std::uint16_t weight, float max_width,
                                FontSystem& fonts) const {
    return fitted_label(text, size, line, weight, max_width, fonts);
}

// Anything that changes what a label says or the width it is fitted to, such as the mode, the
// drafted feed, the notice or the bounds, must set labels_dirty_; a changed catalogue, channel or
// list width must set rows_dirty_. Otherwise the old text stays while the rectangles move on.
void SourceSection::layout(FontSystem& fonts) {
    if (labels_dirty_) labels_step(fonts);
    if (rows_dirty_) catalogue_step(fonts);
    placement_step(fonts);
}

void SourceSection::labels_step(FontSystem& fonts) {
    labels_dirty_ = false;
    const ConfigMetrics& l = look;
    const float width = bounds.width;
    const float list_width = columns().first.width;

    constexpr std::array<std::string_view, 2> kSegments{"This card", "A feed"};
    SourceSegments segments = source_segments(kSegments, l.body_font, l.body_line, fonts);
    segment_labels_ = std::move(segments.labels);
    segments_.set_widths(segments.widths);

    title_label_ = make_label("Source", l.small_font, l.small_line, 600, 80.0f, fonts);
    // The literal is split before "A feed" because a hex escape takes in every hex digit that
    // follows; joined up, the A would become part of \x9C.
    std::string_view hint = "This card asks for its own data. Choose \xE2\x80\x9C" "A feed\xE2\x80\x9D to show what a "
                            "subscription publishes.";
    if (mode_ == SourceMode::kAFeed) {
        hint = "Show what a subscription publishes to a channel.";
    } else if (followed_feed_) {
        hint = "This card asks for its own data.";
    }
    // The width of 2000 is provisional. Placement narrows it to the room right of the segments and
    // fits the label again.
    hint_label_ = make_label(hint, l.small_font, l.small_line, 400, 2000.0f, fonts);
    feed_caption_ = make_label("FEED", l.small_font, l.small_line, 600, 300.0f, fonts);
    channel_caption_ = make_label("Channel", l.small_font, l.small_line, 600, list_width, fonts);
    channel_caret_ = caret_label(l.small_font, l.small_line, fonts);
    // The name is empty when no channel is chosen, and the caption then falls back to plain
    // "Topic" instead of ending in a blank.
    const std::string channel_name = channel_ ? catalogue_.channel_name(*channel_) : std::string();
    const std::string topic = channel_name.empty()
                                  ? std::string("Topic")
                                  : fmt::format("Topic \xE2\x80\x94 what publishes to {}", channel_name);
    topic_caption_ = make_label(topic, l.small_font, l.small_line, 600, list_width, fonts);
    publish_label_ = make_label(publish_button_.label, l.body_font, l.body_line, 400, 600.0f, fonts);
    publish_width_ = caption_width(*publish_label_, l, fonts);
    keep_label_ = make_label(keep_button_.label, l.body_font, l.body_line, 400, 400.0f, fonts);
    // Must be known before the notice is wrapped below, since the notice leaves room for this
    // button.
    keep_width_ = caption_width(*keep_label_, l, fonts);

    const configure_model::FeedCatalogueEntry* drafted = draft_feed_ ? catalogue_.find(*draft_feed_) : nullptr;
    // Either sign of a lost feed is enough: the drafted entry is marked ended, or a notice is up.
    // A drafted feed that the catalogue does not list gives a null entry and counts as not ended.
    const bool republish = (drafted && drafted->ended) || notice_text_;
    publish_lines_ = wrap_lines(republish ? "Re-publishes the fields the card still holds \xE2\x80\x94 the quick way to "
                                            "bring the feed back under the same topic."
                                          : "Creates a subscription from this card's current fields and selects it "
                                            "above.",
                                l.small_font, l.small_line, list_width, fonts);
    link_label_ = make_label(link_caption_.value_or("Open the feed"), l.small_font, l.small_line, 400, 300.0f, fonts);
    // Without a notice the earlier lines are left as they were, so notice_text_, not
    // notice_lines_, tells whether there is one. The private-copy lines below likewise stay when
    // their condition fails.
    if (notice_text_) {
        // At width 500 with a keep button of 90 the text wraps at 500 - 90 - 36 - 8 = 366. The
        // floor of 120 keeps a narrow section from wrapping at next to nothing.
        const float wrap = std::max(width - keep_width_ - 3.0f * 12.0f - 8.0f, 120.0f);
        notice_lines_ = wrap_lines(*notice_text_, l.small_font, l.small_line, wrap, fonts);
    }
    if (mode_ == SourceMode::kThisCard && followed_feed_) {
        const std::string text = fmt::format(
            "You are taking a private copy of {} \xC2\xB7 {}. On Submit the card fetches this data itself and stops "
            "following the feed; the subscription keeps running for its other readers. Everything below is now "
            "editable.",
            catalogue_.channel_name(followed_feed_->channel), followed_feed_->topic);
        private_lines_ = wrap_lines(text, l.small_font, l.small_line, width, fonts);
    }
    details_step(fonts);
}

void SourceSection::push_detail_row(std::string_view key, std::string_view value, float value_width,
                                    FontSystem& fonts) {
    const ConfigMetrics& l = look;
    detail_rows_.push_back(DetailRow{make_label(key, l.small_font, l.small_line, 600, kKeyWidth, fonts),
                                     make_label(value, l.body_font, l.body_line, 400, value_width, fonts)});
}

// Ends in one of three states: a placeholder, a live feed with its rows and submit text, or an
// ended feed with a shorter set of rows. A column of 300 gives an inner width of 276 and leaves
// 276 - 84 - 8 = 184 for values.
void SourceSection::details_step(FontSystem& fonts) {
    const ConfigMetrics& l = look;
    const float right_width = columns().second.width;
    const float inner = std::max(right_width - 2.0f * 12.0f, 60.0f);
    const float value_width = std::max(inner - kKeyWidth - 8.0f, 40.0f);
    // Cleared before any return, so neither the placeholder nor an ended feed keeps rows or submit
    // text of the feed shown before.
    detail_rows_.clear();
    submit_lines_.clear();
    const configure_model::FeedCatalogueEntry* entry = draft_feed_ ? catalogue_.find(*draft_feed_) : nullptr;
    // Covers both no drafted feed and one missing from the catalogue. Resetting the title matters
    // beyond painting: placement takes it as the sign that there is a details box with a link in
    // it.
    if (!entry) {
        detail_title_.reset();
        detail_placeholder_ = make_label("Choose a topic to see what it publishes.", l.small_font, l.small_line, 400,
                                         inner, fonts);
        return;
    }
    detail_placeholder_.reset();
    const auto push_row = [&](std::string_view key, std::string_view value) {
        push_detail_row(key, value, value_width, fonts);
    };
    if (!entry->ended) {
        const std::string title =
            entry->qualifier ? fmt::format("{} \xE2\x80\x94 {}", entry->topic, *entry->qualifier) : entry->topic;
        detail_title_ = make_label(title, l.body_font, l.body_line, 500, inner, fonts);
        push_row("Publishes", entry->publishes);
        // Optional facts add a row only when present, and placement derives the height of the box
        // from the number of rows.
        if (entry->shape) push_row("Shape", *entry->shape);
        if (!entry->owner.empty()) push_row("Owner", entry->owner);
        if (entry->latest) push_row("Latest", *entry->latest);
        if (entry->readers) push_row("Readers", *entry->readers);
        const std::string text = fmt::format(
            "On Submit this card shows the {} feed on {}. Its own fields are replaced by the feed's; groupings, filters "
            "and dates then belong to the subscription and are edited in Wire. Column visibility, order, sort and "
            "format stay yours. Revert undoes this until you submit.",
            entry->topic, catalogue_.channel_name(entry->channel_id));
        // Wrapped at the full column width, not at the inner width that the title and rows use.
        submit_lines_ = wrap_lines(text, l.small_font, l.small_line, right_width, fonts);
        return;
    }
    detail_title_ = make_label(fmt::format("{} \xE2\x80\x94 ended", entry->topic), l.body_font, l.body_line, 500,
                               inner, fonts);
    push_row("Was", entry->qualifier ? fmt::format("{} \xC2\xB7 {}", entry->publishes, *entry->qualifier)
                                     : entry->publishes);
    if (entry->latest) push_row("Last event", *entry->latest);
    // Reading the value is valid here because feeds without an end have already returned above.
    push_row("Ended", *entry->ended);
}

void SourceSection::catalogue_step(FontSystem& fonts) {
    rows_dirty_ = false;
    const ConfigMetrics& l = look;
    // The list is closed before its options are replaced, so it does not stay open over entries
    // that have changed or gone.
    channel_box_.close_list();
    channel_options_->names.clear();
    for (const configure_model::FeedChannel& channel : catalogue_.channels) channel_options_->names.push_back(channel.name);
    // Set after the names are filled in, so that the count and the names agree.
    channel_box_.option_count = channel_options_->names.size();
    // Cleared first, so a channel that has left the catalogue ends up with no current option. When
    // it is found, its position serves as the option index because the names were added in the
    // catalogue's order.
    channel_box_.current.reset();
    channel_box_.placeholder = "Channel";
    if (channel_) {
        const auto found = std::ranges::find(catalogue_.channels, *channel_, &configure_model::FeedChannel::id);
        if (found != catalogue_.channels.end())
            channel_box_.current = static_cast<std::size_t>(found - catalogue_.channels.begin());
    }
    channel_box_.scale = l.body_font / 13.0f;

    const float list_width = columns().first.width;
    const char* value = catalogue_.channels.empty() ? "No channels are listed yet." : "Select\xE2\x80\xA6";
    channel_value_ = make_label(channel_ ? catalogue_.channel_name(*channel_) : std::string(value), l.body_font,
                                l.body_line, 400, list_width, fonts);
    channel_labels_.clear();
    for (const std::string& name : channel_options_->names)
        channel_labels_.push_back(make_label(name, l.body_font, l.body_line, 400, list_width, fonts));

    // The third column takes what the first two and the gaps leave: a list of 400 gives 160, 112
    // and 400 - 2 - 160 - 112 - 12 - 8 - 16 = 90. The floors keep every column above zero in a
    // narrow list.
    const float c1 = std::max(0.45f * list_width - 12.0f - 8.0f, 40.0f);
    const float c2 = std::max(0.3f * list_width - 8.0f, 40.0f);
    const float c3 = std::max(list_width - 2.0f - c1 - c2 - 12.0f - 8.0f - 2.0f * 8.0f, 30.0f);
    // The new rows have no positions yet; placement_step, later in the same layout call, supplies
    // them.
    rows_ = topic_rows(c1, c2, c3, fonts);
    empty_label_ = make_label(catalogue_.channels.empty() ? "No channels are listed yet."
                                                          : "Nothing publishes to this channel yet.",
                              l.small_font, l.small_line, 400, list_width, fonts);
}

// Keeps the catalogue's order and takes just the entries of the chosen channel; without a channel
// the result is empty.
std::vector<TopicRow> SourceSection::topic_rows(float topic_width, float summary_width, float owner_width,
                                                FontSystem& fonts) const {
    const ConfigMetrics& l = look;
    std::vector<TopicRow> rows;
    if (!channel_) return rows;
    for (const configure_model::FeedCatalogueEntry& entry : catalogue_.entries) {
        if (entry.channel_id != *channel_) continue;
        TopicRow row;
        row.topic = make_label(entry.topic, l.body_font, l.body_line, 500, topic_width, fonts);
        row.summary = make_label(entry.summary, l.small_font, l.small_line, 400, std::max(summary_width, 1.0f), fonts);
        row.owner = make_label(entry.owner, l.small_font, l.small_line, 400, std::max(owner_width, 1.0f), fonts);
        row.address = entry.address();
        // The button label is the same for all rows, so it cannot tell them apart; the address and
        // the position in the list can.
        row.button.label = "topic";
        row.ended = entry.ended.has_value();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Relies on the labels, line lists and rows already being up to date, and goes from the header
// down to the details box. It changes the scroll offset only to bring it back into range.
void SourceSection::placement_step(FontSystem& fonts) {
    const ConfigMetrics& l = look;
    const Rect b = bounds;
    const float t = notice_ease();
    const float extent = notice_extent();

    if (!header_shown()) {
        segments_.rect = {};
    } else {
        const float title = title_label_ ? title_label_->shown_width() : 40.0f;
        segments_.rect = {b.x + title + l.gap_m, b.y, segments_.total_width(), l.header_height - l.gap_xs};
    }

    if (hint_label_) {
        hint_label_->x = segments_.rect.x + segments_.rect.width + l.gap_m;
        hint_label_->y = b.y;
        const float max_width = std::max(b.x + b.width - hint_label_->x, 10.0f);
        // Fitting again is limited to real width changes of more than half a unit, so a steady
        // layout does not measure the hint on each call. Its position is still updated every time.
        if (std::fabs(max_width - hint_label_->max_width) > 0.5f) {
            hint_label_->max_width = max_width;
            hint_label_->fit(fonts);
        }
    }

    // The keep button gets its place once the notice is fully open; until then its height is zero
    // but its width is kept. With an extent of 72 and a column gap of 12 the area is 60, which
    // centres the 26-high button 17 below the header.
    if (notice_text_ && notice_.open && t >= 1.0f) {
        const float area = std::max(std::round(extent * t) - std::round(l.column_gap * t), 0.0f);
        keep_button_.rect = {b.x + b.width - 12.0f - keep_width_, b.y + l.header_height + (area - 26.0f) / 2.0f,
                             keep_width_, 26.0f};
    } else {
        keep_button_.rect = {0.0f, 0.0f, keep_width_, 0.0f};
    }

    // Outside feed mode all feed controls are moved out of the way and the rest is skipped.
    // topic_scroll_ is left alone, so the list returns at its old offset if its rows still reach
    // that far.
    if (mode_ != SourceMode::kAFeed) {
        channel_box_.anchor = {};
        for (TopicRow& row : rows_) row.button.rect = {};
        publish_button_.rect = {-1'000'000.0f, publish_button_.rect.y, publish_button_.rect.width, 0.0f};
        open_link_.rect = {};
        return;
    }

    const auto [list, detail] = columns();
    const float control = DensityMetrics::for_density(l.density).control_height;
    channel_box_.anchor = {list.x, list.y + l.small_line + l.gap_xs, list.width, control};
    // Room for at least one line is kept under the button, even before any text exists. The button
    // is placed upwards from the column's bottom: height 400, two lines of 16 and a gap of 4 put
    // it at 400 - 32 - 4 - 26 = 338.
    const float lines = static_cast<float>(std::max<std::size_t>(publish_lines_.size(), 1));
    publish_button_.rect = {list.x, list.y + list.height - lines * l.small_line - l.gap_xs - 26.0f,
                            std::min(list.width, std::max(publish_width_, 1.0f)), 26.0f};

    const auto [top, height] = topic_list_span();
    const float row_height = topic_row_height();
    const float count = static_cast<float>(rows_.size());
    // Clamped on each call because the rows or the height may have shrunk since the last scroll.
    // Twelve rows of 28 in a height of 200 allow 336 + 2 - 200 = 138; a list that fits is held at
    // 0.
    topic_scroll_ = std::min(std::max(topic_scroll_, 0.0f), std::max(count * row_height + 2.0f - height, 0.0f));
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const float y = top + 1.0f + static_cast<float>(index) * row_height - topic_scroll_;
        // A partly visible row keeps its full, unclipped rectangle, which can reach past the
        // list's edges. Rows entirely outside get an empty one.
        rows_[index].button.rect =
            y < top + height && y + row_height > top ? Rect{list.x + 1.0f, y, list.width - 2.0f, row_height} : Rect{};
    }

    if (detail_title_) {
        const float rows = static_cast<float>(detail_rows_.size());
        // Adds up the box from its paddings, caption, rows, title and link spacing, capped at the
        // column's height. With pad 8, small_line 16, body_line 18, gap_xs 4, gap_s 8 and three
        // rows it is 16 + 16 + 66 + 26 + 8 = 132, so the link starts 108 down. These terms have to
        // match how the box is painted, or the link drifts from its place.
        const float box = std::min(2.0f * l.pad + l.small_line + (detail_rows_.empty() ? l.small_line : 0.0f) +
                                       rows * (l.gap_xs + l.body_line) + (l.gap_s + l.body_line) + l.gap_s,
                                   std::max(detail.height, 1.0f));
        const float width = link_label_ ? link_label_->shown_width() : 120.0f;
        open_link_.rect = {detail.x + l.pad, detail.y + box - l.pad - l.small_line, width, l.small_line};
    } else {
        open_link_.rect = {};
    }
}

}  // namespace velmar::configure
