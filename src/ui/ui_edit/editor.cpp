/*
 * Keeps a text as lines, wraps the shaped lines into visual rows, and moves a cursor and an
 * optional anchor through edits, motions and mouse input. Edits change the strings at once but
 * merely mark lines stale; shape() later reshapes those lines and either rebuilds all rows or
 * patches the ones concerned. lines_, shaped_ and dirty_ run in parallel, and first_row_ maps a
 * line to its first entry in visual_, with one extra closing entry. The index arithmetic depends
 * on the text having at least one line. Motions, clicks and drags call shape() first; after an
 * edit, cursor_position() has nothing to return until shape() has run.
 */
#include "ui/ui_edit/editor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/ui_edit/unicode.hpp"

namespace velmar::ui_edit {
namespace {

// Maps a byte index to the first stop at or after it, so an index inside a grapheme goes to that
// grapheme's end. With stops {0, 1, 4}, index 2 gives stop 2, and an index past 4 is held to stop
// 2 as well. The stops must be sorted and not empty.
std::size_t stop_of(const ShapedLine& shaped, std::size_t index) noexcept {
    const auto found = std::lower_bound(shaped.stops.begin(), shaped.stops.end(), index);
    return std::min<std::size_t>(static_cast<std::size_t>(found - shaped.stops.begin()), shaped.stops.size() - 1);
}

// Decodes at `at`, which must be the start of a character below the size of the text; the word
// motions test for the line's ends before calling.
bool word_at(std::string_view text, std::size_t at) noexcept {
    return is_word_char(decode(text, at).code_point);
}

}  // namespace

Editor::Editor(float font_size, float line_height) : font_size_(font_size), line_height_(line_height) {
    shaped_.resize(1);
    dirty_.assign(1, 1);
}

void Editor::set_metrics(float font_size, float line_height) {
    // Compared before the assignment, since a new size changes the glyph widths and every line
    // needs shaping again. A new line height alone leaves the shaping valid and just restacks the
    // rows.
    if (font_size != font_size_) mark_all_dirty();
    font_size_ = font_size;
    line_height_ = line_height;
    lines_changed();
}

void Editor::set_wrap_width(float width) {
    if (width == wrap_width_) return;
    wrap_width_ = width;
    // Wrapping works on the widths already in shaped_, so the rows are rebuilt without reshaping
    // any line.
    lines_changed();
}

void Editor::set_family(std::string family) {
    family_ = std::move(family);
    mark_all_dirty();
    lines_changed();
}

// Splits at '\n', so an empty text gives one empty line and "a\n" gives "a" and an empty line. The
// cursor and anchor keep their places as far as the new text reaches; they are clamped last
// because the clamping reads lines_.
void Editor::set_text(std::string_view text) {
    lines_.clear();
    for (;;) {
        const std::size_t feed = text.find('\n');
        lines_.emplace_back(text.substr(0, feed));
        if (feed == std::string_view::npos) break;
        text.remove_prefix(feed + 1);
    }
    shaped_.assign(lines_.size(), ShapedLine{});
    dirty_.assign(lines_.size(), 1);
    mark_all_dirty();
    lines_changed();
    set_cursor(cursor_);
    set_anchor(anchor_);
    desired_x_.reset();
}

std::string Editor::text() const {
    std::string joined;
    for (std::size_t line = 0; line < lines_.size(); ++line) {
        if (line > 0) joined += '\n';
        joined += lines_[line];
    }
    return joined;
}

// Clamps the line first, because the index is then clamped to the size of that line.
void Editor::set_cursor(Cursor cursor) noexcept {
    cursor.line = std::min(cursor.line, lines_.size() - 1);
    cursor.index = std::min(cursor.index, lines_[cursor.line].size());
    cursor_ = cursor;
}

void Editor::set_anchor(std::optional<Cursor> anchor) noexcept {
    if (anchor) {
        anchor->line = std::min(anchor->line, lines_.size() - 1);
        anchor->index = std::min(anchor->index, lines_[anchor->line].size());
    }
    anchor_ = anchor;
}

// Returns the two ends in text order whichever way the selection was made, or nothing when there
// is no anchor or it coincides with the cursor.
std::optional<std::pair<Cursor, Cursor>> Editor::selection_bounds() const noexcept {
    if (!anchor_ || *anchor_ == cursor_) return std::nullopt;
    return std::pair{placed(std::min(*anchor_, cursor_)), placed(std::max(*anchor_, cursor_))};
}

std::optional<std::string> Editor::copy_selection() const {
    const auto bounds = selection_bounds();
    if (!bounds) return std::nullopt;
    const auto [from, to] = *bounds;
    // The end index is exclusive. Across lines "one", "two", "six", a selection from (0, 1) to (2,
    // 2) takes the other path and copies "ne\ntwo\nsi".
    if (from.line == to.line) return lines_[from.line].substr(from.index, to.index - from.index);
    std::string copied = lines_[from.line].substr(from.index);
    for (std::size_t line = from.line + 1; line < to.line; ++line) copied += "\n" + lines_[line];
    copied += "\n" + lines_[to.line].substr(0, to.index);
    return copied;
}

// Sets the line's flag and widens the range dirty_from_ to dirty_to_ (end exclusive). Both are
// needed: shape() looks at flags just inside that range, so a flag set outside it would be passed
// over.
void Editor::touch_line(std::size_t line) {
    dirty_[line] = 1;
    dirty_from_ = std::min(dirty_from_, line);
    dirty_to_ = std::max(dirty_to_, line + 1);
    layout_dirty_ = true;
}

// Removes the selected text and leaves the cursor at its start. The bounds are taken before the
// anchor is cleared, as they depend on it; the anchor goes even when nothing is selected. Returns
// whether text was removed.
bool Editor::delete_selection() {
    const auto bounds = selection_bounds();
    anchor_.reset();
    if (!bounds) return false;
    const auto [from, to] = *bounds;
    // Joins the kept head and tail before the erase, while the last line of the selection still
    // exists. With both ends on one line this simply cuts out the middle, and the erases below
    // cover an empty range.
    lines_[from.line] = lines_[from.line].substr(0, from.index) + lines_[to.line].substr(to.index);
    const auto first_gone = static_cast<std::ptrdiff_t>(from.line + 1), last_gone = static_cast<std::ptrdiff_t>(to.line + 1);
    lines_.erase(lines_.begin() + first_gone, lines_.begin() + last_gone);
    shaped_.erase(shaped_.begin() + first_gone, shaped_.begin() + last_gone);
    dirty_.erase(dirty_.begin() + first_gone, dirty_.begin() + last_gone);
    // Called after lines_ has shrunk, as splice_lines compares the old row table with the new line
    // count.
    if (to.line > from.line) splice_lines(from.line + 1, to.line - from.line, 0);
    touch_line(from.line);
    cursor_ = from;
    desired_x_.reset();
    return true;
}

// Replaces the selection, if there is one, and leaves the cursor after the inserted text.
// Inserting "x\ny" between "ab" and "cd" sets "cd" aside, makes the first line "abx", opens a
// second line that receives "y", and ends with "ycd" and the cursor at index 1.
void Editor::insert_text(std::string_view text) {
    delete_selection();
    desired_x_.reset();
    // Rows move one line at a time; a long paste lays everything out once instead.
    constexpr std::size_t kSpliceLimit = 8;
    // Marking the whole layout as changed up front makes the splice_lines calls in the loop return
    // early, so the rows are not shifted once per pasted line. Nine line feeds are enough to take
    // this route.
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) > kSpliceLimit) lines_changed();
    cursor_.affinity = Affinity::kAfter;
    std::string tail = lines_[cursor_.line].substr(cursor_.index);
    lines_[cursor_.line].resize(cursor_.index);
    touch_line(cursor_.line);
    for (;;) {
        const std::size_t feed = text.find('\n');
        lines_[cursor_.line] += text.substr(0, feed);
        cursor_.index = lines_[cursor_.line].size();
        if (feed == std::string_view::npos) break;
        text.remove_prefix(feed + 1);
        const auto after = static_cast<std::ptrdiff_t>(cursor_.line + 1);
        lines_.insert(lines_.begin() + after, std::string{});
        shaped_.insert(shaped_.begin() + after, ShapedLine{});
        dirty_.insert(dirty_.begin() + after, 1);
        if (dirty_to_ > cursor_.line + 1) ++dirty_to_;  // stale lines below move down
        // The new line must be marked stale: splice_lines gives it just a placeholder row, which
        // shape() replaces when it rewraps the touched lines.
        touch_line(cursor_.line + 1);
        splice_lines(cursor_.line + 1, 0, 1);
        cursor_ = {cursor_.line + 1, 0};
    }
    // The tail goes back after the cursor has been placed, so the cursor stays in front of it.
    // This line was already marked stale, either before the loop or when it was inserted.
    lines_[cursor_.line] += tail;
}

