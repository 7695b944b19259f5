/*
 * Turns editing, cursor and mouse commands into operations on buffer_ and keeps the undo history,
 * the colours and the view geometry in step with it. An edit runs begin_edit, then insert_at or
 * erase, then end_edit, which realigns the per-line spans_ and styles_ through note_edit and hands
 * the recording to history_. Undo and redo replay a step straight on the buffer, yet pass through
 * the same note_edit. Edits and cursor commands set cursor_moved_, which the next set_size uses up
 * to scroll the caret into view. For layout, measure stores the content extents and set_size the
 * view extents, so measure belongs before set_size.
 */
#include "ui/text/editor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/ui_edit/text_edit.hpp"
#include "ui/ui_edit/unicode.hpp"

namespace velmar::text {
namespace {

using ui_edit::Cursor;

TextPosition position_of(Cursor cursor) {
    return TextPosition{cursor.line, cursor.index,
                        cursor.affinity == ui_edit::Affinity::kBefore ? Affinity::kBefore : Affinity::kAfter};
}
Cursor cursor_of(const TextPosition& position) {
    return Cursor{position.line, position.index,
                  position.affinity == Affinity::kBefore ? ui_edit::Affinity::kBefore : ui_edit::Affinity::kAfter};
}

// The buffer's lines as the highlight cache reads them.
class BufferLines final : public highlight::LineSource {
public:
    // Holds only a reference, so it must not outlive the buffer; rehighlight makes one just for
    // the length of a run call.
    explicit BufferLines(const ui_edit::Editor& buffer) : buffer_(buffer) {}
    std::size_t line_count() const override { return buffer_.lines().size(); }
    std::string_view line(std::size_t index) const override { return buffer_.lines()[index]; }

private:
    const ui_edit::Editor& buffer_;
};

// Tab and newline pass, while carriage return counts as a control. Pasted "a\r\nb" therefore
// enters the buffer as "a\nb".
bool is_control(char32_t code_point) {
    return (code_point < 0x20 && code_point != U'\t' && code_point != U'\n') ||
           (code_point >= 0x7F && code_point <= 0x9F);
}

std::string sanitize_input(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Whole code points are tested, but their original bytes are copied. A byte-wise test
        // would wrongly match UTF-8 continuation bytes in the range 0x80 to 0x9F.
        const ui_edit::Decoded decoded = ui_edit::decode(text, at);
        if (!is_control(decoded.code_point)) kept.append(text.substr(at, decoded.length));
        at += decoded.length;
    }
    return kept;
}

// True for exactly one code point other than a newline. A letter followed by a combining mark is
// two code points, so insert_text records it as standalone, not as typing.
bool one_character(std::string_view text) {
    return !text.empty() && ui_edit::decode(text, 0).length == text.size() && text != "\n";
}

// Counts bytes, so a tab adds one and not the width of a tab stop. indent and unindent work out
// their stops from this count.
std::size_t leading_white(std::string_view line) {
    std::size_t count = 0;
    while (count < line.size() && (line[count] == ' ' || line[count] == '\t')) ++count;
    return count;
}

// A wrap width meant to be wider than any line, which turns wrapping off in practice.
constexpr float kNoWrap = 1.0e9f;

}  // namespace

// The tab width is raised to at least 1 because indent and unindent divide by it. Wrapping stays
// off until the first set_width.
TextEditor::TextEditor(const EditorStyle& style)
    : buffer_(style.font_size, style.line_height), font_size_(style.font_size), line_height_(style.line_height),
      inset_(style.inset), tab_width_(std::max<std::size_t>(style.tab_width, 1)), no_wrap_(style.no_wrap) {
    buffer_.set_family(style.family);
    buffer_.set_wrap_width(kNoWrap);
}

// Replaces the whole document and cannot be undone: the history is cleared because its steps hold
// positions in the old text. Both per-line tables are then sized to the new text, without colours.
void TextEditor::set_text(std::string_view text) {
    buffer_.set_anchor(std::nullopt);
    buffer_.set_text(text);
    buffer_.set_cursor({});
    history_.clear();
    ++generation_;
    spans_.assign(line_count(), {});
    styles_.assign(line_count(), {});
    if (highlight_) highlight_->reset(line_count());
    vscroll_.offset = hscroll_.offset = 0.0f;
    cursor_moved_ = true;
}

