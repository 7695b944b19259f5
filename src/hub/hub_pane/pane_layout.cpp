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

// A hidden rail yields a zero-size rect far off screen, so the dialogs, which take it in prepare
// and paint, get a place no visible pixel shares. Otherwise the square is centred in the header: a
// 48 high header and a 28 wide button put it 10 below the rail's top.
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

// Lies over the bottom edge of the transcript area and takes no room from it. It exists once the
// target is above zero, even before the first fade step has raised notice_shown_, and lasts
// through the fade-out until both values are zero.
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

// Wraps the draft at the width in box_rect_, so lay_out_parts must set that width before calling.
// The limit passed is half the column below the header: a 748 high column with a 48 high header
// passes 350. tick calls it too, to notice when the wanted height no longer matches the box.
float HubPane::composer_height() {
    const Rect column = side_split_.first_rect();
    const float below_header = std::max(column.height - header_height(), 0.0f);
    return composer_.autosize(std::max(box_rect_.width - 2 * metrics_.side_pad, 1.0f), view_.composer_height,
                              below_header * 0.5f, kMinComposer, metrics_.composer_max);
}

// The parts are placed before prepare, which reads middle_, box_rect_ and transcript_area_ for its
// widths, and fonts_ is set before both because the compact Send button is measured while placing.
// Only the selected transcript is laid out, and a selection with no entry in views_ is skipped.
void HubPane::layout(const Rect& rect, ui_paint::FontSystem& fonts, float scale) {
    fonts_ = &fonts;
    rect_ = rect;
    composer_.attach(fonts);
    lay_out_parts();
    prepare(fonts, scale);
    if (selected_) {
        if (auto it = views_.find(*selected_); it != views_.end()) {
            const markdown::ShapingFonts measure(fonts);
            it->second.layout(transcript_rect_, measure);
        }
    }
}

namespace {

ui_paint::Label made_label(std::string_view text, float size, float line, ui_paint::FontSystem& fonts,
                           std::uint16_t weight = 400) {
    ui_paint::Label made(text, size, line, fonts);
    if (weight != 400) made.set_weight(weight, fonts);
    made.fit(fonts);
    return made;
}

void fit_label(ui_paint::Label& label, float width, ui_paint::FontSystem& fonts) {
    label.max_width = std::max(width, 0.0f);
    label.fit(fonts);
}

}  // namespace

void HubPane::prepare(ui_paint::FontSystem& fonts, float scale) {
    fonts_ = &fonts;
    rail_split_.scale = side_split_.scale = scale;
    const StripColours colours = StripColours::from(hub_theme_);
    header_.layout(fonts, colours, metrics_, rail_shown() ? rail_split_.first_size() : 0.0f, middle_.width,
                   side_rect() ? side_rect()->width : 0.0f);
    rail_.prepare(fonts, hub_theme_.list_style);
    if (side_shown()) member_list_.prepare(fonts, hub_theme_.list_style);

    // The processing label stands for the whole set: both hints, processing and waiting are made
    // together here, so finding it set means the dereferences further down are valid. drop_labels
    // empties it, and the next prepare then runs this block again.
    if (!labels_.processing) {
        const float small = metrics_.small_font, line = metrics_.label_line, status = metrics_.small_font + 6;
        // "Send" may come first, from the compact layout sizing its button to it.
        if (!labels_.send) labels_.send = made_label("Send", small, line, fonts, 600);
        labels_.message_hint = made_label("Message…  (Enter sends, Shift+Enter newline)", small, line, fonts);
        labels_.reply_hint = made_label("Reply…  (Enter answers)", small, line, fonts);
        labels_.processing = made_label("processing", small, status, fonts);
        labels_.waiting = made_label("Waiting for you…", small, status, fonts);
    }
    const Rect inner = inner_box();
    fit_label(*labels_.send, std::min(labels_.send->natural_width(fonts), metrics_.send_width), fonts);
    const float hint_width = inner.width - 2 * metrics_.composer_pad;
    fit_label(*labels_.message_hint, hint_width, fonts);
    fit_label(*labels_.reply_hint, hint_width, fonts);
    labels_.processing->fit(fonts);
    labels_.waiting->fit(fonts);
    prepare_notice(fonts);

    const hub::TextPair body = metrics_.text[5];
    card_.prepare(fonts, theme_, body.size, body.line, inner.width);
    // The card's height comes from its wrapped title and detail, so this has to follow
    // card_.prepare.
    card_.layout(transcript_area_, inner, body.line, metrics_.mention_row);
    composer_.prepare(box_rect_.height - 2 * composer_.padding());

    dialogs_.prepare(fonts, more_button_rect(), rect_, scale);
    prepare_mentions(fonts);
}

void HubPane::prepare_notice(ui_paint::FontSystem& fonts) {
    if (notice_text_.empty()) {
        labels_.notice.reset();
        return;
    }
    if (!labels_.notice || labels_.notice->text() != notice_text_)
        labels_.notice = made_label(notice_text_, metrics_.small_font, metrics_.label_line, fonts);
    // Leaves room for the × glyph: with a 400 wide area, a side pad of 12 and a label line of 18,
    // the text gets 400 - 36 - 18 = 346.
    fit_label(*labels_.notice, transcript_area_.width - 3 * metrics_.side_pad - metrics_.label_line, fonts);
    if (!labels_.close) labels_.close = made_label("×", metrics_.small_font, metrics_.label_line, fonts);
}