// Removes the grapheme before the cursor, or joins the line to the one above when the cursor is at
// its start. An existing anchor is dropped without deleting its text, so a caller that wants the
// selection removed uses delete_selection().
void Editor::backspace() {
    desired_x_.reset();
    anchor_.reset();
    if (cursor_.index == 0) {
        if (cursor_.line == 0) return;
        const std::size_t above = cursor_.line - 1;
        // Selecting just the line break lets delete_selection() do the join, along with the upkeep
        // of the parallel arrays and the rows.
        anchor_ = Cursor{above, lines_[above].size()};
        delete_selection();
        return;
    }
    const std::size_t from = previous_grapheme(lines_[cursor_.line], cursor_.index);
    lines_[cursor_.line].erase(from, cursor_.index - from);
    cursor_.index = from;
    touch_line(cursor_.line);
}

void Editor::delete_forward() {
    desired_x_.reset();
    anchor_.reset();
    const std::string& line = lines_[cursor_.line];
    if (cursor_.index >= line.size()) {
        if (cursor_.line + 1 >= lines_.size()) return;
        // The cursor is at the end of its line and the anchor at the start of the next, so the
        // selection is the line break alone; the cursor does not move when it is deleted.
        anchor_ = Cursor{cursor_.line + 1, 0};
        delete_selection();
        return;
    }
    const std::size_t to = next_grapheme(line, cursor_.index);
    lines_[cursor_.line].erase(cursor_.index, to - cursor_.index);
    touch_line(cursor_.line);
}