// --- recording edits -------------------------------------------------------------------------

void TextEditor::begin_edit() {
    // Must run before the buffer is touched: the cursor saved here goes into the history step, and
    // the old line count lets note_edit work out how many lines were removed.
    recording_.clear();
    before_ = cursor();
    lines_before_ = line_count();
}

void TextEditor::end_edit(EditKind kind) {
    if (recording_.empty()) return;  // the buffer did nothing: no step, no new generation
    // Comes before record, which moves recording_ away. The clear afterwards puts the moved-from
    // vector back into a known empty state.
    note_edit(recording_, lines_before_, buffer_.cursor().line);
    history_.record(std::move(recording_), kind, before_, cursor());
    recording_.clear();
}

// Inserts and records one item. The end position is read back from the cursor after the insertion,
// so line breaks in the text need no counting here. Empty text records nothing.
void TextEditor::insert_at(Cursor at, std::string_view text) {
    if (text.empty()) return;
    buffer_.set_anchor(std::nullopt);
    buffer_.set_cursor(at);
    buffer_.insert_text(text);
    recording_.push_back(ChangeItem{std::string(text), position_of(at), position_of(buffer_.cursor()), true});
}

// Removes the range by selecting it. The text is copied before the deletion because the history
// needs it to put the range back. An empty or reversed range does nothing, and `to` is recorded as
// it stood before the removal.
void TextEditor::erase(Cursor from, Cursor to) {
    if (!(from < to)) return;
    buffer_.set_anchor(from);
    buffer_.set_cursor(to);
    std::string gone = buffer_.copy_selection().value_or(std::string{});
    buffer_.delete_selection();
    recording_.push_back(ChangeItem{std::move(gone), position_of(from), position_of(to), false});
}

// The bounds are read before the anchor is dropped, as they depend on it. The anchor goes even
// when nothing is selected, and the false result lets backspace and delete_forward fall back to a
// single grapheme.
bool TextEditor::erase_selection() {
    const auto bounds = buffer_.selection_bounds();
    buffer_.set_anchor(std::nullopt);
    if (!bounds) return false;
    erase(bounds->first, bounds->second);
    return true;
}

void TextEditor::note_edit(const TextChange& change, std::size_t old_line_count, std::size_t cursor_line) {
    std::size_t first = cursor_line, last = cursor_line;
    for (const ChangeItem& item : change) {
        first = std::min(first, item.start.line);
        // A deletion counts only its start line, since the lines up to its end have been merged
        // into that one.
        last = std::max(last, item.inserted ? item.end.line : item.start.line);
    }
    ++generation_;
    const std::size_t count = line_count();
    // Falls back to one line when `first` lies past the end of the text as it is now.
    const std::size_t inserted = std::min(last, count - 1) >= first ? std::min(last, count - 1) - first + 1 : 1;
    // The comparison keeps the unsigned subtraction from wrapping below zero.
    const std::size_t removed = old_line_count + inserted > count ? old_line_count + inserted - count : 0;
    const std::size_t from = std::min(first, spans_.size());
    const std::size_t to = std::min(first + removed, spans_.size());
    // The edited lines lose their colours until the next rehighlight.
    styles_.resize(spans_.size());  // one entry a line, as the spans
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(from), spans_.begin() + static_cast<std::ptrdiff_t>(to));
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(from), inserted, {});
    styles_.erase(styles_.begin() + static_cast<std::ptrdiff_t>(from), styles_.begin() + static_cast<std::ptrdiff_t>(to));
    styles_.insert(styles_.begin() + static_cast<std::ptrdiff_t>(from), inserted, {});
    if (highlight_) highlight_->on_edit(first, removed, inserted);
    cursor_moved_ = true;
}

// --- edits -----------------------------------------------------------------------------------

void TextEditor::insert_text(std::string_view text) {
    const std::string kept = sanitize_input(text);
    // Input made up only of control characters leaves the selection as it was.
    if (kept.empty()) return;
    begin_edit();
    // Removal and insertion share one recording, so typing over a selection is undone in a single
    // step.
    erase_selection();
    insert_at(buffer_.cursor(), kept);
    end_edit(one_character(kept) ? EditKind::kTyping : EditKind::kStandalone);
}

