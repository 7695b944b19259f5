#pragma once
// The multi-line editor of the SQL workspace, the agents' document view, the asset editor and the
// markdown pane: an editable buffer with undo history, optional incremental line highlighting
// with a palette, and vertical and horizontal scroll. It paints nothing and reads no devices: the
// pane routes input to the operations here and paints the rows, spans, selection and caret the
// editor reports. Pointer positions are relative to the editor's rectangle; the geometry it
// reports is relative to the text origin (the rectangle's corner plus the inset) after scrolling.
//
//   TextEditor editor(EditorStyle{.family = "monospace", .no_wrap = true});
//   editor.set_highlighter(std::make_unique<highlight::SqlHighlighter>());
//   editor.insert_text(typed);                           // input, between frames
//   // each frame:
//   editor.set_palette(palette, fonts);  editor.rehighlight(2000);
//   editor.measure(fonts);  editor.set_size(height, width, fonts);
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paint/render_core/geometry.hpp"
#include "ui/highlight/highlight_cache.hpp"
#include "ui/highlight/highlighter.hpp"
#include "ui/text/history.hpp"
#include "ui/ui_edit/editor.hpp"
#include "ui/ui_lists/scroll.hpp"

namespace velmar::text {

using FontSystem = platform::FontSystem;

// Cursor motions. Line start and end are those of the row on screen (a wrapped line has several),
// paragraph start and end those of the buffer line; a page is the view's height in pixels.
enum class Motion : std::uint8_t {
    kLeft, kRight, kUp, kDown, kLineStart, kFirstNonBlank, kLineEnd, kParagraphStart, kParagraphEnd, kPageUp,
    kPageDown, kPreviousWord, kNextWord, kDocumentStart, kDocumentEnd,
};
using highlight::HighlightSpan;
using highlight::SyntaxPalette;

struct EditorStyle {
    std::string family{"sans-serif"};  // a family name or a generic one (monospace, sans-serif, ...)
    float font_size = 13.0f;
    float line_height = 18.0f;
    float inset = 8.0f;          // text distance from the rectangle on every side
    std::uint16_t tab_width = 2;  // indent unit in spaces; 0 counts as 1
    bool no_wrap = false;         // true: scroll sideways instead of wrapping at words
};

// One coloured byte range [start, end) of a line, as the palette gives it; the rest of the line
// keeps the default text colour.
struct StyledRange {
    std::size_t start = 0, end = 0;
    std::uint32_t colour = 0;  // a palette word
    friend bool operator==(const StyledRange&, const StyledRange&) = default;
};

struct VisibleLine {
    std::uint64_t line = 0;  // buffer line
    float top = 0.0f;        // viewport coordinates
};

class TextEditor {
public:
    explicit TextEditor(const EditorStyle& style);

    // Content. The text goes in unchanged (callers turn carriage returns into line feeds).
    void set_text(std::string_view text);
    std::string text() const { return buffer_.text(); }
    std::uint64_t generation() const noexcept { return generation_; }
    std::size_t line_count() const noexcept { return buffer_.lines().size(); }
    std::string_view line(std::size_t index) const { return buffer_.lines().at(index); }

    // Edits: each records one history step (or grows the step being typed).
    void insert_text(std::string_view text);  // control characters but tab and line feed dropped
    void newline();
    void backspace();
    void delete_forward();
    void indent();
    void unindent();
    std::optional<std::string> cut();
    std::optional<std::string> copy() const { return buffer_.copy_selection(); }
    bool undo();
    bool redo();

    // Cursor and selection; these record nothing and end the step being typed (but a drag).
    void select_all();
    void move_cursor(Motion motion, bool extend, FontSystem& fonts);
    // The vertical move by a distance: negative is up; the column is kept across moves.
    void move_cursor_by(float pixels, bool extend, FontSystem& fonts);
    void click(float x, float y, bool extend, FontSystem& fonts);
    void double_click(float x, float y, FontSystem& fonts);  // selects the word there
    void triple_click(float x, float y, FontSystem& fonts);  // selects the line there
    void drag_to(float x, float y, FontSystem& fonts);
    void goto_line(std::uint64_t number);  // 1-based; 0 counts as 1, past the end is the last line
    std::pair<std::uint64_t, std::uint64_t> cursor_line_column() const;  // 1-based, in characters
    TextPosition cursor() const;
    std::optional<std::pair<TextPosition, TextPosition>> selection() const;