// Brings shaping and rows up to date with the edits; with nothing changed it returns without
// touching the rows.
void Editor::shape(FontSystem& fonts) {
    touched_.clear();
    // Only the range that edits touched is scanned: typing in a long text stays cheap.
    const std::size_t to = std::min(dirty_to_, lines_.size());
    for (std::size_t line = dirty_from_; line < to; ++line) {
        if (!dirty_[line]) continue;
        shaped_[line] = shape_line(fonts, family_, font_size_, lines_[line]);
        dirty_[line] = 0;
        touched_.push_back(line);
        layout_dirty_ = true;
    }
    // An empty range: the largest value and zero let the min and max in touch_line start afresh.
    dirty_from_ = std::numeric_limits<std::size_t>::max();
    dirty_to_ = 0;
    if (!layout_dirty_) return;
    // Patching rows needs a row table that fits the current lines, one entry per line plus the
    // closing one. Otherwise everything is stacked anew.
    if (relayout_all_ || first_row_.size() != lines_.size() + 1) {
        relayout();
    } else {
        // touched_ is in ascending order, and rewrap_line shifts the table entries of the lines
        // below it, so each later line finds its rows at their current place.
        for (const std::size_t line : touched_) rewrap_line(line);
    }
    layout_dirty_ = relayout_all_ = false;
}