void TextEditor::newline() {
    begin_edit();
    erase_selection();
    insert_at(buffer_.cursor(), "\n");
    end_edit(EditKind::kStandalone);
}

void TextEditor::backspace() {
    begin_edit();
    if (!erase_selection()) {
        const Cursor at = buffer_.cursor();
        // At the start of a line the range runs from the end of the previous line to here, which
        // removes just the line break. At the very start of the text nothing is recorded, and
        // end_edit adds no step.
        if (at.index > 0) erase({at.line, ui_edit::previous_grapheme(buffer_.lines()[at.line], at.index)}, at);
        else if (at.line > 0) erase({at.line - 1, buffer_.lines()[at.line - 1].size()}, at);
    }
    end_edit(EditKind::kErasing);
}

void TextEditor::delete_forward() {
    begin_edit();
    if (!erase_selection()) {
        const Cursor at = buffer_.cursor();
        const std::string& line = buffer_.lines()[at.line];
        // Past the last character, the range up to the start of the next line takes out the line
        // break and joins the two lines.
        if (at.index < line.size()) erase(at, {at.line, ui_edit::next_grapheme(line, at.index)});
        else if (at.line + 1 < line_count()) erase(at, {at.line + 1, 0});
        // Only text after `at` was removed, so the saved position is still valid.
        buffer_.set_cursor(at);
    }
    end_edit(EditKind::kStandalone);
}

// Both ends are inclusive. A selection that ends at index 0 of a line still counts that line, so
// indent and unindent change it too.
std::pair<std::size_t, std::size_t> TextEditor::edited_lines() const {
    if (const auto bounds = buffer_.selection_bounds()) return {bounds->first.line, bounds->second.line};
    return {buffer_.cursor().line, buffer_.cursor().line};
}

// Pads the leading white of each touched line up to the next tab stop. With tab width 4, a line
// with 6 blanks gets 4 - 6 % 4 = 2 more, and a line with 4 gets a full 4.
void TextEditor::indent() {
    const auto [first, last] = edited_lines();
    // Cursor and anchor are kept aside because insert_at moves the one and clears the other. No
    // line is added or removed, so only their indices need adjusting.
    Cursor cursor = buffer_.cursor();
    std::optional<Cursor> anchor = buffer_.anchor();
    begin_edit();
    for (std::size_t line = first; line <= last; ++line) {
        const std::size_t white = leading_white(buffer_.lines()[line]);
        const std::size_t count = tab_width_ - white % tab_width_;
        insert_at({line, white}, std::string(count, ' '));
        // A cursor inside the leading white jumps to the text: index 2 with 6 blanks and 2 added
        // becomes 8. An anchor at index 2 stays there, as it lies before the insertion point.
        if (cursor.line == line) cursor.index = std::max(cursor.index, white) + count;
        if (anchor && anchor->line == line && anchor->index >= white) anchor->index += count;
    }
    buffer_.set_cursor(cursor);
    buffer_.set_anchor(anchor);
    end_edit(EditKind::kStandalone);
}

void TextEditor::unindent() {
    const auto [first, last] = edited_lines();
    Cursor cursor = buffer_.cursor();
    std::optional<Cursor> anchor = buffer_.anchor();
    // Shifts a position for the removal of [from, to) on its line. With 4 to 6 removed, index 9
    // becomes 7, index 5 falls back to 4 and index 3 stays.
    const auto pull = [](Cursor& at, std::size_t line, std::size_t from, std::size_t to) {
        if (at.line != line || at.index <= from) return;
        at.index = at.index >= to ? at.index - (to - from) : from;
    };
    begin_edit();
    for (std::size_t line = first; line <= last; ++line) {
        const std::size_t white = leading_white(buffer_.lines()[line]);
        // Also keeps white - 1 below from wrapping around. If no line has leading white, nothing
        // is recorded and no step is made.
        if (white == 0) continue;
        // Subtracting 1 makes a line already on a stop lose a whole step: with tab width 4, 8
        // blanks give 7 / 4 * 4 = 4, and 6 blanks also give 4.
        const std::size_t stop = (white - 1) / tab_width_ * tab_width_;  // the last tab stop before the text
        erase({line, stop}, {line, white});
        pull(cursor, line, stop, white);
        if (anchor) pull(*anchor, line, stop, white);
    }
    buffer_.set_cursor(cursor);
    buffer_.set_anchor(anchor);
    end_edit(EditKind::kStandalone);
}

