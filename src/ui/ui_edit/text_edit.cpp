/*
 * Wraps an Editor so that each edit reshapes the text and raises flags, which the next prepare
 * turns into scroll, cursor, selection and squiggle positions. changed_ asks for the cursor to be
 * brought into view, text_changed_ asks for a new spell check. Frame order matters: set_width
 * fixes the wrapping, reshape measures the content height, and prepare needs both. Misspellings
 * are kept as byte offsets in a line, so they outlast a new wrap, while rectangles depend on the
 * scroll and are rebuilt in each prepare.
 */
#include "ui/ui_edit/text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/unicode.hpp"
#include "ui/ui_edit/spell.hpp"
#include "ui/ui_edit/unicode.hpp"

namespace velmar::ui_edit {

// NaN needs its own test because it fails every comparison and would reach the cast, where a value
// outside the integer range is undefined behaviour. 2147483647 rounds up to 2147483648 as a float,
// so `>=` stops every value that does not fit. For example 12.9 gives 12 and -3 gives 0.
std::int32_t to_text_pixel(float value) noexcept {
    if (std::isnan(value) || value <= 0.0f) return 0;
    if (value >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

TextEdit::TextEdit(float font_size, float line_height, float padding, std::string family, FontSystem& fonts)
    : editor_(font_size, line_height), family_(std::move(family)), font_size_(font_size),
      line_height_(line_height), padding_(padding) {
    editor_.set_family(family_);
    editor_.shape(fonts);
}

// A 240 px field with padding 8 wraps at 240 - 16 - 6 = 218. The floor of 1 keeps the width
// positive in a field narrower than its own padding.
float TextEdit::wrap_width(float field_width) const noexcept {
    return std::max(field_width - 2.0f * padding_ - 6.0f, 1.0f);
}

// The lowest float differs from any real field width, so the early return in set_width cannot
// trigger. Call set_width before the next prepare, which clamps the cursor's x with this value.
void TextEdit::force_width() noexcept { field_width_ = std::numeric_limits<float>::lowest(); }

// Shapes at the old wrap width at first; the new padding reaches the wrapping only through the
// next set_width, which force_width keeps from being skipped.
void TextEdit::set_layout_metrics(float font_size, float line_height, float padding, FontSystem& fonts) {
    font_size_ = font_size;
    line_height_ = line_height;
    padding_ = padding;
    force_width();
    editor_.set_metrics(font_size, line_height);
    editor_.shape(fonts);
    text_changed_ = true;
}

// Cheap to call each frame, since an unchanged width returns before any shaping.
void TextEdit::set_width(float field_width, FontSystem& fonts) {
    if (field_width == field_width_) return;
    field_width_ = field_width;
    editor_.set_wrap_width(wrap_width(field_width));
    editor_.shape(fonts);
}

// Covers only the cursor's own buffer line, not the lines above it. The cursor index is a byte
// offset, so it can be passed to substr as it is.
std::string TextEdit::text_before_cursor() const {
    const Cursor cursor = editor_.cursor();
    if (cursor.line >= editor_.lines().size()) return {};
    return editor_.lines()[cursor.line].substr(0, cursor.index);
}

bool TextEdit::is_blank() const {
    return std::all_of(editor_.lines().begin(), editor_.lines().end(),
                       [](const std::string& line) { return unicode::trim(line).empty(); });
}

// Without a selection it returns before touching the text or the flags.
std::optional<std::string> TextEdit::cut_selection(FontSystem& fonts) {
    auto copied = editor_.copy_selection();
    if (!copied) return std::nullopt;
    editor_.delete_selection();
    editor_.shape(fonts);
    edited();
    return copied;
}

// Empties the buffer even when the text was blank and nothing is returned. `whole` is a copy
// because `trimmed` points into it while the editor's text is replaced.
std::optional<std::string> TextEdit::take_text_trimmed(FontSystem& fonts) {
    const std::string whole = editor_.text();
    const std::string_view trimmed = unicode::trim(whole);
    std::optional<std::string> taken;
    if (!trimmed.empty()) taken.emplace(trimmed);
    // The anchor goes first, so that it never points into text that is gone.
    editor_.set_anchor(std::nullopt);
    editor_.set_text("");
    editor_.set_family(family_);
    editor_.set_cursor({});
    editor_.shape(fonts);
    // Cleared here and not left to prepare, so nothing drawn before then can mark the removed
    // text.
    misspellings_.clear();
    selection_rects_.clear();
    squiggles_.clear();
    edited();
    return taken;
}

void TextEdit::select_all(FontSystem& fonts) {
    editor_.set_anchor(Cursor{});
    editor_.motion(Motion::BufferEnd, fonts);
    // Only changed_ is set: the text is the same, so no spell check is due, but the view will
    // follow the cursor to the end.
    changed_ = true;
}

// Decoding is needed because bytes 0x80 to 0x9F also occur inside ordinary UTF-8 characters; "À"
// is C3 80, and a bytewise test would break it. Line feeds stay, tabs and carriage returns go, so
// "a\r\nb" is inserted as "a\nb".
void TextEdit::insert_str(std::string_view text, FontSystem& fonts) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = decode(text, at);
        const char32_t c = decoded.code_point;
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (c == '\n' || !control) kept.append(text.substr(at, decoded.length));
        at += decoded.length;
    }
    editor_.insert_text(kept);
    editor_.shape(fonts);
    edited();
}

void TextEdit::enter(FontSystem& fonts) {
    editor_.line_break();
    editor_.shape(fonts);
    edited();
}

void TextEdit::backspace(FontSystem& fonts) {
    // A selection is deleted on its own; the character before it stays.
    if (!editor_.delete_selection()) editor_.backspace();
    editor_.shape(fonts);
    edited();
}

// Drops the selection first, so exactly `count` backspaces run from the cursor, with one shaping
// at the end.
void TextEdit::backspace_n(std::size_t count, FontSystem& fonts) {
    editor_.set_anchor(std::nullopt);
    for (std::size_t step = 0; step < count; ++step) editor_.backspace();
    editor_.shape(fonts);
    edited();
}

void TextEdit::delete_forward(FontSystem& fonts) {
    if (!editor_.delete_selection()) editor_.delete_forward();
    editor_.shape(fonts);
    edited();
}

void TextEdit::motion(Motion motion, bool extend, FontSystem& fonts) {
    if (!extend) editor_.set_anchor(std::nullopt);
    else if (!editor_.anchor()) editor_.set_anchor(editor_.cursor());
    editor_.motion(motion, fonts);
    changed_ = true;
}

// Turns field coordinates into text coordinates by removing the padding and adding the scroll.
// With padding 8, scroll 40 and y 30 the text point is 62, the fourth row of 20 px rows.
void TextEdit::click_at(float x, float y, FontSystem& fonts) {
    editor_.set_anchor(std::nullopt);
    editor_.click(to_text_pixel(x - padding_), to_text_pixel(y - padding_ + scroll_), fonts);
    changed_ = true;
}

void TextEdit::drag_to(float x, float y, FontSystem& fonts) {
    editor_.drag(to_text_pixel(x - padding_), to_text_pixel(y - padding_ + scroll_), fonts);
    changed_ = true;
}

// Leaves changed_ alone, so the next prepare does not pull the view back to the cursor. The limit
// uses the heights from the last reshape and prepare.
float TextEdit::scroll_by(float dy) {
    scroll_ = std::min(std::max(scroll_ + dy, 0.0f), std::max(content_height_ - view_height_, 0.0f));
    return scroll_;
}

float TextEdit::reshape(FontSystem& fonts) {
    editor_.shape(fonts);
    const auto& rows = editor_.visual_lines();
    content_height_ = rows.empty() ? line_height_ : rows.back().top + rows.back().height;
    return content_height_;
}

// set_family only stores the name; this hands it to the editor.
void TextEdit::restyle(FontSystem& fonts) {
    editor_.set_family(family_);
    editor_.shape(fonts);
}

// The first clamp handles content that has shrunk since the last frame. Then the scroll moves only
// as far as the cursor's line needs: with 20 px lines, a 60 px view and the cursor's top at 100, a
// scroll of 0 becomes 60.
float TextEdit::scroll_to_cursor(float view_height) {
    view_height_ = view_height;
    const float max_scroll = std::max(content_height_ - view_height, 0.0f);
    scroll_ = std::clamp(scroll_, 0.0f, max_scroll);
    const auto position = editor_.cursor_position();
    if (changed_ && position) {
        if (scroll_ > position->top) scroll_ = position->top;
        else if (position->top + line_height_ > view_height + scroll_) scroll_ = position->top + line_height_ - view_height;
        scroll_ = std::clamp(scroll_, 0.0f, max_scroll);
    }
    changed_ = false;
    return scroll_;
}

void TextEdit::prepare(const SpellCheck& checker, float view_height) {
    // Must come first, as the rectangles, squiggles and cursor_y_ below all subtract the new
    // scroll.
    scroll_to_cursor(view_height);
    const auto position = editor_.cursor_position();
    rebuild_selection_rects();
    if (text_changed_) {
        if (checker) rebuild_misspellings(checker);
        text_changed_ = false;
    }
    rebuild_squiggles();
    if (position) {
        cursor_visible_ = true;
        cursor_x_ = std::min(std::max(position->x, 0.0f), std::max(field_width_ - 2.0f * padding_ - 6.0f, 1.0f));
        cursor_y_ = position->top - scroll_;
    } else {
        cursor_visible_ = false;
    }
}

// Rows are cut to the view, so a 20 px row at top 20 with scroll 30 leaves a strip from 0 to 10. A
// row can give several segments when text directions mix.
void TextEdit::rebuild_selection_rects() {
    selection_rects_.clear();
    const auto bounds = editor_.selection_bounds();
    if (!bounds) return;
    const auto [from, to] = *bounds;
    const auto& rows = editor_.visual_lines();
    const std::size_t first_row = editor_.rows_of(from.line).first, last_row = editor_.rows_of(to.line).second;
    for (std::size_t index = first_row; index < last_row; ++index) {
        const VisualLine& row = rows[index];
        const std::size_t begin = row.line == from.line ? from.index : 0;
        // Lines before the last selected one are open-ended, so their rows are covered to the end.
        const std::size_t end = row.line == to.line ? to.index : std::numeric_limits<std::size_t>::max();
        const float top = row.top - scroll_;
        const float clipped_top = std::max(top, 0.0f), clipped_bottom = std::min(top + line_height_, view_height_);
        if (!(clipped_bottom > clipped_top)) continue;
        for (const Segment& segment : editor_.segments(row, begin, end))
            if (segment.width > 0.0f)
                selection_rects_.push_back({segment.x, clipped_top, segment.width, clipped_bottom - clipped_top});
    }
}

void TextEdit::rebuild_misspellings(const SpellCheck& checker) {
    misspellings_.clear();
    const auto& lines = editor_.lines();
    for (std::size_t line = 0; line < lines.size(); ++line) {
        for (const auto& [start, end] : spell_words(lines[line])) {
            if (!checker(std::string_view(lines[line]).substr(start, end - start)))
                misspellings_.push_back({line, start, end});
        }
    }
}

// Rebuilt even when the text is unchanged, because moving the cursor or scrolling changes the
// result. The cursor test includes both ends: in "helo world" the mark on "helo" is held back with
// the cursor at 4 and appears at 5. A word broken over two rows gets a piece on each.
void TextEdit::rebuild_squiggles() {
    squiggles_.clear();
    const Cursor cursor = editor_.cursor();
    for (const Misspelling& word : misspellings_) {
        // The word being typed is not marked until the cursor leaves it.
        if (word.line == cursor.line && word.start <= cursor.index && cursor.index <= word.end) continue;
        const auto [first_row, last_row] = editor_.rows_of(word.line);
        for (std::size_t index = first_row; index < last_row; ++index) {
            const VisualLine& row = editor_.visual_lines()[index];
            const float y = row.top + line_height_ - 2.5f - scroll_;
            if (y < 0.0f || y > view_height_) continue;
            for (const Segment& segment : editor_.segments(row, word.start, word.end))
                if (segment.width > 0.0f) squiggles_.push_back({segment.x, y, segment.width, 2.0f});
        }
    }
}

}  // namespace velmar::ui_edit