// The rows of one shaped line, stacked from `top`.
void Editor::wrap_line(std::size_t line, float top, std::vector<VisualLine>& out) const {
    const ShapedLine& shaped = shaped_[line];
    // Adds a row for the stops from `first` to `last`. x0 is the row's offset within the unwrapped
    // line, which x_of subtracts to get positions from the row's left edge.
    auto emit = [&](std::size_t first, std::size_t last) {
        out.push_back(VisualLine{line, shaped.stops[first], shaped.stops[last], top, line_height_, first, last,
                                 shaped.x[first], shaped.x[last] - shaped.x[first]});
        top += line_height_;
    };
    const std::size_t count = shaped.stops.size() - 1;  // graphemes
    // Example with graphemes 10 wide, a wrap width of 50 and breaks allowed after the spaces of
    // "abc def ghi": 'e' ends at 60, so the row "abc " is emitted up to the break at stop 4. From
    // there 'h' reaches 100 - 40 = 60, which emits "def ", and "ghi" is left for the final row.
    // Without a break stop beyond `start`, the row runs past the width instead of becoming empty.
    std::size_t start = 0, last_break = 0;
    for (std::size_t stop = 1; stop <= count; ++stop) {
        // Trailing white space hangs past the edge; only ink decides a wrap.
        if (!shaped.white[stop - 1] && shaped.x[stop] - shaped.x[start] > wrap_width_ && last_break > start) {
            emit(start, last_break);
            start = last_break;
        }
        // Recorded after the width test, so a break at this stop serves the graphemes that follow
        // it.
        if (stop < count && shaped.break_before[stop]) last_break = stop;
    }
    // Runs for an empty line too, which gives it one row of zero width where the caret can stand.
    emit(start, count);
}

void Editor::relayout() {
    visual_.clear();
    first_row_.clear();
    for (std::size_t line = 0; line < lines_.size(); ++line) {
        first_row_.push_back(visual_.size());
        wrap_line(line, static_cast<float>(visual_.size()) * line_height_, visual_);
    }
    // The closing entry lets the rows of the last line be read as a range like those of any other
    // line.
    first_row_.push_back(visual_.size());
    width_stale_ = true;
}

// Replaces the rows of one line after it was reshaped, and shifts the rows below if their number
// changed. first_row_ must already fit lines_, which shape() checks.
void Editor::rewrap_line(std::size_t line) {
    const std::size_t first = first_row_[line], last = first_row_[line + 1];
    rewrapped_.clear();
    wrap_line(line, static_cast<float>(first) * line_height_, rewrapped_);
    float old_widest = 0.0f, new_widest = 0.0f;
    for (std::size_t row = first; row < last; ++row) old_widest = std::max(old_widest, row_width(visual_[row]));
    for (const VisualLine& row : rewrapped_) new_widest = std::max(new_widest, row_width(row));
    if (!width_stale_) {
        // Keeps the cached width without a full scan where possible. With a cached 300, a row
        // growing to 320 sets 320, while the 300 row shrinking to 250 marks the cache stale, since
        // another row may still be 300 wide.
        if (new_widest >= content_width_) content_width_ = new_widest;
        else if (old_widest >= content_width_) width_stale_ = true;  // the widest row may have shrunk
    }
    const auto begin = visual_.begin() + static_cast<std::ptrdiff_t>(first);
    if (rewrapped_.size() == last - first) {
        std::copy(rewrapped_.begin(), rewrapped_.end(), begin);
        return;
    }
    // The row count changed: the rows below move by whole rows.
    visual_.erase(begin, visual_.begin() + static_cast<std::ptrdiff_t>(last));
    visual_.insert(visual_.begin() + static_cast<std::ptrdiff_t>(first), rewrapped_.begin(), rewrapped_.end());
    const std::size_t after = first + rewrapped_.size();
    // Tops are computed from the row number instead of being shifted, so rounding errors do not
    // build up over many edits.
    for (std::size_t row = after; row < visual_.size(); ++row) visual_[row].top = static_cast<float>(row) * line_height_;
    const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(rewrapped_.size()) - static_cast<std::ptrdiff_t>(last - first);
    for (std::size_t next = line + 1; next < first_row_.size(); ++next)
        first_row_[next] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(first_row_[next]) + delta);
}

float Editor::row_width(const VisualLine& row) const noexcept { return row.width; }