std::optional<std::string> TextEditor::cut() {
    // Copied before the removal. Without a selection the function returns here and the text stays
    // as it is.
    std::optional<std::string> copied = buffer_.copy_selection();
    if (!copied) return std::nullopt;
    begin_edit();
    erase_selection();
    end_edit(EditKind::kStandalone);
    return copied;
}

// Performs the items in order exactly as written, without recording them. Undo and redo both come
// through here, so an undo step must arrive already inverted, with each position valid at the
// moment its item is reached.
void TextEditor::apply(const TextChange& change) {
    for (const ChangeItem& item : change) {
        if (item.inserted) {
            buffer_.set_anchor(std::nullopt);
            buffer_.set_cursor(cursor_of(item.start));
            buffer_.insert_text(item.text);
        } else {
            buffer_.set_anchor(cursor_of(item.start));
            buffer_.set_cursor(cursor_of(item.end));
            buffer_.delete_selection();
        }
    }
}

bool TextEditor::undo() { return apply_step(history_.take_undo()); }

bool TextEditor::redo() { return apply_step(history_.take_redo()); }

bool TextEditor::apply_step(std::optional<HistoryStep> step) {
    if (!step) return false;
    // Taken before apply, because note_edit needs the line count from before the change.
    const std::size_t before = line_count();
    buffer_.set_anchor(std::nullopt);
    apply(step->change);
    buffer_.set_anchor(std::nullopt);
    // The step's cursor is set before note_edit, which reads the cursor's line and widens the
    // edited block to include it.
    buffer_.set_cursor(cursor_of(step->cursor));
    note_edit(step->change, before, buffer_.cursor().line);
    return true;
}

// --- cursor and selection --------------------------------------------------------------------

void TextEditor::cursor_operation() noexcept {
    cursor_moved_ = true;
    history_.forget_kind();
}

TextPosition TextEditor::cursor() const { return position_of(buffer_.cursor()); }

std::optional<std::pair<TextPosition, TextPosition>> TextEditor::selection() const {
    const auto bounds = buffer_.selection_bounds();
    if (!bounds) return std::nullopt;
    return std::pair{position_of(bounds->first), position_of(bounds->second)};
}

void TextEditor::select_all() {
    buffer_.set_anchor(Cursor{});
    buffer_.set_cursor({line_count() - 1, buffer_.lines().back().size()});
    cursor_operation();
}

// Must run before the cursor moves, because a new selection is anchored at the old cursor. An
// existing anchor stays, so repeated extending keeps the same fixed end.
void TextEditor::extend_or_clear(bool extend) {
    if (!extend) buffer_.set_anchor(std::nullopt);
    else if (!buffer_.anchor()) buffer_.set_anchor(buffer_.cursor());
}

void TextEditor::move_cursor_by(float pixels, bool extend, FontSystem& fonts) {
    extend_or_clear(extend);
    buffer_.vertical(pixels, fonts);
    cursor_operation();
}

