// The messages drawer: one of three kinds of messages (info, warning, error) shown under the
// data area, opened from the footer's badges. It is the second pane of a split pane titled
// "Messages" whose header strip is the footer bar: the split animates it open and shut and drags
// it by its header or divider once the pointer travelled 3 px.
#include <algorithm>

#include "dataview/dataview_pane/pane.hpp"
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::dataview_pane {

using ui_paint::Rect;

namespace {

constexpr std::string_view kKindIcons[] = {"info", "warning", "x-circle"};
constexpr std::string_view kKindTitles[] = {"Info messages", "Warning messages", "Error messages"};
constexpr float kLineHeight = 20.0f;

}  // namespace

void DataViewPane::set_messages(MessageKind kind, std::vector<std::string> messages) {
    const int at = static_cast<int>(kind);
    badges_[at].enabled = !messages.empty();
    if (messages == messages_[at]) return;
    // Lines arriving while their kind is shown are read as they come.
    unread_[at] = shown_kind_ == kind ? 0 : messages.size();
    messages_[at] = std::move(messages);
    if (shown_kind_ == kind && messages_[at].empty()) {
        shown_kind_.reset();
        drawer_.set_collapsed_animated(true);
        for (IconButton& badge : badges_) badge.active = false;
    }
    relabel_ = true;
}

void DataViewPane::show_messages(MessageKind kind) {
    const int at = static_cast<int>(kind);
    if (messages_[at].empty()) return;
    shown_kind_ = last_kind_ = kind;
    drawer_.set_collapsed_animated(false);
    unread_[at] = 0;
    for (int badge = 0; badge < 3; ++badge) badges_[badge].active = badge == at;
    relabel_ = true;
}

void DataViewPane::close_messages() {
    shown_kind_.reset();
    drawer_.set_collapsed_animated(true);
    for (IconButton& badge : badges_) badge.active = false;
    relabel_ = true;
}

void DataViewPane::settle_drawer() {
    if (drawer_open() && !shown_kind_) {
        const auto first = std::find_if(messages_.begin(), messages_.end(), [](const auto& lines) { return !lines.empty(); });
        if (first != messages_.end()) {
            show_messages(static_cast<MessageKind>(first - messages_.begin()));
        } else {
            drawer_.set_collapsed_animated(true);
        }
    } else if (!drawer_open() && shown_kind_) {
        shown_kind_.reset();
        for (IconButton& badge : badges_) badge.active = false;
        relabel_ = true;
    }
    if (drawer_height_ != committed_drawer_height_) {
        committed_drawer_height_ = drawer_height_;
        ++view_changes_;
    }
}

ui_splits::SplitPaneStyle DataViewPane::drawer_split_style() {
    ui_splits::SplitPaneStyle style;
    style.header_on_second = true;
    style.divider = 0.0f;
    style.grab_thickness = 6.0f;
    style.min_first = 120.0f;  // the data area keeps room for its panels
    style.pane_size = PaneStyle{}.drawer_header_height + kDrawerHeight;
    style.collapsible = false;  // the footer's badges and the drawer's close button open and shut it
    return style;
}

ui_splits::SplitHeaderMetrics DataViewPane::drawer_metrics() const {
    ui_splits::SplitHeaderMetrics metrics;
    metrics.header_height = style_.drawer_header_height;
    metrics.inset = style_.drawer_header_padding;
    metrics.gap = style_.drawer_header_gap;
    metrics.title_size = style_.small.size;
    metrics.title_line_height = style_.small.line_height;
    metrics.title_weight = style_.drawer_title_weight;
    return metrics;
}

Rect DataViewPane::content_rect() const {
    const float toolbar = toolbar_height();
    return {rect.x, rect.y + toolbar, rect.width, std::max(rect.height - toolbar, 1.0f)};
}

void DataViewPane::place_drawer() {
    const float header = style_.drawer_header_height;
    // Below 24 px of lines a dragged drawer shuts, as a header alone.
    drawer_.split.min_second = header + 24.0f;
    drawer_.layout(content_rect(), pixel_scale_, drawer_metrics());
    if (drawer_.press_state() == ui_splits::SplitPane::Press::None) drawer_.set_pane_size(header + drawer_height_);
}

void DataViewPane::release_drawer(std::optional<ui_paint::Point> at) {
    if (!std::exchange(drawer_held_, false)) return;
    if (at) {
        drawer_.click(*at);
    } else {
        drawer_.end_drag();
    }
    drawer_height_ = std::round(std::max(drawer_.pane_size() - style_.drawer_header_height, 0.0f));
    settle_drawer();
    dirty_ = true;
}

void DataViewPane::layout_drawer(FontSystem& fonts) {
    const Rect body = drawer_.body_rect();
    drawer_body_ = body.height > 0.5f ? body : kParked;
    drawer_close_.rect = kParked;
    if (drawer_body_.width <= 0.0f) return;
    const float x = drawer_body_.x, y = drawer_body_.y, w = drawer_body_.width, b = style_.bar_height;
    drawer_close_.rect = {x + w - 8.0f - 20.0f, y, 20.0f, 20.0f};
    drawer_close_.icon_size = style_.close_icon;
    if (drawer_title_) {
        drawer_title_->x = x + 30.0f;
        drawer_title_->y = y + (b - drawer_title_->line_height()) / 2.0f;
        drawer_title_->max_width = std::max(w - 70.0f, 10.0f);
        drawer_title_->fit(fonts);
    }
    float line_y = y + b;
    for (Label& line : drawer_lines_) {
        line.x = x + 12.0f;
        line.y = line_y;
        line.max_width = std::max(w - 24.0f, 10.0f);
        line.fit(fonts);
        line_y += kLineHeight;
    }
}

void DataViewPane::paint_drawer(ui_paint::PaintSink& sink, const Theme& theme, const PaneColours& colours) const {
    const Rect& body = drawer_body_;
    if (body.height <= 0.5f) return;
    if (last_kind_) {
        const int kind = static_cast<int>(*last_kind_);
        const Rgba inks[] = {colours.accent, colours.caution, colours.error};
        sink.icon(kKindIcons[kind], {body.x + 10.0f, body.y + 5.0f, 14.0f, 14.0f}, body, inks[kind]);
    }
    if (drawer_title_) sink.text(drawer_title_->buffer(), drawer_title_->x, drawer_title_->y, body, colours.strong);
    if (body.height >= 24.0f) paint_icon_button(sink, drawer_close_, theme, colours.muted);
    for (const Label& line : drawer_lines_) {
        if (line.y >= body.y + body.height) break;
        sink.text(line.buffer(), line.x, line.y, body, colours.body);
    }
}

// Shaped with the other labels on relabel: the drawer's title and lines follow the last kind
// shown, so that a closing drawer keeps what it showed.
void DataViewPane::relabel_drawer(FontSystem& fonts) {
    drawer_title_.reset();
    drawer_lines_.clear();
    if (!last_kind_) return;
    const int kind = static_cast<int>(*last_kind_);
    drawer_title_.emplace(std::string(kKindTitles[kind]), style_.small.size, style_.small.line_height, fonts);
    drawer_title_->set_weight(style_.drawer_title_weight, fonts);
    for (const std::string& line : messages_[kind])
        drawer_lines_.emplace_back(line, style_.small.size, style_.small.line_height, fonts);
}

}  // namespace velmar::dataview_pane
