/*
 * Shows a choice request as a floating card with a wrapped title, an optional detail, a scrolling
 * list of choices and a close button. set_request swaps the request and resets the list, prepare
 * shapes the texts and picks colours, layout places the parts from the wrapped heights, and paint
 * reads the result, so the calls belong in that order. The pointer methods test against the
 * rectangles layout left behind, and release turns a finished click into a choice id or a close.
 * Without a request, painting, moving, pressing and releasing do nothing.
 */
#include "hub/hub_pane/question_card.hpp"

#include <algorithm>
#include <cmath>

#include "hub/hub_pane/pane_helpers.hpp"
#include "ui/ui_core/placement.hpp"

namespace velmar::hub_pane {
namespace {

constexpr std::string_view kFooter = "…or type a reply below";
constexpr float kPad = 10.0f, kListGap = 6.0f, kScrollbarWidth = 6.0f;

bool inside(const ui_paint::Rect& rect, double x, double y) {
    return within(rect, ui_paint::Point{static_cast<float>(x), static_cast<float>(y)});
}

ui_paint::Rgba with_alpha(ui_paint::Rgba colour, float alpha) {
    colour.a = alpha;
    return colour;
}

}  // namespace

CardParagraph card_paragraph(std::string text, float size, float line) {
    CardParagraph paragraph;
    paragraph.text = std::move(text);
    paragraph.size = size;
    paragraph.line = line;
    return paragraph;
}

// Keeps the width asked for, not that of the longest line; prepare compares it to skip a needless
// rewrap.
void CardParagraph::wrap(float wrap_width, ui_paint::FontSystem& fonts) {
    width = wrap_width;
    lines.clear();
    for (const std::string& piece : ui_paint::wrap_text(text, size, line, wrap_width, fonts)) {
        lines.push_back(shaped_label(piece, size, line, fonts));
    }
}

// Gives the index into choice_styles_. A press shows only on the highlighted row: row 3
// highlighted and pressed gives 2, while pressed and hovered without the highlight gives 1.
std::size_t choice_row_style(std::size_t row, std::optional<std::size_t> current, std::optional<std::size_t> pressed,
                             std::optional<std::size_t> hovered) {
    if (current == row) return pressed == row ? 2 : 1;
    return hovered == row ? 1 : 0;
}

// With no id stored, the next prepare shapes the texts again even for the same request.
void QuestionCard::drop_prepared() { prepared_id_.reset(); }

void QuestionCard::set_request(const std::optional<hub::ChoiceRequest>& request) {
    const std::size_t choices = request ? request->choices.size() : 0;
    const auto rows = [&] {
        std::vector<std::uint64_t> ids(choices);
        for (std::size_t index = 0; index < choices; ++index) ids[index] = index;
        return ids;
    };
    // A repeated id with the same number of choices leaves highlight, hover and scroll position
    // alone. A new count replaces the rows and drops the highlight, while a new id or an empty
    // request also clears the pointer and the scroll position.
    const bool same_id = request && request_ && request->correlation_id == request_->correlation_id;
    if (!same_id) {
        pointer_x_ = pointer_y_ = kNoPointer;
        list_.clear_hover();
        list_.set_rows(rows());
        list_.reset_position();
        highlight_.reset();
        drop_prepared();
    } else if (choices != list_.count()) {
        list_.set_rows(rows());
        highlight_.reset();
        drop_prepared();
    }
    // Stored last because the comparison above needs the previous request.
    request_ = request;
}

void QuestionCard::prepare(ui_paint::FontSystem& fonts, const ui_paint::Theme& theme, float text_size, float line,
                           float width) {
    if (!request_) {
        title_.reset();
        detail_text_.reset();
        choice_labels_.clear();
        footer_.reset();
        prepared_id_.reset();
        return;
    }
    // Texts are shaped once per correlation id; wrapping and colours are handled further down on
    // each call, so width and theme can change without reshaping the labels.
    if (prepared_id_ != request_->correlation_id) {
        title_ = card_paragraph(request_->description, text_size, line);
        detail_text_.reset();
        if (request_->detail) detail_text_ = card_paragraph(*request_->detail, text_size, text_size + 5.0f);
        choice_labels_.clear();
        for (const hub::ChoiceOption& choice : request_->choices) {
            choice_labels_.push_back(shaped_label(choice.label, text_size, text_size + 6.0f, fonts));
        }
        footer_.reset();
        if (request_->free_text) footer_ = shaped_label(kFooter, text_size, text_size + 6.0f, fonts);
        close_glyph_ = shaped_label("x", close_size_, close_size_, fonts);
        prepared_id_ = request_->correlation_id;
    }
    // The title leaves room for the card's two pads of 10, the 22 wide close button and a gap of
    // 4, while the detail takes the button's share as well: a width of 400 gives 354 and 380.
    const float wrap = std::max(width - 20.0f - 22.0f - 4.0f, 40.0f);
    if (std::abs(title_->width - wrap) >= 0.5f) title_->wrap(std::max(wrap, 1.0f), fonts);
    if (detail_text_ && std::abs(detail_text_->width - (wrap + 22.0f + 4.0f)) >= 0.5f) detail_text_->wrap(wrap + 22.0f + 4.0f, fonts);

    border_colour_ = ui_paint::from_linear(theme.border);
    fill_colour_ = ui_paint::from_linear(theme.surface);
    title_colour_ = ui_paint::from_word(theme.text_word);
    text_colour_ = ui_paint::from_word(theme.secondary_text_word);
    for (int state = 0; state < 3; ++state) {
        choice_styles_[state] = ui_paint::ButtonLook::for_style(theme, ui_paint::ButtonStyle::Plain,
                                                                static_cast<ui_paint::LookState>(state));
    }
    // A dark surface gets white tints and glyphs in the title's colour, a light one dark tints and
    // fixed greys. The index is the CloseState that paint casts to int.
    if (ui_paint::luminance(fill_colour_) < 0.5f) {
        close_styles_[0] = {{0, 0, 0, 0.0f}, with_alpha(title_colour_, 0.75f)};
        close_styles_[1] = {{255, 255, 255, 0.08f}, with_alpha(title_colour_, 0.75f)};
        close_styles_[2] = {{255, 255, 255, 0.12f}, with_alpha(title_colour_, 1.0f)};
    } else {
        close_styles_[0] = {{0, 0, 0, 0.0f}, {96, 100, 108, 1.0f}};
        close_styles_[1] = {{0, 0, 51, 0.06f}, {96, 100, 108, 1.0f}};
        close_styles_[2] = {{0, 0, 45, 0.09f}, {28, 32, 36, 1.0f}};
    }
}

void QuestionCard::layout(const ui_paint::Rect& bounds, const ui_paint::Rect& anchor, float line, float row_height) {
    row_height_ = row_height;
    float header = line;
    if (title_ && title_->width >= 0.0f) {
        header = title_->height();
        if (detail_text_) header += detail_text_->height() + 4.0f;
    }
    const bool free_text = request_ && request_->free_text;
    const float footer = free_text ? line + 4.0f : 0.0f;
    const float choices = request_ ? static_cast<float>(request_->choices.size()) : 0.0f;
    // Three rows of 30 under a 20 high title, without detail or footer, need 90 + 20 + 26 = 136,
    // and the list height below comes back to 136 - 10 - 36 = 90. When the bounds cap the card,
    // the list absorbs the loss.
    float height = std::max(choices * row_height + header + kPad + kListGap + footer + kPad, 20.0f + row_height);
    height = std::min(height, std::max(bounds.height - 8.0f, 1.0f));
    float width = std::max(anchor.width, 120.0f);
    width = std::min(width, std::max(bounds.width - 8.0f, 1.0f));
    card_rect_ = ui_core::align_in_rect(bounds, width, height, ui_core::Align{ui_core::Align::Above{anchor}}, 4.0f);
    const ui_paint::Rect& r = card_rect_;
    const float list_y = r.y + kPad + header + kListGap;
    const float list_height = std::max(r.y + r.height - kPad - footer - (r.y + header + 16.0f), 0.0f);
    const render_core::RectF list{r.x + kPad, list_y, r.width - 2 * kPad, list_height};
    list_.layout(list, {list.x + list.width - kScrollbarWidth, list.y, kScrollbarWidth, list.height}, row_height);
    close_rect_ = {r.x + r.width - 30.0f, r.y + 6.0f, 22.0f, 22.0f};
}

// While the button is held the look follows the pointer: moving off it shows normal, coming back
// shows pressed. close_active_ gives pressed by itself, held or not.
QuestionCard::CloseState QuestionCard::close_state() const {
    if ((close_held_ && (close_hover_ || close_active_)) || (!close_held_ && close_active_)) return CloseState::kPressed;
    if (!close_held_ && close_hover_ && !close_active_) return CloseState::kHover;
    return CloseState::kNormal;
}

void QuestionCard::paint(ui_paint::PaintSink& sink) const {
    if (!request_) return;
    const ui_paint::Rect& r = card_rect_;
    sink.fill_rounded_rect_uniform(r, 8.0f, border_colour_);
    sink.fill_rounded_rect_uniform({r.x + 1, r.y + 1, r.width - 2, r.height - 2}, 7.0f, fill_colour_);
    float y = r.y + kPad;
    if (title_) {
        for (const ui_paint::TextBuffer& line : title_->lines) {
            sink.text(line, r.x + kPad, y, r, title_colour_);
            y += title_->line;
        }
        // Uses the same title height plus 4 that layout counted, so the detail ends where the gap
        // above the list begins.
        y = r.y + kPad + title_->height() + 4.0f;
    }
    if (detail_text_) {
        for (const ui_paint::TextBuffer& line : detail_text_->lines) {
            sink.text(line, r.x + kPad, y, r, text_colour_);
            y += detail_text_->line;
        }
    }
    const render_core::RectF& list = list_.rect();
    const ui_paint::Rect clip{list.x, list.y, list.width, list.height};
    for (const std::size_t row : list_.visible_range()) {
        if (row >= choice_labels_.size()) break;
        // Row 2 at a row height of 30 and an offset of 25 starts 60 - 25 + 1 = 36 below the list's
        // top and is 28 high, leaving 2 between neighbours.
        const ui_paint::Rect box{list.x, list.y + static_cast<float>(row) * row_height_ - list_.offset() + 1.0f, list.width,
                                 row_height_ - 2.0f};
        const ui_paint::ButtonLook& look = choice_styles_[choice_row_style(row, highlight_, list_.pressed(), list_.hovered())];
        sink.fill_rounded_rect_uniform(box, 5.0f, ui_paint::from_linear(look.fill));
        if (look.has_border) sink.fill_framed_rect(box, 1.0f, {5, 5, 5, 5}, ui_paint::from_linear(look.border), {0, 0, 0, 0.0f});
        if (look.has_overlay) sink.fill_rounded_rect_uniform(box, 5.0f, ui_paint::from_linear(look.overlay));
        const ui_paint::TextBuffer& label = choice_labels_[row];
        // Clipped to the list rather than the card, so a half scrolled label does not run into the
        // title or footer.
        sink.text(label, box.x + 8.0f, box.y + (box.height - label.line_height()) * 0.5f, clip,
                  ui_paint::from_word(look.text));
    }
    if (footer_) sink.text(*footer_, r.x + kPad, r.y + r.height - kPad - footer_->line_height(), r, text_colour_);
    const CloseStyle& close = close_styles_[static_cast<int>(close_state())];
    if (close.background.a > 0.0f) sink.fill_rounded_rect_uniform(close_rect_, close_radius_, close.background);
    const ui_paint::Rect glyph{close_rect_.x + (close_rect_.width - close_size_) * 0.5f,
                               close_rect_.y + (close_rect_.height - close_size_) * 0.5f, close_size_, close_size_};
    sink.text(close_glyph_, glyph.x + (close_size_ - close_glyph_.first_line_width()) * 0.5f, glyph.y, close_rect_,
              close.glyph);
}

void QuestionCard::move_highlight(int step) {
    const auto count = static_cast<int>(request_ ? request_->choices.size() : 0);
    if (count == 0) return;
    if (!highlight_) {
        highlight_ = step > 0 ? 0 : static_cast<std::size_t>(count - 1);
        return;
    }
    // Adding count keeps the result from going negative, since % keeps the sign in C++: with 4
    // choices, a highlight of 0 and a step of -1 give (-1 + 4) % 4 = 3.
    highlight_ = static_cast<std::size_t>(((static_cast<int>(*highlight_) + step) % count + count) % count);
}

// Ends a press without choosing: the list is released at kNoPointer and its result is dropped.
void QuestionCard::cancel_press() {
    close_held_ = false;
    list_.end_scrollbar_drag();
    list_.clear_hover();
    (void)list_.release(kNoPointer, kNoPointer);
}

bool QuestionCard::pointer_moved(float x, float y) {
    if (!request_) return false;
    pointer_x_ = x;
    pointer_y_ = y;
    // A scrollbar drag takes the move whole, so the hover states stay as they were until it ends.
    if (list_.scrollbar_dragging()) {
        list_.drag_scrollbar(y);
        return true;
    }
    const CloseState before = close_state();
    close_hover_ = close_enabled_ && inside(close_rect_, x, y);
    const bool list_changed = list_.hover(x, y);
    return list_changed || before != close_state();
}

void QuestionCard::press(float x, float y) {
    if (!request_) return;
    if (close_enabled_ && inside(close_rect_, x, y)) {
        close_held_ = true;
        // Set here too, so the button looks pressed at once even if no move came before.
        close_hover_ = true;
        return;
    }
    if (!list_.press_scrollbar(x, y)) (void)list_.press(x, y);
}

// What was pressed decides what the release means: a held close button reports closed only if the
// pointer is still on it, a scrollbar drag ends without a choice, and otherwise the clicked row
// indexes the choices after a range check.
QuestionCard::Release QuestionCard::release(float x, float y) {
    Release out;
    if (!request_) return out;
    if (close_held_) {
        close_held_ = false;
        out.closed = inside(close_rect_, x, y);
        return out;
    }
    if (list_.scrollbar_dragging()) {
        list_.end_scrollbar_drag();
        return out;
    }
    const ui_lists::RowClick click = list_.release(x, y);
    if (click.clicked && click.row < request_->choices.size()) out.choice = request_->choices[click.row].id;
    return out;
}

}  // namespace velmar::hub_pane
