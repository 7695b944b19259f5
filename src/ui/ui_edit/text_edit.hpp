#pragma once
// The editable, word-wrapped text core under every field of the kit: an `Editor` plus the
// field's padding and wrap width, a vertical scroll clamped to the content that follows the
// cursor after edits, and what a painter needs each frame (selection rectangles, the cursor in
// view coordinates, squiggles under words the owner's spell checker rejects). Keys are the
// caller's: it maps them to the operations here. A frame runs set_width, reshape, prepare, paint.
//   TextEdit edit(14.0f, 20.0f, 8.0f, "sans-serif", fonts);
//   edit.insert_str("helo world", fonts);
//   edit.set_width(240.0f, fonts);  edit.reshape(fonts);
//   edit.prepare(checker, 60.0f);   // squiggles() now marks "helo"
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/render_core/geometry.hpp"
#include "ui/ui_edit/editor.hpp"

namespace velmar::ui_edit {

// True when the word is accepted; an empty function means no checker.
using SpellCheck = std::function<bool(std::string_view word)>;

struct Misspelling {
    std::uint64_t line = 0, start = 0, end = 0;  // byte offsets in the buffer line
    bool operator==(const Misspelling&) const = default;
};

// A text point for a click or drag: clamped to at least 0, truncated, saturating; NaN is 0.
std::int32_t to_text_pixel(float value) noexcept;

class TextEdit {
public:
    TextEdit(float font_size, float line_height, float padding, std::string family, FontSystem& fonts);

    void set_layout_metrics(float font_size, float line_height, float padding, FontSystem& fonts);
    void set_width(float field_width, FontSystem& fonts);
    // The wrap width for a field width: 6 px stay free at the right for the cursor.
    float wrap_width(float field_width) const noexcept;

    std::string text() const { return editor_.text(); }
    std::string text_before_cursor() const;
    bool is_blank() const;
    std::optional<std::string> copy_selection() const { return editor_.copy_selection(); }
    std::optional<std::string> cut_selection(FontSystem& fonts);
    std::optional<std::string> take_text_trimmed(FontSystem& fonts);

    void select_all(FontSystem& fonts);
    void insert_str(std::string_view text, FontSystem& fonts);  // control characters dropped
    void enter(FontSystem& fonts);
    void backspace(FontSystem& fonts);
    void backspace_n(std::size_t count, FontSystem& fonts);
    void delete_forward(FontSystem& fonts);
    void motion(Motion motion, bool extend, FontSystem& fonts);
    void click_at(float x, float y, FontSystem& fonts);  // field coordinates
    void drag_to(float x, float y, FontSystem& fonts);
    float scroll_by(float dy);
    // Clamps the scroll to the content and, after an edit, click or motion, brings the cursor's
    // line into a view that high; returns the scroll. `prepare` starts with it.
    float scroll_to_cursor(float view_height);
    float reshape(FontSystem& fonts);
    void restyle(FontSystem& fonts);
    void set_family(std::string family) { family_ = std::move(family); }
    void prepare(const SpellCheck& checker, float view_height);

    // Direct access for the field wrappers and for painting.
    Editor& editor() noexcept { return editor_; }
    const Editor& editor() const noexcept { return editor_; }
    const std::string& family() const noexcept { return family_; }
    const std::vector<Misspelling>& misspellings() const noexcept { return misspellings_; }
    const std::vector<render_core::RectF>& selection_rects() const noexcept { return selection_rects_; }
    const std::vector<render_core::RectF>& squiggles() const noexcept { return squiggles_; }
    bool cursor_visible() const noexcept { return cursor_visible_; }
    float cursor_x() const noexcept { return cursor_x_; }
    float cursor_y() const noexcept { return cursor_y_; }
    float scroll() const noexcept { return scroll_; }
    float view_height() const noexcept { return view_height_; }
    float content_height() const noexcept { return content_height_; }
    float font_size() const noexcept { return font_size_; }
    float line_height() const noexcept { return line_height_; }
    float padding() const noexcept { return padding_; }
    float field_width() const noexcept { return field_width_; }
    void force_width() noexcept;  // the next set_width applies whatever width it gets
    void mark_changed() noexcept { changed_ = true; }
    bool changed() const noexcept { return changed_; }
    bool text_changed() const noexcept { return text_changed_; }

private:
    void edited() noexcept { changed_ = text_changed_ = true; }
    void rebuild_misspellings(const SpellCheck& checker);
    void rebuild_selection_rects();
    void rebuild_squiggles();

    Editor editor_;
    std::string family_;
    std::vector<Misspelling> misspellings_;
    std::vector<render_core::RectF> selection_rects_;
    std::vector<render_core::RectF> squiggles_;
    bool cursor_visible_ = false;
    float cursor_x_ = 0.0f, cursor_y_ = 0.0f;
    float scroll_ = 0.0f, view_height_ = 0.0f, content_height_ = 0.0f;
    float font_size_, line_height_, padding_;
    float field_width_ = 0.0f;
    bool changed_ = true;
    bool text_changed_ = true;
};

}  // namespace velmar::ui_edit