    // Highlighting: lines stay uncoloured until rehighlight lexes them.
    void set_highlighter(std::unique_ptr<highlight::Highlighter> highlighter);
    bool rehighlight(std::optional<std::size_t> budget);  // true while lines are still pending
    void set_palette(const SyntaxPalette& palette);
    const std::optional<SyntaxPalette>& palette() const noexcept { return palette_; }
    // Spans of each buffer line as lexed.
    const std::vector<std::vector<HighlightSpan>>& spans() const noexcept { return spans_; }
    // The colours each buffer line is painted with: its spans in the palette's colours, set when
    // a line is restyled (lexed, a new palette, a reshape); empty without a palette, and for an
    // edited line until it is lexed again.
    const std::vector<std::vector<StyledRange>>& line_styles() const noexcept { return styles_; }
    void reshape(FontSystem& fonts);

    // Geometry, between frames in this order: set_width when the rectangle changes, measure,
    // set_size; then the pane paints.
    void set_metrics(float font_size, float line_height, float inset, FontSystem& fonts);
    void set_width(float width);
    std::pair<float, float> measure(FontSystem& fonts);  // content height and width
    // Height and width of the layout lines as last shaped; an empty layout is one line high.
    std::pair<float, float> content_size() const;
    void set_size(float height, float width, FontSystem& fonts);
    float scroll_by(float dy) { return vscroll_.scroll_by(dy); }

    const std::vector<render_core::RectF>& selection_rects() const noexcept { return selection_rects_; }
    const std::vector<VisibleLine>& visible_lines() const noexcept { return visible_lines_; }
    bool caret_visible() const noexcept { return caret_visible_; }
    std::pair<float, float> caret() const noexcept { return caret_; }
    const ui_lists::Scroll& vscroll() const noexcept { return vscroll_; }
    const ui_lists::Scroll& hscroll() const noexcept { return hscroll_; }
    ui_lists::Scroll& hscroll() noexcept { return hscroll_; }
    ui_lists::Scroll& vscroll() noexcept { return vscroll_; }
    float inset() const noexcept { return inset_; }
    float line_height() const noexcept { return line_height_; }
    float font_size() const noexcept { return font_size_; }
    bool no_wrap() const noexcept { return no_wrap_; }
    // The laid-out rows, for painting.
    const ui_edit::Editor& buffer() const noexcept { return buffer_; }
    const EditHistory& history() const noexcept { return history_; }

private:
    void begin_edit();
    void end_edit(EditKind kind);
    void insert_at(ui_edit::Cursor at, std::string_view text);
    void erase(ui_edit::Cursor from, ui_edit::Cursor to);
    bool erase_selection();
    void apply(const TextChange& change);
    bool apply_step(std::optional<HistoryStep> step);  // undo and redo
    void note_edit(const TextChange& change, std::size_t old_line_count, std::size_t cursor_line);
    void apply_spans(std::vector<highlight::LineSpans>& lexed);
    void restyle_line(std::size_t line);
    void restyle_all();
    void extend_or_clear(bool extend);
    void cursor_operation() noexcept;
    std::pair<std::size_t, std::size_t> edited_lines() const;
    ui_edit::Cursor hit(float x, float y, FontSystem& fonts);
    void rebuild_geometry();

    std::optional<highlight::HighlightCache> highlight_;
    ui_edit::Editor buffer_;
    EditHistory history_;
    std::vector<std::vector<HighlightSpan>> spans_{1};
    std::vector<std::vector<StyledRange>> styles_{1};  // one entry per buffer line
    std::vector<render_core::RectF> selection_rects_;
    std::vector<VisibleLine> visible_lines_;
    std::uint64_t generation_ = 0;
    std::optional<SyntaxPalette> palette_;
    bool caret_visible_ = false;
    std::pair<float, float> caret_{};
    ui_lists::Scroll vscroll_, hscroll_;
    float font_size_, line_height_, inset_;
    float last_width_ = 0.0f;
    std::size_t tab_width_;
    bool no_wrap_;
    bool cursor_moved_ = true;
    // The edit being carried out: its items, the cursor and line count before it.
    TextChange recording_;
    TextPosition before_{};
    std::size_t lines_before_ = 0;
};

}  // namespace velmar::text
