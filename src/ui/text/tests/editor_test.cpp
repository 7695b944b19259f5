/*
 * Drives a TextEditor through the calls a pane would make and checks the text, cursor, history,
 * colours and geometry it reports. The fixed advance of 6 px a letter and 20 px a row makes the
 * expected positions plain arithmetic. Tests that look at scrolling or painted geometry first run
 * a frame, which sets the width, measures and sets the size in that order. Tests of edits mostly
 * skip the frame and read the buffer and the undo count directly. set_text starts a case afresh,
 * since it also empties the history.
 */
#include <gtest/gtest.h>

#include "platform/fonts.hpp"
#include "ui/highlight/json_highlighter.hpp"
#include "ui/text/editor.hpp"

namespace velmar::text {
namespace {

// No faces: every grapheme advances 0.6 em, 6 px at size 10; lines are 20 high; inset 8.
class TextEditorTest : public ::testing::Test {
protected:
    platform::FontSystem fonts;
    TextEditor editor{EditorStyle{.family = "monospace", .font_size = 10.0f, .line_height = 20.0f, .inset = 8.0f,
                                  .tab_width = 2, .no_wrap = true}};

    // Inserts one byte per call, because only a single character counts as typing; the whole
    // string in one call would be a paste. The letters must therefore be ASCII.
    void type(std::string_view letters) {
        for (const char letter : letters) editor.insert_text(std::string_view(&letter, 1));
    }
    // Runs the geometry calls of one frame. Of the width, 22 px are not available to text (two
    // insets of 8 and 6 more), so 122 leaves 100; the height is used whole, so 100 shows five
    // rows.
    void frame(float height = 100.0f, float width = 300.0f) {
        editor.set_width(width);
        editor.measure(fonts);
        editor.set_size(height, width, fonts);
    }
    // Undoes until nothing is left and returns how many steps that took. The undone steps stay
    // available to redo.
    std::size_t undo_all() {
        std::size_t steps = 0;
        while (editor.undo()) ++steps;
        return steps;
    }
};

TEST_F(TextEditorTest, TypingRunsUndoAsOneStep) {
    type("abc");
    EXPECT_EQ(editor.history().undo_count(), 1u);
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(editor.text(), "");
    EXPECT_EQ(editor.cursor(), TextPosition{});
    EXPECT_TRUE(editor.redo());
    EXPECT_EQ(editor.text(), "abc");
    EXPECT_EQ(editor.cursor().index, 3u);

    // Empties the history as well, so the counts below start from zero.
    editor.set_text("");
    type("a");
    editor.move_cursor(Motion::kLeft, false, fonts);
    type("b");
    EXPECT_EQ(editor.history().undo_count(), 2u) << "a cursor move ends the step";
    editor.insert_text("pasted");
    EXPECT_EQ(editor.history().undo_count(), 3u) << "a paste stands alone";
    // The b went in before the a and left the cursor at index 1, so the paste lands between them.
    EXPECT_EQ(editor.text(), "bpasteda");
}

TEST_F(TextEditorTest, ErasingStepsFollowTheirKinds) {
    editor.set_text("abcdef\nxyz");
    editor.goto_line(2);
    editor.move_cursor(Motion::kLineEnd, false, fonts);
    // Removes z, y and x as one step: each backspace starts where the one before it ended.
    for (int press = 0; press < 3; ++press) editor.backspace();
    EXPECT_EQ(editor.text(), "abcdef\n");
    editor.backspace();  // joins the lines: a new step
    // Removes the f and joins the step of the line join, since only a change that itself holds a
    // line feed is kept from merging. Hence two steps for five presses.
    editor.backspace();
    EXPECT_EQ(editor.text(), "abcde");
    EXPECT_EQ(undo_all(), 2u);
    EXPECT_EQ(editor.text(), "abcdef\nxyz");

    // The undos above brought the full text back, so the three presses remove a, b and c from the
    // first line.
    editor.goto_line(1);
    for (int press = 0; press < 3; ++press) editor.delete_forward();
    EXPECT_EQ(editor.text(), "def\nxyz");
    EXPECT_EQ(undo_all(), 3u) << "every delete forward stands alone";

    // Read after the undos, so that only the calls below can change it.
    const std::uint64_t generation = editor.generation();
    editor.move_cursor(Motion::kDocumentEnd, false, fonts);
    editor.delete_forward();
    EXPECT_EQ(editor.generation(), generation) << "nothing to delete: no step, no new generation";
    EXPECT_FALSE(editor.cut());
    EXPECT_EQ(editor.generation(), generation);
}

TEST_F(TextEditorTest, InputIsSanitized) {
    type("a");
    // With the letter selected, an insert that let anything through would replace it, and both
    // checks below would fail.
    editor.select_all();
    const std::uint64_t generation = editor.generation();
    // The last two bytes are one character, U+0085 in UTF-8, so the filter has to look at
    // characters and not at single bytes.
    editor.insert_text("\r\x01\x7f\xc2\x85");
    EXPECT_EQ(editor.generation(), generation) << "only control characters: nothing happens";
    EXPECT_TRUE(editor.selection()) << "and the selection stays";

    editor.set_text("");
    // Loses only the carriage return; the line feed and the tab stay. Several characters in one
    // call make one step.
    editor.insert_text("x\r\ny\tz");
    EXPECT_EQ(editor.text(), "x\ny\tz");
    EXPECT_EQ(editor.history().undo_count(), 1u);
    // Two bytes but one character, so it counts as typing; it still opens a second step because
    // the paste before it never merges.
    editor.insert_text("é");
    editor.insert_text("\n");
    EXPECT_EQ(editor.history().undo_count(), 3u) << "one character is typing, a line feed stands alone";
}

TEST_F(TextEditorTest, IndentAndUnindentToTabStops) {
    struct Case {
        bool indent;
        const char* before;
        const char* after;
    };
    // With a unit of 2, indenting goes to the next even column: 0 to 2, 2 to 4, but 3 only to 4.
    // Unindenting goes to the previous one: 1 to 0, 3 to 2, 4 to 2, and a line without leading
    // spaces is left alone.
    const Case cases[] = {
        {true, "a\n  b\n   c", "  a\n    b\n    c"},
        {false, " a\n   b\n    c\nd", "a\n  b\n  c\nd"},
        {true, "   ", "    "},  // an all-white line indents at its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        editor.set_text(c.before);
        editor.select_all();
        c.indent ? editor.indent() : editor.unindent();
        EXPECT_EQ(editor.text(), c.after);
        // Holds for each case because set_text emptied the history; the selection's lines are
        // changed within a single recorded edit.
        EXPECT_EQ(editor.history().undo_count(), 1u) << "one step over all the lines";
        EXPECT_TRUE(editor.undo());
        EXPECT_EQ(editor.text(), c.before);
    }
    editor.set_text("  ab");
    editor.move_cursor(Motion::kRight, false, fonts);  // inside the leading white space
    // The cursor goes from index 1 to the text at 2, and the two inserted spaces carry it to 4.
    editor.indent();
    EXPECT_EQ(editor.cursor().index, 4u) << "moved to the text, then past the inserted spaces";
    editor.move_cursor(Motion::kLineEnd, false, fonts);
    // The line is four spaces and ab, with the cursor at its end, index 6; removing two spaces
    // brings it to 4.
    editor.unindent();
    EXPECT_EQ(editor.text(), "  ab");
    EXPECT_EQ(editor.cursor().index, 4u) << "a cursor behind the removed spaces moves with the text";
}

TEST_F(TextEditorTest, PagesAndTheFirstNonBlank) {
    std::string lines;
    for (int line = 0; line < 30; ++line) lines += "  line\n";
    editor.set_text(lines);
    frame(100.0f, 300.0f);  // five rows of 20 fit
    editor.move_cursor(Motion::kPageDown, false, fonts);
    EXPECT_EQ(editor.cursor().line, 5u);
    editor.move_cursor(Motion::kPageDown, true, fonts);
    editor.move_cursor(Motion::kPageUp, true, fonts);
    EXPECT_EQ(editor.cursor().line, 5u);
    editor.move_cursor(Motion::kFirstNonBlank, false, fonts);
    EXPECT_EQ(editor.cursor(), (TextPosition{5, 2, Affinity::kBefore}));
    EXPECT_FALSE(editor.selection());
}

// Lines of 6 px letters and 20 px rows: "abcdef", "ab", "abcdef", then 27 short lines.
TEST_F(TextEditorTest, PixelMovesKeepTheColumnAndStopAtTheEnds) {
    std::string lines = "abcdef\nab\nabcdef";
    for (int line = 0; line < 27; ++line) lines += "\nxy";
    struct Case {
        const char* name;
        TextPosition from;
        float pixels;
        std::vector<TextPosition> stops;  // after each move of `pixels`
    };
    // In the first case index 5 is 30 px from the left. The row below has two letters, so the
    // cursor stops at 2, but the 30 px are kept and the next move lands on 5 again. Moves of 60 px
    // ask for three rows where only two or one remain, and so go to the very start or end of the
    // text instead of keeping the column.
    const Case cases[] = {
        {"a row down, twice, over a short line", {0, 5}, 20.0f, {{1, 2}, {2, 5}}},
        {"less than half a row stays", {2, 3}, 9.0f, {{2, 3}}},
        {"up past the first row is the start", {2, 4}, -60.0f, {{0, 0}}},
        {"down past the last row is the end", {28, 1}, 60.0f, {{29, 2}}},
        {"two rows up at once", {3, 1}, -40.0f, {{1, 1}}},
    };
    for (const Case& c : cases) {
        editor.set_text(lines);
        frame();
        // Lines in the cases count from 0, goto_line from 1. It leaves the cursor at the line's
        // start, and each step right is one byte since the letters are ASCII.
        editor.goto_line(c.from.line + 1);
        for (std::size_t step = 0; step < c.from.index; ++step) editor.move_cursor(Motion::kRight, false, fonts);
        for (const TextPosition& stop : c.stops) {
            editor.move_cursor_by(c.pixels, false, fonts);
            EXPECT_EQ(editor.cursor().line, stop.line) << c.name;
            EXPECT_EQ(editor.cursor().index, stop.index) << c.name;
        }
    }
    editor.set_text(lines);
    frame();
    editor.move_cursor_by(40.0f, true, fonts);
    EXPECT_EQ(editor.copy(), "abcdef\nab\n") << "Shift extends over the rows passed";
}

// On a wrapped line the row's ends and the buffer line's ends differ.
TEST(TextEditorWrap, ParagraphEndsAreTheBufferLinesNotTheRows) {
    platform::FontSystem fonts;
    TextEditor editor{EditorStyle{.font_size = 10.0f, .line_height = 20.0f, .inset = 8.0f, .no_wrap = false}};
    editor.set_text("alpha beta gamma delta epsilon\nnext");
    // The first 22 px are the insets and the 6 px kept from the text; 66 px hold eleven letters of
    // 6. The first line has 30 letters, so it needs three rows, broken at its spaces.
    editor.set_width(22.0f + 66.0f);  // rows of about eleven letters
    editor.measure(fonts);
    editor.set_size(200.0f, 88.0f, fonts);
    editor.move_cursor(Motion::kDown, false, fonts);
    ASSERT_EQ(editor.cursor().line, 0u) << "the first line wraps";
    struct Case {
        Motion motion;
        bool at_row_edge;   // the row's start or end, inside the line
        std::size_t index;  // else this index of line 0
    };
    const Case cases[] = {
        {Motion::kLineStart, true, 0}, {Motion::kParagraphStart, false, 0},
        {Motion::kLineEnd, true, 0},   {Motion::kParagraphEnd, false, 30},
    };
    // Each case goes back to the second row first, because the motion before it may have left that
    // row.
    for (const Case& c : cases) {
        editor.goto_line(1);
        editor.move_cursor(Motion::kDown, false, fonts);
        // Steps off the row's first letter, so that the motion to the row's start has somewhere to
        // go.
        editor.move_cursor(Motion::kRight, false, fonts);
        editor.move_cursor(c.motion, false, fonts);
        EXPECT_EQ(editor.cursor().line, 0u);
        if (c.at_row_edge) {
            // The row is neither the first nor the last of its line, so its start lies after index
            // 0 and its end before index 30.
            EXPECT_GT(editor.cursor().index, 0u) << static_cast<int>(c.motion);
            EXPECT_LT(editor.cursor().index, 30u) << static_cast<int>(c.motion);
        } else {
            EXPECT_EQ(editor.cursor().index, c.index) << static_cast<int>(c.motion);
        }
    }
}

TEST_F(TextEditorTest, LinesAreRestyledWhenLexedRecolouredAndEdited) {
    highlight::SyntaxPalette warm{}, cool{};
    // Adding the index makes the words differ between kinds, and the two bases make them differ
    // between palettes, so a wrong kind or a stale palette shows up as a mismatch.
    for (std::size_t kind = 0; kind < warm.size(); ++kind) {
        warm[kind] = 0xff000000u + static_cast<std::uint32_t>(kind);
        cool[kind] = 0x00ff0000u + static_cast<std::uint32_t>(kind);
    }
    // What the line would be painted with now; empty while it has no styles.
    const auto colours = [&](std::size_t line) {
        std::vector<std::uint32_t> words;
        for (const StyledRange& range : editor.line_styles().at(line)) words.push_back(range.colour);
        return words;
    };
    // What it should be painted with, worked out from its spans: one colour per span, in the same
    // order. The test thus needs no knowledge of which kinds the highlighter gives.
    const auto painted = [&](std::size_t line, const highlight::SyntaxPalette& palette) {
        std::vector<std::uint32_t> words;
        for (const HighlightSpan& span : editor.spans().at(line)) words.push_back(palette[static_cast<std::size_t>(span.kind)]);
        return words;
    };
    editor.set_highlighter(std::make_unique<highlight::JsonHighlighter>());
    editor.set_text("{\"a\": 1}\n[true]");
    editor.rehighlight(2000);
    ASSERT_FALSE(editor.spans()[0].empty());
    EXPECT_TRUE(colours(0).empty()) << "lexed but no palette: nothing to colour with";
    editor.set_palette(warm);
    EXPECT_EQ(colours(0), painted(0, warm)) << "a palette restyles the lexed lines";
    EXPECT_EQ(colours(1), painted(1, warm));
    editor.set_palette(cool);
    EXPECT_EQ(colours(1), painted(1, cool)) << "a new palette recolours every line";
    type("x");
    EXPECT_TRUE(colours(0).empty()) << "the edited line waits for its lexing";
    EXPECT_EQ(colours(1), painted(1, cool));
    editor.newline();
    ASSERT_EQ(editor.line_styles().size(), editor.line_count());
    EXPECT_EQ(colours(2), painted(2, cool)) << "the lines below move with their colours";
    editor.rehighlight(2000);
    EXPECT_EQ(colours(0), painted(0, cool)) << "lexing restyles the line";
    editor.reshape(fonts);
    EXPECT_EQ(colours(2), painted(2, cool)) << "a reshape keeps the colours";
    // The palette is still set, so the colours must go because the spans do.
    editor.set_highlighter(nullptr);
    for (std::size_t line = 0; line < editor.line_count(); ++line) EXPECT_TRUE(colours(line).empty());
}

TEST_F(TextEditorTest, CutCopyAndSelection) {
    editor.set_text("one two");
    // 30 px into the text, five letters in, which is within the second word; the 8 added to each
    // coordinate is the inset.
    editor.double_click(8.0f + 5 * 6.0f, 8.0f + 5.0f, fonts);
    EXPECT_EQ(editor.copy(), "two");
    EXPECT_EQ(editor.cut(), "two");
    EXPECT_EQ(editor.text(), "one ");
    editor.triple_click(10.0f, 10.0f, fonts);
    // The trailing space left by the cut belongs to the line and is selected with it.
    EXPECT_EQ(editor.copy(), "one ");
    editor.click(-50.0f, -50.0f, false, fonts);
    EXPECT_EQ(editor.cursor(), TextPosition{}) << "left of and above the origin is position 0";
    // Two letters in, and extending from position 0 where the click above put the cursor.
    editor.click(8.0f + 2 * 6.0f, 10.0f, true, fonts);
    EXPECT_EQ(editor.copy(), "on");
}

TEST_F(TextEditorTest, GotoLineAndColumns) {
    editor.set_text("a\nbéc\nd");
    // Pairs of the number asked for, counted from 1, and the line reached, counted from 0.
    for (auto [number, line] : {std::pair{0u, 0u}, {1u, 0u}, {2u, 1u}, {99u, 2u}}) {
        editor.goto_line(number);
        EXPECT_EQ(editor.cursor().line, line) << number;
    }
    editor.goto_line(2);
    editor.move_cursor(Motion::kLineEnd, false, fonts);
    // Three characters lie before the cursor, which makes column 4; counting the two bytes of é
    // would give 5.
    EXPECT_EQ(editor.cursor_line_column(), (std::pair<std::uint64_t, std::uint64_t>{2, 4}))
        << "columns count characters, not bytes";
}

TEST_F(TextEditorTest, SetTextResetsHistoryScrollAndColours) {
    editor.set_highlighter(std::make_unique<highlight::JsonHighlighter>());
    editor.set_text("{\"a\": 1}\n[true]");
    EXPECT_TRUE(editor.spans()[0].empty()) << "uncoloured until rehighlight";
    // False says that the budget covered both lines and none is pending.
    EXPECT_FALSE(editor.rehighlight(2000));
    EXPECT_FALSE(editor.spans()[0].empty());
    type("x");
    EXPECT_TRUE(editor.spans()[0].empty()) << "the edited line waits for the next rehighlight";
    EXPECT_FALSE(editor.spans()[1].empty());
    // Scrolled by hand, to show that set_text puts it back to the top.
    editor.vscroll().offset = 40.0f;
    editor.set_text("{}");
    EXPECT_EQ(editor.history().undo_count(), 0u);
    EXPECT_EQ(editor.vscroll().offset, 0.0f);
    editor.rehighlight(std::nullopt);
    EXPECT_FALSE(editor.spans()[0].empty());
    editor.set_highlighter(nullptr);
    EXPECT_TRUE(editor.spans()[0].empty()) << "no highlighter: no colour at once";
    // Nothing can be pending without a highlighter.
    EXPECT_FALSE(editor.rehighlight(2000));
}

TEST_F(TextEditorTest, MeasuresAndKeepsTheCursorInView) {
    auto [height, width] = editor.measure(fonts);
    EXPECT_EQ(height, 20.0f) << "an empty buffer is one line high";
    editor.set_text("0123456789012345678901234567890123456789");  // 40 letters, 240 wide
    std::tie(height, width) = editor.measure(fonts);
    EXPECT_EQ(width, 240.0f);
    // The 240 px of letters and 2 px more, so that a caret behind the last letter can be scrolled
    // into view.
    EXPECT_EQ(editor.hscroll().content, 242.0f);
    editor.move_cursor(Motion::kLineEnd, false, fonts);
    frame(100.0f, 122.0f);  // 100 wide for text
    // The content of 242 less the 100 visible. The caret at 240 is then drawn at 98.
    EXPECT_FLOAT_EQ(editor.hscroll().offset, 142.0f) << "the caret and its 2 px stay in view";
    EXPECT_FLOAT_EQ(editor.caret().first, 98.0f);

    std::string lines;
    for (int line = 0; line < 30; ++line) lines += "line\n";
    editor.set_text(lines);
    editor.move_cursor(Motion::kDocumentEnd, false, fonts);
    frame(100.0f, 300.0f);
    EXPECT_FLOAT_EQ(editor.vscroll().offset, 520.0f);
    ASSERT_FALSE(editor.visible_lines().empty());
    EXPECT_EQ(editor.visible_lines().front().line, 25u) << "a line whose bottom touches the top is in view";
    EXPECT_EQ(editor.visible_lines().back().line, 30u);
}

TEST_F(TextEditorTest, SelectionRectanglesAreClippedToTheView) {
    editor.set_text("abcd\nefgh\nijkl");
    editor.click(8.0f + 2 * 6.0f, 10.0f, false, fonts);
    // The point is 6 px across and 42 px down in the text: index 1 of the third row. The selection
    // runs from index 2 of the first.
    editor.drag_to(8.0f + 6.0f, 50.0f, fonts);
    frame(50.0f, 300.0f);  // the caret's line scrolls into view: offset 10
    // Three rows are 60 px high in a view of 50, so showing the last one whole takes 10.
    ASSERT_EQ(editor.vscroll().offset, 10.0f);
    ASSERT_EQ(editor.selection_rects().size(), 3u);
    const auto& rects = editor.selection_rects();
    // Letters 2 to 4 start at 12 px and are 12 wide. The row would cover -10 to 10, of which the
    // lower half is visible.
    EXPECT_EQ((std::array{rects[0].x, rects[0].y, rects[0].width, rects[0].height}), (std::array{12.0f, 0.0f, 12.0f, 10.0f}))
        << "the first line is cut at the view's top";
    EXPECT_EQ((std::array{rects[1].x, rects[1].y, rects[1].width}), (std::array{0.0f, 10.0f, 24.0f}));
    EXPECT_EQ((std::array{rects[2].y, rects[2].width, rects[2].height}), (std::array{30.0f, 6.0f, 20.0f}));
    editor.vscroll().offset = 0.0f;
    // Rebuilds the rectangles for the new offset. The cursor has not moved since the last frame,
    // so the view is not scrolled back to it, and the last row, 40 to 60, is cut at 50.
    editor.set_size(50.0f, 300.0f, fonts);
    EXPECT_EQ(editor.selection_rects().back().height, 10.0f) << "and the last at its bottom";
}

TEST(TextEditorWrap, WidthChangesWrapOnce) {
    platform::FontSystem fonts;
    TextEditor editor(EditorStyle{.family = "sans-serif", .font_size = 10.0f, .line_height = 20.0f, .inset = 8.0f});
    editor.set_text("aaaa bbbb cccc dddd");
    editor.set_width(16.0f + 6.0f + 60.0f);  // wraps at 60: ten letters
    // The 19 letters need 114 px, so they break in the middle into two rows of nine.
    EXPECT_EQ(editor.measure(fonts).first, 40.0f);
    editor.set_width(1000.0f);
    EXPECT_EQ(editor.measure(fonts).first, 20.0f);
    editor.set_width(1000.0f);
    // The width stays the same here, so the new height of the single row comes from the line
    // height alone.
    editor.set_metrics(10.0f, 30.0f, 8.0f, fonts);
    EXPECT_EQ(editor.measure(fonts).first, 30.0f);
    editor.set_width(16.0f + 6.0f + 60.0f);
    EXPECT_EQ(editor.measure(fonts).first, 60.0f);
    EXPECT_EQ(editor.hscroll().content, 0.0f) << "wrapped text does not scroll sideways";
}

}  // namespace
}  // namespace velmar::text
