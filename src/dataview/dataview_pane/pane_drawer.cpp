// The messages drawer: one of three kinds of messages (info, warning, error) shown under the
// data area, opened from the footer's badges; the footer bar is its header strip.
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
        drawer_open_ = false;
        for (IconButton& badge : badges_) badge.active = false;
    }
    relabel_ = true;
}

void DataViewPane::show_messages(MessageKind kind) {
    const int at = static_cast<int>(kind);
    if (messages_[at].empty()) return;
    shown_kind_ = last_kind_ = kind;
    drawer_open_ = true;
    unread_[at] = 0;
    for (int badge = 0; badge < 3; ++badge) badges_[badge].active = badge == at;
    relabel_ = true;
}

void DataViewPane::close_messages() {
    shown_kind_.reset();
    drawer_open_ = false;
    for (IconButton& badge : badges_) badge.active = false;
    relabel_ = true;
}

void DataViewPane::settle_drawer() {
    if (drawer_open_ && !shown_kind_) {
        const auto first = std::find_if(messages_.begin(), messages_.end(), [](const auto& lines) { return !lines.empty(); });
        if (first != messages_.end()) {
            show_messages(static_cast<MessageKind>(first - messages_.begin()));
        } else {
            drawer_open_ = false;
        }
    } else if (!drawer_open_ && shown_kind_) {
        shown_kind_.reset();
        for (IconButton& badge : badges_) badge.active = false;
        relabel_ = true;
    }
    if (drawer_height_ != committed_drawer_height_) {
        committed_drawer_height_ = drawer_height_;
        ++view_changes_;
    }
}

Rect DataViewPane::drawer_divider() const {
    // The footer's top edge: dragging it up opens the drawer below.
    const Rect& strip = footer_layout_.strip;
    return strip.width > 0.0f ? Rect{strip.x, strip.y - 3.0f, strip.width, 6.0f} : kParked;
}

float DataViewPane::drawer_body_height() const {
    if (!drawer_open_) return 0.0f;
    // The data area keeps room for its panels' minimum above an open drawer.
    const float content = std::max(rect.height - toolbar_height(), 1.0f);
    const float room = std::max(content - style_.drawer_header_height - 120.0f, 0.0f);
    return std::min(drawer_height_, room);
}

void DataViewPane::layout_drawer(FontSystem& fonts) {
    const float body = drawer_body_height();
    const Rect& strip = footer_layout_.strip;
    drawer_body_ = body > 0.5f ? Rect{rect.x, strip.y + strip.height, rect.width, body} : kParked;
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
    drawer_title_->set_weight(600, fonts);
    for (const std::string& line : messages_[kind])
        drawer_lines_.emplace_back(line, style_.small.size, style_.small.line_height, fonts);
}

}  // namespace velmar::dataview_pane