void Editor::splice_lines(std::size_t at, std::size_t removed, std::size_t inserted) {
    layout_dirty_ = true;
    // lines_ has changed already, so its size is converted back to the old line count: 3 lines
    // left after removing 2 must match a table of 6 entries. If it doesn't match, a full layout is
    // requested instead.
    if (relayout_all_ || first_row_.size() != lines_.size() + removed - inserted + 1) {
        lines_changed();
        return;
    }
    const std::size_t row_from = first_row_[at], row_to = first_row_[at + removed];
    // Checked before the erase: losing a row as wide as the cached width means the maximum has to
    // be found again.
    for (std::size_t row = row_from; row < row_to && !width_stale_; ++row)
        if (visual_[row].width >= content_width_) width_stale_ = true;
    const auto row_at = [&](std::size_t row) { return visual_.begin() + static_cast<std::ptrdiff_t>(row); };
    visual_.erase(row_at(row_from), row_at(row_to));
    // One placeholder row per inserted line keeps the table and visual_ consistent until shape()
    // wraps the real text.
    std::vector<VisualLine> empty(inserted);
    for (std::size_t line = 0; line < inserted; ++line) empty[line].line = at + line;
    visual_.insert(row_at(row_from), empty.begin(), empty.end());
    const auto entry_at = [&](std::size_t line) { return first_row_.begin() + static_cast<std::ptrdiff_t>(line); };
    first_row_.erase(entry_at(at), entry_at(at + removed));
    for (std::size_t line = 0; line < inserted; ++line) first_row_.insert(entry_at(at + line), row_from + line);
    const std::ptrdiff_t row_delta =
        static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(row_to - row_from);
    for (std::size_t line = at + inserted; line < first_row_.size(); ++line)
        first_row_[line] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(first_row_[line]) + row_delta);
    for (std::size_t row = row_from; row < visual_.size(); ++row) {
        visual_[row].top = static_cast<float>(row) * line_height_;
        // The rows below the inserted ones belong to lines whose numbers have moved, and x_of and
        // hit use that number to find the shaped line.
        if (row >= row_from + inserted) visual_[row].line = visual_[row].line + inserted - removed;
    }
}

// Scans the rows just when the cached maximum is stale, and stores the result although the method
// is const. Hanging white space counts, as a row's width runs to its last stop.
float Editor::content_width() const noexcept {
    if (width_stale_) {
        content_width_ = 0.0f;
        for (const VisualLine& row : visual_) content_width_ = std::max(content_width_, row_width(row));
        width_stale_ = false;
    }
    return content_width_;
}

// Half-open range of rows. A line that the row table does not cover gives an empty range at the
// end of visual_.
std::pair<std::size_t, std::size_t> Editor::rows_of(std::size_t line) const noexcept {
    if (line + 1 >= first_row_.size()) return {visual_.size(), visual_.size()};
    return {first_row_[line], first_row_[line + 1]};
}

// Affinity matters just where a line wraps, since there one index can show on two rows. Elsewhere
// it is set to kBefore, so it carries no meaning there. While the layout is stale the rows cannot
// tell, and the cursor is returned as it is.
Cursor Editor::placed(Cursor cursor) const noexcept {
    if (layout_dirty_) return cursor;
    const auto [first, last] = rows_of(cursor.line);
    bool wrap_point = false;
    for (std::size_t row = first; row + 1 < last && !wrap_point; ++row)
        wrap_point = cursor.index == visual_[row].end && cursor.index > visual_[row].start;
    if (!wrap_point) cursor.affinity = Affinity::kBefore;
    return cursor;
}

std::size_t Editor::row_of(Cursor cursor) const noexcept {
    const auto [first, last] = rows_of(cursor.line);
    // Without rows for this line, falls back to the last row, or to 0 when there are none;
    // cursor_position therefore tests for an empty visual_ first.
    if (first >= last) return visual_.empty() ? 0 : visual_.size() - 1;
    // At a wrap point the caret starts the next row, unless it belongs to the end of this one.
    for (std::size_t row = first; row + 1 < last; ++row) {
        // With the rows "abc " and "def", index 3 is on the first row; index 4 is on the first
        // with kBefore and on the second with kAfter.
        if (cursor.index < visual_[row].end) return row;
        if (cursor.index == visual_[row].end && cursor.affinity == Affinity::kBefore && cursor.index > visual_[row].start)
            return row;
    }
    return last - 1;
}

float Editor::x_of(const VisualLine& row, std::size_t index) const noexcept {
    const ShapedLine& shaped = shaped_[row.line];
    const std::size_t stop = stop_of(shaped, std::clamp(index, row.start, row.end));
    // No levels means the graphemes stand in text order, so the offset follows directly from the
    // running x values. Otherwise the row has to be reordered first.
    if (shaped.level.empty()) return shaped.x[stop] - row.x0;
    return caret_x(row, stop);
}

