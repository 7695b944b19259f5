// The pane's geometry: the two splits, the composer frame under the transcript, the popups, and
// the animations a tick advances.
#include <algorithm>
#include <cmath>

#include "hub/hub_pane/pane.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/markdown/shaping_fonts.hpp"

namespace velmar::hub_pane {

std::optional<Rect> HubPane::rail_rect() const {
    if (!rail_shown()) return std::nullopt;
    return rail_split_.first_rect();
}

std::optional<Rect> HubPane::side_rect() const {
    if (!side_shown()) return std::nullopt;
    return side_split_.second_rect();
}

Rect HubPane::more_button_rect() const {
    if (!rail_shown()) return {-10000.0f, -10000.0f, 0.0f, 0.0f};
    const Rect rail = rail_split_.first_rect();
    const float side = metrics_.header_button;
    const float header = std::min(header_height(), rail.height);
    return {rail.x + rail.width - metrics_.header_button_margin - side, rail.y + (header - side) * 0.5f, side, side};
}

Rect HubPane::rail_header_rect() const {
    const Rect rail = rail_split_.first_rect();
    if (!rail_shown()) return {rail.x, rail.y, 0.0f, 0.0f};
    return {rail.x, rail.y, rail.width, std::min(header_height(), rail.height)};
}

Rect HubPane::middle_header_rect() const {
    return {middle_.x, middle_.y, middle_.width, std::min(header_height(), middle_.height)};
}

std::optional<Rect> HubPane::side_header_rect() const {
    const std::optional<Rect> side = side_rect();
    if (!side) return std::nullopt;
    return Rect{side->x, side->y, side->width, std::min(header_height(), side->height)};
}

std::optional<Rect> HubPane::notice_rect() const {
    if (notice_text_.empty() || (notice_shown_ <= 0.0f && notice_target_ <= 0.0f)) return std::nullopt;
    const float height = 2 * metrics_.composer_pad + metrics_.label_line;
    const Rect& area = transcript_area_;
    return Rect{area.x, area.y + area.height - height, area.width, height};
}

Rect HubPane::inner_box() const {
    return {box_rect_.x + metrics_.side_pad, box_rect_.y, std::max(box_rect_.width - 2 * metrics_.side_pad, 0.0f),
            box_rect_.height};
}

float HubPane::composer_height() {
    const Rect column = side_split_.first_rect();
    const float below_header = std::max(column.height - header_height(), 0.0f);
    return composer_.autosize(std::max(box_rect_.width - 2 * metrics_.side_pad, 1.0f), view_.composer_height,
                              below_header * 0.5f, kMinComposer, metrics_.composer_max);
}

void HubPane::layout(const Rect& rect, ui_paint::FontSystem& fonts) {
    fonts_ = &fonts;
    labels_.clear();
    rect_ = rect;
    composer_.attach(fonts);
    lay_out_parts();
    composer_.prepare(box_rect_.height - 2 * composer_.padding());

    const hub::TextPair body = metrics_.text[5];
    const Rect inner = inner_box();
    card_.prepare(fonts, theme_, body.size, body.line, inner.width);
    card_.layout(transcript_area_, inner, body.line, metrics_.mention_row);

    dialogs_.set_row_height(metrics_.mention_row);
    dialogs_.prepare(fonts);

    const StripColours colours = StripColours::from(hub_theme_);
    header_.layout(fonts, colours, metrics_, rail_shown() ? rail_split_.first_size() : 0.0f, middle_.width,
                   side_rect() ? side_rect()->width : 0.0f);
    if (selected_) {
        if (auto it = views_.find(*selected_); it != views_.end()) {
            const markdown::ShapingFonts measure(fonts);
            it->second.layout(transcript_rect_, measure);
        }
    }
}

void HubPane::lay_out_parts() {
    const float header = header_height();
    rail_split_.rect = rect_;
    side_split_.rect = rail_split_.second_rect();
    const Rect rail = rail_split_.first_rect();
    rail_.layout({rail.x, rail.y + header, rail.width, std::max(rail.height - header, 0.0f)});
    if (fonts_ != nullptr) rail_.prepare(*fonts_, hub_theme_.list_style);

    if (const std::optional<Rect> side = side_rect()) {
        const float below = std::min(header_height(), side->height);
        member_list_.layout({side->x, side->y + below, side->width, side->height - below});
        if (fonts_ != nullptr) member_list_.prepare(*fonts_, hub_theme_.list_style);
    }

    middle_ = side_split_.first_rect();
    const float top = middle_.y + header;
    const float column = std::max(middle_.height - header, 0.0f);
    if (!has_composer_) {
        transcript_area_ = {middle_.x, top, middle_.width, column};
        status_rect_ = handle_rect_ = box_rect_ = footer_rect_ = send_rect_ = {};
    } else {
        const float footer = footer_height();
        const float bottom = top + column - footer;
        box_rect_ = {middle_.x, bottom, middle_.width, 0.0f};  // the width first: the height wraps at it
        const float box = composer_height();
        transcript_area_ = {middle_.x, top, middle_.width, std::max(bottom - box - kStatusHeight - top, 0.0f)};
        status_rect_ = {middle_.x, bottom - box - kStatusHeight, middle_.width, kStatusHeight};
        handle_rect_ = {middle_.x, bottom - box - 3.5f, middle_.width, 7.0f};
        box_rect_ = {middle_.x, bottom - box, middle_.width, box};
        footer_rect_ = {middle_.x, bottom, middle_.width, footer};
        const float right = footer_rect_.x + footer_rect_.width - metrics_.side_pad;
        if (compact_) {
            const float text =
                fonts_ != nullptr ? label("Send", metrics_.small_font, metrics_.label_line, 600).first_line_width() : 0.0f;
            const float width = 2 * metrics_.button_pad_x + text;
            send_rect_ = {right - width, footer_rect_.y + metrics_.footer_pad, width, metrics_.button_height};
        } else {
            send_rect_ = {right - metrics_.send_width, footer_rect_.y + (footer - metrics_.send_height) * 0.5f,
                          metrics_.send_width, metrics_.send_height};
        }
    }
    transcript_rect_ = {transcript_area_.x + metrics_.inset_x, transcript_area_.y + metrics_.inset_y,
                        std::max(transcript_area_.width - 2 * metrics_.inset_x, 1.0f),
                        std::max(transcript_area_.height - 2 * metrics_.inset_y, 1.0f)};
}

Rect HubPane::mention_rect() const {
    const float width = std::min(rect_.width - 16.0f, 260.0f);
    const float height = static_cast<float>(mentions_.rows().size()) * metrics_.mention_row + 8.0f;
    const float inner_x = box_rect_.x + metrics_.side_pad;
    float x = std::min(inner_x + metrics_.composer_pad, rect_.x + rect_.width - width - 8.0f);
    float y = box_rect_.y - height - 6.0f;
    x = std::max(x, rect_.x + 8.0f);
    y = std::max(y, rect_.y + 4.0f);
    return {x, y, width, height};
}

bool HubPane::tick(float dt) {
    follow_drafts();
    // The composer takes the height its text or the user's drag asks for; the transcript above
    // it gets the room that is left.
    if (has_composer_ && fonts_ != nullptr && composer_height() != box_rect_.height) {
        lay_out_parts();
        composer_.prepare(box_rect_.height - 2 * composer_.padding());
        if (selected_)
            if (auto it = views_.find(*selected_); it != views_.end())
                it->second.layout(transcript_rect_, markdown::ShapingFonts(*fonts_));
    }
    bool moved = false;
    const float rail_width = rail_split_.first_size();
    const bool rail_moving = rail_split_.tick(dt);
    const bool side_moving = side_split_.tick(dt);
    if (rail_moving || side_moving || rail_split_.first_size() != rail_width) lay_out_parts();
    moved = rail_moving || side_moving;
    if (has_rail_) moved = rail_.advance(dt) || moved;
    if (!notice_text_.empty()) {
        const float before = notice_shown_;
        const float step = dt / kNoticeFade;
        notice_shown_ = notice_target_ > notice_shown_ ? std::min(notice_shown_ + step, notice_target_)
                                                       : std::max(notice_shown_ - step, notice_target_);
        moved = moved || notice_shown_ != before;
        if (notice_shown_ <= 0.0f && notice_target_ <= 0.0f) notice_text_.clear();
    }
    if (TranscriptView* view = transcript_mut(); view && fonts_ != nullptr)
        moved = view->advance(dt, markdown::ShapingFonts(*fonts_)) || moved;
    if (agent_status_ == 1) {
        dots_clock_ += dt;
        moved = true;
    }
    return dialogs_.tick(dt) || moved;
}

void HubPane::toggle_rail() {
    if (!has_rail_) return;
    view_.rail_open = !view_.rail_open;
    rail_split_.collapsed = !view_.rail_open;
    view_changed();
}

void HubPane::toggle_side_panel() {
    if (!has_side_panel_) return;
    view_.side_open = !view_.side_open;
    side_split_.collapsed = !view_.side_open;
    view_changed();
}

}  // namespace velmar::hub_pane
