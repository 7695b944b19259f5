#pragma once
// The card that floats over the transcript while an agent waits for the user to choose: the
// question, an optional detail paragraph, the choices as a scrollable list, a footer when a typed
// reply is accepted too, and a close button. What a click on a choice or the close button sends
// is the pane's; the card keeps the list and the close button's state.
//
//   card.set_request(model.question);          // every frame; the same request changes nothing
//   card.prepare(fonts, theme, text, width);
//   card.layout(transcript_rect, composer_rect, text, row_height);
//   card.paint(sink);
#include <optional>
#include <string>
#include <vector>

#include "hub/hub/model.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_lists/row_list.hpp"

namespace velmar::hub_pane {

// A text shaped at one size and line height, broken into lines at its wrap width.
struct CardParagraph {
    std::string text;
    float size = 0.0f, line = 0.0f;
    float width = -1.0f;  // not wrapped yet
    std::vector<ui_paint::TextBuffer> lines;

    std::size_t line_count() const { return std::max<std::size_t>(lines.size(), 1); }
    float height() const { return static_cast<float>(line_count()) * line; }
    void wrap(float wrap_width, ui_paint::FontSystem& fonts);
};
CardParagraph card_paragraph(std::string text, float size, float line);

struct CloseStyle {
    ui_paint::Rgba background;
    ui_paint::Rgba glyph;
};

// Which of the three choice row styles a row takes: the current (keyboard) row is style 1, or 2
// while it is also pressed; any other row is 1 when hovered, else 0.
std::size_t choice_row_style(std::size_t row, std::optional<std::size_t> current, std::optional<std::size_t> pressed,
                             std::optional<std::size_t> hovered);

class QuestionCard {
public:
    static constexpr float kNoPointer = -10000.0f;

    void set_request(const std::optional<hub::ChoiceRequest>& request);
    // `text_size` and `line` are the hub's text size and line height.
    void prepare(ui_paint::FontSystem& fonts, const ui_paint::Theme& theme, float text_size, float line, float width);
    void layout(const ui_paint::Rect& bounds, const ui_paint::Rect& anchor, float line, float row_height);
    void paint(ui_paint::PaintSink& sink) const;
    bool pointer_moved(float x, float y);  // true: repaint

    // Press and release over the choices or the close button, for the pane to act on.
    void press(float x, float y);
    struct Release {
        std::optional<std::string> choice;  // the chosen value
        bool closed = false;
    };
    Release release(float x, float y);

    // The choice picked from the keyboard, which Enter answers with; moves wrap around.
    void move_highlight(int step);
    // The wheel over the card scrolls its choices (clamped to the list).
    void scroll(float delta) { (void)list_.scroll_by(delta); }
    void clear_highlight() { highlight_.reset(); }
    std::optional<std::size_t> highlighted() const { return highlight_; }
    const hub::ChoiceRequest* request() const { return request_ ? &*request_ : nullptr; }
    void cancel_press();

    bool showing() const { return request_.has_value(); }
    const ui_paint::Rect& rect() const { return card_rect_; }
    const ui_paint::Rect& close_rect() const { return close_rect_; }
    const ui_lists::RowList& list() const { return list_; }
    const CardParagraph* title() const { return title_ ? &*title_ : nullptr; }
    bool has_footer() const { return footer_.has_value(); }
    std::optional<std::string> prepared_id() const { return prepared_id_; }
    // The fonts or sizes changed: the title, detail and labels are built again at the next prepare.
    void drop_prepared();

private:
    enum class CloseState : std::uint8_t { kNormal, kHover, kPressed };
    CloseState close_state() const;

    ui_lists::RowList list_;
    std::optional<std::size_t> highlight_;
    std::optional<hub::ChoiceRequest> request_;
    std::optional<std::string> prepared_id_;
    std::optional<CardParagraph> title_, detail_text_;
    std::vector<ui_paint::TextBuffer> choice_labels_;
    std::optional<ui_paint::TextBuffer> footer_;
    ui_paint::TextBuffer close_glyph_{12.0f, 12.0f};
    ui_paint::Rect card_rect_{}, close_rect_{};
    bool close_hover_ = false, close_held_ = false, close_active_ = false, close_enabled_ = true;
    float close_size_ = 12.0f, close_radius_ = 5.0f;
    double pointer_x_ = kNoPointer, pointer_y_ = kNoPointer;
    float row_height_ = 0.0f;
    ui_paint::Rgba border_colour_{}, fill_colour_{}, title_colour_{}, text_colour_{};
    ui_paint::ButtonLook choice_styles_[3]{};
    CloseStyle close_styles_[3]{{{0, 0, 0, 0.0f}, {96, 100, 108, 1.0f}},
                                {{0, 0, 51, 0.06f}, {96, 100, 108, 1.0f}},
                                {{0, 0, 45, 0.09f}, {28, 32, 36, 1.0f}}};
};

}  // namespace velmar::hub_pane
