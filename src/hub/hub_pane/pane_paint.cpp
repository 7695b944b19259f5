// Painting the pane: the chrome, the transcript and the composer frame in one pass, the popups in
// the overlay pass.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/ease.hpp"
#include "base/unicode.hpp"
#include "hub/hub_pane/pane.hpp"
#include "ui/ui_edit/growing_field.hpp"

namespace velmar::hub_pane {
namespace {

Rgba faded(Rgba colour, float factor) {
    colour.a = std::max(colour.a * factor, 0.0f);
    return colour;
}

}  // namespace

// Later calls paint over earlier ones: the header covers the transcript's top, and the rail comes
// after the header so its divider and more button stay visible there. The compact form paints no
// header strip.
void HubPane::paint(ui_paint::PaintSink& sink) const {
    sink.fill_rect(rect_, look_.canvas);
    if (rail_shown()) sink.fill_rect(rail_split_.first_rect(), look_.rail_colour);
    // The transcript goes first: its coded glyphs take no clip, and the header covers a tile
    // scrolled half out of view.
    paint_transcript(sink);
    if (has_composer_) paint_composer(sink);
    if (!compact_) header_.paint(sink, rail_header_rect(), middle_header_rect(), side_header_rect());
    if (rail_shown()) paint_rail(sink);
    if (side_shown()) paint_side(sink);
}

void HubPane::paint_rail(ui_paint::PaintSink& sink) const {
    const Rect rail = rail_split_.first_rect();
    sink.fill_rect(rail_split_.divider_rect(), look_.divider_colour);
    if (!compact_) {
        const float header = std::min(metrics_.header_height, rail.height);
        sink.fill_rect({rail.x, rail.y + header - 1, rail.width, 1}, look_.divider_colour);
    }
    dialogs_.paint_more_button(sink, theme_, more_button_rect());
    rail_.paint(sink);
}

void HubPane::paint_transcript(ui_paint::PaintSink& sink) const {
    if (const TranscriptView* view = transcript()) view->paint(sink);
}

void HubPane::paint_composer(ui_paint::PaintSink& sink) const {
    const Rect inner = inner_box();
    const bool focused = window_focused_ && composer_focused_;
    // The border is the outer shape showing through: the second fill is inset by 1 with a radius
    // of 7 instead of 8, which leaves a ring one unit wide.
    sink.fill_rounded_rect_uniform(inner, 8, focused ? look_.accent_colour : look_.border_colour);
    sink.fill_rounded_rect_uniform({inner.x + 1, inner.y + 1, inner.width - 2, inner.height - 2}, 7, look_.fill_colour);
    // prepare makes both hints together, so testing message_hint also covers reply_hint. A request
    // that accepts free text switches the hint to the reply one.
    if (composer_.blank() && labels_.message_hint) {
        const hub::ChoiceRequest* question = card_.request();
        const ui_paint::Label& hint =
            question != nullptr && question->free_text ? *labels_.reply_hint : *labels_.message_hint;
        sink.text(hint.buffer(), inner.x + metrics_.composer_pad, inner.y + metrics_.composer_pad, inner, look_.label_colour);
    }
    composer_.paint(sink, theme_, inner.x, inner.y, inner, focused && caret_lit_);

    const bool sendable = can_send();
    sink.fill_rounded_rect_uniform(send_rect_, 6, sendable ? look_.accent_colour : look_.send_off_colour);
    // Both are tested because the compact layout can make Send before prepare has made the others.
    // A set processing label also vouches for waiting, used below.
    if (!labels_.send || !labels_.processing) return;
    const ui_paint::TextBuffer& send = labels_.send->buffer();
    sink.text(send, send_rect_.x + (send_rect_.width - send.first_line_width()) * 0.5f,
              send_rect_.y + (send_rect_.height - send.line_height()) * 0.5f, send_rect_,
              sendable ? look_.on_accent_colour : look_.label_colour);

    // Status 1 shows the processing label and 2 the waiting one; other values leave the line
    // blank.
    if (agent_status_ == 1 || agent_status_ == 2) {
        const ui_paint::TextBuffer& status = (agent_status_ == 1 ? labels_.processing : labels_.waiting)->buffer();
        const float status_x = status_rect_.x + metrics_.side_pad + metrics_.composer_pad;
        sink.text(status, status_x, status_rect_.y + (status_rect_.height - status.line_height()) * 0.5f, status_rect_,
                  look_.label_colour);
        if (dots_shown_) {
            // Three dots pulsing one after another, a period of 1/1.2 s each.
            const ui_edit::TypingDots dots =
                ui_edit::typing_dots(status_rect_.y, status_rect_.height, status_x, status.first_line_width());
            for (int dot = 0; dot < 3; ++dot) {
                // Each dot trails the one before by 0.18 of a period, which is 0.15 s. Alpha
                // swings between 0.25 and 1: at clock 0 the first dot has cos 0 = 1 and alpha 1,
                // while the second has cos(-0.36π) ≈ 0.43 and alpha about 0.79.
                const float phase = 2.0f * std::numbers::pi_v<float> * (1.2f * dots_clock_ - 0.18f * static_cast<float>(dot));
                const float alpha = 0.25f + 0.75f * (0.5f + 0.5f * std::cos(phase));
                sink.fill_rounded_rect_uniform(dots.squares[static_cast<std::size_t>(dot)], 1.5f, faded(look_.accent_colour, alpha));
            }
        }
    }
}

void HubPane::paint_side(ui_paint::PaintSink& sink) const {
    const Rect side = side_split_.second_rect();
    const float header = header_height();
    sink.fill_rect({side.x, side.y + header, side.width, std::max(side.height - header, 0.0f)}, look_.side);
    const Rect divider = side_split_.divider_rect();
    // Starts on the header's last row: a header of 48 and a 600 high divider give a line from 47
    // down to 600, so the 1 added to the height makes up for the earlier start.
    sink.fill_rect({divider.x, divider.y + header - 1, 1, std::max(divider.height - header + 1, 0.0f)}, look_.divider_colour);
    member_list_.paint(sink);
}

// The order sets what lies on top: the notice lowest, then the card, the dialogs and the mention
// popup. The dialogs are skipped until layout or prepare has supplied fonts.
void HubPane::paint_overlays(ui_paint::PaintSink& sink) const {
    paint_notice(sink);
    card_.paint(sink);
    if (fonts_ != nullptr) dialogs_.paint(sink, theme_, rect_, more_button_rect(), *fonts_, window_focused_ && caret_lit_);
    paint_mentions(sink);
}

void HubPane::paint_notice(ui_paint::PaintSink& sink) const {
    const std::optional<Rect> banner = notice_rect();
    // The labels are tested too, because notice_rect can give a banner before prepare_notice has
    // shaped its text.
    if (!banner || !labels_.notice || !labels_.close) return;
    const float s = std::clamp(notice_shown_, 0.0f, 1.0f);
    // Border, fill, hover tint and both texts are scaled by this one eased factor, so the banner
    // fades as a whole.
    const float f = smoothstep(s);
    sink.fill_framed_rect(*banner, 1.0f, {0, 0, 0, 0}, faded(look_.notice_border_colour, f), faded(look_.notice_fill_colour, f));
    if (notice_close_hover_) sink.fill_rect(*banner, faded(look_.notice_text_colour, 0.1f * f));
    const ui_paint::TextBuffer& text = labels_.notice->buffer();
    sink.text(text, banner->x + metrics_.side_pad, banner->y + (banner->height - text.line_height()) * 0.5f, *banner,
              faded(look_.notice_text_colour, f));
    const ui_paint::TextBuffer& close = labels_.close->buffer();
    sink.text(close, banner->x + banner->width - metrics_.side_pad - close.first_line_width(),
              banner->y + (banner->height - close.line_height()) * 0.5f, *banner, faded(look_.notice_text_colour, f));
}

void HubPane::paint_mentions(ui_paint::PaintSink& sink) const {
    if (!mentions_.open()) return;
    const Rect rect = mention_rect();
    sink.fill_rounded_rect_uniform(rect, 8, look_.border_colour);
    sink.fill_rounded_rect_uniform({rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2}, 7, look_.fill_colour);
    const float row_height = metrics_.mention_row, line = metrics_.small_font + 6;
    // The labels are rebuilt in prepare_mentions and can lag behind the rows, so the loop stops at
    // the shorter of the two.
    for (std::size_t index = 0; index < std::min(mentions_.rows().size(), mention_labels_.size()); ++index) {
        // Rows start 4 below the popup's top, half of the 8 that mention_rect adds to the height:
        // with 28 high rows, index 2 starts at 4 + 56 = 60.
        const Rect row{rect.x + 3, rect.y + 4 + static_cast<float>(index) * row_height, rect.width - 6, row_height};
        // Selection wins over hover, so a row carries one tint at most.
        if (index == mentions_.selected()) sink.fill_rounded_rect_uniform(row, 5, faded(look_.accent_colour, 0.18f));
        else if (within(row, last_pointer_)) sink.fill_rounded_rect_uniform(row, 5, look_.hover);
        const auto& [handle, name] = mention_labels_[index];
        const float y = row.y + (row_height - line) * 0.5f;
        sink.text(handle, row.x + 8, y, row, look_.text_colour);
        sink.text(name, row.x + 8 + handle.first_line_width() + 10, y, row, look_.label_colour);
    }
}

}  // namespace velmar::hub_pane