void TextEditor::move_cursor(Motion motion, bool extend, FontSystem& fonts) {
    // Pages are moved in pixels through move_cursor_by, which handles the anchor and the history
    // itself, hence the early return.
    if (motion == Motion::kPageUp || motion == Motion::kPageDown) {
        // Before the first set_size there is no view: a page is then one line.
        const float page = std::max(vscroll_.view, line_height_);
        move_cursor_by(motion == Motion::kPageUp ? -page : page, extend, fonts);
        return;
    }
    extend_or_clear(extend);
    using ui_edit::Motion;
    // Here plain Motion means ui_edit::Motion, so the case labels spell out text::Motion.
    switch (motion) {
        case text::Motion::kLeft: buffer_.motion(Motion::Left, fonts); break;
        case text::Motion::kRight: buffer_.motion(Motion::Right, fonts); break;
        case text::Motion::kUp: buffer_.motion(Motion::Up, fonts); break;
        case text::Motion::kDown: buffer_.motion(Motion::Down, fonts); break;
        case text::Motion::kLineStart: buffer_.motion(Motion::Home, fonts); break;
        case text::Motion::kLineEnd: buffer_.motion(Motion::End, fonts); break;
        case text::Motion::kPreviousWord: buffer_.motion(Motion::PreviousWord, fonts); break;
        case text::Motion::kNextWord: buffer_.motion(Motion::NextWord, fonts); break;
        case text::Motion::kParagraphStart: buffer_.motion(Motion::ParagraphStart, fonts); break;
        case text::Motion::kParagraphEnd: buffer_.motion(Motion::ParagraphEnd, fonts); break;
        case text::Motion::kDocumentStart: buffer_.motion(Motion::BufferStart, fonts); break;
        case text::Motion::kDocumentEnd: buffer_.motion(Motion::BufferEnd, fonts); break;
        case text::Motion::kFirstNonBlank: {
            const ui_edit::Cursor at = buffer_.cursor();
            // On a line of blanks only, this is the end of the line.
            buffer_.set_cursor({at.line, leading_white(buffer_.lines()[at.line])});
            break;
        }
        case text::Motion::kPageUp:
        case text::Motion::kPageDown: break;  // by pixels, above
    }
    cursor_operation();
}

// Turns view coordinates into buffer coordinates by taking off the inset and adding the scroll
// offset: x 50 with inset 8 and offset 100 looks up 142. The text is shaped first so that the
// lookup works on current rows.
Cursor TextEditor::hit(float x, float y, FontSystem& fonts) {
    buffer_.shape(fonts);
    const std::int32_t bx = ui_edit::to_text_pixel(x - inset_ + hscroll_.offset);
    const std::int32_t by = ui_edit::to_text_pixel(y - inset_ + vscroll_.offset);
    return buffer_.hit(static_cast<float>(bx), static_cast<float>(by));
}

void TextEditor::click(float x, float y, bool extend, FontSystem& fonts) {
    const Cursor at = hit(x, y, fonts);
    extend_or_clear(extend);
    buffer_.set_cursor(at);
    cursor_operation();
}

// Selects the word under the hit, or else the word that ends there, or else one grapheme. In "foo
// bar" a hit at index 3 takes "foo"; in "a  b" a hit at index 2 takes only that space. On an empty
// line both ends stay equal.
void TextEditor::double_click(float x, float y, FontSystem& fonts) {
    const Cursor at = hit(x, y, fonts);
    const std::string& line = buffer_.lines()[at.line];
    const auto word = [&](std::size_t index) { return ui_edit::is_word_char(ui_edit::decode(line, index).code_point); };
    std::size_t from = at.index, to = at.index;
    // The size check comes first, so the end of the line is never decoded.
    if (to < line.size() && word(to)) {
        while (from > 0 && word(ui_edit::previous_grapheme(line, from))) from = ui_edit::previous_grapheme(line, from);
        while (to < line.size() && word(to)) to = ui_edit::next_grapheme(line, to);
    } else if (from > 0 && word(ui_edit::previous_grapheme(line, from))) {
        while (from > 0 && word(ui_edit::previous_grapheme(line, from))) from = ui_edit::previous_grapheme(line, from);
    } else if (to < line.size()) {
        to = ui_edit::next_grapheme(line, to);
    }
    buffer_.set_anchor(Cursor{at.line, from});
    buffer_.set_cursor({at.line, to});
    cursor_operation();
}

// Selects the whole buffer line, however many rows it wraps to, without its line break.
void TextEditor::triple_click(float x, float y, FontSystem& fonts) {
    const Cursor at = hit(x, y, fonts);
    buffer_.set_anchor(Cursor{at.line, 0});
    buffer_.set_cursor({at.line, buffer_.lines()[at.line].size()});
    cursor_operation();
}

void TextEditor::drag_to(float x, float y, FontSystem& fonts) {
    const Cursor at = hit(x, y, fonts);
    // Only a drag that finds no anchor sets one, so later moves of the same drag keep the starting
    // point.
    if (!buffer_.anchor()) buffer_.set_anchor(buffer_.cursor());
    buffer_.set_cursor(at);
    cursor_moved_ = true;  // a drag goes on with the step being typed
}