// Left edge of each grapheme in the row, indexed in text order from the row's first stop. With
// widths of 10 and levels 0 0 1 1 0, the visual order is 0 1 3 2 4 and the lefts are 0, 10, 30,
// 20, 40.
std::vector<float> Editor::visual_lefts(const VisualLine& row) const {
    const ShapedLine& shaped = shaped_[row.line];
    std::vector<std::size_t> order;  // graphemes of the row, left to right
    for (std::size_t grapheme = row.first_stop; grapheme < row.last_stop; ++grapheme) order.push_back(grapheme);
    // The row's graphemes reordered by their levels: each stretch at or above a level reverses,
    // from the highest level down to the lowest odd one.
    int highest = 0, lowest_odd = 1000;
    for (const std::size_t grapheme : order) {
        highest = std::max<int>(highest, shaped.level[grapheme]);
        if (shaped.level[grapheme] & 1) lowest_odd = std::min<int>(lowest_odd, shaped.level[grapheme]);
    }
    // Nested runs need the descending order. Levels 1 1 2 2 1 first give 0 1 3 2 4, then 4 2 3 1
    // 0, so graphemes 2 and 3 read left to right again. With no odd level the loop does not run.
    for (int level = highest; level >= lowest_odd && level > 0; --level) {
        for (std::size_t at = 0; at < order.size();) {
            if (shaped.level[order[at]] < level) {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < order.size() && shaped.level[order[end]] >= level) ++end;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(at), order.begin() + static_cast<std::ptrdiff_t>(end));
            at = end;
        }
    }
    std::vector<float> lefts(row.last_stop - row.first_stop, 0.0f);
    float pen = 0.0f;
    for (const std::size_t grapheme : order) {
        lefts[grapheme - row.first_stop] = pen;
        pen += shaped.x[grapheme + 1] - shaped.x[grapheme];
    }
    return lefts;
}

// A caret stands at the trailing edge of the grapheme before it (its right side when that runs
// left to right, its left side otherwise), where the next typed character of that run goes; at
// the row's start, at the leading edge of the first.
float Editor::caret_x(const VisualLine& row, std::size_t stop) const {
    const ShapedLine& shaped = shaped_[row.line];
    if (row.last_stop == row.first_stop) return 0.0f;
    const std::vector<float> lefts = visual_lefts(row);
    const bool at_start = stop <= row.first_stop;
    const std::size_t grapheme = at_start ? row.first_stop : std::min(stop, row.last_stop) - 1;
    const float left = lefts[grapheme - row.first_stop];
    const float width = shaped.x[grapheme + 1] - shaped.x[grapheme];
    const bool rtl = shaped.level[grapheme] & 1;
    // The right edge is taken for a left-to-right grapheme's trailing side and a right-to-left
    // one's leading side. With widths of 10 and levels 0 0 1 1 0, stop 3 follows grapheme 2, whose
    // left is 30, so the caret is at 30; stops 2 and 4 both give 20.
    return (rtl == at_start) ? left + width : left;
}

std::optional<CaretPosition> Editor::cursor_position() const noexcept {
    if (visual_.empty() || layout_dirty_) return std::nullopt;
    const VisualLine& row = visual_[row_of(cursor_)];
    return CaretPosition{x_of(row, cursor_.index), row.top};
}