void HubPane::prepare_mentions(ui_paint::FontSystem& fonts) {
    const std::vector<hub::MemberRow>& rows = mentions_.rows();
    // The handles in order are the key for keeping the shaped labels, so a reordered list is
    // rebuilt. The sizes are compared first because std::equal reads the second range without
    // knowing its end.
    const bool same = rows.size() == label_handles_.size() &&
                      std::equal(rows.begin(), rows.end(), label_handles_.begin(),
                                 [](const hub::MemberRow& row, const std::string& handle) { return row.handle == handle; });
    if (same) return;
    mention_labels_.clear();
    label_handles_.clear();
    const float line = metrics_.small_font + 6;
    for (const hub::MemberRow& member : rows) {
        // Shaped, not fitted: the popup's row clips them.
        mention_labels_.emplace_back(made_label("@" + member.handle, metrics_.small_font, line, fonts, 600).buffer(),
                                     made_label(member.name, metrics_.small_font, line, fonts).buffer());
        label_handles_.push_back(member.handle);
    }
}

void HubPane::drop_labels() {
    labels_ = {};
    mention_labels_.clear();
    label_handles_.clear();
}

// Works from the outside in: the rail split takes the whole pane, its second part becomes the side
// split, and the first part of that is the middle column. The composer frame is stacked upwards
// from the column's bottom, and the transcript gets what remains.
void HubPane::lay_out_parts() {
    const float header = header_height();
    rail_split_.rect = rect_;
    side_split_.rect = rail_split_.second_rect();
    const Rect rail = rail_split_.first_rect();
    rail_.layout({rail.x, rail.y + header, rail.width, std::max(rail.height - header, 0.0f)});

    if (const std::optional<Rect> side = side_rect()) {
        const float below = std::min(header_height(), side->height);
        member_list_.layout({side->x, side->y + below, side->width, side->height - below});
    }

    middle_ = side_split_.first_rect();
    const float top = middle_.y + header;
    const float column = std::max(middle_.height - header, 0.0f);
    if (!has_composer_) {
        transcript_area_ = {middle_.x, top, middle_.width, column};
        status_rect_ = handle_rect_ = box_rect_ = footer_rect_ = send_rect_ = {};
    } else {
        const float footer = footer_height();
        // With the column's top at 48, 700 high, and a footer of 40, bottom is 708; a 100 high box
        // then spans 608 to 708 with the status line directly above it.
        const float bottom = top + column - footer;
        box_rect_ = {middle_.x, bottom, middle_.width, 0.0f};  // the width first: the height wraps at it
        const float box = composer_height();
        transcript_area_ = {middle_.x, top, middle_.width, std::max(bottom - box - kStatusHeight - top, 0.0f)};
        status_rect_ = {middle_.x, bottom - box - kStatusHeight, middle_.width, kStatusHeight};
        // Centred on the box's top edge, reaching 3.5 to either side of it.
        handle_rect_ = {middle_.x, bottom - box - 3.5f, middle_.width, 7.0f};
        box_rect_ = {middle_.x, bottom - box, middle_.width, box};
        footer_rect_ = {middle_.x, bottom, middle_.width, footer};
        const float right = footer_rect_.x + footer_rect_.width - metrics_.side_pad;
        if (compact_) {
            if (!labels_.send && fonts_ != nullptr)
                labels_.send = made_label("Send", metrics_.small_font, metrics_.label_line, *fonts_, 600);
            // The button is as wide as its text plus a pad on each side: a 30 wide text with pads
            // of 12 gives 54, measured back from the right edge. Before fonts are known the text
            // counts as 0.
            const float text = labels_.send && fonts_ != nullptr ? labels_.send->natural_width(*fonts_) : 0.0f;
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
    // The right limit is applied first and the left one last, so in a pane too narrow for both the
    // popup keeps its left margin. The top margin likewise wins when there is too little room
    // above the box.
    float x = std::min(inner_x + metrics_.composer_pad + composer_.caret_x(), rect_.x + rect_.width - width - 8.0f);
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
    // The old width is compared as well, so a width change that the split does not report as
    // movement still places the parts anew.
    if (rail_moving || side_moving || rail_split_.first_size() != rail_width) lay_out_parts();
    moved = rail_moving || side_moving;
    // advance stands left of ||, so it runs even when moved is already true; the same holds for
    // the later calls.
    if (has_rail_) moved = rail_.advance(dt) || moved;
    if (side_shown()) moved = member_list_.advance(dt) || moved;
    if (!notice_text_.empty()) {
        const float before = notice_shown_;
        // The fade is linear and clamped at the target: half of kNoticeFade moves the value by
        // 0.5, and a long dt cannot overshoot.
        const float step = dt / kNoticeFade;
        notice_shown_ = notice_target_ > notice_shown_ ? std::min(notice_shown_ + step, notice_target_)
                                                       : std::max(notice_shown_ - step, notice_target_);
        moved = moved || notice_shown_ != before;
        // The text outlives the fade-out, since the banner still needs it while it dims. Clearing
        // it makes the next prepare_notice drop the label.
        if (notice_shown_ <= 0.0f && notice_target_ <= 0.0f) notice_text_.clear();
    }
    if (TranscriptView* view = transcript_mut(); view && fonts_ != nullptr)
        moved = view->advance(dt, markdown::ShapingFonts(*fonts_)) || moved;
    if (dots_shown_) {
        // The dots pulse for as long as they are shown, so they count as movement on their own;
        // paint_composer takes their phase from this clock.
        dots_clock_ += dt;
        moved = true;
    }
    return dialogs_.tick(dt) || moved;
}

// Nothing is placed here: the split gets its new collapsed flag, and tick lays out the parts as it
// moves. collapsed must stay the inverse of view_.rail_open.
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
    header_.close_hovered = false;
    view_changed();
}

}  // namespace velmar::hub_pane