void TextEditor::goto_line(std::uint64_t number) {
    // Numbers start at 1 and are held to the text: in 10 lines, 0 and 1 both lead to index 0, and
    // 99 leads to index 9.
    const std::uint64_t line = std::min<std::uint64_t>(std::max<std::uint64_t>(number, 1) - 1, line_count() - 1);
    buffer_.set_anchor(std::nullopt);
    buffer_.set_cursor({static_cast<std::size_t>(line), 0});
    cursor_operation();
}

// Both numbers start at 1, and the column counts characters, not bytes: in UTF-8 "héllo", byte
// index 3 follows two characters and gives column 3.
std::pair<std::uint64_t, std::uint64_t> TextEditor::cursor_line_column() const {
    const Cursor at = buffer_.cursor();
    const std::string& line = buffer_.lines()[at.line];
    const std::size_t index = std::min(at.index, line.size());
    return {at.line + 1, ui_edit::count_chars(std::string_view(line).substr(0, index)) + 1};
}

// --- highlighting ----------------------------------------------------------------------------

void TextEditor::set_highlighter(std::unique_ptr<highlight::Highlighter> highlighter) {
    // The old colours are dropped at once. A null highlighter leaves highlighting off, and
    // rehighlight then returns false.
    spans_.assign(line_count(), {});
    styles_.assign(line_count(), {});
    highlight_.reset();
    if (highlighter) highlight_.emplace(std::move(highlighter), line_count());
}

bool TextEditor::rehighlight(std::optional<std::size_t> budget) {
    if (!highlight_) return false;
    std::vector<highlight::LineSpans> lexed;
    // The result says whether work remains after this budget, so a caller can go on in a later
    // call.
    const bool pending = highlight_->run(BufferLines(buffer_), budget, lexed);
    apply_spans(lexed);
    return pending;
}

// Moves the spans out of `lexed`, whose entries are used up afterwards. Lines past the end of the
// text are skipped.
void TextEditor::apply_spans(std::vector<highlight::LineSpans>& lexed) {
    spans_.resize(line_count());
    styles_.resize(line_count());
    for (auto& [line, spans] : lexed) {
        if (line >= spans_.size()) continue;
        spans_[line] = std::move(spans);
        restyle_line(line);
    }
}

// Derives a line's colours from its stored spans, using each span's kind as an index into the
// palette. Spans are kept even without a palette, so set_palette can colour them later without
// lexing again.
void TextEditor::restyle_line(std::size_t line) {
    if (!palette_ || line >= line_count()) return;
    std::vector<StyledRange>& styled = styles_[line];
    styled.clear();
    if (line >= spans_.size()) return;
    for (const HighlightSpan& span : spans_[line])
        styled.push_back(StyledRange{span.start, span.end, (*palette_)[static_cast<std::size_t>(span.kind)]});
}

void TextEditor::restyle_all() {
    styles_.resize(line_count());
    for (std::size_t line = 0; line < std::min(line_count(), spans_.size()); ++line) restyle_line(line);
}

void TextEditor::set_palette(const SyntaxPalette& palette) {
    if (palette_ == palette) return;
    palette_ = palette;
    restyle_all();
}

void TextEditor::reshape(FontSystem& fonts) {
    buffer_.set_family(std::string(buffer_.family()));
    // spans_ is left alone, so restyle_all can bring the colours back without running the
    // highlighter.
    styles_.assign(line_count(), {});  // the whole text under fresh default attributes
    restyle_all();
    buffer_.shape(fonts);
}

// --- geometry --------------------------------------------------------------------------------

void TextEditor::set_metrics(float font_size, float line_height, float inset, FontSystem& fonts) {
    font_size_ = font_size;
    line_height_ = line_height;
    inset_ = inset;
    last_width_ = std::numeric_limits<float>::lowest();  // the next set_width always applies
    buffer_.set_metrics(font_size, line_height);
    buffer_.shape(fonts);
}

void TextEditor::set_width(float width) {
    if (width == last_width_) return;
    last_width_ = width;
    // Takes both insets and 6 more pixels off the width: 200 with inset 8 wraps at 178. set_size
    // uses the same sum for the horizontal view, so the two must change together.
    buffer_.set_wrap_width(no_wrap_ ? kNoWrap : std::max(1.0f, width - 2.0f * inset_ - 6.0f));
}

