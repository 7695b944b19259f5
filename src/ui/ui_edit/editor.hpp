#pragma once
// The editor under `TextEdit`: one buffer of lines with a cursor, an optional selection anchor,
// motions, editing actions and hit testing, laid out with word wrapping. Geometry is in buffer
// coordinates (the text area's top-left is 0, 0; no scrolling here). Operations that need the
// layout take the font system, shape what changed and keep no reference to it.
//   Editor editor(14.0f, 20.0f);
//   editor.set_wrap_width(300.0f);
//   editor.insert_text("hello", fonts);
//   editor.motion(Motion::Home, fonts);
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui_edit/shaping.hpp"

namespace velmar::platform {
class FontSystem;
}

namespace velmar::ui_edit {

using FontSystem = platform::FontSystem;

// The side of a wrap point a cursor belongs to: the end of the row before it, or the start of
// the row after it. Elsewhere it changes nothing.
enum class Affinity : std::uint8_t { kBefore, kAfter };

struct Cursor {
    std::size_t line = 0;   // buffer line
    std::size_t index = 0;  // byte offset in the line, on a grapheme boundary
    Affinity affinity = Affinity::kBefore;
    // Cursors order and compare by place; the affinity only picks the row at a wrap point.
    friend bool operator==(const Cursor& a, const Cursor& b) noexcept { return a.line == b.line && a.index == b.index; }
    friend auto operator<=>(const Cursor& a, const Cursor& b) noexcept {
        return a.line != b.line ? a.line <=> b.line : a.index <=> b.index;
    }
};

// Home and End are the row on screen; ParagraphStart and ParagraphEnd the whole buffer line.
enum class Motion : std::uint8_t {
    Left, Right, Up, Down, Home, End, BufferStart, BufferEnd, PreviousWord, NextWord, ParagraphStart, ParagraphEnd,
};

// One row of laid-out text: a byte range of a buffer line.
struct VisualLine {
    std::size_t line = 0;
    std::size_t start = 0, end = 0;
    float top = 0.0f, height = 0.0f;
    std::size_t first_stop = 0, last_stop = 0;  // caret stops of the range in the shaped line
    float x0 = 0.0f;                             // pen x of the range's start in the unwrapped line
    float width = 0.0f;
};

struct Segment {
    float x = 0.0f, width = 0.0f;
};

struct CaretPosition {
    float x = 0.0f, top = 0.0f;
};

class Editor {
public:
    Editor(float font_size, float line_height);

    void set_metrics(float font_size, float line_height);
    void set_wrap_width(float width);  // a word wider than this overflows its row
    void set_family(std::string family);
    // Replaces the whole text; the cursor and anchor are clamped into it.
    void set_text(std::string_view text);
    void shape(FontSystem& fonts);  // lays out whatever changed

    std::string text() const;
    const std::vector<std::string>& lines() const noexcept { return lines_; }
    const std::string& family() const noexcept { return family_; }
    float font_size() const noexcept { return font_size_; }
    float line_height() const noexcept { return line_height_; }

    // The cursor with its affinity as laid out: the stored side at a wrap point, kBefore elsewhere.
    Cursor cursor() const noexcept { return placed(cursor_); }
    Cursor placed(Cursor cursor) const noexcept;
    void set_cursor(Cursor cursor) noexcept;
    std::optional<Cursor> anchor() const noexcept { return anchor_; }
    void set_anchor(std::optional<Cursor> anchor) noexcept;
    // Ordered ends of a non-empty selection.
    std::optional<std::pair<Cursor, Cursor>> selection_bounds() const noexcept;  // affinities as placed
    std::optional<std::string> copy_selection() const;
    bool delete_selection();  // false when nothing was selected

    void insert_text(std::string_view text);  // replaces a selection; "\n" breaks the line
    void line_break() { insert_text("\n"); }
    void backspace();       // one grapheme, or joins with the line above
    void delete_forward();  // one grapheme, or joins with the line below
    void motion(Motion motion, FontSystem& fonts);
    // Up (negative) or down by a distance in pixels, keeping the column as Up and Down do; past
    // the first or last row it goes to the buffer's start or end.
    void vertical(float pixels, FontSystem& fonts);
    void click(std::int32_t x, std::int32_t y, FontSystem& fonts);  // drops the anchor
    void drag(std::int32_t x, std::int32_t y, FontSystem& fonts);   // anchors at the cursor first

    // Layout; valid after shape().
    const std::vector<VisualLine>& visual_lines() const noexcept { return visual_; }
    // Half-open range of the visual rows of a buffer line (empty for a line past the end).
    std::pair<std::size_t, std::size_t> rows_of(std::size_t line) const noexcept;
    std::optional<CaretPosition> cursor_position() const noexcept;
    // The widest row's width.
    float content_width() const noexcept;
    // Parts of the row covered by [from, to) of its buffer line, left to right; a range over
    // mixed directions covers several.
    std::vector<Segment> segments(const VisualLine& row, std::size_t from, std::size_t to) const;
    float x_of(const VisualLine& row, std::size_t index) const noexcept;
    Cursor hit(float x, float y) const noexcept;
    // The fonts changed: every line is shaped and wrapped again at the next shape.
    void fonts_changed() noexcept {
        mark_all_dirty();
        lines_changed();
    }

private:
    void touch_line(std::size_t line);
    void lines_changed() noexcept { relayout_all_ = layout_dirty_ = true; }
    // `removed` lines from `at` on were replaced by `inserted` empty ones (already in lines_).
    void splice_lines(std::size_t at, std::size_t removed, std::size_t inserted);
    void relayout();
    void wrap_line(std::size_t line, float top, std::vector<VisualLine>& out) const;
    void rewrap_line(std::size_t line);
    float row_width(const VisualLine& row) const noexcept;
    // Left edge of every grapheme of a row holding right-to-left text, in the row's visual order.
    std::vector<float> visual_lefts(const VisualLine& row) const;
    float caret_x(const VisualLine& row, std::size_t stop) const;
    std::size_t row_of(Cursor cursor) const noexcept;

    std::vector<std::string> lines_{std::string{}};
    std::vector<ShapedLine> shaped_;
    std::vector<std::uint8_t> dirty_;  // per line: shaping stale
    std::vector<VisualLine> visual_;
    std::vector<std::size_t> first_row_;  // per buffer line, plus the row count at the end
    bool layout_dirty_ = true;
    // Typing changes lines in place: only their rows are wrapped again, the rows below move when
    // the count changes. Lines added or removed, a new width or new metrics lay out everything.
    bool relayout_all_ = true;
    std::vector<std::size_t> touched_;  // lines shaped since the last layout
    std::size_t dirty_from_ = 0, dirty_to_ = 1;  // a range holding every line whose shaping is stale
    void mark_all_dirty() noexcept {
        std::fill(dirty_.begin(), dirty_.end(), 1);
        dirty_from_ = 0;
        dirty_to_ = dirty_.size();
    }
    std::vector<VisualLine> rewrapped_;  // reused by rewrap_line
    mutable float content_width_ = 0.0f;
    mutable bool width_stale_ = true;
    float font_size_, line_height_;
    float wrap_width_ = 1.0e9f;
    std::string family_{"sans-serif"};
    Cursor cursor_{};
    std::optional<Cursor> anchor_;
    std::optional<float> desired_x_;  // kept across Up and Down
};

}  // namespace velmar::ui_edit
