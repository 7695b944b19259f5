#pragma once
// The pane's message box: the growing text field (a text edit with a caret, selection and cursor
// motions that grows with its text), created once the pane has fonts. Text set before then waits
// and goes in at the first layout.
//
//   composer.attach(fonts);                       // at layout
//   composer.insert("hi @bo");  composer.text_before_cursor();
//   composer.paint(sink, theme, x, y, clip, focused);
#include <optional>
#include <string>
#include <string_view>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_edit/edit_paint.hpp"
#include "ui/ui_edit/growing_field.hpp"
#include "ui/ui_edit/text_edit.hpp"

namespace velmar::hub_pane {

class Composer {
public:
    Composer(float font_size, float line_height, float padding)
        : font_size_(font_size), line_height_(line_height), padding_(padding) {}

    void attach(ui_paint::FontSystem& fonts);
    // New sizes keep the text; it is shaped again at the next layout.
    void set_metrics(float font_size, float line_height, float padding);
    // The fonts changed: the text is shaped again with them.
    void reshape(ui_paint::FontSystem& fonts);
    bool attached() const { return field_.has_value(); }

    std::string text() const { return field_ ? field_->edit.text() : pending_; }
    std::string text_before_cursor() const { return field_ ? field_->edit.text_before_cursor() : pending_; }
    bool blank() const;
    // Replaces the whole text and puts the cursor at its end.
    void set_text(std::string_view text);
    // A line feed is a line break; other control characters are dropped.
    void insert(std::string_view text);
    void backspace(std::size_t characters = 1);
    void delete_forward();
    void select_all();
    void motion(ui_edit::Motion motion, bool extend);
    void click(float x, float y);  // relative to the box's top-left
    void drag(float x, float y);
    std::optional<std::string> copy() const { return field_ ? field_->edit.copy_selection() : std::nullopt; }
    std::optional<std::string> cut();
    bool has_selection() const { return copy().has_value(); }

    // The box's height for this frame at the box's width (padding inside): the user's height
    // within `limit`, else the wrapped text's, each between the two heights given; the cursor is
    // kept in view. Before the first layout, one line's height.
    float autosize(float box_width, std::optional<float> user_height, float limit, float lowest, float highest);
    void prepare(float view_height);
    void scroll_by(float delta);
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, float x, float y, const ui_paint::Rect& clip,
               bool focused) const;

    float padding() const { return padding_; }
    // The caret's x inside the text (padding excluded) as of the last prepare; 0 without one.
    float caret_x() const { return field_ && field_->edit.cursor_visible() ? field_->edit.cursor_x() : 0.0f; }

private:
    float font_size_, line_height_, padding_;
    std::string pending_;
    std::optional<ui_edit::GrowingTextField> field_;
    ui_paint::FontSystem* fonts_ = nullptr;
    mutable ui_edit::EditPaint paint_;  // row shaping caches only
};

}  // namespace velmar::hub_pane