// The horizontal stretches that a byte range covers on this row, empty when the two don't overlap.
// A continuous range can give several: with widths of 10 and levels 0 0 1 1 0, graphemes 1 and 2
// lie at 10 and 30, which makes two segments.
std::vector<Segment> Editor::segments(const VisualLine& row, std::size_t from, std::size_t to) const {
    std::vector<Segment> out;
    const std::size_t begin = std::max(from, row.start), end = std::min(to, row.end);
    if (begin >= end) return out;
    const ShapedLine& shaped = shaped_[row.line];
    if (shaped.level.empty()) {
        const float x0 = x_of(row, begin), x1 = x_of(row, end);
        out.push_back({x0, x1 - x0});
        return out;
    }
    const std::vector<float> lefts = visual_lefts(row);
    std::vector<Segment> pieces;
    for (std::size_t grapheme = stop_of(shaped, begin); grapheme < stop_of(shaped, end); ++grapheme)
        pieces.push_back({lefts[grapheme - row.first_stop], shaped.x[grapheme + 1] - shaped.x[grapheme]});
    // Sorted by position so that touching neighbours follow each other and can be merged; the
    // small tolerance absorbs rounding in the summed widths.
    std::sort(pieces.begin(), pieces.end(), [](const Segment& a, const Segment& b) { return a.x < b.x; });
    for (const Segment& piece : pieces) {
        if (!out.empty() && std::abs(out.back().x + out.back().width - piece.x) < 0.01f) out.back().width += piece.width;
        else out.push_back(piece);
    }
    return out;
}

// Finds the cursor nearest to a point in layout coordinates. It reads the rows as they are, so the
// callers run shape() first.
Cursor Editor::hit(float x, float y) const noexcept {
    if (visual_.empty()) return {};
    // Rows are stacked in order: the first whose bottom lies below y, else the last.
    const auto below = std::upper_bound(visual_.begin(), visual_.end(), y,
                                        [](float at, const VisualLine& row) { return at < row.top + row.height; });
    const std::size_t row_index =
        below == visual_.end() ? visual_.size() - 1 : static_cast<std::size_t>(below - visual_.begin());
    const VisualLine& row = visual_[row_index];
    const ShapedLine& shaped = shaped_[row.line];
    const bool wrapped = row_index + 1 < visual_.size() && visual_[row_index + 1].line == row.line;
    // A wrapped row's last stop is the next row's first; after hanging white space its caret
    // belongs there, after a word broken at the edge (or ideographs) it ends this row.
    const bool ends_in_ink = wrapped && row.last_stop > row.first_stop && !shaped.white[row.last_stop - 1];
    // Leaving out the stop after hanging white space keeps a click beyond the row's end on this
    // row, because that index would otherwise show at the start of the next.
    const std::size_t last = wrapped && row.last_stop > row.first_stop && !ends_in_ink ? row.last_stop - 1 : row.last_stop;
    std::size_t best = row.first_stop;
    float best_distance = std::numeric_limits<float>::infinity();
    for (std::size_t stop = row.first_stop; stop <= last; ++stop) {
        const float distance = std::abs(x_of(row, shaped.stops[stop]) - x);
        // The strict comparison gives a tie to the earlier stop: halfway between carets at 0 and
        // 10, the one at 0 wins.
        if (distance < best_distance) {
            best = stop;
            best_distance = distance;
        }
    }
    // kBefore keeps the caret at the end of the clicked row when its last stop is also the start
    // of the next.
    const Affinity affinity = best == row.last_stop && wrapped ? Affinity::kBefore : Affinity::kAfter;
    return Cursor{row.line, shaped.stops[best], affinity};
}