std::pair<float, float> TextEditor::measure(FontSystem& fonts) {
    buffer_.shape(fonts);
    const auto [height, width] = content_size();
    vscroll_.content = height;
    // The 2 extra pixels leave room for the caret after the longest line, matching the 2 pixels
    // set_size reveals. Wrapped text has no sideways extent to scroll.
    hscroll_.content = no_wrap_ ? width + 2.0f : 0.0f;
    return {height, width};
}

std::pair<float, float> TextEditor::content_size() const {
    const auto& rows = buffer_.visual_lines();
    // The last row's bottom is the full height because rows are stacked; with no rows the height
    // is one line.
    const float height = rows.empty() ? line_height_ : rows.back().top + rows.back().height;
    return {height, buffer_.content_width()};
}

// The order matters: shape so that the caret position is current, set and clamp the views, reveal
// the caret, and only then build geometry from the final offsets.
void TextEditor::set_size(float height, float width, FontSystem& fonts) {
    buffer_.shape(fonts);
    vscroll_.view = height;
    hscroll_.view = std::max(1.0f, width - 2.0f * inset_ - 6.0f);
    vscroll_.clamp();
    hscroll_.clamp();
    const std::optional<ui_edit::CaretPosition> at = buffer_.cursor_position();
    // Revealing happens once per move, so later calls do not pull the view back to the caret after
    // the user scrolls away.
    if (cursor_moved_) {
        if (at) {
            vscroll_.reveal(at->top, at->top + line_height_);
            if (no_wrap_) hscroll_.reveal(at->x, at->x + 2.0f);
        }
        cursor_moved_ = false;
    }
    rebuild_geometry();
    caret_visible_ = at.has_value();
    // Stored relative to the scrolled view, without the inset.
    caret_ = at ? std::pair{at->x - hscroll_.offset, at->top - vscroll_.offset} : std::pair{0.0f, 0.0f};
}

void TextEditor::rebuild_geometry() {
    selection_rects_.clear();
    visible_lines_.clear();
    const auto& rows = buffer_.visual_lines();
    // Rows are stacked in order: start at the first whose bottom reaches the view.
    const float offset = vscroll_.offset;
    auto row = std::partition_point(rows.begin(), rows.end(), [&](const ui_edit::VisualLine& visual) {
        // With offset 50 and line height 20, rows at 0 and 20 end above the view and are skipped;
        // the row at 40 ends at 10 and is the first one used.
        return visual.top - offset + line_height_ < 0.0f;
    });
    const auto bounds = buffer_.selection_bounds();
    for (; row != rows.end(); ++row) {
        const float top = row->top - offset;
        if (top > vscroll_.view) break;
        // Compares with the row before even if that one is scrolled off, so a wrapped line whose
        // first row is above the view gets no visible_lines_ entry.
        const bool continues = row != rows.begin() && std::prev(row)->line == row->line;
        if (!continues) visible_lines_.push_back(VisibleLine{row->line, top});
        if (!bounds || row->line < bounds->first.line || row->line > bounds->second.line) continue;
        // Rectangles are cut to the view: a row at -5 with line height 20 yields one from 0 to 15.
        const float bottom = std::min(top + line_height_, vscroll_.view);
        const float clamped_top = std::max(top, 0.0f);
        if (!(bottom > clamped_top)) continue;
        // Only the first and last selected lines are partly covered; lines between run from 0 to
        // their full size.
        const std::size_t from = row->line == bounds->first.line ? bounds->first.index : 0;
        const std::size_t to = row->line == bounds->second.line ? bounds->second.index : buffer_.lines()[row->line].size();
        for (const ui_edit::Segment& segment : buffer_.segments(*row, from, to)) {
            // Segments are shifted by the horizontal scroll and cut to the view's width; those
            // wholly outside are dropped.
            const float left = std::max(segment.x - hscroll_.offset, 0.0f);
            const float right = std::min(segment.x + segment.width - hscroll_.offset, hscroll_.view);
            if (left < right) selection_rects_.push_back(render_core::RectF{left, clamped_top, right - left, bottom - clamped_top});
        }
    }
}

}  // namespace velmar::text