void Editor::motion(Motion motion, FontSystem& fonts) {
    shape(fonts);
    const std::string& line = lines_[cursor_.line];
    // Up and Down keep the remembered x, so passing through a short row does not lose the original
    // column.
    if (motion != Motion::Up && motion != Motion::Down) desired_x_.reset();
    // Read before the affinity is reset on the next line; at a wrap point row_of would otherwise
    // answer with the following row.
    const std::size_t row_now = row_of(cursor_);  // the row the caret shows on, before moving
    cursor_.affinity = Affinity::kAfter;
    switch (motion) {
        case Motion::Left:
            if (cursor_.index > 0) cursor_.index = previous_grapheme(line, cursor_.index);
            else if (cursor_.line > 0) cursor_ = {cursor_.line - 1, lines_[cursor_.line - 1].size()};
            break;
        case Motion::Right:
            if (cursor_.index < line.size()) cursor_.index = next_grapheme(line, cursor_.index);
            else if (cursor_.line + 1 < lines_.size()) cursor_ = {cursor_.line + 1, 0};
            break;
        case Motion::Up:
        case Motion::Down: {
            const std::size_t row = row_now;
            const VisualLine& current = visual_[row];
            if (!desired_x_) desired_x_ = x_of(current, cursor_.index);
            if (motion == Motion::Up && row == 0) {
                cursor_ = {0, 0};
            } else if (motion == Motion::Down && row + 1 >= visual_.size()) {
                cursor_ = {lines_.size() - 1, lines_.back().size()};
            } else {
                const VisualLine& target = visual_[motion == Motion::Up ? row - 1 : row + 1];
                // Aiming at the middle of the target row makes hit() choose that row: with rows 20
                // high, going up from the row at 40 aims at 30, inside the row from 20 to 40.
                cursor_ = hit(*desired_x_, target.top + target.height * 0.5f);
            }
            break;
        }
        case Motion::Home: cursor_.index = visual_[row_now].start; break;
        case Motion::End: {
            const std::size_t row = row_now;
            const VisualLine& current = visual_[row];
            const bool wrapped = row + 1 < visual_.size() && visual_[row + 1].line == current.line;
            // Before hanging white space; a row that ends in ink keeps the caret at its end.
            const bool hangs = wrapped && current.last_stop > current.first_stop && shaped_[current.line].white[current.last_stop - 1];
            cursor_.index = hangs ? previous_grapheme(line, current.end) : current.end;
            cursor_.affinity = wrapped && !hangs ? Affinity::kBefore : Affinity::kAfter;
            return;
        }
        case Motion::ParagraphStart: cursor_.index = 0; break;
        case Motion::ParagraphEnd: cursor_.index = line.size(); break;
        case Motion::BufferStart: cursor_ = {0, 0}; break;
        case Motion::BufferEnd: cursor_ = {lines_.size() - 1, lines_.back().size()}; break;
        case Motion::PreviousWord: {
            if (cursor_.index == 0) {
                if (cursor_.line > 0) cursor_ = {cursor_.line - 1, lines_[cursor_.line - 1].size()};
                break;
            }
            // Skips what is not a word character, then the word itself, and so lands on a word's
            // start. In "foo, bar" it goes from 8 to 5, then to 0.
            std::size_t at = cursor_.index;
            while (at > 0 && !word_at(line, previous_char(line, at))) at = previous_grapheme(line, at);
            while (at > 0 && word_at(line, previous_grapheme(line, at))) at = previous_grapheme(line, at);
            cursor_.index = at;
            break;
        }
        case Motion::NextWord: {
            if (cursor_.index >= line.size()) {
                if (cursor_.line + 1 < lines_.size()) cursor_ = {cursor_.line + 1, 0};
                break;
            }
            // The same two steps forwards, landing on a word's end: in "foo, bar" from 0 to 3,
            // then to 8.
            std::size_t at = cursor_.index;
            while (at < line.size() && !word_at(line, at)) at = next_grapheme(line, at);
            while (at < line.size() && word_at(line, at)) at = next_grapheme(line, at);
            cursor_.index = at;
            break;
        }
    }
}

void Editor::vertical(float pixels, FontSystem& fonts) {
    shape(fonts);
    const VisualLine& current = visual_[row_of(cursor_)];
    if (!desired_x_) desired_x_ = x_of(current, cursor_.index);
    // Measured from the middle of the current row. With rows 20 high, moving -100 from the row at
    // 60 gives 70 - 100 = -30, above the first row, so the cursor goes to the start of the text.
    const float y = current.top + current.height * 0.5f + pixels;
    if (y < visual_.front().top) {
        cursor_ = {0, 0};
    } else if (y >= visual_.back().top + visual_.back().height) {
        cursor_ = {lines_.size() - 1, lines_.back().size()};
    } else {
        cursor_ = hit(*desired_x_, y);
    }
}

void Editor::click(std::int32_t x, std::int32_t y, FontSystem& fonts) {
    shape(fonts);
    anchor_.reset();
    desired_x_.reset();
    cursor_ = hit(static_cast<float>(x), static_cast<float>(y));
}

void Editor::drag(std::int32_t x, std::int32_t y, FontSystem& fonts) {
    shape(fonts);
    // The first drag after a click anchors the selection at the clicked place, before the cursor
    // moves; later drags keep that anchor.
    if (!anchor_) anchor_ = cursor_;
    desired_x_.reset();
    cursor_ = hit(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace velmar::ui_edit
